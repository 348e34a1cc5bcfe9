#include "accounts/logIn.h"

#include <cstddef>
#include <string>

#include "accounts/PasswordHash.h"
#include "accounts/accountFileError.h"
#include "store/storeFiles.h"

namespace trigtest {

namespace {

constexpr const char* kNameFound = "ИМЯ  НАЙДЕНО";
constexpr const char* kUserNotFound = "ПОЛЬЗОВАТЕЛЬ  НЕ  НАЙДЕН";
constexpr const char* kLoggedIn = "ВХОД  ВЫПОЛНЕН";
constexpr const char* kNotLoggedIn = "ВХОД  НЕ  ВЫПОЛНЕН";

// The first value of the account counter; nullopt when no account was ever registered.
std::optional<std::size_t> accountCount(RecordStore& store) {
    try {
        return static_cast<std::size_t>(store.readFirstNumber(files::accountCounter));
    } catch (const StoreError& error) {
        if (error.kind() == StoreError::Kind::Missing) {
            return std::nullopt;
        }
        throw;
    }
}

// 1-based position of login among the first n stored logins; 0 when it is not there.
std::size_t findLogin(RecordStore& store, std::size_t n, std::string_view login) {
    std::size_t position = 0;
    bool found = false;
    std::size_t seen = 0;
    try {
        seen = store.forEachValue(files::logins, n, [&](std::string_view stored) {
            ++position;
            found = stored == login;
            return !found;
        });
    } catch (const StoreError& error) {
        if (error.kind() == StoreError::Kind::Missing) {
            return 0;
        }
        throw;
    }
    if (found) {
        return position;
    }
    if (seen < n) {
        throw shortAccountFile(files::logins, n);
    }
    return 0;
}

std::string passwordEntry(RecordStore& store, std::size_t k, std::size_t n) {
    std::string entry;
    std::size_t position = 0;
    const std::size_t seen = store.forEachValue(files::passwords, k, [&](std::string_view stored) {
        if (++position == k) {
            entry = stored;
        }
        return true;
    });
    if (seen < k) {
        throw shortAccountFile(files::passwords, n);
    }
    return entry;
}

}  // namespace

LoginLookup lookUpLogin(RecordStore& store, std::string_view login) {
    LoginLookup lookup;
    LoginOutcome& outcome = lookup.outcome;
    try {
        const std::optional<std::size_t> n = accountCount(store);
        const std::size_t k = n ? findLogin(store, *n, login) : 0;
        outcome.lines.emplace_back();
        if (k == 0) {
            outcome.lines.emplace_back(kUserNotFound);
            return lookup;
        }
        outcome.lines.emplace_back(kNameFound);
        lookup.position = k;
        lookup.entry = passwordEntry(store, k, *n);
    } catch (const StoreError& error) {
        outcome.notice = storeFailureNotice(error);
        lookup.entry.reset();
    }
    return lookup;
}

PasswordCheck checkPassword(std::string_view entry, std::string_view typed, const HashCost& /*cost*/) {
    PasswordCheck check;
    check.matches = passwordMatches(entry, typed);
    return check;
}

LoginOutcome completeLogin(RecordStore& store, std::string_view login, const LoginLookup& lookup,
                           const PasswordCheck& check) {
    LoginOutcome outcome = lookup.outcome;
    if (!lookup.entry) return outcome;
    if (!check.matches) {
        outcome.lines.emplace_back(kNotLoggedIn);
        return outcome;
    }
    try {
        // Written before the success line, so that a failed write never reads as a login.
        store.replaceFile(files::currentUser, {std::string(login)});
        outcome.lines.emplace_back(kLoggedIn);
        outcome.openMenu = true;
    } catch (const StoreError& error) {
        outcome.notice = storeFailureNotice(error);
        outcome.openMenu = false;
    }
    return outcome;
}

LoginOutcome logIn(RecordStore& store, std::string_view login, std::string_view password, const HashCost& cost) {
    const LoginLookup lookup = lookUpLogin(store, login);
    if (!lookup.entry) return lookup.outcome;
    return completeLogin(store, login, lookup, checkPassword(*lookup.entry, password, cost));
}

LogoutOutcome logOut(RecordStore& store) {
    LogoutOutcome outcome;
    try {
        store.deleteFile(files::currentUser);
    } catch (const StoreError& error) {
        outcome.notice = storeFailureNotice(error);
    }
    outcome.endProgram = true;
    return outcome;
}

}  // namespace trigtest
