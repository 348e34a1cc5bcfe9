#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "plot/FunctionKind.h"

namespace trigtest {

// How the curve's function values are found.
enum class CurveEvaluation {
    // The samples are evenly spaced, so each sine and cosine follows from the previous ones by
    // the angle-addition formulas, restarted from a library value every block.
    Stepwise,
    // A library call for every sample: the reference the stepwise values are checked against.
    Direct,
};

// The curve's samples, a block at a time: x from plotWindow.left, growing by repeated addition
// of sampleStep while x <= plotWindow.right, and f(b * (x + c)) for each. Stepwise values stay
// within 1e-12 of the direct ones (for the tangent: of the direct value at an argument that
// close), so both give the same pixels.
class CurveSamples {
public:
    static constexpr double sampleStep = 0.0001;
    static constexpr std::size_t blockSize = 256;

    CurveSamples(FunctionKind kind, double b, double c, CurveEvaluation evaluation);

    // Whether every argument b * (x + c) is a modest finite number: the values then are too.
    bool boundedArguments() const { return m_bounded; }

    // Moves on to the next block; false when the samples are used up.
    bool next();
    std::span<const double> x() const { return {m_x.data(), m_count}; }
    std::span<const double> f() const { return {m_f.data(), m_count}; }

private:
    void direct();
    template <FunctionKind kind>
    void stepwise(double increment);
    void updateRotation(double increment);

    FunctionKind m_kind;
    double m_b;
    double m_c;
    bool m_bounded;
    bool m_stepwise;
    double m_nextX;

    // The rotation by one sample's angle and by one lane's stride, for the increment it was made for.
    double m_increment = 0.0;
    double m_cos1 = 1.0;
    double m_sin1 = 0.0;
    double m_cosStride = 1.0;
    double m_sinStride = 0.0;

    std::size_t m_count = 0;
    std::array<double, blockSize> m_x{};
    std::array<double, blockSize> m_f{};
    std::array<double, blockSize> m_following{};
};

}  // namespace trigtest
