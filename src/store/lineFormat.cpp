#include "store/lineFormat.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "store/StoreError.h"
#include "store/codepage.h"

namespace trigtest::lineFormat {

namespace {

using Kind = StoreError::Kind;

constexpr const char* badSequenceReason = "значение содержит неверную последовательность байтов";

// What makes a value unstorable before the code page comes into it.
std::optional<std::string> formProblem(std::string_view value) {
    if (value.find_first_of("\r\n") != std::string_view::npos)
        return "значение не может содержать перевод строки";
    if (value.find('\0') != std::string_view::npos) return "значение не может содержать нулевой символ";
    if (!codepage::isValidUtf8(value)) return badSequenceReason;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> problemWith(std::string_view value) {
    if (auto problem = formProblem(value)) return problem;
    if (isAscii(value)) return std::nullopt;
    if (codepage::fromUtf8(value)) return std::nullopt;
    // The bytes are well formed, so a character the code page lacks is what is wrong: name it.
    for (std::size_t pos = 0; pos < value.size();) {
        const std::string_view character = value.substr(pos, codepage::utf8SequenceLength(value.substr(pos)));
        if (!codepage::fromUtf8(character))
            return "символ «" + std::string(character) + "» нельзя сохранить в кодировке Windows-1251";
        pos += character.size();
    }
    return "значение нельзя сохранить в кодировке Windows-1251";
}

std::string excerpt(std::string_view utf8) {
    constexpr std::size_t shown = 40;
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < utf8.size(); ++pos) {
        if ((static_cast<unsigned char>(utf8[pos]) & 0xC0) == 0x80) continue;
        if (characters++ == shown) return std::string(utf8.substr(0, pos)) + "…";
    }
    return std::string(utf8);
}

bool isAscii(std::string_view bytes) {
    // Eight bytes at a time: the store's files are mostly ASCII and read in blocks.
    std::uint64_t seen = 0;
    std::size_t pos = 0;
    for (; pos + 8 <= bytes.size(); pos += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + pos, 8);
        seen |= word;
    }
    for (; pos < bytes.size(); ++pos) seen |= static_cast<unsigned char>(bytes[pos]);
    return (seen & 0x8080808080808080ULL) == 0;
}

std::string numberText(long long number) {
    // One blank stands in for the sign, one follows the digits: 12 is " 12 ". Negating the
    // smallest long long would overflow, so the sign comes from to_string.
    std::string text = number < 0 ? std::string() : std::string(" ");
    text += std::to_string(number);
    text += ' ';
    return text;
}

std::string encodedText(std::string_view file, std::string_view utf8) {
    if (auto problem = formProblem(utf8)) throw StoreError(Kind::BadValue, std::string(file), *problem);
    if (isAscii(utf8)) return std::string(utf8) + "\r\n";
    const std::optional<std::string> encoded = codepage::fromUtf8(utf8);
    if (!encoded)
        throw StoreError(Kind::BadValue, std::string(file), problemWith(utf8).value_or(badSequenceReason));
    return *encoded + "\r\n";
}

std::string encodedLine(std::string_view file, const StoreValue& value) {
    if (const auto* number = std::get_if<long long>(&value)) return numberText(*number) + "\r\n";
    return encodedText(file, std::get<std::string>(value));
}

long long parseCounter(std::string_view file, std::string_view value) {
    long long number = 0;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || result.ec != std::errc() || result.ptr != value.data() + value.size() ||
        number < 0) {
        throw StoreError(Kind::BadCounter, std::string(file),
                         "вместо числа записано «" + excerpt(value) + "»");
    }
    return number;
}

std::size_t endOfLine(std::string_view bytes, std::size_t n) {
    std::size_t pos = 0;
    for (std::size_t line = 0; line < n; ++line) {
        const std::size_t newline = bytes.find('\n', pos);
        if (newline == std::string_view::npos) return std::string_view::npos;
        pos = newline + 1;
    }
    return pos < bytes.size() ? pos : std::string_view::npos;
}

std::size_t lineCount(std::string_view bytes) {
    std::size_t count = 0;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
        ++count;
        at = static_cast<const char*>(found) + 1;
    }
    if (!bytes.empty() && bytes.back() != '\n') ++count;
    return count;
}

}  // namespace trigtest::lineFormat
