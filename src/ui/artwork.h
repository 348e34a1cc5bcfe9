#pragma once

#include <QIcon>
#include <QImage>

namespace trigtest {

// The program's own pictures, painted in code so that they need no files at run time.
// Both backgrounds stay pale so the labels and fields over them remain readable. Their sizes
// are in pixels; they are painted with devicePixelRatio device pixels to each one, so they
// stay sharp on a scaled screen.
QImage loginBackground(qreal devicePixelRatio = 1.0);         // 700 x 182
QImage registrationBackground(qreal devicePixelRatio = 1.0);  // 401 x 449
QImage iconImage(int size);                                   // square; the icon holds 48 and 96
QIcon windowIcon();

}  // namespace trigtest
