#pragma once

#include <string>
#include <vector>

#include "store/RecordStore.h"

namespace trigtest::test {

struct StoredAccount {
    std::string login;
    std::string password;
    bool hashed = true;          // false: the entry is kept in the clear, as older stores have it
    std::string surname = {};    // empty: "Фамилия <login>"
    std::string firstName = {};  // empty: "Имя <login>"
};

// Writes the four account files and their counter directly, bypassing registration; hashed
// passwords use the minimal cost so that a test does not wait on the hash.
void storeAccounts(RecordStore& store, const std::vector<StoredAccount>& accounts);

}  // namespace trigtest::test
