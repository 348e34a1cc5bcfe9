/*
 * A pointer position becomes plot units by scaling the pixel's centre linearly over the plot
 * window, and then a line of text with decimal commas. Where x falls on a labelled multiple of
 * π/6, the label replaces the number.
 */
#include "ui/plotCoordinates.h"

#include <cmath>
#include <numbers>
#include <string_view>

#include "plot/GraphPlotter.h"

namespace trigtest {

namespace {

// With a decimal comma and never "-0,00".
QString decimalText(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    // Negative zero compares equal to 0.0 and is replaced by the positive one: -0.004 at two
    // decimals rounds to -0 and reads "0,00".
    if (rounded == 0.0) rounded = 0.0;
    return QString::number(rounded, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace

QPointF plotPointAt(QPointF pos, QSize canvasPixels, qreal dpr) {
    constexpr PlotWindow axes = plotWindow;
    // Device pixels become logical ones, the units of pos: 800 at a ratio of 2 make 400. A pointer
    // at 10.7 then counts as 10.5.
    const double width = canvasPixels.width() / dpr;
    const double height = canvasPixels.height() / dpr;
    const double column = std::floor(pos.x()) + 0.5;
    const double row = std::floor(pos.y()) + 0.5;
    return QPointF(axes.left + column * (axes.right - axes.left) / width,
                   axes.top + row * (axes.bottom - axes.top) / height);
}

QString coordinatesText(QPointF pos, QSize canvasPixels, qreal dpr) {
    const QPointF point = plotPointAt(pos, canvasPixels, dpr);
    constexpr PlotWindow axes = plotWindow;
    // Half a logical pixel in plot units, since dpr / canvasPixels.width() is one over the logical
    // width.
    const double halfPixel = 0.5 * std::abs(axes.right - axes.left) * dpr / canvasPixels.width();
    QString x = decimalText(point.x(), 3);
    // The ticks step by 0.523, a little short of π/6; a reading names the exact multiple.
    constexpr double sixth = std::numbers::pi / 6;
    // The nearest multiple: 3.665 / 0.5236 is about 7.0, so k is 7. An empty label means that
    // multiple has none, and the number stays.
    const int k = static_cast<int>(std::lround(point.x() / sixth));
    if (const std::string_view label = xTickLabel(k);
        !label.empty() && std::abs(point.x() - k * sixth) <= halfPixel)
        x = QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
    return QStringLiteral("x = %1  y = %2").arg(x, decimalText(point.y(), 2));
}

}  // namespace trigtest
