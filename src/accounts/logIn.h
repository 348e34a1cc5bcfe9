#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/PasswordHash.h"
#include "common/Notice.h"
#include "common/StatusLines.h"
#include "store/RecordStore.h"

namespace trigtest {

struct LoginOutcome {
    StatusLines lines;  // replace the lines of the previous attempt
    bool openMenu = false;
    // Set with openMenu: the login as typed. The windows keep it from here on and grade and
    // list under it; fam.erm only tells other copies and later checks who logged in.
    std::string student;
    // The login names an account: a refusal without a notice is then the password's.
    bool accountFound = false;
    std::optional<Notice> notice;  // a store failure
};

// A login in three steps, so that checking the password (slow) can run off the window thread
// and the store's lock is never held across it.

// 1. Finds the account. The outcome holds the lines so far ("" and whether the name was
//    found) or a store failure; `entry` is set when the password is to be checked.
struct LoginLookup {
    LoginOutcome outcome;
    std::size_t position = 0;          // 1-based line of the account in the account files
    std::optional<std::string> entry;  // its password entry
};
LoginLookup lookUpLogin(RecordStore& store, std::string_view login);

// 2. On any thread: whether the typed password matches the entry, and, for an entry left in
//    the clear or hashed at a lower cost than `cost`, the entry to store in its place.
struct PasswordCheck {
    bool matches = false;
    bool damagedEntry = false;  // a hash whose cost is beyond any this program makes
    std::optional<std::string> upgradedEntry;
};
PasswordCheck checkPassword(std::string_view entry, std::string_view typed, const HashCost& cost);

// 3. Prints the result, records the student of this seat on success and stores an upgraded entry.
LoginOutcome completeLogin(RecordStore& store, std::string_view login, const LoginLookup& lookup,
                           const PasswordCheck& check);

// All three steps in a row. A store failure comes back as the outcome's notice, never as an exception.
LoginOutcome logIn(RecordStore& store, std::string_view login, std::string_view password,
                   const HashCost& cost = HashCost::interactive());

struct LogoutOutcome {
    std::optional<Notice> notice;  // shown before the program ends
};

// Forgets the current user. The program ends afterwards in every case, after the notice of a failure.
LogoutOutcome logOut(RecordStore& store);

}  // namespace trigtest
