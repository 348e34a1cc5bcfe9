#pragma once

#include <string>

namespace trigtest {

// "15 секунд", "1 минуту 30 секунд": how long to wait, as the end of "через …" or "за …".
std::string waitText(int seconds);

// "1 секунду", "2 секунды", "5 секунд", "21 секунду": the number and the word as Russian counts
// them.
std::string counted(int n, const char* one, const char* few, const char* many);

}  // namespace trigtest
