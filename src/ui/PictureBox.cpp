/*
 * Shows a picture painted for the current device pixel ratio, and paints it again when a show or
 * screen event finds another ratio.
 */
#include "ui/PictureBox.h"

#include <QEvent>
#include <QPixmap>

namespace trigtest {

PictureBox::PictureBox(Painter paint, QWidget* parent) : QLabel(parent), m_paint(std::move(paint)) {
    repaintPicture();
}

bool PictureBox::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        case QEvent::DevicePixelRatioChange:
#endif
            repaintPicture();
            break;
        default:
            break;
    }
    return QLabel::event(event);
}

void PictureBox::repaintPicture() {
    const qreal ratio = devicePixelRatioF();
    // The first call finds no pixmap and goes on to paint.
    if (!pixmap().isNull() && pixmap().devicePixelRatio() == ratio) return;
    setPixmap(QPixmap::fromImage(m_paint(ratio)));
}

}  // namespace trigtest
