#pragma once

class QApplication;
class QCoreApplication;

namespace trigtest {

// Maps the fonts the windows ask for to fonts Debian installs with Cyrillic letters.
void setUpFonts();

// Loads Qt's own Russian translation, so standard buttons and the text boxes' context
// menus speak Russian, and so does the command line's help. Returns false when the translation
// file is not installed.
bool loadQtTranslation(QCoreApplication& app);

// Fonts, translation and the window icon every window shares.
void setUpAppearance(QApplication& app);

}  // namespace trigtest
