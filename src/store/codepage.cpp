#include "store/codepage.h"

#include <array>

namespace trigtest::codepage {

namespace {

// The code page's own table rather than the system's converter, so that both systems write
// the same bytes. 0 marks 0x98, which Windows-1251 leaves unassigned; 0xC0..0xFF are
// U+0410..U+044F in order and are computed.
constexpr std::array<char16_t, 64> upperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
};

constexpr char16_t cyrillicA = 0x0410;
constexpr char16_t replacement = 0xFFFD;

char16_t codePointOf(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte >= 0xC0) return static_cast<char16_t>(cyrillicA + (byte - 0xC0));
    const char16_t code = upperHalf[byte - 0x80];
    return code != 0 ? code : replacement;
}

// nullopt for a character the code page cannot hold.
std::optional<unsigned char> byteOf(char32_t code) {
    if (code < 0x80) return static_cast<unsigned char>(code);
    if (code >= cyrillicA && code < cyrillicA + 64)
        return static_cast<unsigned char>(0xC0 + (code - cyrillicA));
    for (std::size_t k = 0; k < upperHalf.size(); ++k) {
        if (upperHalf[k] != 0 && upperHalf[k] == code) return static_cast<unsigned char>(0x80 + k);
    }
    return std::nullopt;
}

void appendUtf8(std::string& out, char16_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The code point of a well-formed sequence of the given length.
char32_t decode(std::string_view sequence) {
    const auto lead = static_cast<unsigned char>(sequence.front());
    if (sequence.size() == 1) return lead;
    constexpr unsigned char leadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t code = lead & leadMask[sequence.size()];
    for (std::size_t k = 1; k < sequence.size(); ++k) {
        code = (code << 6) | (static_cast<unsigned char>(sequence[k]) & 0x3F);
    }
    return code;
}

}  // namespace

std::string toUtf8(std::string_view cp1251) {
    std::string result;
    toUtf8(cp1251, result);
    return result;
}

void toUtf8(std::string_view cp1251, std::string& out) {
    out.clear();
    out.reserve(cp1251.size() * 2);
    for (const char byte : cp1251) appendUtf8(out, codePointOf(static_cast<unsigned char>(byte)));
}

std::optional<std::string> fromUtf8(std::string_view utf8) {
    std::string result;
    result.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t length = utf8SequenceLength(utf8.substr(pos));
        if (length == 0) return std::nullopt;
        const auto byte = byteOf(decode(utf8.substr(pos, length)));
        if (!byte) return std::nullopt;
        result.push_back(static_cast<char>(*byte));
        pos += length;
    }
    return result;
}

std::size_t utf8SequenceLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    char32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = utf8SequenceLength(text.substr(pos));
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

}  // namespace trigtest::codepage
