#include "store/attemptLog.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "store/StoreError.h"
#include "store/codepage.h"
#include "store/platform/machine.h"

namespace trigtest {

namespace {

constexpr std::string_view headerName = "trigtest attempts;";
constexpr std::size_t frontFields = 10;  // everything before the login

// Marks a line as written whole: a write cut short, or a changed byte, no longer matches.
std::uint32_t checksum(std::string_view text) {
    std::uint32_t hash = 2166136261U;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619U;
    }
    return hash;
}

std::string hex8(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

std::string twoDigits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

std::optional<int> number(std::string_view text, int lowest, int highest) {
    int value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text.size() > 9 || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size())
        return std::nullopt;
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

// "2026-12-31", "14:05:09", "+03:00": fixed width, digits where digits belong.
bool fixedForm(std::string_view text, std::string_view pattern) {
    if (text.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) return false;
    }
    return true;
}

template <std::size_t N>
bool bits(std::string_view text, std::array<bool, N>& into) {
    if (text.size() != N) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (text[i] != '0' && text[i] != '1') return false;
        into[i] = text[i] == '1';
    }
    return true;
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

// The version a first line names, or nullopt when it is no first line of an attempt log.
std::optional<int> headerVersion(std::string_view line) {
    if (!line.starts_with(headerName)) return std::nullopt;
    return number(line.substr(headerName.size()), 1, 1000000);
}

std::optional<std::string> firstLine(RecordStore& store) {
    std::optional<std::string> first;
    try {
        store.forEachValue(attemptLogFile, 1, [&](std::string_view value) {
            first = std::string(value);
            return false;
        });
    } catch (const StoreError& error) {
        if (error.kind() != StoreError::Kind::Missing) throw;
    }
    return first;
}

void checkHeader(const std::string& line) {
    const std::optional<int> version = headerVersion(line);
    if (!version) {
        throw StoreError(StoreError::Kind::Damaged, attemptLogFile,
                         std::string("первая строка файла ") + attemptLogFile +
                             " не та, с которой начинается журнал попыток; уберите этот файл из папки, "
                             "и результаты откроются без подробностей");
    }
    if (*version > attemptLogVersion) {
        throw StoreError(StoreError::Kind::Unusable, attemptLogFile,
                         "журнал попыток записан более новой версией программы; обновите программу");
    }
}

}  // namespace

long long AttemptTime::localMinutes() const {
    // Days from the civil date, as in H. Hinnant's algorithm.
    const int y = month <= 2 ? year - 1 : year;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const long long days = static_cast<long long>(era) * 146097 + dayOfEra;
    return days * 1440 + hour * 60 + minute;
}

AttemptTime attemptTimeNow() {
    const detail::LocalClock now = detail::localClockNow();
    return {now.year, now.month, now.day, now.hour, now.minute, now.second, now.utcOffsetMinutes};
}

std::string attemptLogHeader() { return std::string(headerName) + std::to_string(attemptLogVersion); }

std::string attemptLine(const AttemptRecord& r) {
    const AttemptTime& t = r.time;
    const int offset = t.utcOffsetMinutes < 0 ? -t.utcOffsetMinutes : t.utcOffsetMinutes;
    std::string line = std::to_string(r.result) + ";" + std::to_string(t.year) + "-" + twoDigits(t.month) + "-" +
                       twoDigits(t.day) + ";" + twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" +
                       twoDigits(t.second) + ";" + (t.utcOffsetMinutes < 0 ? "-" : "+") +
                       twoDigits(offset / 60) + ":" + twoDigits(offset % 60) + ";" + std::to_string(r.variant) +
                       ";" + bitText(r.boxes) + ";" + bitText(r.right) + ";" + std::to_string(r.score) + ";" +
                       r.grade + ";" + computerLabel(r.computer) + ";" + r.login + ";";
    return line + hex8(checksum(line));
}

std::optional<AttemptRecord> parseAttemptLine(std::string_view line) {
    const std::size_t lastSeparator = line.rfind(';');
    if (lastSeparator == std::string_view::npos || line.size() - lastSeparator != 9) return std::nullopt;
    const std::string_view checked = line.substr(0, lastSeparator + 1);
    if (hex8(checksum(checked)) != line.substr(lastSeparator + 1)) return std::nullopt;

    std::array<std::string_view, frontFields> field;
    std::size_t pos = 0;
    for (std::string_view& f : field) {
        const std::size_t end = checked.find(';', pos);
        if (end == std::string_view::npos || end == lastSeparator) return std::nullopt;
        f = checked.substr(pos, end - pos);
        pos = end + 1;
    }
    AttemptRecord r;
    r.login = std::string(checked.substr(pos, lastSeparator - pos));
    const auto result = number(field[0], 1, 999999999);
    if (!result || !fixedForm(field[1], "9999-99-99") || !fixedForm(field[2], "99:99:99") ||
        !(fixedForm(field[3], "+99:99") || fixedForm(field[3], "-99:99")))
        return std::nullopt;
    r.result = static_cast<std::size_t>(*result);
    AttemptTime& t = r.time;
    t.year = *number(field[1].substr(0, 4), 0, 9999);
    const auto month = number(field[1].substr(5, 2), 1, 12);
    if (!month) return std::nullopt;
    t.month = *month;
    const auto day = number(field[1].substr(8, 2), 1, daysIn(t.year, t.month));
    const auto hour = number(field[2].substr(0, 2), 0, 23);
    const auto minute = number(field[2].substr(3, 2), 0, 59);
    const auto second = number(field[2].substr(6, 2), 0, 59);
    const auto offsetHours = number(field[3].substr(1, 2), 0, 23);
    const auto offsetMinutes = number(field[3].substr(4, 2), 0, 59);
    const auto variant = number(field[4], 1, 5);
    const auto score = number(field[7], 1, 8);
    if (!day || !hour || !minute || !second || !offsetHours || !offsetMinutes || !variant || !score) return std::nullopt;
    t.day = *day;
    t.hour = *hour;
    t.minute = *minute;
    t.second = *second;
    t.utcOffsetMinutes = (field[3][0] == '-' ? -1 : 1) * (*offsetHours * 60 + *offsetMinutes);
    r.variant = *variant;
    r.score = *score;
    if (!bits(field[5], r.boxes) || !bits(field[6], r.right)) return std::nullopt;
    if (field[8].size() != 1 || field[8][0] < '2' || field[8][0] > '5') return std::nullopt;
    r.grade = std::string(field[8]);
    r.computer = std::string(field[9]);
    return r;
}

void appendAttempt(RecordStore& store, const AttemptRecord& record) {
    const std::string line = attemptLine(record);
    // Only the first line is read: a finish costs the same at the 100,000th result as at the first.
    const std::optional<std::string> first = firstLine(store);
    if (!first) {
        store.appendValues(attemptLogFile, {attemptLogHeader(), line});
        return;
    }
    checkHeader(*first);
    store.appendValue(attemptLogFile, line);
}

AttemptDetails readAttemptDetails(RecordStore& store, const std::vector<std::string>& resultLogins) {
    AttemptDetails details;
    details.byResult.resize(resultLogins.size());
    std::vector<unsigned char> claims(resultLogins.size(), 0);
    bool header = true;
    try {
        store.forEachValue(attemptLogFile, std::nullopt, [&](std::string_view value) {
            if (header) {
                checkHeader(std::string(value));
                header = false;
                return true;
            }
            std::optional<AttemptRecord> record = parseAttemptLine(value);
            if (!record || record->result > resultLogins.size() ||
                resultLogins[record->result - 1] != record->login) {
                // An empty line is what a write cut short before its first byte leaves.
                if (!value.empty()) ++details.leftOut;
                return true;
            }
            const std::size_t index = record->result - 1;
            if (claims[index] < 2) ++claims[index];
            details.byResult[index] = std::move(*record);
            return true;
        });
    } catch (const StoreError& error) {
        if (error.kind() != StoreError::Kind::Missing) throw;
    }
    for (std::size_t i = 0; i < claims.size(); ++i) {
        if (claims[i] < 2) continue;
        // Two attempts name one result: which one it was cannot be known.
        details.byResult[i].reset();
        details.leftOut += 2;
    }
    return details;
}

}  // namespace trigtest
