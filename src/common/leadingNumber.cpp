/*
 * Reads a number in three steps: drop the blanks, scan by hand for the longest prefix that forms a
 * number, then convert that prefix with from_chars, which ignores the locale. The sign is kept
 * apart from the scan and put back at the end.
 */
#include "common/leadingNumber.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace trigtest {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double leadingNumber(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        // Blanks inside the number go too: "1 2.5" reads as 12.5.
        if (c != ' ' && c != '\t' && c != '\n') s.push_back(c);
    }

    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t mantissaStart = i;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    // A sign or a point alone is no number.
    if (digits == 0) return 0.0;
    std::size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // The exponent counts only with a digit in it: "2e+" leaves end after the 2 and gives 2.
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j])) ++j;
            end = j;
        }
    }

    // from_chars wants no leading '+' and no lone trailing '.', so hand it the
    // unsigned mantissa and apply the sign ourselves.
    std::string number = s.substr(mantissaStart, end - mantissaStart);
    if (number.front() == '.') number.insert(number.begin(), '0');
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars leaves value untouched when out of range, so it is set here: "1e999" gives
    // infinity, "1e-999" gives 0.
    if (result.ec == std::errc::result_out_of_range) {
        // Tell overflow from underflow by the exponent's sign.
        const auto e = number.find_first_of("eE");
        const bool tiny = e != std::string::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

}  // namespace trigtest
