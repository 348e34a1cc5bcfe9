/*
 * Writes a finished attempt as a version-1 line and reads such a line back without copying its
 * texts. The writer joins the fields in a fixed order and closes them with a checksum; the parser
 * proves the checksum first, then moves one pointer through the result number, the fixed-width
 * fields, the graded part and the two names, giving nullopt at the first mismatch. The names in
 * the view point into the line passed in, so that text must outlive the view.
 */
#include "store/attemptLogV1.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "store/attemptLogFields.h"

namespace trigtest {

using namespace attemptLogFields;

// The text must already end with ";": the checksum covers that character, and the readers look for
// it nine characters before the end of the line.
std::string withChecksum(std::string_view text) { return std::string(text) + hex8(checksum(text)); }

namespace attemptLogV1 {

// The variant must be a fixed one, since parse takes a single digit for it. The login goes in
// unchanged and last, so a ";" in it cannot shift the other fields.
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
    // Text that is not eight lowercase hex digits gives nullopt, which equals no number, so it is
    // refused here too.
    if (fromHex8(line.substr(line.size() - 8)) != checksum(checked)) return std::nullopt;

    const char* at = checked.data();
    const char* const end = at + checked.size();
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto two = [](const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); };

    AttemptView r;
    std::size_t result = 0;
    int length = 0;
    for (; at < end && digit(*at); ++at, ++length) result = result * 10 + static_cast<std::size_t>(*at - '0');
    // More than nine digits may wrap the unsigned number, but the length refuses them. Zero is
    // refused because matchAttempts subtracts 1 to get its index. Leading zeros pass: "007;" is
    // result 7.
    if (length == 0 || length > 9 || result == 0 || at == end || *at != ';') return std::nullopt;
    r.result = result;
    ++at;
    // "2026-12-31;14:05:09;+03:00;", then variant, boxes, right, score, grade: fixed widths,
    // checked all at once rather than a branch per character.
    constexpr std::string_view fixed = "9999-99-99;99:99:99;#99:99;9;";
    constexpr std::size_t fixedTail = boxCount + 1 + boxedQuestionCount + 1 + 1 + 1 + 1 + 1;
    // The checks below read by position without looking at end, so the length must be proved
    // first.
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
    static_assert(fixedTail >= gradedPartBytes);
    at = readGradedPart(at, r);
    if (at == nullptr) return std::nullopt;
    const char* const computerEnd =
        static_cast<const char*>(std::memchr(at, ';', static_cast<std::size_t>(end - at)));
    // The computer's name holds no ";"; the login, last, may.
    if (computerEnd == nullptr || computerEnd == end - 1) return std::nullopt;
    r.computer = std::string_view(at, static_cast<std::size_t>(computerEnd - at));
    // The closing ";" at end - 1 is left out: "PC1;a;b;" gives the computer "PC1" and the login
    // "a;b".
    r.login = std::string_view(computerEnd + 1, static_cast<std::size_t>(end - 1 - (computerEnd + 1)));
    return r;
}

}  // namespace attemptLogV1

}  // namespace trigtest
