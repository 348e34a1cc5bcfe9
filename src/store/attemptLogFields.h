#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "store/attemptLog.h"

// The pieces every version of the attempt log's lines is made of: the checksum that closes a
// line, bits as "0" and "1", the time of an attempt, a computer's name. Each version's unit
// puts them together in its own order; the pieces never change, or older lines stop reading.
namespace trigtest::attemptLogFields {

// Eight bytes as a little-endian number on every system.
inline std::uint64_t littleEndianWord(const char* bytes) {
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, bytes, 8);
    } else {
        for (int i = 7; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return word;
}

// Marks a line as written whole: a write cut short, or a changed byte, no longer matches. Eight
// bytes at a time, read as little-endian on every system, so both systems agree.
inline std::uint32_t checksum(std::string_view text) {
    std::uint64_t hash = 0x9E3779B97F4A7C15ULL ^ text.size();
    const auto mix = [&hash](std::uint64_t word) {
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
        hash ^= hash >> 32;
    };
    std::size_t pos = 0;
    for (; pos + 8 <= text.size(); pos += 8) mix(littleEndianWord(text.data() + pos));
    std::uint64_t tail = 0;
    for (std::size_t i = text.size(); i > pos; --i)
        tail = (tail << 8) | static_cast<unsigned char>(text[i - 1]);
    mix(tail);
    return static_cast<std::uint32_t>(hash ^ (hash >> 29));
}

// Up to eight characters "0" and "1" as bits, the first the lowest; false when another
// character is among them. Eight at once: a line holds 28 of them. Eight bytes are read
// whatever the count: the caller has them.
inline bool bitsOf(const char* from, int count, std::uint32_t& bits) {
    const std::uint64_t mask = count == 8 ? ~0ULL : (1ULL << (8 * count)) - 1;
    // "0" and "1" become bytes 0 and 1, anything else a byte with another bit.
    const std::uint64_t values = (littleEndianWord(from) ^ 0x3030303030303030ULL) & mask;
    if ((values & 0xFEFEFEFEFEFEFEFEULL) != 0) return false;
    // The multiplication gathers each byte's bit into the top byte, the first byte lowest.
    bits = static_cast<std::uint32_t>((values * 0x0102040810204080ULL) >> 56);
    return true;
}

// What both versions' finishes write after the variant: the boxes, ";", the right answers, ";",
// the score, ";", the grade, ";". Read into the view; the position after it, or nullptr when it
// is not that. The bits are read eight bytes at a time: the caller has checked that at least
// gradedPartBytes bytes follow `at`.
inline constexpr std::size_t gradedPartBytes = boxCount + 1 + boxedQuestionCount + 1 + 4;
inline const char* readGradedPart(const char* at, AttemptView& r) {
    // The boxes as eight, eight and the rest, the right answers as one piece.
    static_assert(boxCount > 16 && boxCount <= 24 && boxedQuestionCount <= 8);
    constexpr std::size_t afterBoxes = boxCount;
    constexpr std::size_t afterRight = afterBoxes + 1 + boxedQuestionCount;
    static_assert(16 + 8 <= gradedPartBytes && afterBoxes + 1 + 8 <= gradedPartBytes);
    std::uint32_t first = 0, second = 0, third = 0, right = 0;
    if (!bitsOf(at, 8, first) || !bitsOf(at + 8, 8, second) || !bitsOf(at + 16, boxCount - 16, third) ||
        at[afterBoxes] != ';' || !bitsOf(at + afterBoxes + 1, boxedQuestionCount, right) ||
        at[afterRight] != ';')
        return nullptr;
    r.boxes = first | second << 8 | third << 16;
    r.right = static_cast<std::uint8_t>(right);
    at += afterRight + 1;
    r.score = at[0] - '0';
    if (r.score < lowestScore || r.score > highestScore || at[1] != ';' || at[2] < lowestGradeSymbol ||
        at[2] > highestGradeSymbol || at[3] != ';')
        return nullptr;
    r.grade = at[2];
    return at + 4;
}

inline std::string hex8(std::uint32_t value) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = digits[value & 0xF];
    return text;
}

inline std::optional<std::uint32_t> fromHex8(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    // Each character's value, or 16 and more for one that is no lowercase hex digit.
    static constexpr auto values = [] {
        std::array<std::uint8_t, 256> table{};
        table.fill(0xFF);
        for (int c = '0'; c <= '9'; ++c)
            table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
        for (int c = 'a'; c <= 'f'; ++c)
            table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'a' + 10);
        return table;
    }();
    std::uint32_t value = 0;
    unsigned wrong = 0;
    for (const char c : text) {
        const std::uint8_t digit = values[static_cast<unsigned char>(c)];
        wrong |= digit;
        value = (value << 4) | (digit & 0xFU);
    }
    if (wrong > 0xF) return std::nullopt;
    return value;
}

// The text before a line's checksum when the line is whole: eight hex digits after its last ";"
// that match the text up to that ";", which it ends with.
inline std::optional<std::string_view> checkedText(std::string_view line) {
    if (line.size() < 9 || line[line.size() - 9] != ';') return std::nullopt;
    const std::string_view checked = line.substr(0, line.size() - 8);
    if (fromHex8(line.substr(line.size() - 8)) != checksum(checked)) return std::nullopt;
    return checked;
}

inline std::string twoDigits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

template <std::size_t N>
std::string bitText(const std::array<bool, N>& from) {
    std::string text(N, '0');
    for (std::size_t i = 0; i < N; ++i) text[i] = from[i] ? '1' : '0';
    return text;
}

inline bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

inline int daysIn(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

// "2026-12-31;14:05:09;+03:00;" for the time.
std::string stampText(const AttemptTime& time);
inline constexpr std::size_t stampSize = 27;
// The time that text holds, read from its stampSize characters (the caller has them); false
// for anything else, a day that does not exist included.
bool readStamp(const char* at, AttemptTime& time);

// A host name as the log holds it: no field separator, nothing Windows-1251 lacks.
std::string computerLabel(std::string_view utf8);

}  // namespace trigtest::attemptLogFields
