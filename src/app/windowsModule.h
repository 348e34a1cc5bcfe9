#pragma once

#include <string>

namespace trigtest {

// The windows live in a module of their own, loaded only when a window is to open: an export
// from the command line or a scheduled job then starts like a command-line tool, without
// the windowing libraries and everything they pull in.
inline constexpr const char* windowsEntryName = "trigtestRunWindows";
using WindowsEntry = int (*)(int* argc, char** argv);

// The module's entry, from the file beside the program (or, installed on Linux, in the
// program's library folder), found from the program's own path, never from the current
// folder, a search path or the environment. nullptr with the reason in Russian when it cannot
// be loaded.
WindowsEntry loadWindowsModule(std::string& error);

// Tells a user who started the program from a menu, without a terminal, why it cannot open.
void reportStartFailure(const std::string& message);

}  // namespace trigtest
