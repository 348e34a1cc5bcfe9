#include "plot/GraphPlotter.h"

#include <array>
#include <cmath>
#include <string>

#include "common/leadingNumber.h"
#include "common/numberText.h"

namespace trigtest {

namespace {

struct TickLabel {
    std::string_view positive;
    std::string_view negative;
};

// Labels for tick numbers 2 to 13; ticks 1 and 14 carry none.
constexpr int firstLabelledTick = 2;
constexpr std::array<TickLabel, 12> tickLabels{{
    {"П/6", "-П/6"},      // 2
    {"П/3", "-П/3"},      // 3
    {"П/2", "-П/2"},      // 4
    {"2П/3", "-2П/3"},    // 5
    {"5П/6", "-5П/6"},    // 6
    {"П", "-П"},          // 7
    {"7П/6", "-7П/6"},    // 8
    {"4П/3", "-4П/3"},    // 9
    {"3П/2", "-3П/2"},    // 10
    {"5П/3", "-5П/3"},    // 11
    {"11П/6", "-11П/6"},  // 12
    {"2П", "-2П"},        // 13
}};

constexpr double left = -7.0;
constexpr double right = 7.0;
constexpr double top = 5.0;
constexpr double bottom = -5.0;
constexpr double sampleStep = 0.0001;
constexpr double tickStep = 0.523;
constexpr float tickRadius = 0.02f;

template <typename F>
void plotCurve(const PlotRequest& r, DrawingSurface& surface, F f) {
    // Handed over in runs: one call per point would cost as much as the sine itself.
    std::array<float, 2 * 1024> run;
    std::size_t used = 0;
    // Points off the plot area (the tangent near its poles, huge A or D) would only be
    // clipped by the surface; not handing them over keeps the surface's work bounded.
    for (double x = left; x <= right; x += sampleStep) {
        const double y = r.a * f(r.b * (x + r.c)) + r.d;
        if (!(y >= bottom && y <= top)) continue;
        run[used++] = static_cast<float>(x);
        run[used++] = static_cast<float>(y);
        if (used == run.size()) {
            surface.points(run);
            used = 0;
        }
    }
    if (used > 0) surface.points(std::span<const float>(run.data(), used));
}

void plotTicks(DrawingSurface& surface, double step, std::string_view TickLabel::*side) {
    int k = 0;
    for (double t = 0.0; std::abs(t) <= right; t += step) {
        surface.circle(static_cast<float>(t), 0.0f, tickRadius);
        ++k;
        const int index = k - firstLabelledTick;
        if (index >= 0 && index < static_cast<int>(tickLabels.size())) {
            surface.printText(tickLabels[static_cast<std::size_t>(index)].*side);
        }
    }
}

}  // namespace

PlotRequest makePlotRequest(FunctionKind kind, std::string_view a, std::string_view b, std::string_view c,
                            std::string_view d) {
    return PlotRequest{kind, leadingNumber(a), leadingNumber(b), leadingNumber(c), leadingNumber(d)};
}

void plotGraph(const PlotRequest& request, DrawingSurface& surface) {
    surface.setScale(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                     static_cast<float>(bottom));

    switch (request.kind) {
        case FunctionKind::Sine:
            plotCurve(request, surface, [](double v) { return std::sin(v); });
            break;
        case FunctionKind::Cosine:
            plotCurve(request, surface, [](double v) { return std::cos(v); });
            break;
        case FunctionKind::Tangent:
            plotCurve(request, surface, [](double v) { return std::tan(v); });
            break;
    }

    surface.line(-7.0f, 0.0f, 7.0f, 0.0f);
    plotTicks(surface, tickStep, &TickLabel::positive);
    plotTicks(surface, -tickStep, &TickLabel::negative);

    surface.line(0.0f, 5.0f, 0.0f, -5.0f);
    for (int i = -5; i <= 5; ++i) {
        surface.circle(0.0f, static_cast<float>(i), tickRadius);
        surface.printText(numberText(i));
    }
}

}  // namespace trigtest
