#include "ui/PlotArea.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPen>
#include <QResizeEvent>
#include <QString>
#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/vectorState.h"

namespace trigtest {

namespace {

const QColor background(255, 255, 128);

// Narrow enough that neighbouring tick labels ("-11П/6" beside "-2П") stay apart, and it
// holds Cyrillic.
QFont labelFont(const QFont& fallback) {
    const QString family = QStringLiteral("Nimbus Sans Narrow");
    if (!QFontDatabase::hasFamily(family)) return fallback;
    QFont font(family);
    font.setPointSizeF(7.0);
    return font;
}

}  // namespace

PlotArea::PlotArea(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("picGraph"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    // The test window opens with the focus here and tabs through it.
    setFocusPolicy(Qt::StrongFocus);
    m_labelFont = labelFont(font());
    rebuildCanvas();
}

void PlotArea::plot(const PlotRequest& request) {
    // A hidden widget hears of its new size only when shown.
    if (!canvasFits()) rebuildCanvas();
    m_requests.append(request);
    plotGraph(request, *this);
    finishDrawing();
    update();
}

void PlotArea::clear() {
    finishDrawing();
    m_requests.clear();
    if (!m_canvas.isNull()) m_canvas.fill(background);
    m_textX = 0.0;
    m_textY = 0.0;
    update();
}

const QImage& PlotArea::canvas() const {
    finishDrawing();
    return m_canvas;
}

void PlotArea::setScale(float left, float top, float right, float bottom) {
    if (!(left != right && top != bottom)) return;
    m_hasScale = true;
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    updateMapping();
    // The curve loop follows, whether or not any of its points is drawn.
    clearUpperVectorState();
}

void PlotArea::point(float x, float y) { setPoint(x, y); }

void PlotArea::points(std::span<const float> xy) {
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) setPoint(xy[i], xy[i + 1]);
}

void PlotArea::otherPoint(float x, float y) {
    if (m_access != Access::Dots && m_access != Access::Squares) {
        // Before the pixels are touched: update() is Qt code too.
        requestUpdate();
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
    const int x1 = std::min(x0 + m_penPixels, m_canvas.width());
    const int y1 = std::min(y0 + m_penPixels, m_canvas.height());
    for (int row = std::max(y0, 0); row < y1; ++row) {
        QRgb* scan = reinterpret_cast<QRgb*>(m_pixels + row * m_stride);
        std::fill(scan + std::max(x0, 0), scan + x1, foregroundPixel);
    }
}

void PlotArea::line(float x1, float y1, float x2, float y2) {
    if (!beginPainter()) return;
    m_painter.drawLine(snapToPen(toLogical(x1, y1)), snapToPen(toLogical(x2, y2)));
    requestUpdate();
}

void PlotArea::circle(float x, float y, float r) {
    m_textX = x;
    m_textY = y;
    if (!beginPainter()) return;
    const double radius = std::abs(r * m_xDevice) / m_dpr;
    m_painter.drawEllipse(snapToPen(toLogical(x, y)), radius, radius);
    requestUpdate();
}

void PlotArea::printText(std::string_view utf8) {
    if (beginPainter()) {
        const QPointF topLeft = toLogical(m_textX, m_textY);
        m_painter.drawText(QPointF(topLeft.x(), topLeft.y() + m_ascent),
                           QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
        requestUpdate();
    }
    // The next line starts where this one did, one line height lower.
    m_textY += m_lineHeight * m_dpr / m_yDevice;
}

void PlotArea::paintEvent(QPaintEvent* event) {
    // Before Qt 6.6 a change of device pixel ratio on the same screen sends no event.
    if (!canvasFits()) rebuildCanvas();
    finishDrawing();
    m_updatePending = false;

    QPainter painter(this);
    const QRect contents = contentsRect();
    const QRect dirty = event->rect() & contents;
    if (!dirty.isEmpty() && !m_canvas.isNull()) {
        const QRectF source(QPointF(dirty.topLeft() - contents.topLeft()) * m_dpr,
                            QSizeF(dirty.size()) * m_dpr);
        painter.drawImage(QRectF(dirty), m_canvas, source);
    }
    if (!contents.contains(event->rect())) drawFrame(&painter);
}

void PlotArea::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (!canvasFits()) rebuildCanvas();
}

bool PlotArea::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        case QEvent::DevicePixelRatioChange:
#endif
            if (!canvasFits()) rebuildCanvas();
            break;
        default:
            break;
    }
    return QFrame::event(event);
}

bool PlotArea::canvasFits() const {
    const qreal dpr = devicePixelRatioF();
    const QSize size = contentsRect().size() * dpr;
    if (size.isEmpty()) return m_canvas.isNull();
    return m_canvas.size() == size && m_canvas.devicePixelRatio() == dpr;
}

void PlotArea::rebuildCanvas() {
    finishDrawing();
    const qreal dpr = devicePixelRatioF();
    const QSize size = contentsRect().size() * dpr;
    m_dpr = dpr;
    m_penPixels = std::max(1, qRound(dpr));
    if (size.isEmpty()) {
        m_canvas = QImage();
        return;
    }
    m_canvas = QImage(size, QImage::Format_RGB32);
    m_canvas.setDevicePixelRatio(dpr);
    // Point sizes then come out as they would on the widget itself.
    m_canvas.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    m_canvas.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    m_canvas.fill(background);

    const QFontMetricsF metrics(m_labelFont, &m_canvas);
    m_lineHeight = metrics.lineSpacing();
    m_ascent = metrics.ascent();
    updateMapping();

    for (const PlotRequest& request : std::as_const(m_requests)) plotGraph(request, *this);
    finishDrawing();
    update();
}

void PlotArea::updateMapping() {
    const double width = m_canvas.width();
    const double height = m_canvas.height();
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

bool PlotArea::beginPainter() {
    if (m_access == Access::Painter) return true;
    finishDrawing();
    if (m_canvas.isNull() || !m_painter.begin(&m_canvas)) return false;
    m_access = Access::Painter;
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setPen(QPen(Qt::black, m_penPixels / m_dpr));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setFont(m_labelFont);
    return true;
}

bool PlotArea::beginPixels() {
    finishDrawing();
    if (m_canvas.isNull()) return false;
    m_pixels = m_canvas.bits();
    m_stride = m_canvas.bytesPerLine();
    m_access = m_penPixels == 1 ? Access::Dots : Access::Squares;
    clearUpperVectorState();
    return true;
}

void PlotArea::finishDrawing() const {
    if (m_access == Access::Painter) m_painter.end();
    m_pixels = nullptr;
    m_access = Access::None;
}

void PlotArea::requestUpdate() {
    // One update per paint; a hidden widget is painted whole when shown.
    if (m_updatePending) return;
    m_updatePending = true;
    update();
}

QPointF PlotArea::toLogical(double x, double y) const {
    return QPointF((x * m_xDevice + m_xDeviceOrigin) / m_dpr, (y * m_yDevice + m_yDeviceOrigin) / m_dpr);
}

QPointF PlotArea::snapToPen(QPointF logical) const {
    // Centre the pen on the same pixels a point there would cover, so lines stay crisp.
    const double half = 0.5 * m_penPixels;
    const auto snap = [&](double v) { return (std::floor(v * m_dpr - half + 0.5) + half) / m_dpr; };
    return QPointF(snap(logical.x()), snap(logical.y()));
}

}  // namespace trigtest
