#pragma once

#include <string_view>

#include "plot/CurveSamples.h"
#include "plot/DrawingSurface.h"
#include "plot/FunctionKind.h"

namespace trigtest {

// y = a * f(b * (x + c)) + d
struct PlotRequest {
    FunctionKind kind = FunctionKind::Sine;
    double a = 1.0;
    double b = 1.0;
    double c = 0.0;
    double d = 0.0;

    bool operator==(const PlotRequest&) const = default;
};

// The part of the plane every plot shows.
struct PlotWindow {
    double left;
    double top;
    double right;
    double bottom;
};
inline constexpr PlotWindow plotWindow{-7.0, 5.0, 7.0, -5.0};

// The text the x axis writes at its k-th tick from the origin (k < 0 to the left), about k·π/6;
// empty for a tick it leaves without a label.
std::string_view xTickLabel(int k);

// The request from the coefficients as typed, each read by leadingNumber.
PlotRequest makePlotRequest(FunctionKind kind, std::string_view a, std::string_view b, std::string_view c,
                            std::string_view d);

// One whole drawing: scale, curve, both axes with ticks and labels. Draws over whatever
// the surface already shows. Both evaluations draw the same; Direct is the slower reference.
void plotGraph(const PlotRequest& request, DrawingSurface& surface,
               CurveEvaluation evaluation = CurveEvaluation::Stepwise);

}  // namespace trigtest
