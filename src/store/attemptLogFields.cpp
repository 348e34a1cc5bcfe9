/*
 * Converts the time of an attempt to the text a log line carries and back, and cleans a computer's
 * name for the same line. stampText writes the layout that readStamp expects at fixed positions,
 * so a change to one needs the same change to the other. readStamp checks the form first and the
 * calendar after, and may leave the time partly filled when it returns false.
 */
#include "store/attemptLogFields.h"

#include "store/codepage.h"

namespace trigtest::attemptLogFields {

std::string stampText(const AttemptTime& t) {
    // The sign is written apart from the digits: -210 gives 210 here, then "-", "03" and "30",
    // where -210 % 60 would bring a second minus.
    const int offset = t.utcOffsetMinutes < 0 ? -t.utcOffsetMinutes : t.utcOffsetMinutes;
    return std::to_string(t.year) + "-" + twoDigits(t.month) + "-" + twoDigits(t.day) + ";" +
           twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second) + ";" +
           (t.utcOffsetMinutes < 0 ? "-" : "+") + twoDigits(offset / 60) + ":" + twoDigits(offset % 60) + ";";
}

bool readStamp(const char* at, AttemptTime& t) {
    // Fixed widths, checked all at once rather than a branch per character.
    const auto d = [at](std::size_t i) { return static_cast<unsigned char>(at[i] - '0') <= 9; };
    const auto is = [at](std::size_t i, char c) { return at[i] == c; };
    const auto two = [at](std::size_t i) { return (at[i] - '0') * 10 + (at[i + 1] - '0'); };
    const bool fits = d(0) & d(1) & d(2) & d(3) & is(4, '-') & d(5) & d(6) & is(7, '-') & d(8) & d(9) &
                      is(10, ';') & d(11) & d(12) & is(13, ':') & d(14) & d(15) & is(16, ':') & d(17) &
                      d(18) & is(19, ';') & (is(20, '+') | is(20, '-')) & d(21) & d(22) & is(23, ':') &
                      d(24) & d(25) & is(26, ';');
    static_assert(stampSize == 27);
    if (!fits) return false;
    t.year = two(0) * 100 + two(2);
    t.month = two(5);
    t.day = two(8);
    t.hour = two(11);
    t.minute = two(14);
    t.second = two(17);
    const int offsetHours = two(21);
    const int offsetMinutes = two(24);
    // The month is tested before daysIn, which uses it as an index. 2026-02-29 fits the form and
    // fails here.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysIn(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59 || offsetHours > 23 || offsetMinutes > 59)
        return false;
    t.utcOffsetMinutes = (at[20] == '-' ? -1 : 1) * (offsetHours * 60 + offsetMinutes);
    return true;
}

// A host name as the log holds it: no field separator, nothing Windows-1251 lacks.
std::string computerLabel(std::string_view utf8) {
    std::string label;
    for (std::size_t pos = 0; pos < utf8.size();) {
        std::size_t length = codepage::utf8SequenceLength(utf8.substr(pos));
        // A length of 0 still moves on by one byte, or the loop would not end.
        if (length == 0) length = 1;
        const std::string_view character = utf8.substr(pos, length);
        const bool control = length == 1 && static_cast<unsigned char>(character[0]) < 0x20;
        // A replaced character becomes one "_" whatever its length in bytes: "PC;1" gives "PC_1".
        label += control || character == ";" || !codepage::fromUtf8(character) ? std::string("_")
                                                                               : std::string(character);
        pos += length;
    }
    return label;
}

}  // namespace trigtest::attemptLogFields
