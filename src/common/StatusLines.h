#pragma once

#include <string>
#include <vector>

namespace trigtest {

// Lines an operation prints onto a window's surface, top to bottom.
using StatusLines = std::vector<std::string>;

}  // namespace trigtest
