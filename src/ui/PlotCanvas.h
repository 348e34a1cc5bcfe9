#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <optional>
#include <vector>

#include "plot/DrawingSurface.h"

namespace trigtest {

// The face of the axes' tick labels: a narrow one where the system has it, else fallback.
QFont plotLabelFont(const QFont& fallback);

// The plot's raster: an image of device pixels that the plotter draws on. It keeps no record
// of what was drawn; whoever shows it replays that after a resize.
class PlotCanvas : public DrawingSurface {
public:
    static constexpr QRgb backgroundPixel = qRgb(255, 255, 128);

    // Labels use a narrow face when the system has one, otherwise fallbackFont at the same size.
    explicit PlotCanvas(const QFont& fallbackFont = QFont());
    PlotCanvas(const PlotCanvas&) = delete;
    PlotCanvas& operator=(const PlotCanvas&) = delete;

    // A blank image covering logicalSize at the device pixel ratio; null when the size is empty.
    // logicalDpi, when given, is what point sizes refer to: the widget's, so labels come out as
    // they would on the widget itself.
    void resize(QSize logicalSize, qreal dpr, QSize logicalDpi = QSize());
    bool fits(QSize logicalSize, qreal dpr) const;
    // Back to the background, keeping the size.
    void clear();

    const QImage& image() const;
    // Where the texts printed since the last setScale, clear or resize stand, in logical pixels:
    // every pixel a text touches lies inside its rectangle.
    const std::vector<QRectF>& labelRects() const { return m_labelRects; }

    // DrawingSurface
    void setScale(float left, float top, float right, float bottom) override;
    void point(float x, float y) override;
    void points(std::span<const float> xy) override;
    void line(float x1, float y1, float x2, float y2) override;
    void circle(float x, float y, float r) override;
    // A text that would come within a few pixels of one printed before goes a line lower.
    void printText(std::string_view utf8) override;

private:
    enum class Access { None, Painter, Dots, Squares };
    static constexpr QRgb foregroundPixel = 0xff000000;  // black

    void updateMapping();
    // Points are written straight into the pixels, everything else goes through a QPainter;
    // the two never overlap, and whatever is open is closed before anyone else sees the image.
    bool beginPainter();
    bool beginPixels();
    // The curve's 140,001 points come here: one device pixel per point, in float, with the
    // rest out of line. NaN fails the range test.
    [[gnu::always_inline]] void setPoint(float x, float y) {
        if (m_access != Access::Dots) return otherPoint(x, y);
        const float tx = x * m_xDot + m_xDotOrigin;
        const float ty = y * m_yDot + m_yDotOrigin;
        if (!(tx >= 0.0f && tx < m_xDotLimit && ty >= 0.0f && ty < m_yDotLimit)) return;
        reinterpret_cast<QRgb*>(m_pixels + static_cast<int>(ty) * m_stride)[static_cast<int>(tx)] =
            foregroundPixel;
    }
    // Points before the first, and points wider than one device pixel.
    [[gnu::noinline]] void otherPoint(float x, float y);
    void finishDrawing() const;
    QPointF toLogical(double x, double y) const;
    QPointF snapToPen(QPointF logical) const;

    QImage m_image;
    QFont m_labelFont;
    std::optional<QFontMetricsF> m_labelMetrics;
    std::vector<QRectF> m_labelRects;
    std::vector<QRectF> m_uprightLines;  // the area each upright line covers

    mutable QPainter m_painter;
    mutable Access m_access = Access::None;
    mutable uchar* m_pixels = nullptr;
    qsizetype m_stride = 0;

    bool m_hasScale = false;
    double m_left = 0.0;
    double m_top = 0.0;
    double m_right = 1.0;
    double m_bottom = 1.0;
    // Device pixels per user unit and the device position of user 0.
    double m_xDevice = 1.0;
    double m_xDeviceOrigin = 0.0;
    double m_yDevice = 1.0;
    double m_yDeviceOrigin = 0.0;
    // For points of one device pixel: the same mapping in float, valid from 0 below the limit.
    float m_xDot = 1.0f;
    float m_xDotOrigin = 0.0f;
    float m_xDotLimit = 0.0f;
    float m_yDot = 1.0f;
    float m_yDotOrigin = 0.0f;
    float m_yDotLimit = 0.0f;
    // For wider points: device position plus shift, valid from 1 below the limit.
    double m_xSquareShift = 0.0;
    double m_ySquareShift = 0.0;
    double m_xSquareLimit = 0.0;
    double m_ySquareLimit = 0.0;
    double m_dpr = 1.0;
    // A point and a line are this many device pixels wide: about one logical pixel.
    int m_penPixels = 1;
    double m_lineHeight = 0.0;

    double m_textX = 0.0;
    double m_textY = 0.0;
};

}  // namespace trigtest
