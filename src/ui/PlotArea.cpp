#include "ui/PlotArea.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <utility>

namespace trigtest {

PlotArea::PlotArea(QWidget* parent) : QFrame(parent), m_canvas(font()) {
    setObjectName(QStringLiteral("picGraph"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    // The test window opens with the focus here and tabs through it.
    setFocusPolicy(Qt::StrongFocus);
    rebuildCanvas();
}

void PlotArea::plot(const PlotRequest& request) {
    // A hidden widget hears of its new size only when shown.
    if (!canvasFits()) rebuildCanvas();
    m_requests.append(request);
    plotGraph(request, m_canvas);
    update();
}

void PlotArea::clear() {
    m_requests.clear();
    m_canvas.clear();
    update();
}

void PlotArea::paintEvent(QPaintEvent* event) {
    // Before Qt 6.6 a change of device pixel ratio on the same screen sends no event.
    if (!canvasFits()) rebuildCanvas();

    QPainter painter(this);
    const QRect contents = contentsRect();
    const QRect dirty = event->rect() & contents;
    const QImage& image = m_canvas.image();
    if (!dirty.isEmpty() && !image.isNull()) {
        const qreal dpr = image.devicePixelRatio();
        const QRectF source(QPointF(dirty.topLeft() - contents.topLeft()) * dpr, QSizeF(dirty.size()) * dpr);
        painter.drawImage(QRectF(dirty), image, source);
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

bool PlotArea::canvasFits() const { return m_canvas.fits(contentsRect().size(), devicePixelRatioF()); }

void PlotArea::rebuildCanvas() {
    m_canvas.resize(contentsRect().size(), devicePixelRatioF(), QSize(logicalDpiX(), logicalDpiY()));
    for (const PlotRequest& request : std::as_const(m_requests)) plotGraph(request, m_canvas);
    update();
}

}  // namespace trigtest
