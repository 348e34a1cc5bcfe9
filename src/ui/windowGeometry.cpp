#include "ui/windowGeometry.h"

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

QRect shrunkToFit(const QRect& wanted, const QRect& available, const QMargins& frame) {
    const QSize room = available.marginsRemoved(frame).size();
    return QRect(wanted.topLeft(), wanted.size().boundedTo(room));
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
    }
    // For a top-level window setGeometry places the client area, move() the frame.
    window->setGeometry(place);
}

}  // namespace trigtest
