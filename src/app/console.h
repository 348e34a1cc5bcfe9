#pragma once

#include <QStringList>

namespace trigtest {

// The program's arguments, its name first. Windows hands main narrow text in the ANSI code
// page, so there they are taken wide from the system.
QStringList commandLineArguments(int argc, char** argv);

// A window program on Windows starts without a console: when started from cmd.exe, its
// standard output and error go to the parent's console, unless they are already redirected.
// Nothing to do elsewhere.
void useParentConsole();

}  // namespace trigtest
