/*
 * Prints the shortest text that reads back as the same double, whatever the locale, then adds the
 * sign's blank.
 */
#include "common/numberText.h"

#include <charconv>
#include <cmath>

namespace trigtest {

std::string numberText(double n) {
    if (n == 0.0) n = 0.0;  // -0 is not negative
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    std::string text(buffer, result.ptr);
    if (!std::signbit(n)) text.insert(text.begin(), ' ');
    return text;
}

}  // namespace trigtest
