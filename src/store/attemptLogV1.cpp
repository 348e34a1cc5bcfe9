#include "store/attemptLogV1.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "store/codepage.h"

namespace trigtest {

namespace {

// Eight bytes as a little-endian number on every system.
std::uint64_t littleEndianWord(const char* bytes) {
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
std::uint32_t checksum(std::string_view text) {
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
bool bitsOf(const char* from, int count, std::uint32_t& bits) {
    const std::uint64_t mask = count == 8 ? ~0ULL : (1ULL << (8 * count)) - 1;
    // "0" and "1" become bytes 0 and 1, anything else a byte with another bit.
    const std::uint64_t values = (littleEndianWord(from) ^ 0x3030303030303030ULL) & mask;
    if ((values & 0xFEFEFEFEFEFEFEFEULL) != 0) return false;
    // The multiplication gathers each byte's bit into the top byte, the first byte lowest.
    bits = static_cast<std::uint32_t>((values * 0x0102040810204080ULL) >> 56);
    return true;
}

std::string hex8(std::uint32_t value) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = digits[value & 0xF];
    return text;
}

std::optional<std::uint32_t> fromHex8(std::string_view text) {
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

std::string twoDigits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

template <std::size_t N>
std::string bitText(const std::array<bool, N>& from) {
    std::string text(N, '0');
    for (std::size_t i = 0; i < N; ++i) text[i] = from[i] ? '1' : '0';
    return text;
}

bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysIn(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

// A host name as the log holds it: no field separator, nothing Windows-1251 lacks.
std::string computerLabel(std::string_view utf8) {
    std::string label;
    for (std::size_t pos = 0; pos < utf8.size();) {
        std::size_t length = codepage::utf8SequenceLength(utf8.substr(pos));
        if (length == 0) length = 1;
        const std::string_view character = utf8.substr(pos, length);
        const bool control = length == 1 && static_cast<unsigned char>(character[0]) < 0x20;
        label += control || character == ";" || !codepage::fromUtf8(character) ? std::string("_")
                                                                               : std::string(character);
        pos += length;
    }
    return label;
}

}  // namespace

std::string withChecksum(std::string_view text) { return std::string(text) + hex8(checksum(text)); }

namespace attemptLogV1 {

std::string lineOf(const AttemptRecord& r) {
    const AttemptTime& t = r.time;
    const int offset = t.utcOffsetMinutes < 0 ? -t.utcOffsetMinutes : t.utcOffsetMinutes;
    std::string line =
        std::to_string(r.result) + ";" + std::to_string(t.year) + "-" + twoDigits(t.month) + "-" +
        twoDigits(t.day) + ";" + twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second) +
        ";" + (t.utcOffsetMinutes < 0 ? "-" : "+") + twoDigits(offset / 60) + ":" + twoDigits(offset % 60) +
        ";" + std::to_string(r.variant) + ";" + bitText(r.boxes) + ";" + bitText(r.right) + ";" +
        std::to_string(r.score) + ";" + r.grade + ";" + computerLabel(r.computer) + ";" + r.login + ";";
    return withChecksum(line);
}

std::optional<AttemptView> parse(std::string_view line) {
    // One pass, left to right: a hundred thousand lines are read for every table. The checksum
    // is always eight hex digits after the last ";".
    if (line.size() < 9 || line[line.size() - 9] != ';') return std::nullopt;
    const std::string_view checked = line.substr(0, line.size() - 8);
    if (fromHex8(line.substr(line.size() - 8)) != checksum(checked)) return std::nullopt;

    const char* at = checked.data();
    const char* const end = at + checked.size();
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto two = [](const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); };

    AttemptView r;
    std::size_t result = 0;
    int length = 0;
    for (; at < end && digit(*at); ++at, ++length) result = result * 10 + static_cast<std::size_t>(*at - '0');
    if (length == 0 || length > 9 || result == 0 || at == end || *at != ';') return std::nullopt;
    r.result = result;
    ++at;
    // "2026-12-31;14:05:09;+03:00;", then variant, boxes, right, score, grade: fixed widths,
    // checked all at once rather than a branch per character.
    constexpr std::string_view fixed = "9999-99-99;99:99:99;#99:99;9;";
    constexpr std::size_t fixedTail = boxCount + 1 + boxedQuestionCount + 1 + 1 + 1 + 1 + 1;
    if (static_cast<std::size_t>(end - at) < fixed.size() + fixedTail) return std::nullopt;
    const auto d = [at](std::size_t i) { return static_cast<unsigned char>(at[i] - '0') <= 9; };
    const auto is = [at](std::size_t i, char c) { return at[i] == c; };
    const bool fits = d(0) & d(1) & d(2) & d(3) & is(4, '-') & d(5) & d(6) & is(7, '-') & d(8) & d(9) &
                      is(10, ';') & d(11) & d(12) & is(13, ':') & d(14) & d(15) & is(16, ':') & d(17) &
                      d(18) & is(19, ';') & (is(20, '+') | is(20, '-')) & d(21) & d(22) & is(23, ':') &
                      d(24) & d(25) & is(26, ';') & d(27) & is(28, ';');
    static_assert(fixed.size() == 29);
    if (!fits) return std::nullopt;
    AttemptTime& t = r.time;
    t.year = two(at) * 100 + two(at + 2);
    t.month = two(at + 5);
    t.day = two(at + 8);
    t.hour = two(at + 11);
    t.minute = two(at + 14);
    t.second = two(at + 17);
    const int offsetHours = two(at + 21);
    const int offsetMinutes = two(at + 24);
    r.variant = at[27] - '0';
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysIn(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59 || offsetHours > 23 || offsetMinutes > 59 || r.variant < 1 ||
        r.variant > variantCount)
        return std::nullopt;
    t.utcOffsetMinutes = (at[20] == '-' ? -1 : 1) * (offsetHours * 60 + offsetMinutes);
    at += fixed.size();
    // The boxes are read as eight, eight and the rest, the right answers as one piece; the
    // fixed tail leaves eight bytes to read from each of these.
    static_assert(boxCount > 16 && boxCount <= 24 && boxedQuestionCount <= 8);
    constexpr int lastBoxes = boxCount - 16;
    constexpr std::size_t afterBoxes = boxCount;
    constexpr std::size_t afterRight = afterBoxes + 1 + boxedQuestionCount;
    static_assert(16 + 8 <= fixedTail && afterBoxes + 1 + 8 <= fixedTail);
    std::uint32_t first = 0, second = 0, third = 0, right = 0;
    if (!bitsOf(at, 8, first) || !bitsOf(at + 8, 8, second) || !bitsOf(at + 16, lastBoxes, third) ||
        at[afterBoxes] != ';' || !bitsOf(at + afterBoxes + 1, boxedQuestionCount, right) ||
        at[afterRight] != ';')
        return std::nullopt;
    r.boxes = first | second << 8 | third << 16;
    r.right = static_cast<std::uint8_t>(right);
    at += afterRight + 1;
    r.score = at[0] - '0';
    if (r.score < lowestScore || r.score > highestScore || at[1] != ';' || at[2] < lowestGradeSymbol ||
        at[2] > highestGradeSymbol || at[3] != ';')
        return std::nullopt;
    r.grade = at[2];
    at += 4;
    const char* const computerEnd =
        static_cast<const char*>(std::memchr(at, ';', static_cast<std::size_t>(end - at)));
    // The computer's name holds no ";"; the login, last, may.
    if (computerEnd == nullptr || computerEnd == end - 1) return std::nullopt;
    r.computer = std::string_view(at, static_cast<std::size_t>(computerEnd - at));
    r.login = std::string_view(computerEnd + 1, static_cast<std::size_t>(end - 1 - (computerEnd + 1)));
    return r;
}

}  // namespace attemptLogV1

}  // namespace trigtest
