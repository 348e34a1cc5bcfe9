#include "store/storeRecords.h"

#include <algorithm>
#include <array>

#include "store/storeFiles.h"

namespace trigtest {

namespace {

using files::accountFiles;

std::vector<std::string> allValues(RecordStore& store, const char* file) {
    std::vector<std::string> values;
    try {
        store.forEachValue(file, std::nullopt, [&](std::string_view value) {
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
    std::vector<std::string> log = allValues(store, files::results);
    std::vector<ResultRecord> results(log.size() / 2);
    for (std::size_t i = 0; i < results.size(); ++i) {
        results[i] = {std::move(log[2 * i]), std::move(log[2 * i + 1])};
    }
    return results;
}

}  // namespace trigtest
