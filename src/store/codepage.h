#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trigtest::codepage {

// Windows-1251 bytes to UTF-8. The one byte the code page leaves undefined becomes U+FFFD.
std::string toUtf8(std::string_view cp1251);

// UTF-8 to Windows-1251; nullopt when the text holds a character the code page lacks
// or is not valid UTF-8.
std::optional<std::string> fromUtf8(std::string_view utf8);

}  // namespace trigtest::codepage
