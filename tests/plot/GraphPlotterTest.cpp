/*
 * Runs the graph plotter against a drawing surface that records instead of drawing, then compares
 * the record with what the axes and the curve should be. Axis and label calls are checked entry by
 * entry and in order, while curve points are checked against the maths library. The expected axis
 * calls come from one shared builder, because they are the same whatever function or coefficients
 * are asked for. The remaining tests cover how coefficient texts become numbers and which tick
 * indices have a label.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "plot/GraphPlotter.h"

namespace trigtest {
namespace {

enum class Op { Scale, Point, Line, Circle, Text };

// Arguments sit in a to d in the order the surface received them, and slots an operation doesn't
// use stay zero. That lets expectCalls compare all four without looking at the operation.
struct Call {
    Op op;
    float a = 0, b = 0, c = 0, d = 0;
    std::string text;
};

struct Point {
    float x;
    float y;
};

// Points go to their own list (there are 140,001 of them); every other call keeps its order
// in calls, and pointsBefore tells where the points stood among them.
class RecordingSurface : public DrawingSurface {
public:
    void setScale(float left, float top, float right, float bottom) override {
        calls.push_back({Op::Scale, left, top, right, bottom, {}});
    }
    void point(float x, float y) override {
        // The empty check must come first, since back() on an empty vector is undefined. Later
        // points of the same run add no entry, so a whole curve takes one place in calls.
        if (calls.empty() || calls.back().op != Op::Point) calls.push_back({Op::Point, 0, 0, 0, 0, {}});
        points.push_back({x, y});
    }
    void line(float x1, float y1, float x2, float y2) override {
        calls.push_back({Op::Line, x1, y1, x2, y2, {}});
    }
    void circle(float x, float y, float r) override { calls.push_back({Op::Circle, x, y, r, 0, {}}); }
    void printText(std::string_view utf8) override {
        // The text is copied because a view doesn't own its characters and may outlive them.
        calls.push_back({Op::Text, 0, 0, 0, 0, std::string(utf8)});
    }

    // One Op::Point entry stands for a run of points.
    std::vector<Call> calls;
    std::vector<Point> points;
};

// The result becomes part of the test's name, so each case name must be unique within its suite
// and hold only letters, digits or underscores.
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

RecordingSurface record(const PlotRequest& request) {
    RecordingSurface surface;
    plotGraph(request, surface);
    return surface;
}

const std::vector<std::string> positiveLabels{"П/6",  "П/3",  "П/2",  "2П/3", "5П/6",  "П",
                                              "7П/6", "4П/3", "3П/2", "5П/3", "11П/6", "2П"};
const std::vector<std::string> negativeLabels{"-П/6",  "-П/3",  "-П/2",  "-2П/3", "-5П/6",  "-П",
                                              "-7П/6", "-4П/3", "-3П/2", "-5П/3", "-11П/6", "-2П"};

// Everything the plotter draws after the curve, for any request.
std::vector<Call> expectedAxes() {
    std::vector<Call> calls;
    calls.push_back({Op::Line, -7, 0, 7, 0, {}});
    for (const auto* labels : {&positiveLabels, &negativeLabels}) {
        // The list's address tells which side of the axis is being built.
        const double step = labels == &positiveLabels ? 0.523 : -0.523;
        for (int k = 1; k <= 14; ++k) {
            calls.push_back({Op::Circle, static_cast<float>((k - 1) * step), 0, 0.02f, 0, {}});
            // Ticks start at the origin, so k = 1 is an unlabelled circle at 0, k = 2 lands on
            // 0.523 with the first label, and k = 14 is an unlabelled circle at 6.799. The twelve
            // labels therefore pair with k - 2.
            if (k >= 2 && k <= 13) calls.push_back({Op::Text, 0, 0, 0, 0, (*labels)[k - 2]});
        }
    }
    calls.push_back({Op::Line, 0, 5, 0, -5, {}});
    const char* const yLabels[] = {"-5", "-4", "-3", "-2", "-1", " 0", " 1", " 2", " 3", " 4", " 5"};
    for (int i = -5; i <= 5; ++i) {
        calls.push_back({Op::Circle, 0, static_cast<float>(i), 0.02f, 0, {}});
        calls.push_back({Op::Text, 0, 0, 0, 0, yLabels[i + 5]});
    }
    return calls;
}

// Compares everything recorded from index from to the end, so surplus calls fail as well as
// missing ones. If from were past the end, the unsigned subtraction would wrap to a huge number
// and fail the size check before any indexing.
void expectCalls(const std::vector<Call>& actual, std::size_t from, const std::vector<Call>& expected) {
    ASSERT_EQ(actual.size() - from, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Call& a = actual[from + i];
        const Call& e = expected[i];
        SCOPED_TRACE("call " + std::to_string(from + i));
        // Stops at the first different operation, because from there on the entries no longer line
        // up.
        ASSERT_EQ(a.op, e.op);
        // The ticks come from repeated addition, so allow for its rounding.
        EXPECT_NEAR(a.a, e.a, 1e-5);
        EXPECT_NEAR(a.b, e.b, 1e-5);
        EXPECT_NEAR(a.c, e.c, 1e-5);
        EXPECT_NEAR(a.d, e.d, 1e-5);
        EXPECT_EQ(a.text, e.text);
    }
}

TEST(PlotGraph, DefaultsDrawScaleCurveAndAxesInOrder) {
    const RecordingSurface s = record(PlotRequest{});

    ASSERT_GE(s.calls.size(), 2u);
    const Call& scale = s.calls[0];
    EXPECT_EQ(scale.op, Op::Scale);
    EXPECT_EQ(scale.a, -7.0f);
    EXPECT_EQ(scale.b, 5.0f);
    EXPECT_EQ(scale.c, 7.0f);
    EXPECT_EQ(scale.d, -5.0f);
    EXPECT_EQ(s.calls[1].op, Op::Point);

    // Steps of 0.0001 across the 14 units from -7 to 7 make 140,000 intervals, hence 140,001
    // points with both ends.
    ASSERT_EQ(s.points.size(), 140001u);
    EXPECT_EQ(s.points.front().x, -7.0f);
    EXPECT_NEAR(s.points.back().x, 7.0f, 1e-4);
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        const Point& p = s.points[i];
        if (i > 0) {
            // Floats near 7 lie about 5e-7 apart, far closer than the step of 1e-4, so
            // neighbouring x values stay distinct after rounding.
            ASSERT_GT(p.x, s.points[i - 1].x) << i;
        }
        ASSERT_NEAR(p.y, std::sin(p.x), 1e-6) << i;
    }

    // Entries 0 and 1 are the scale and the run of points, so the axes begin at 2.
    expectCalls(s.calls, 2, expectedAxes());
}

TEST(PlotGraph, TwoCallsDrawEverythingTwice) {
    RecordingSurface s;
    plotGraph(PlotRequest{}, s);
    const std::size_t firstCalls = s.calls.size();
    plotGraph(PlotRequest{FunctionKind::Cosine, 2, 1, 0, 1}, s);

    ASSERT_EQ(s.points.size(), 2 * 140001u);
    // Index 140001 is the first point of the second curve, at x = -7.
    EXPECT_NEAR(s.points[140001].y, 2 * std::cos(-7.0) + 1, 1e-5);
    ASSERT_EQ(s.calls.size(), 2 * firstCalls);
    EXPECT_EQ(s.calls[firstCalls].op, Op::Scale);
    expectCalls(s.calls, firstCalls + 2, expectedAxes());
}

TEST(PlotGraph, ZeroAmplitudeGivesTheLineYEqualsD) {
    const RecordingSurface s = record(PlotRequest{FunctionKind::Sine, 0, 1, 0, -2.5});
    ASSERT_EQ(s.points.size(), 140001u);
    // -2.5 is exact in float, so no tolerance is needed.
    for (const Point& p : s.points) ASSERT_EQ(p.y, -2.5f);
}

TEST(PlotGraph, TangentLeavesOutPointsOffThePlotArea) {
    const RecordingSurface s = record(PlotRequest{FunctionKind::Tangent});

    // |tan| exceeds 5 within atan(1/5) = 0.1974 of a pole.
    const double gap = std::atan(0.2);
    std::size_t nearGapEdge = 0;
    for (const Point& p : s.points) {
        ASSERT_TRUE(std::isfinite(p.y));
        ASSERT_LE(std::abs(p.y), 5.0f);
        // These four values give the poles near -4.71, -1.57, 1.57 and 4.71. The next ones, near
        // ±7.85, are outside the drawn range.
        for (int pole = -2; pole <= 1; ++pole) {
            const double distance = std::abs(p.x - (pole + 0.5) * std::numbers::pi);
            ASSERT_GE(distance, gap - 1e-4) << p.x;
            if (distance < gap + 0.01) ++nearGapEdge;
        }
    }
    // Guards the other direction: without points close to the gap's edge, a plotter that dropped
    // too much of the curve would still pass.
    EXPECT_GT(nearGapEdge, 0u);
    expectCalls(s.calls, 2, expectedAxes());
}

struct DroppedCase {
    const char* name;
    PlotRequest request;
};

// GoogleTest finds this by argument lookup and prints the name in failure messages instead of the
// raw bytes.
void PrintTo(const DroppedCase& c, std::ostream* os) { *os << c.name; }

class PlotGraphDropsEveryPoint : public testing::TestWithParam<DroppedCase> {};

TEST_P(PlotGraphDropsEveryPoint, AndStillDrawsTheAxes) {
    const RecordingSurface s = record(GetParam().request);
    EXPECT_TRUE(s.points.empty());
    // With no points there is no Op::Point entry, so the axes follow the scale directly at index
    // 1.
    ASSERT_EQ(s.calls.size(), 1 + expectedAxes().size());
    expectCalls(s.calls, 1, expectedAxes());
}

constexpr double inf = std::numeric_limits<double>::infinity();

// An infinite b makes the cosine NaN. The last two cases miss the area narrowly: the sine's
// highest value is 1 - 6.01 = -5.01 and the cosine's lowest is -1 + 6.01 = 5.01, against limits of
// -5 and 5.
INSTANTIATE_TEST_SUITE_P(OffArea, PlotGraphDropsEveryPoint,
                         testing::Values(DroppedCase{"HugeA", {FunctionKind::Sine, 1e300, 1, 0, 0}},
                                         DroppedCase{"InfiniteB", {FunctionKind::Cosine, 1, inf, 0, 0}},
                                         DroppedCase{"InfiniteA", {FunctionKind::Tangent, inf, 1, 0, 0}},
                                         DroppedCase{"BelowBottom", {FunctionKind::Sine, 1, 1, 0, -6.01}},
                                         DroppedCase{"AboveTop", {FunctionKind::Cosine, 1, 1, 0, 6.01}}),
                         caseName<DroppedCase>);

struct KindCase {
    const char* name;
    FunctionKind kind;
    // Reference function, given as a lambda because the std functions are overloaded.
    double (*f)(double);
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class PlotGraphKind : public testing::TestWithParam<KindCase> {};

TEST_P(PlotGraphKind, PointsFollowTheChosenFunction) {
    const PlotRequest request{GetParam().kind, 1.5, 2, 0.25, -0.5};
    const RecordingSurface s = record(request);
    ASSERT_FALSE(s.points.empty());
    // Sampling every 997th point checks at most 141 of them, spread over the whole curve.
    for (std::size_t i = 0; i < s.points.size(); i += 997) {
        // The shift is added before scaling: at x = -7 the argument is 2 * (-7 + 0.25) = -13.5.
        const Point& p = s.points[i];
        // The x handed over is rounded to float; near the tangent's edge of the area that moves y a little.
        EXPECT_NEAR(p.y, 1.5 * GetParam().f(2 * (p.x + 0.25)) - 0.5, 2e-5) << p.x;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlotGraphKind,
    testing::Values(KindCase{"Sine", FunctionKind::Sine, [](double v) { return std::sin(v); }},
                    KindCase{"Cosine", FunctionKind::Cosine, [](double v) { return std::cos(v); }},
                    KindCase{"Tangent", FunctionKind::Tangent, [](double v) { return std::tan(v); }}),
    caseName<KindCase>);

struct CoefficientCase {
    const char* text;
    double value;
};

void PrintTo(const CoefficientCase& c, std::ostream* os) { *os << '"' << c.text << "\" -> " << c.value; }

class MakePlotRequestCoefficient : public testing::TestWithParam<CoefficientCase> {};

TEST_P(MakePlotRequestCoefficient, ReadsTheLeadingNumber) {
    const auto& [text, value] = GetParam();
    // The same text goes through the first box and then the last, so both must read it alike.
    EXPECT_EQ(makePlotRequest(FunctionKind::Sine, text, "1", "0", "0").a, value);
    EXPECT_EQ(makePlotRequest(FunctionKind::Sine, "1", "1", "0", text).d, value);
}

// Reading stops at a character that can't continue the number, so "2,5" gives 2, but a blank
// inside is skipped, so "3 .2x" gives 3.2. Text without a leading number gives 0, and overflow
// gives infinity.
INSTANTIATE_TEST_SUITE_P(Texts, MakePlotRequestCoefficient,
                         testing::Values(CoefficientCase{"abc", 0}, CoefficientCase{"", 0},
                                         CoefficientCase{"2,5", 2}, CoefficientCase{" 1.5e1", 15},
                                         CoefficientCase{"-0.5", -0.5}, CoefficientCase{"3 .2x", 3.2},
                                         CoefficientCase{"1e999", inf}));

TEST(MakePlotRequest, EachBoxFeedsItsCoefficient) {
    // Four different values, so that two swapped boxes would show.
    EXPECT_EQ(makePlotRequest(FunctionKind::Tangent, "1", "2", "3", "4"),
              (PlotRequest{FunctionKind::Tangent, 1, 2, 3, 4}));
    EXPECT_EQ(makePlotRequest(FunctionKind::Cosine, "a", "b", "c", "d"),
              (PlotRequest{FunctionKind::Cosine, 0, 0, 0, 0}));
}

// The index counts from the origin with its sign giving the side, so 7 is the seventh positive
// label. Index 13 has a circle on the axis but no label, and like 0 it yields an empty text.
TEST(XTickLabel, NamesTheTicksTheAxisLabels) {
    EXPECT_EQ(xTickLabel(1), "П/6");
    EXPECT_EQ(xTickLabel(7), "7П/6");
    EXPECT_EQ(xTickLabel(-12), "-2П");
    EXPECT_EQ(xTickLabel(0), "");
    EXPECT_EQ(xTickLabel(13), "");
    EXPECT_EQ(xTickLabel(-13), "");
}

}  // namespace
}  // namespace trigtest
