#include "store/attemptLog.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "store/StoreError.h"
#include "store/attemptLogV1.h"
#include "store/attemptLogV2.h"
#include "store/platform/machine.h"

namespace trigtest {

namespace {

constexpr std::string_view headerName = "trigtest attempts;";
// What a line of a version after the first starts with: no version-1 line can, as those start
// with a digit.
constexpr char versionMark = 'v';

std::optional<int> number(std::string_view text, int lowest, int highest) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < lowest || value > highest) return std::nullopt;
    return value;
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

}  // namespace

void checkAttemptLogHeader(std::string_view line) {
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
    const platform::LocalClock now = platform::localClockNow();
    return {now.year, now.month, now.day, now.hour, now.minute, now.second, now.utcOffsetMinutes};
}

AttemptTime attemptTimeAt(long long utcSeconds) {
    const platform::LocalClock at = platform::localClockAt(utcSeconds);
    return {at.year, at.month, at.day, at.hour, at.minute, at.second, at.utcOffsetMinutes};
}

std::string attemptLogHeader() { return std::string(headerName) + std::to_string(attemptLogVersion); }

std::string attemptLine(const AttemptRecord& record) {
    // Older copies read version 1 only, and a version-1 line holds a fixed variant only.
    if (record.variant >= 1 && record.variant <= variantCount) return attemptLogV1::lineOf(record);
    return attemptLogV2::finishLineOf(record);
}

std::string attemptStartLine(const AttemptStart& start) { return attemptLogV2::startLineOf(start); }

std::optional<AttemptStartView> parseAttemptStartView(std::string_view line) {
    return attemptLogV2::parseStart(line);
}

std::optional<AttemptStart> parseAttemptStartLine(std::string_view line) {
    const std::optional<AttemptStartView> view = parseAttemptStartView(line);
    if (!view) return std::nullopt;
    return AttemptStart{std::string(view->login), view->time, std::string(view->computer), view->variant};
}

int attemptLineVersionOf(std::string_view line) {
    if (line.empty() || line.front() != versionMark) return 1;
    // "v", the version without leading zeros, ";". Version 1 never carries the mark.
    const std::size_t end = line.find(';');
    if (end == std::string_view::npos || end < 2 || line[1] == '0') return 0;
    const std::optional<int> version = number(line.substr(1, end - 1), 2, 1000000);
    return version.value_or(0);
}

std::optional<AttemptView> parseAttemptView(std::string_view line) {
    // Unmarked lines, nearly all of them, go straight to version 1's reader.
    if (line.empty() || line.front() != versionMark) return attemptLogV1::parse(line);
    // The reader of each later version is picked by its mark; the lines of versions this copy
    // does not know are left out like damage.
    if (line.starts_with(attemptLogV2::mark)) return attemptLogV2::parseFinish(line);
    return std::nullopt;
}

AttemptRecord attemptRecordOf(const AttemptView& view) {
    AttemptRecord r;
    r.result = view.result;
    r.login.assign(view.login);
    r.time = view.time;
    r.computer.assign(view.computer);
    r.variant = view.variant;
    for (std::size_t i = 0; i < r.boxes.size(); ++i) r.boxes[i] = (view.boxes >> i & 1U) != 0;
    for (std::size_t i = 0; i < r.right.size(); ++i) r.right[i] = (view.right >> i & 1U) != 0;
    r.score = view.score;
    r.grade.assign(1, view.grade);
    return r;
}

std::optional<AttemptRecord> parseAttemptLine(std::string_view line) {
    const std::optional<AttemptView> view = parseAttemptView(line);
    if (!view) return std::nullopt;
    return attemptRecordOf(*view);
}

namespace {

void appendLine(RecordStore& store, const std::string& line) {
    // Only the first line is read: a finish costs the same at the 100,000th result as at the first.
    const std::optional<std::string> first = firstLine(store);
    if (!first) {
        store.appendValues(attemptLogFile, {attemptLogHeader(), line});
        return;
    }
    checkAttemptLogHeader(*first);
    store.appendValue(attemptLogFile, line);
}

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

void appendAttempt(RecordStore& store, const AttemptRecord& record) {
    appendLine(store, attemptLine(record));
}

void appendAttemptStart(RecordStore& store, const AttemptStart& start) {
    appendLine(store, attemptStartLine(start));
}

std::vector<AttemptStart> readUnfinishedAttempts(RecordStore& store) {
    const StoreLock lock = store.lockShared();
    struct Open {
        std::size_t order;
        int variant;
        AttemptTime time;
        std::string computer;
    };
    // Per login, the starts no finish has ended yet, the latest last. Most are ended soon after
    // they begin, so these stay short however long the log is.
    std::unordered_map<std::string, std::vector<Open>, TextHash, std::equal_to<>> open;
    std::size_t openCount = 0;
    std::size_t order = 0;
    forEachAttemptLine(store, [&](std::string_view value) {
        if (value.empty()) return;
        ++order;
        if (value.front() == 'v') {
            if (const std::optional<AttemptStartView> start = parseAttemptStartView(value)) {
                auto at = open.find(start->login);
                if (at == open.end()) at = open.emplace(std::string(start->login), std::vector<Open>{}).first;
                at->second.push_back({order, start->variant, start->time, std::string(start->computer)});
                ++openCount;
                return;
            }
        }
        // A log from before the starts were recorded is passed over without reading its finishes.
        if (openCount == 0) return;
        const std::optional<AttemptView> finish = parseAttemptView(value);
        if (!finish) return;
        const auto at = open.find(finish->login);
        if (at == open.end()) return;
        std::vector<Open>& waiting = at->second;
        for (std::size_t k = waiting.size(); k-- > 0;) {
            if (waiting[k].variant != finish->variant) continue;
            waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(k));
            --openCount;
            break;
        }
    });
    std::vector<std::pair<std::size_t, AttemptStart>> left;
    left.reserve(openCount);
    for (auto& [login, waiting] : open) {
        for (Open& start : waiting)
            left.push_back({start.order, {login, start.time, std::move(start.computer), start.variant}});
    }
    std::sort(left.begin(), left.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<AttemptStart> unfinished;
    unfinished.reserve(left.size());
    for (auto& [position, start] : left) unfinished.push_back(std::move(start));
    return unfinished;
}

AttemptDetails readAttemptDetails(RecordStore& store, const std::vector<ResultRecord>& results) {
    AttemptDetails details;
    details.byResult.resize(results.size());
    details.leftOut = matchAttempts(
        store, results.size(), [&](std::size_t i) -> const std::string& { return results[i].login; },
        [&](std::size_t i, const AttemptView& view) { details.byResult[i] = attemptRecordOf(view); },
        [&](std::size_t i) { details.byResult[i].reset(); }, &details.laterVersions);
    return details;
}

}  // namespace trigtest
