#pragma once

#include <string>

namespace trigtest {

// A number as text with one leading blank standing in for the sign when the number
// is not negative: 5 gives " 5", -3 gives "-3".
std::string numberText(double n);

}  // namespace trigtest
