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

// Labels for the ticks 1 to 12 from the origin; the origin and tick 13 carry none.
constexpr int firstLabelledTick = 1;
constexpr std::array<TickLabel, 12> tickLabels{{
    {"П/6", "-П/6"},      // 1
    {"П/3", "-П/3"},      // 2
    {"П/2", "-П/2"},      // 3
    {"2П/3", "-2П/3"},    // 4
    {"5П/6", "-5П/6"},    // 5
    {"П", "-П"},          // 6
    {"7П/6", "-7П/6"},    // 7
    {"4П/3", "-4П/3"},    // 8
    {"3П/2", "-3П/2"},    // 9
    {"5П/3", "-5П/3"},    // 10
    {"11П/6", "-11П/6"},  // 11
    {"2П", "-2П"},        // 12
}};

constexpr double left = plotWindow.left;
constexpr double right = plotWindow.right;
constexpr double top = plotWindow.top;
constexpr double bottom = plotWindow.bottom;
constexpr double tickStep = 0.523;
constexpr float tickRadius = 0.02f;

// Whether a sine or cosine curve stays within the plot area wherever it goes. The margin covers
// the rounding of y and of stepwise values, which may pass 1 by a few units in the last place.
bool staysInside(const PlotRequest& r) {
    if (r.kind == FunctionKind::Tangent) return false;
    const double reach = std::abs(r.a) * (1.0 + 1e-9) + 1e-12;
    return r.d - reach >= bottom && r.d + reach <= top;
}

void plotCurve(const PlotRequest& r, DrawingSurface& surface, CurveEvaluation evaluation) {
    // Handed over a block at a time: one call per point would cost as much as the sine itself.
    std::array<float, 2 * CurveSamples::blockSize> run;
    const double a = r.a;
    const double d = r.d;
    CurveSamples samples(r.kind, r.b, r.c, evaluation);
    const bool inside = samples.boundedArguments() && staysInside(r);
    while (samples.next()) {
        const std::span<const double> xs = samples.x();
        const std::span<const double> fs = samples.f();
        std::size_t used = 0;
        if (inside) {
            for (std::size_t i = 0; i < xs.size(); ++i) {
                run[2 * i] = static_cast<float>(xs[i]);
                run[2 * i + 1] = static_cast<float>(a * fs[i] + d);
            }
            used = 2 * xs.size();
        } else {
            for (std::size_t i = 0; i < xs.size(); ++i) {
                const double y = a * fs[i] + d;
                // Points off the plot area (the tangent near its poles, huge A or D) would only be
                // clipped by the surface; not handing them over keeps the surface's work bounded.
                if (!(y >= bottom && y <= top)) continue;
                run[used++] = static_cast<float>(xs[i]);
                run[used++] = static_cast<float>(y);
            }
        }
        if (used > 0) surface.points(std::span<const float>(run.data(), used));
    }
}

void plotTicks(DrawingSurface& surface, double step, int direction) {
    int k = 0;
    for (double t = 0.0; std::abs(t) <= right; t += step) {
        surface.circle(static_cast<float>(t), 0.0f, tickRadius);
        if (const std::string_view label = xTickLabel(direction * k); !label.empty())
            surface.printText(label);
        ++k;
    }
}

}  // namespace

std::string_view xTickLabel(int k) {
    const int index = std::abs(k) - firstLabelledTick;
    if (index < 0 || index >= static_cast<int>(tickLabels.size())) return {};
    const TickLabel& label = tickLabels[static_cast<std::size_t>(index)];
    return k < 0 ? label.negative : label.positive;
}

PlotRequest makePlotRequest(FunctionKind kind, std::string_view a, std::string_view b, std::string_view c,
                            std::string_view d) {
    return PlotRequest{kind, leadingNumber(a), leadingNumber(b), leadingNumber(c), leadingNumber(d)};
}

void plotGraph(const PlotRequest& request, DrawingSurface& surface, CurveEvaluation evaluation) {
    surface.setScale(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                     static_cast<float>(bottom));

    plotCurve(request, surface, evaluation);

    surface.line(-7.0f, 0.0f, 7.0f, 0.0f);
    plotTicks(surface, tickStep, 1);
    plotTicks(surface, -tickStep, -1);

    surface.line(0.0f, 5.0f, 0.0f, -5.0f);
    for (int i = -5; i <= 5; ++i) {
        surface.circle(0.0f, static_cast<float>(i), tickRadius);
        surface.printText(numberText(i));
    }
}

}  // namespace trigtest
