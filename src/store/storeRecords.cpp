#include "store/storeRecords.h"

#include <algorithm>
#include <array>

#include "store/storeFiles.h"

namespace trigtest {

namespace {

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

std::vector<AccountRecord> readAccounts(RecordStore& store) {
    const StoreLock lock = store.lockShared();
    constexpr std::array<const char*, 4> names{files::logins, files::passwords, files::surnames,
                                               files::firstNames};
    std::array<std::vector<std::string>, 4> columns;
    for (std::size_t i = 0; i < names.size(); ++i) columns[i] = allValues(store, names[i]);

    std::size_t fewest = columns[0].size();
    std::size_t most = fewest;
    for (const auto& column : columns) {
        fewest = std::min(fewest, column.size());
        most = std::max(most, column.size());
    }
    // One interrupted registration leaves at most one line more in some files.
    if (most - fewest > 1) {
        std::string counts;
        std::string damaged;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (!counts.empty()) counts += ", ";
            counts += std::string(names[i]) + " — " + std::to_string(columns[i].size());
            if (columns[i].size() != fewest) damaged += (damaged.empty() ? "" : ", ") + std::string(names[i]);
        }
        throw StoreError(StoreError::Kind::Damaged, damaged,
                         "в файлах учётных записей разное число строк (" + counts + ")");
    }

    std::vector<AccountRecord> accounts(fewest);
    for (std::size_t i = 0; i < fewest; ++i) {
        accounts[i] = {std::move(columns[0][i]), std::move(columns[1][i]), std::move(columns[2][i]),
                       std::move(columns[3][i])};
    }
    return accounts;
}

std::vector<ResultRecord> readResults(RecordStore& store) {
    const StoreLock lock = store.lockShared();
    std::vector<std::string> log = allValues(store, files::results);
    // A single login line without its grade is the tail of an interrupted finish.
    std::vector<ResultRecord> results(log.size() / 2);
    for (std::size_t i = 0; i < results.size(); ++i) {
        results[i] = {std::move(log[2 * i]), std::move(log[2 * i + 1])};
    }
    return results;
}

}  // namespace trigtest
