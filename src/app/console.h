#pragma once

#include <QStringList>
#include <optional>
#include <string>

namespace trigtest {

// The program's arguments, its name first. Windows hands main narrow text in the ANSI code
// page, so there they are taken wide from the system.
QStringList commandLineArguments(int argc, char** argv);

// A window program on Windows starts without a console: when started from cmd.exe, its
// standard output and error go to the parent's console, unless they are already redirected.
// Nothing to do elsewhere.
void useParentConsole();

// Whether standard input is a terminal someone types on (a console on Windows).
bool inputIsTerminal();
// A line typed on the terminal without its characters shown, after `prompt` on standard error,
// as UTF-8; nullopt when the input ended or is no terminal.
std::optional<std::string> readHiddenLine(const std::string& prompt);

}  // namespace trigtest
