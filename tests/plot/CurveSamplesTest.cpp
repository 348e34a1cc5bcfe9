/*
 * Checks that two ways of evaluating the same curve agree over the whole plotted range. Each
 * parameter set is run through CurveSamples once stepwise and once directly, and the blocks it
 * hands out are joined into one flat list per run. A plain loop supplies the reference x values,
 * and the direct run supplies the reference function values. The sizes are compared first, because
 * the later checks index all three lists together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <vector>

#include "plot/CurveSamples.h"

namespace trigtest {
namespace {

struct Sample {
    double x;
    double f;
};

std::vector<Sample> sampleAll(FunctionKind kind, double b, double c, CurveEvaluation evaluation) {
    std::vector<Sample> samples;
    CurveSamples curve(kind, b, c, evaluation);
    while (curve.next()) {
        // EXPECT rather than ASSERT, since a fatal assertion returns void and cannot be used in a
        // function that returns a value.
        EXPECT_FALSE(curve.x().empty());
        EXPECT_LE(curve.x().size(), CurveSamples::blockSize);
        for (std::size_t i = 0; i < curve.x().size(); ++i) samples.push_back({curve.x()[i], curve.f()[i]});
    }
    return samples;
}

// Stricter than ==: it tells 0.0 from -0.0 and lets a NaN match an identical NaN.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct SampleCase {
    // Also becomes the test name's suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    FunctionKind kind;
    double b;
    double c;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SampleCase.
void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

class CurveSamplesStepwise : public testing::TestWithParam<SampleCase> {};

// The x values are those of the plain loop, and every stepwise value is as good as the direct
// one: within 1e-12, or for the tangent, the direct value at an argument that close.
TEST_P(CurveSamplesStepwise, FollowsTheDirectValues) {
    const SampleCase& param = GetParam();
    const std::vector<Sample> stepwise = sampleAll(param.kind, param.b, param.c, CurveEvaluation::Stepwise);
    const std::vector<Sample> direct = sampleAll(param.kind, param.b, param.c, CurveEvaluation::Direct);

    std::vector<double> xs;
    // The repeated addition accumulates rounding, so computing -7 + i * 0.0001 instead would give
    // different bits.
    for (double x = -7.0; x <= 7.0; x += 0.0001) xs.push_back(x);
    ASSERT_EQ(stepwise.size(), xs.size());
    ASSERT_EQ(direct.size(), xs.size());

    for (std::size_t i = 0; i < xs.size(); ++i) {
        ASSERT_TRUE(sameBits(stepwise[i].x, xs[i])) << i;
        ASSERT_TRUE(sameBits(direct[i].x, xs[i])) << i;
        const double expected = direct[i].f;
        const double actual = stepwise[i].f;
        // A comparison with NaN is false, so the tolerance check below would fail even when both
        // values are NaN.
        if (std::isnan(expected)) {
            ASSERT_TRUE(std::isnan(actual)) << "x = " << xs[i];
            continue;
        }
        // The derivative of tan is 1 + tan², so a tangent of 100 widens the tolerance to about
        // 1e-8.
        const double slope = param.kind == FunctionKind::Tangent ? 1.0 + expected * expected : 1.0;
        ASSERT_LE(std::abs(actual - expected), 1e-12 * slope) << "x = " << xs[i];
    }
}

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The five variants' functions as the plotter's coefficients, its defaults, and coefficients
// at and beyond the edges of the stepwise evaluation.
INSTANTIATE_TEST_SUITE_P(
    Functions, CurveSamplesStepwise,
    testing::Values(SampleCase{"Variant1_2sinXPlus1", FunctionKind::Sine, 1, 0},
                    SampleCase{"Variant2_cos2XPlus2", FunctionKind::Cosine, 2, 0},
                    SampleCase{"Variant3_minus2sin2X", FunctionKind::Sine, 2, 0},
                    SampleCase{"Variant4_minus4cos3X", FunctionKind::Cosine, 3, 0},
                    SampleCase{"Variant5_tg3XPlus2", FunctionKind::Tangent, 3, 2.0 / 3.0},
                    SampleCase{"Tangent", FunctionKind::Tangent, 1, 0},
                    SampleCase{"NegativeBAndShift", FunctionKind::Sine, -2.5, 0.3},
                    SampleCase{"ZeroB", FunctionKind::Cosine, 0, 1},
                    SampleCase{"FastCosine", FunctionKind::Cosine, 140, 0.1},
                    SampleCase{"FastTangent", FunctionKind::Tangent, 140, -0.25},
                    SampleCase{"BeyondStepwiseB", FunctionKind::Sine, 1e4, 0},
                    SampleCase{"HugeShift", FunctionKind::Sine, 1, 1e6},
                    SampleCase{"InfiniteB", FunctionKind::Sine, inf, 0},
                    SampleCase{"NaNShift", FunctionKind::Tangent, 1, nan}),
    [](const testing::TestParamInfo<SampleCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace trigtest
