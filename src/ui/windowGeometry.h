#pragma once

#include <QRect>

class QWidget;

namespace trigtest {

// Positions and sizes of the windows are given in twips; 15 twips are one pixel at 96 dpi
// and Qt's high-DPI scaling does the rest.
constexpr int px(int twips) { return (twips + 7) / 15; }
inline QRect twipsRect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

// Gives the window's client area the position and size in twips. A window that would then
// stand partly off its screen is moved just enough to fit, and made smaller when the screen is;
// one that fits keeps its place and size.
void placeWindow(QWidget* window, int left, int top, int width, int height);

// The client area made no larger than what the screen's available area leaves inside the
// frame; its place is left to fittedClientRect.
QRect shrunkToFit(const QRect& wanted, const QRect& available, const QMargins& frame);

// Where a client area of the given rectangle goes on a screen whose available area is given,
// with frame margins around it (left, top, right, bottom).
QRect fittedClientRect(const QRect& wanted, const QRect& available, const QMargins& frame);

}  // namespace trigtest
