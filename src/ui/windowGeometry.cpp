#include "ui/windowGeometry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace trigtest {

QRect fittedClientRect(const QRect& wanted, const QRect& available, const QMargins& frame) {
    const QRect outer = wanted.marginsAdded(frame);
    int dx = 0;
    int dy = 0;
    if (outer.right() > available.right()) dx = available.right() - outer.right();
    if (outer.left() + dx < available.left()) dx = available.left() - outer.left();
    if (outer.bottom() > available.bottom()) dy = available.bottom() - outer.bottom();
    if (outer.top() + dy < available.top()) dy = available.top() - outer.top();
    return wanted.translated(dx, dy);
}

QRect clearOfWindows(const QRect& fitted, const QRect& wanted, const QRect& available, const QMargins& frame,
                     const QList<QRect>& open) {
    if (fitted == wanted) return fitted;
    const QRect outer = fitted.marginsAdded(frame);
    for (const QRect& other : open) {
        if (!outer.intersects(other)) continue;
        // Just below the other window, or else just above it, if the screen has the room.
        const int below = other.bottom() + 1 + frame.top();
        if (below + fitted.height() + frame.bottom() <= available.bottom() + 1)
            return clearOfWindows(fitted.translated(0, below - fitted.top()), wanted, available, frame, {});
        const int above = other.top() - frame.bottom() - fitted.height();
        if (above - frame.top() >= available.top())
            return fitted.translated(0, above - fitted.top());
    }
    return fitted;
}

QRect shrunkToFit(const QRect& wanted, const QRect& available, const QMargins& frame) {
    const QSize room = available.marginsRemoved(frame).size();
    return QRect(wanted.topLeft(), wanted.size().boundedTo(room));
}

void fitToScreen(QWidget* window, QSize wanted) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(wanted);
        return;
    }
    const QMargins frame(4, 30, 4, 4);
    const QRect available = screen->availableGeometry();
    QRect place(QPoint(), wanted);
    place = shrunkToFit(place, available, frame);
    place.moveCenter(available.marginsRemoved(frame).center());
    window->setGeometry(fittedClientRect(place, available, frame));
}

void placeWindow(QWidget* window, int left, int top, int width, int height) {
    const QRect wanted = twipsRect(left, top, width, height);
    QScreen* screen = QGuiApplication::screenAt(wanted.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    // The frame is not known before the window is shown; a title bar and thin borders are
    // what every desktop we run on draws.
    const QMargins frame(4, 30, 4, 4);
    QRect place = wanted;
    if (screen) {
        const QRect available = screen->availableGeometry();
        place = fittedClientRect(shrunkToFit(wanted, available, frame), available, frame);
        QList<QRect> open;
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other == window || !other->isVisible() || other->isMinimized() ||
                other->windowType() == Qt::Popup || other->windowType() == Qt::ToolTip)
                continue;
            // Before the desktop has framed it a window's frame is its client area alone.
            const QRect framed = other->frameGeometry();
            open << (framed == other->geometry() ? framed.marginsAdded(frame) : framed);
        }
        place = clearOfWindows(place, wanted, available, frame, open);
    }
    // For a top-level window setGeometry places the client area, move() the frame.
    window->setGeometry(place);
}

}  // namespace trigtest
