#pragma once

#include <string_view>

#include "plot/DrawingSurface.h"

namespace trigtest {

enum class FunctionKind { Sine, Cosine, Tangent };

// y = a * f(b * (x + c)) + d
struct PlotRequest {
    FunctionKind kind = FunctionKind::Sine;
    double a = 1.0;
    double b = 1.0;
    double c = 0.0;
    double d = 0.0;

    bool operator==(const PlotRequest&) const = default;
};

// The request from the coefficients as typed, each read by leadingNumber.
PlotRequest makePlotRequest(FunctionKind kind, std::string_view a, std::string_view b, std::string_view c,
                            std::string_view d);

// One whole drawing: scale, curve, both axes with ticks and labels. Draws over whatever
// the surface already shows.
void plotGraph(const PlotRequest& request, DrawingSurface& surface);

}  // namespace trigtest
