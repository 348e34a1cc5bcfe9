#pragma once

#include "app/startOptions.h"

class QCoreApplication;

namespace trigtest {

// Help, version, exports to a file and mistakes on the command line: answered on the terminal,
// with no window and no display. Returns the exit code.
int answerOnTerminal(const StartOptionsParser& parser, const StartOptions& options);

// main's half without a display.
int runWithoutWindows(QCoreApplication& app);

}  // namespace trigtest
