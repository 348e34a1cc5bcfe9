#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

namespace trigtest {

// Positions and sizes of the windows are given in twips; 15 twips are one pixel at 96 dpi
// and Qt's high-DPI scaling does the rest.
constexpr int px(int twips) { return (twips + 7) / 15; }
inline QRect twipsRect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

// Gives the window's client area the position and size in twips. A window that would then
// stand partly off its screen is moved just enough to fit, and made smaller when the screen is,
// and then, where the screen has room, kept clear of the program's windows already open (at
// 125 % or 150 % the registration window would cover the login window's buttons); one that
// fits keeps its place and size.
void placeWindow(QWidget* window, int left, int top, int width, int height);

// A window of the given client size, no larger than its screen leaves room for (a laptop at
// 150 %), in the middle of it.
void fitToScreen(QWidget* window, QSize wanted);

// The fitted client area moved off the frames of the windows open (just below one, else just
// above it) when it was moved to fit at all and the screen has the room; else as it is.
QRect clearOfWindows(const QRect& fitted, const QRect& wanted, const QRect& available, const QMargins& frame,
                     const QList<QRect>& open);

// The client area made no larger than what the screen's available area leaves inside the
// frame; its place is left to fittedClientRect.
QRect shrunkToFit(const QRect& wanted, const QRect& available, const QMargins& frame);

// Where a client area of the given rectangle goes on a screen whose available area is given,
// with frame margins around it (left, top, right, bottom).
QRect fittedClientRect(const QRect& wanted, const QRect& available, const QMargins& frame);

}  // namespace trigtest
