#pragma once

#include <string>
#include <vector>

namespace trigtest {

// The fixed variants for printing on paper: a header, then one row per variant in order: its
// number, the 24 texts as the window shows them, and the key as seven digits (the correct
// option of questions 2 to 8, e.g. "3121332").
std::vector<std::vector<std::string>> variantTableRows();

// The same header and columns for the generated identities first to first + count − 1, numbered by
// their identity; std::out_of_range when any of them is no generated identity (or count < 0).
std::vector<std::vector<std::string>> generatedVariantTableRows(int first, int count);

}  // namespace trigtest
