#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// How a value becomes a line of a store file and back: one value per line, CR LF at the end,
// Windows-1251 on disk and UTF-8 here.
namespace trigtest {

// A text value is written as typed; a number as " 12 ".
using StoreValue = std::variant<std::string, long long>;

namespace lineFormat {

// Whether a value can be stored: nullopt when it can, else a Russian explanation.
std::optional<std::string> problemWith(std::string_view value);

// The line for a value, CR LF included, in the code page. A value the format cannot hold throws
// StoreError(BadValue) naming the file.
std::string encodedText(std::string_view file, std::string_view utf8);
std::string encodedLine(std::string_view file, const StoreValue& value);
// A number as it is written, without the line end: 12 is " 12 ".
std::string numberText(long long number);

// Where the line starting at pos ends: its LF, or the block's end. Most of the store's lines
// are a few bytes long (a login, a grade), for which looking at the first sixteen bytes a word
// at a time beats a call to memchr; a longer line is left to memchr after them.
inline std::size_t lineEnd(std::string_view block, std::size_t pos) {
    const std::size_t size = block.size();
    const char* const data = block.data();
    std::size_t at = pos;
    if constexpr (std::endian::native == std::endian::little) {
        for (int word = 0; word < 2 && at + 8 <= size; ++word, at += 8) {
            std::uint64_t bytes = 0;
            std::memcpy(&bytes, data + at, 8);
            const std::uint64_t x = bytes ^ 0x0A0A0A0A0A0A0A0AULL;
            // The lowest byte flagged is the first LF (a flag above a true one may be false).
            const std::uint64_t found = (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
            if (found != 0) return at + static_cast<std::size_t>(std::countr_zero(found) / 8);
        }
    }
    const void* found = std::memchr(data + at, '\n', size - at);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : size;
}

// A value as it is read: the line without its line end and its leading and trailing blanks and
// tabs. Inline: it runs once for every line read.
inline std::string_view trimmed(std::string_view line) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t begin = 0;
    std::size_t end = line.size();
    // A CR is the line end's at the end only.
    while (end > 0 && (isBlank(line[end - 1]) || line[end - 1] == '\r')) --end;
    while (begin < end && isBlank(line[begin])) ++begin;
    return line.substr(begin, end - begin);
}
bool isAscii(std::string_view bytes);

// A counter value read as a whole number of zero or more; anything else throws StoreError(BadCounter).
long long parseCounter(std::string_view file, std::string_view value);

// Byte offset just past line n (counting from 1), or npos when the bytes hold n lines or fewer.
std::size_t endOfLine(std::string_view bytes, std::size_t n);
// A last line without its line end counts.
std::size_t lineCount(std::string_view bytes);

// A damaged file's content in a message: the first characters only, a line may be megabytes.
std::string excerpt(std::string_view utf8);

}  // namespace lineFormat
}  // namespace trigtest
