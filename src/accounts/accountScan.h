#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "store/RecordStore.h"

namespace trigtest {

// What login and registration both need from the account files, in one pass over each, under
// the caller's lock: how many complete accounts there are (the files decide, not the counter)
// and where a login stands. Files that disagree by more than one cut-short registration throw
// StoreError(Damaged).
struct AccountScan {
    std::size_t complete = 0;
    std::size_t position = 0;   // 1-based line of the first equal login; 0 for none
    std::string passwordEntry;  // the password entry on that line, when taken and there is one

    // A login only in the tail of a registration cut short is no account.
    bool found() const { return position != 0 && position <= complete; }
};

// Only counting the passwords spares converting every one of them.
enum class PasswordEntry { Take, Skip };

AccountScan scanAccounts(RecordStore& store, std::string_view login, PasswordEntry entry);

}  // namespace trigtest
