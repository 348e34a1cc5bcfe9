#pragma once

#include <string>
#include <vector>

namespace trigtest {

// The fixed variants for printing on paper: a header, then one row per variant in order: its
// number, the 24 texts as the window shows them, and the key as seven digits (the correct
// option of questions 2 to 8, e.g. "3121332").
std::vector<std::vector<std::string>> variantTableRows();

}  // namespace trigtest
