#pragma once

#include <string_view>

namespace trigtest {

// The number read from the longest leading part of text that forms a decimal number
// (sign, digits, "." and fraction, exponent). Blanks, tabs and line feeds are skipped
// wherever they stand; no number gives 0. The separator is "." whatever the locale.
// A number too large for a double gives an infinity of its sign.
double leadingNumber(std::string_view text);

}  // namespace trigtest
