#pragma once

class QCoreApplication;

namespace trigtest {

// The program's name and version, as --version, the settings and the desktop read them.
void nameApplication();

// Loads Qt's own Russian translation, so standard buttons and the text boxes' context
// menus speak Russian, and so does the command line's help. Returns false when the translation
// file is not installed.
bool loadQtTranslation(QCoreApplication& app);

}  // namespace trigtest
