#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace trigtest::codepage {

// Windows-1251 bytes to UTF-8. The one byte the code page leaves undefined (0x98) becomes U+FFFD.
std::string toUtf8(std::string_view cp1251);
// The same into out, replacing what it held: a reader converting line after line reuses one buffer.
void toUtf8(std::string_view cp1251, std::string& out);

// UTF-8 to Windows-1251; nullopt when the text holds a character the code page lacks
// or is not valid UTF-8.
std::optional<std::string> fromUtf8(std::string_view utf8);

// Length of the well-formed UTF-8 sequence that starts the text; 0 for none (empty, cut
// short, overlong, a surrogate, past U+10FFFF, or a byte that cannot start one).
std::size_t utf8SequenceLength(std::string_view text);
bool isValidUtf8(std::string_view text);

}  // namespace trigtest::codepage
