#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace trigtest {

// What the plotter draws on; user coordinates are set by setScale.
class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    // The left edge is x = left, the right edge x = right, the top edge y = top and the
    // bottom edge y = bottom.
    virtual void setScale(float left, float top, float right, float bottom) = 0;
    virtual void point(float x, float y) = 0;
    // A run of points, x and y interleaved: the same as point() for each in turn. A surface
    // that can set many points faster than one call each overrides it.
    virtual void points(std::span<const float> xy) {
        for (std::size_t i = 0; i + 1 < xy.size(); i += 2) point(xy[i], xy[i + 1]);
    }
    virtual void line(float x1, float y1, float x2, float y2) = 0;
    // Outline of radius r in x units; the text position moves to the centre.
    virtual void circle(float x, float y, float r) = 0;
    // Top-left corner at the text position, which then moves to the start of the next line.
    virtual void printText(std::string_view utf8) = 0;
};

}  // namespace trigtest
