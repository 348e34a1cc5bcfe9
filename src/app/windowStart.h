#pragma once

class QApplication;

namespace trigtest {

// main's half with a display: the test's windows, or the desktop menu's save dialogs.
int runWithWindows(QApplication& app);

}  // namespace trigtest
