#include "store/storeRecords.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/quizShape.h"
#include "store/storeFiles.h"

namespace trigtest {

namespace {

using files::accountFiles;

std::vector<std::string> allValues(RecordStore& store, const char* file) {
    std::vector<std::string> values;
    try {
        store.forEachValueOf(file, std::nullopt, [&](std::string_view value) {
            values.emplace_back(value);
            return true;
        });
    } catch (const StoreError& error) {
        if (error.kind() != StoreError::Kind::Missing) throw;
    }
    return values;
}

}  // namespace

// One interrupted registration leaves at most one line more in some of the files; anything
// else is damage that no rule can mend without guessing which account a line belongs to.
std::size_t completeAccounts(const std::array<std::size_t, 4>& counts) {
    const auto [fewest, most] = std::minmax_element(counts.begin(), counts.end());
    if (*most - *fewest <= 1) return *fewest;
    std::string listed;
    std::string damaged;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (!listed.empty()) listed += ", ";
        listed += std::string(accountFiles[i]) + " — " + std::to_string(counts[i]);
        if (counts[i] != *fewest) damaged += (damaged.empty() ? "" : ", ") + std::string(accountFiles[i]);
    }
    throw StoreError(StoreError::Kind::Damaged, damaged,
                     "в файлах учётных записей разное число строк (" + listed + ")");
}

std::size_t countAccounts(RecordStore& store) {
    std::array<std::size_t, 4> counts{};
    for (std::size_t i = 0; i < accountFiles.size(); ++i) counts[i] = store.countValues(accountFiles[i]);
    return completeAccounts(counts);
}

std::size_t countResults(RecordStore& store) {
    // A login line without its grade is the tail of an interrupted finish.
    return store.countValues(files::results) / 2;
}

namespace {

bool isGrade(std::string_view value) { return isGradeText(value); }

// Whether the log holds an odd number of lines, told from its last lines: grades stand on even
// lines, so the last line that is no grade is a login on an odd one. Unknown when every line
// read could be a grade.
std::optional<bool> oddFromTheEnd(const std::vector<std::string>& lastLines) {
    for (std::size_t fromEnd = 1; fromEnd <= lastLines.size(); ++fromEnd) {
        if (!isGrade(lastLines[lastLines.size() - fromEnd])) return fromEnd % 2 == 1;
    }
    return std::nullopt;
}

std::optional<std::size_t> counterValue(RecordStore& store) {
    try {
        return static_cast<std::size_t>(store.readFirstNumber(files::resultCounter));
    } catch (const StoreError&) {
        // Whatever is wrong with it, the log is the truth.
        return std::nullopt;
    }
}

// The log's lines as its end and its counter tell them, or nullopt when they disagree.
std::optional<std::size_t> linesFromTheEnd(RecordStore& store, const RecordStore::Tail& tail) {
    const std::optional<bool> odd = oddFromTheEnd(tail.lastValues);
    if (!odd) return std::nullopt;
    const std::optional<std::size_t> counter = counterValue(store);
    // A result takes six bytes at the least ("a", CR LF, the grade, CR LF).
    if (!counter || *counter > tail.fileSize / 6) return std::nullopt;
    const std::size_t lines = 2 * *counter + (*odd ? 1 : 0);
    if (lines < tail.lines) return std::nullopt;
    return lines;
}

}  // namespace

std::size_t settleResults(RecordStore& store) {
    // Enough for some 4,000 results; the finish of a store that size reads it whole.
    constexpr std::size_t endBytes = 64 << 10;
    // Where a pair starts shows within a few lines, unless logins read like grades.
    constexpr std::size_t lastLines = 64;
    const RecordStore::Tail tail = store.readTail(files::results, endBytes, lastLines);
    std::optional<std::size_t> lines;
    if (tail.wholeFile) lines = tail.lines;
    if (!lines) lines = linesFromTheEnd(store, tail);
    if (!lines) lines = store.countValues(files::results);
    if (*lines % 2 == 0) return *lines / 2;
    if (tail.wholeFile) {
        store.keepFirstValues(files::results, *lines - 1);
    } else {
        store.dropLastValue(files::results);
    }
    return *lines / 2;
}

std::size_t countAndFind(RecordStore& store, const char* file, std::string_view wanted,
                         std::size_t& position) {
    position = 0;
    std::size_t count = 0;
    try {
        count = store.forEachValue(file, std::nullopt, [&](std::string_view stored) {
            if (position == 0 && stored == wanted) position = count + 1;
            ++count;
            return true;
        });
    } catch (const StoreError& error) {
        if (error.kind() != StoreError::Kind::Missing) throw;
    }
    return count;
}

std::size_t countAndTake(RecordStore& store, const char* file, std::size_t k, std::string& value) {
    std::size_t count = 0;
    try {
        count = store.forEachValue(file, std::nullopt, [&](std::string_view stored) {
            if (++count == k) value = stored;
            return true;
        });
    } catch (const StoreError& error) {
        if (error.kind() != StoreError::Kind::Missing) throw;
    }
    return count;
}

std::vector<AccountRecord> readAccounts(RecordStore& store) {
    const StoreLock lock = store.lockShared();
    std::array<std::vector<std::string>, 4> columns;
    std::array<std::size_t, 4> counts{};
    for (std::size_t i = 0; i < accountFiles.size(); ++i) {
        columns[i] = allValues(store, accountFiles[i]);
        counts[i] = columns[i].size();
    }
    const std::size_t complete = completeAccounts(counts);
    std::vector<AccountRecord> accounts(complete);
    for (std::size_t i = 0; i < complete; ++i) {
        accounts[i] = {std::move(columns[0][i]), std::move(columns[1][i]), std::move(columns[2][i]),
                       std::move(columns[3][i])};
    }
    return accounts;
}

std::vector<ResultRecord> readResults(RecordStore& store) {
    const StoreLock lock = store.lockShared();
    std::vector<ResultRecord> results;
    forEachResult(store, [&](std::string_view login, std::string_view grade) {
        results.push_back({std::string(login), std::string(grade)});
    });
    return results;
}

}  // namespace trigtest
