#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace trigtest::codepage {

// The system cannot convert between the code page and UTF-8 at all (iconv lacks it).
class Unavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Windows-1251 bytes to UTF-8. The one byte the code page leaves undefined becomes U+FFFD.
// Throws Unavailable.
std::string toUtf8(std::string_view cp1251);

// UTF-8 to Windows-1251; nullopt when the text holds a character the code page lacks
// or is not valid UTF-8. Throws Unavailable.
std::optional<std::string> fromUtf8(std::string_view utf8);

// Length of the well-formed UTF-8 sequence that starts the text; 0 for none (empty, cut
// short, overlong, a surrogate, past U+10FFFF, or a byte that cannot start one).
std::size_t utf8SequenceLength(std::string_view text);
bool isValidUtf8(std::string_view text);

// Test seam: the name iconv knows the code page by; one it lacks makes every conversion
// throw Unavailable. nullptr restores the real one.
void setIconvNameForTesting(const char* name);

}  // namespace trigtest::codepage
