#pragma once

#include <QPointF>
#include <QSize>
#include <QString>

namespace trigtest {

// The plot point under a pointer at pos, given in logical pixels from the canvas's top-left
// corner: the centre of the pixel there, in the units plotGraph scales the canvas to. The
// canvas has canvasPixels device pixels at the ratio dpr.
QPointF plotPointAt(QPointF pos, QSize canvasPixels, qreal dpr);

// What the plot area shows for that point: "x = 3,665  y = -0,50". Within half a pixel of a
// labelled tick x reads as the axis label does, "x = 7П/6".
QString coordinatesText(QPointF pos, QSize canvasPixels, qreal dpr);

}  // namespace trigtest
