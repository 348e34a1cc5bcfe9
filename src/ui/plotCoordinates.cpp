#include "ui/plotCoordinates.h"

#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

#include "plot/DrawingSurface.h"
#include "plot/GraphPlotter.h"

namespace trigtest {

namespace {

struct Tick {
    double x = 0.0;
    QString label;
};

struct GraphAxes {
    double left = 0.0;
    double top = 0.0;
    double right = 1.0;
    double bottom = 1.0;
    std::vector<Tick> xTicks;
};

// Listens to plotGraph for its scale and its x-axis labels, so that a reading names a tick
// in the very text the axis shows.
class AxesRecorder final : public DrawingSurface {
public:
    GraphAxes axes;

    void setScale(float left, float top, float right, float bottom) override {
        axes.left = left;
        axes.top = top;
        axes.right = right;
        axes.bottom = bottom;
    }
    void point(float, float) override {}
    void points(std::span<const float>) override {}
    void line(float, float, float, float) override {}
    void circle(float x, float y, float) override {
        m_x = x;
        m_y = y;
    }
    void printText(std::string_view utf8) override {
        // The x-axis ticks sit on y = 0; the y-axis ones, the origin's included, on x = 0.
        if (m_y != 0.0f || m_x == 0.0f) return;
        // The ticks step by 0.523, a little short of π/6; a reading names the exact multiple.
        constexpr double sixth = std::numbers::pi / 6;
        axes.xTicks.push_back({std::round(m_x / sixth) * sixth,
                               QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))});
    }

private:
    float m_x = 0.0f;
    float m_y = 0.0f;
};

const GraphAxes& graphAxes() {
    static const GraphAxes axes = [] {
        AxesRecorder recorder;
        plotGraph(PlotRequest{}, recorder);
        return recorder.axes;
    }();
    return axes;
}

// With a decimal comma and never "-0,00".
QString decimalText(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0.0) rounded = 0.0;
    return QString::number(rounded, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace

QPointF plotPointAt(QPointF pos, QSize canvasPixels, qreal dpr) {
    const GraphAxes& axes = graphAxes();
    const double width = canvasPixels.width() / dpr;
    const double height = canvasPixels.height() / dpr;
    const double column = std::floor(pos.x()) + 0.5;
    const double row = std::floor(pos.y()) + 0.5;
    return QPointF(axes.left + column * (axes.right - axes.left) / width,
                   axes.top + row * (axes.bottom - axes.top) / height);
}

QString coordinatesText(QPointF pos, QSize canvasPixels, qreal dpr) {
    const QPointF point = plotPointAt(pos, canvasPixels, dpr);
    const GraphAxes& axes = graphAxes();
    const double halfPixel = 0.5 * std::abs(axes.right - axes.left) * dpr / canvasPixels.width();
    QString x = decimalText(point.x(), 3);
    for (const Tick& tick : axes.xTicks) {
        if (std::abs(point.x() - tick.x) <= halfPixel) {
            x = tick.label;
            break;
        }
    }
    return QStringLiteral("x = %1  y = %2").arg(x, decimalText(point.y(), 2));
}

}  // namespace trigtest
