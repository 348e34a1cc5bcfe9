#pragma once

namespace trigtest {

// Maps the fonts the windows ask for to fonts Debian installs with Cyrillic letters.
void setUpFonts();

// The fonts and the window icon every window shares.
void setUpAppearance();

}  // namespace trigtest
