#pragma once

#include <QFont>
#include <QList>

namespace trigtest {

// Maps the fonts the windows ask for to fonts Debian installs with Cyrillic letters.
void setUpFonts();

// Every font the windows ask for, as they ask for it.
QList<QFont> windowFonts();

// Opens each of windowFonts() and lays out a line in it, so that a window opened later finds
// its fonts ready instead of loading them while the student waits for it.
void loadWindowFonts();

// The fonts (substituted and loaded) and the window icon every window shares.
void setUpAppearance();

}  // namespace trigtest
