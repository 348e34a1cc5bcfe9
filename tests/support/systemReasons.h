#pragma once

#include <vector>

namespace trigtest::test {

struct SystemReasonCase {
    const char* name;
    int error;
    const char* text;
};

// System error numbers with the Russian reason the store gives for each. The numbers are the
// system's own (errno on POSIX, GetLastError() on Windows), and so is the list.
std::vector<SystemReasonCase> systemReasonCases();

// The error numbers the store's, the export's and the start's system calls can meet.
std::vector<int> errorsTheProgramMeets();

}  // namespace trigtest::test
