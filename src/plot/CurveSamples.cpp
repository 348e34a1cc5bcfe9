#include "plot/CurveSamples.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plot/GraphPlotter.h"

namespace trigtest {

namespace {

// Independent rotations side by side, each stepping over the others' samples: one chain of
// multiply and add per sample would wait on its own latency.
constexpr std::size_t lanes = 8;
// Shorter runs of one increment (around x = 0, where the increment changes often) are not
// worth a rotation.
constexpr std::size_t shortestStepwiseRun = 2 * lanes;
// Up to here the direct argument b * (x + c) is rounded by less than 3e-13, so the exact
// angles the rotation follows stay within 1e-12 of it. Beyond, every sample is direct.
constexpr double largestStepwiseArgument = 1024.0;

double directValue(FunctionKind kind, double v) {
    switch (kind) {
        case FunctionKind::Sine:
            return std::sin(v);
        case FunctionKind::Cosine:
            return std::cos(v);
        case FunctionKind::Tangent:
            return std::tan(v);
    }
    return 0.0;
}

template <FunctionKind kind>
double value(double sine, double cosine) {
    if constexpr (kind == FunctionKind::Sine) return sine;
    if constexpr (kind == FunctionKind::Cosine) return cosine;
    return sine / cosine;
}

bool modestArguments(double b, double c) {
    const double widest = std::max(std::abs(plotWindow.left), std::abs(plotWindow.right));
    return std::isfinite(b) && std::isfinite(c) &&
           std::abs(b) * (widest + std::abs(c)) <= largestStepwiseArgument;
}

}  // namespace

CurveSamples::CurveSamples(FunctionKind kind, double b, double c, CurveEvaluation evaluation)
    : m_kind(kind),
      m_b(b),
      m_c(c),
      m_bounded(modestArguments(b, c)),
      m_stepwise(evaluation == CurveEvaluation::Stepwise && m_bounded),
      m_nextX(plotWindow.left) {}

bool CurveSamples::next() {
    m_count = 0;
    if (!(m_nextX <= plotWindow.right)) return false;

    // The same repeated addition as ever, cut where the increment changes: within a block the
    // samples are evenly spaced, to the last bit. Within one binade of x the increment stays
    // the same, so the block is laid out at once and then checked against the addition.
    const double first = m_nextX;
    const double increment = (first + sampleStep) - first;
    constexpr int size = static_cast<int>(blockSize);
    for (int i = 0; i < size; ++i) {
        m_x[i] = first + i * increment;
        m_following[i] = m_x[i] + sampleStep;
    }
    // Compared as bits, which the library does many at a time; only a block that fails is
    // searched for where it goes wrong. The samples grow, so the last tells the window's end.
    m_count = blockSize;
    if (std::memcmp(&m_x[1], &m_following[0], (blockSize - 1) * sizeof(double)) != 0 ||
        !(m_x[blockSize - 1] <= plotWindow.right)) {
        m_count = 1;
        while (m_count < blockSize && m_x[m_count] == m_following[m_count - 1] &&
               m_x[m_count] <= plotWindow.right)
            ++m_count;
    }
    m_nextX = m_x[m_count - 1] + sampleStep;

    if (!m_stepwise || m_count < shortestStepwiseRun) {
        direct();
        return true;
    }
    switch (m_kind) {
        case FunctionKind::Sine:
            stepwise<FunctionKind::Sine>(increment);
            break;
        case FunctionKind::Cosine:
            stepwise<FunctionKind::Cosine>(increment);
            break;
        case FunctionKind::Tangent:
            stepwise<FunctionKind::Tangent>(increment);
            break;
    }
    return true;
}

void CurveSamples::direct() {
    for (std::size_t i = 0; i < m_count; ++i) m_f[i] = directValue(m_kind, m_b * (m_x[i] + m_c));
}

template <FunctionKind kind>
void CurveSamples::stepwise(double increment) {
    updateRotation(increment);
    // The block's first sample exactly as the direct evaluation has it; lane k starts k samples on.
    const double start = m_b * (m_x[0] + m_c);
    std::array<double, lanes> sine;
    std::array<double, lanes> cosine;
    sine[0] = std::sin(start);
    cosine[0] = std::cos(start);
    for (std::size_t k = 1; k < lanes; ++k) {
        sine[k] = sine[k - 1] * m_cos1 + cosine[k - 1] * m_sin1;
        cosine[k] = cosine[k - 1] * m_cos1 - sine[k - 1] * m_sin1;
    }
    const double cosStride = m_cosStride;
    const double sinStride = m_sinStride;
    std::size_t i = 0;
    for (; i + lanes <= m_count; i += lanes) {
        for (std::size_t k = 0; k < lanes; ++k) m_f[i + k] = value<kind>(sine[k], cosine[k]);
        std::array<double, lanes> nextSine;
        std::array<double, lanes> nextCosine;
        for (std::size_t k = 0; k < lanes; ++k) {
            nextSine[k] = sine[k] * cosStride + cosine[k] * sinStride;
            nextCosine[k] = cosine[k] * cosStride - sine[k] * sinStride;
        }
        sine = nextSine;
        cosine = nextCosine;
    }
    for (std::size_t k = 0; i + k < m_count; ++k) m_f[i + k] = value<kind>(sine[k], cosine[k]);
}

void CurveSamples::updateRotation(double increment) {
    if (increment == m_increment) return;
    m_increment = increment;
    const double angle = m_b * increment;
    m_cos1 = std::cos(angle);
    m_sin1 = std::sin(angle);
    m_cosStride = std::cos(lanes * angle);
    m_sinStride = std::sin(lanes * angle);
}

}  // namespace trigtest
