#pragma once

#include <string>

namespace trigtest {

// Russian text of a Windows error code (GetLastError), in the words systemReason uses for the
// same failure on POSIX. Never FormatMessage: its text follows the system's language.
std::string windowsReason(unsigned long code);

}  // namespace trigtest
