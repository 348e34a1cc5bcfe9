#include "ui/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace trigtest {

FocusRing* FocusRing::attach(QWidget* window) { return new FocusRing(window); }

FocusRing::FocusRing(QWidget* window) : QWidget(window), m_window(window) {
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusRing::follow(QWidget* focused) {
    if (m_target) m_target->removeEventFilter(this);
    m_target = nullptr;
    if (!focused || focused->window() != m_window || focused == m_window) {
        hide();
        return;
    }
    m_target = focused;
    m_target->installEventFilter(this);
    setParent(focused->parentWidget());
    place();
    show();
    raise();
}

void FocusRing::place() {
    if (!m_target || !parentWidget()) return;
    // Around the control, but within its parent: a control at the window's edge keeps the
    // rest of its ring, one larger than its window gets the window's edge.
    const QRect around = m_target->geometry().adjusted(-width, -width, width, width);
    setGeometry(around & parentWidget()->rect());
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_target) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                place();
                break;
            case QEvent::Hide:
                hide();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Dark outside, light inside: seen on the pale sheet, on white boxes and on the pictures.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(0, 0, 0), 1));
    painter.drawRect(outer);
    painter.setPen(QPen(QColor(255, 255, 255), 1));
    painter.drawRect(outer.adjusted(1, 1, -1, -1));
}

}  // namespace trigtest
