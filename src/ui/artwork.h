#pragma once

#include <QIcon>
#include <QImage>

namespace trigtest {

// The program's own pictures, painted in code so that they need no files at run time.
// Both backgrounds stay pale so the labels and fields over them remain readable.
QImage loginBackground();         // 700 x 182
QImage registrationBackground();  // 401 x 449
QImage iconImage(int size);       // square; the icon holds 48 and 96
QIcon windowIcon();

}  // namespace trigtest
