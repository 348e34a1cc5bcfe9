#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/RecordStore.h"
#include "store/StoreError.h"
#include "store/storeFiles.h"

namespace trigtest {

// One account: line i of each of the four account files.
struct AccountRecord {
    std::string login;
    std::string passwordEntry;
    std::string surname;
    std::string firstName;
};

// One finished test: a login line and the grade line after it in the results log.
struct ResultRecord {
    std::string login;
    std::string grade;
};

// How many complete accounts and results the files hold, by the rule below; the caller holds
// the store's lock. They cost a count of lines, not a conversion of every value.
std::size_t countAccounts(RecordStore& store);
// The same rule on line counts already known, in the order logins, passwords, surnames,
// first names.
std::size_t completeAccounts(const std::array<std::size_t, 4>& lineCounts);
std::size_t countResults(RecordStore& store);

// For a finish about to add a result, under the exclusive lock: how many complete results the
// log holds, once a login line left without its grade (an interrupted finish) is dropped. It
// reads the log's end, not all of it: a log longer than that end is taken at its counter, when
// the counter agrees with the end (which lines are grades tells where a pair starts). A
// counter that cannot agree (missing, damaged, larger than the log could hold, smaller than
// the lines read) has the whole log counted.
std::size_t settleResults(RecordStore& store);

// One pass over a file for the readers that need its line count anyway: how many values it
// holds, and where the first one equal to `wanted` stands (1-based; 0 for nowhere), or the
// value at position k. A missing file holds none.
std::size_t countAndFind(RecordStore& store, const char* file, std::string_view wanted,
                         std::size_t& position);
std::size_t countAndTake(RecordStore& store, const char* file, std::size_t k, std::string& value);

// The complete records, in the order stored, read under the store's shared lock. The files
// are the truth, not the counters: a record is complete when all of its lines are there, and
// the tail of one interrupted operation is left out. Files that disagree by more than that
// throw StoreError(Damaged) naming them. Missing files hold no records.
std::vector<AccountRecord> readAccounts(RecordStore& store);
std::vector<ResultRecord> readResults(RecordStore& store);

// The same results as visit(login, grade), views valid during the call, for readers that keep
// them in a form of their own; the caller holds the store's lock.
template <typename Visit>
void forEachResult(RecordStore& store, Visit&& visit) {
    std::string login;
    bool atLogin = true;
    try {
        store.forEachValueOf(files::results, std::nullopt, [&](std::string_view value) {
            if (atLogin) {
                login.assign(value);
            } else {
                visit(std::string_view(login), value);
            }
            atLogin = !atLogin;
            return true;
        });
    } catch (const StoreError& error) {
        if (error.kind() != StoreError::Kind::Missing) throw;
    }
    // A login line without its grade is the tail of an interrupted finish: never visited.
}

}  // namespace trigtest
