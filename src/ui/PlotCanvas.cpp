#include "ui/PlotCanvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPen>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>

#include "ui/vectorState.h"

namespace trigtest {

namespace {

constexpr qreal labelPointSize = 7.0;
// Space kept free around every text, in logical pixels.
constexpr double labelGap = 3.0;
// Between a label's ink and a line it would touch, in pixels.
constexpr double inkGap = 1.0;

}  // namespace

// Narrow enough that neighbouring tick labels ("-11П/6" beside "-5П/3", 25 pixels apart at the
// test window's size) stand apart, and with Cyrillic letters. Arial Narrow is the Windows
// counterpart; printText keeps labels apart with any face.
QFont plotLabelFont(const QFont& fallback) {
    QFont font = fallback;
    for (const char* family : {"Liberation Sans Narrow", "Nimbus Sans Narrow", "Arial Narrow"}) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            font = QFont(QString::fromLatin1(family));
            break;
        }
    }
    font.setPointSizeF(labelPointSize);
    return font;
}

namespace {

// To the nearest device pixel: glyphs are hinted for whole pixels.
double snapToPixel(double logical, double dpr) { return std::round(logical * dpr) / dpr; }

// The device pixels a rectangle touches: antialiasing spreads a glyph's edge over the pixel.
QRectF outToPixels(const QRectF& rect, double dpr) {
    const QPointF topLeft(std::floor(rect.left() * dpr), std::floor(rect.top() * dpr));
    const QPointF bottomRight(std::ceil(rect.right() * dpr), std::ceil(rect.bottom() * dpr));
    return QRectF(topLeft / dpr, bottomRight / dpr);
}

}  // namespace

PlotCanvas::PlotCanvas(const QFont& fallbackFont) : m_labelFont(plotLabelFont(fallbackFont)) {}

void PlotCanvas::resize(QSize logicalSize, qreal dpr, QSize logicalDpi) {
    finishDrawing();
    const QSize size = logicalSize * dpr;
    m_dpr = dpr;
    m_penPixels = std::max(1, qRound(dpr));
    m_labelRects.clear();
    m_uprightLines.clear();
    if (size.isEmpty()) {
        m_image = QImage();
        m_labelMetrics.reset();
        return;
    }
    m_image = QImage(size, QImage::Format_RGB32);
    m_image.setDevicePixelRatio(dpr);
    if (!logicalDpi.isEmpty()) {
        m_image.setDotsPerMeterX(qRound(logicalDpi.width() / 0.0254));
        m_image.setDotsPerMeterY(qRound(logicalDpi.height() / 0.0254));
    }
    m_image.fill(backgroundPixel);

    m_labelMetrics.emplace(m_labelFont, &m_image);
    m_lineHeight = m_labelMetrics->lineSpacing();
    m_labelRects.clear();
    m_uprightLines.clear();
    updateMapping();
}

bool PlotCanvas::fits(QSize logicalSize, qreal dpr) const {
    const QSize size = logicalSize * dpr;
    if (size.isEmpty()) return m_image.isNull();
    return m_image.size() == size && m_image.devicePixelRatio() == dpr;
}

void PlotCanvas::clear() {
    finishDrawing();
    if (!m_image.isNull()) m_image.fill(backgroundPixel);
    m_labelRects.clear();
    m_uprightLines.clear();
    m_textX = 0.0;
    m_textY = 0.0;
}

const QImage& PlotCanvas::image() const {
    finishDrawing();
    return m_image;
}

void PlotCanvas::setScale(float left, float top, float right, float bottom) {
    if (!(left != right && top != bottom)) return;
    m_hasScale = true;
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    updateMapping();
    m_labelRects.clear();
    m_uprightLines.clear();
    // The curve loop follows, whether or not any of its points is drawn.
    clearUpperVectorState();
}

void PlotCanvas::point(float x, float y) { setPoint(x, y); }

void PlotCanvas::points(std::span<const float> xy) {
    const std::size_t count = xy.size() / 2;
    std::size_t done = 0;
    // The first point opens the pixels, and wider points go their own way.
    while (done < count && m_access != Access::Dots) {
        setPoint(xy[2 * done], xy[2 * done + 1]);
        ++done;
    }
    // The same mapping and range test as setPoint, a run at a time so that it vectorises:
    // the pixel of each point first, or -1 for one off the image, then the pixels themselves.
    constexpr std::size_t runLength = 64;
    std::array<int, runLength> offsets;
    QRgb* const pixels = reinterpret_cast<QRgb*>(m_pixels);
    const int rowPixels = static_cast<int>(m_stride / static_cast<qsizetype>(sizeof(QRgb)));
    const float xDot = m_xDot;
    const float xDotOrigin = m_xDotOrigin;
    const float xDotLimit = m_xDotLimit;
    const float yDot = m_yDot;
    const float yDotOrigin = m_yDotOrigin;
    const float yDotLimit = m_yDotLimit;
    while (done < count) {
        const std::size_t length = std::min(runLength, count - done);
        const float* const run = xy.data() + 2 * done;
        for (std::size_t i = 0; i < length; ++i) {
            const float tx = run[2 * i] * xDot + xDotOrigin;
            const float ty = run[2 * i + 1] * yDot + yDotOrigin;
            const bool inside = (tx >= 0.0f) & (tx < xDotLimit) & (ty >= 0.0f) & (ty < yDotLimit);
            // Converted only when inside: anything else may not fit an int.
            const int column = static_cast<int>(inside ? tx : 0.0f);
            const int row = static_cast<int>(inside ? ty : 0.0f);
            offsets[i] = inside ? row * rowPixels + column : -1;
        }
        for (std::size_t i = 0; i < length; ++i) {
            if (offsets[i] >= 0) pixels[offsets[i]] = foregroundPixel;
        }
        done += length;
    }
}

void PlotCanvas::otherPoint(float x, float y) {
    if (m_access != Access::Dots && m_access != Access::Squares) {
        if (!beginPixels()) return;
        if (m_access == Access::Dots) return point(x, y);
    }
    // Shifted so that every pixel the square may touch has a column and row from 1 to the
    // limit: truncation is then floor.
    const double tx = x * m_xDevice + m_xSquareShift;
    const double ty = y * m_yDevice + m_ySquareShift;
    if (!(tx >= 1.0 && tx < m_xSquareLimit && ty >= 1.0 && ty < m_ySquareLimit)) return;
    const int x0 = static_cast<int>(tx) - m_penPixels;
    const int y0 = static_cast<int>(ty) - m_penPixels;
    const int x1 = std::min(x0 + m_penPixels, m_image.width());
    const int y1 = std::min(y0 + m_penPixels, m_image.height());
    for (int row = std::max(y0, 0); row < y1; ++row) {
        QRgb* scan = reinterpret_cast<QRgb*>(m_pixels + row * m_stride);
        std::fill(scan + std::max(x0, 0), scan + x1, foregroundPixel);
    }
}

void PlotCanvas::line(float x1, float y1, float x2, float y2) {
    if (!beginPainter()) return;
    const QPointF from = snapToPen(toLogical(x1, y1));
    const QPointF to = snapToPen(toLogical(x2, y2));
    if (from.x() != to.x() && from.y() != to.y()) return m_painter.drawLine(from, to);
    // The axes: a level or upright line on the pixel grid covers whole pixels, the pen's width
    // across and half of it beyond either end, as the pen would; filled, it costs a fraction
    // of stroking.
    // Its edges fall on pixel edges, up to rounding that an antialiased fill would turn into
    // a shade short of black.
    const double half = 0.5 * m_penPixels / m_dpr;
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    const QRectF covered = QRectF(from, to).normalized().adjusted(-half, -half, half, half);
    m_painter.fillRect(covered, Qt::black);
    if (from.x() == to.x()) m_uprightLines.push_back(covered);
    m_painter.setRenderHint(QPainter::Antialiasing);
}

void PlotCanvas::circle(float x, float y, float r) {
    m_textX = x;
    m_textY = y;
    if (!beginPainter()) return;
    const double radius = std::abs(r * m_xDevice) / m_dpr;
    m_painter.drawEllipse(snapToPen(toLogical(x, y)), radius, radius);
}

void PlotCanvas::printText(std::string_view utf8) {
    double lowered = 0.0;
    if (beginPainter() && m_labelMetrics) {
        const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        const QPointF topLeft = toLogical(m_textX, m_textY);
        QPointF baseline(snapToPixel(topLeft.x(), m_dpr),
                         snapToPixel(topLeft.y() + m_labelMetrics->ascent(), m_dpr));
        // A label printed where an upright line runs (the y axis's own numbers) starts just
        // right of it: a minus sign on the line would be lost in it.
        const QRectF ink = m_labelMetrics->tightBoundingRect(text).translated(baseline);
        for (const QRectF& line : m_uprightLines) {
            const bool sameRows = ink.top() < line.bottom() && ink.bottom() > line.top();
            if (sameRows && ink.left() < line.right() + inkGap && ink.right() > line.left())
                baseline.setX(std::ceil((baseline.x() + line.right() + inkGap - ink.left()) * m_dpr) / m_dpr);
        }
        QRectF rect = outToPixels(m_labelMetrics->boundingRect(text).translated(baseline), m_dpr);
        // A text that would touch one printed before goes a line lower: at the ends of the x
        // axis every other long label takes a second row when the face is too wide for one.
        const auto crowded = [&] {
            const QRectF around = rect.adjusted(-labelGap, -labelGap, labelGap, labelGap);
            return std::any_of(m_labelRects.begin(), m_labelRects.end(),
                               [&](const QRectF& other) { return other.intersects(around); });
        };
        const double lineStep = std::max(m_lineHeight, rect.height() + labelGap);
        while (crowded()) {
            lowered += lineStep;
            rect.translate(0.0, lineStep);
        }
        m_painter.drawText(baseline + QPointF(0.0, lowered), text);
        m_labelRects.push_back(rect);
    }
    // The next line starts where this one did, one line height lower.
    m_textY += (lowered + m_lineHeight) * m_dpr / m_yDevice;
}

void PlotCanvas::updateMapping() {
    const double width = m_image.width();
    const double height = m_image.height();
    if (!m_hasScale) {
        // Logical pixels until a scale is set.
        m_right = width / m_dpr;
        m_bottom = height / m_dpr;
    }
    m_xDevice = width / (m_right - m_left);
    m_xDeviceOrigin = -m_left * m_xDevice;
    m_yDevice = height / (m_bottom - m_top);
    m_yDeviceOrigin = -m_top * m_yDevice;

    // The square of pen pixels centred on the point, as close as the pixel grid allows,
    // starts at floor(device position - (pen - 1) / 2).
    const double shift = m_penPixels - 0.5 * (m_penPixels - 1);
    m_xSquareShift = m_xDeviceOrigin + shift;
    m_ySquareShift = m_yDeviceOrigin + shift;
    m_xSquareLimit = width + m_penPixels;
    m_ySquareLimit = height + m_penPixels;
    m_xDot = static_cast<float>(m_xDevice);
    m_yDot = static_cast<float>(m_yDevice);
    m_xDotOrigin = static_cast<float>(m_xDeviceOrigin);
    m_yDotOrigin = static_cast<float>(m_yDeviceOrigin);
    m_xDotLimit = static_cast<float>(width);
    m_yDotLimit = static_cast<float>(height);
}

bool PlotCanvas::beginPainter() {
    if (m_access == Access::Painter) return true;
    finishDrawing();
    if (m_image.isNull() || !m_painter.begin(&m_image)) return false;
    m_access = Access::Painter;
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setPen(QPen(Qt::black, m_penPixels / m_dpr));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setFont(m_labelFont);
    return true;
}

bool PlotCanvas::beginPixels() {
    finishDrawing();
    if (m_image.isNull()) return false;
    m_pixels = m_image.bits();
    m_stride = m_image.bytesPerLine();
    m_access = m_penPixels == 1 ? Access::Dots : Access::Squares;
    clearUpperVectorState();
    return true;
}

void PlotCanvas::finishDrawing() const {
    if (m_access == Access::Painter) m_painter.end();
    m_pixels = nullptr;
    m_access = Access::None;
}

QPointF PlotCanvas::toLogical(double x, double y) const {
    return QPointF((x * m_xDevice + m_xDeviceOrigin) / m_dpr, (y * m_yDevice + m_yDeviceOrigin) / m_dpr);
}

QPointF PlotCanvas::snapToPen(QPointF logical) const {
    // Centre the pen on the same pixels a point there would cover, so lines stay crisp.
    const double half = 0.5 * m_penPixels;
    const auto snap = [&](double v) { return (std::floor(v * m_dpr - half + 0.5) + half) / m_dpr; };
    return QPointF(snap(logical.x()), snap(logical.y()));
}

}  // namespace trigtest
