#include "accounts/logIn.h"

#include <cstddef>
#include <string>

#include "accounts/PasswordHash.h"
#include "store/storeFiles.h"
#include "store/storeRecords.h"

namespace trigtest {

namespace {

constexpr const char* kNameFound = "ИМЯ  НАЙДЕНО";
constexpr const char* kUserNotFound = "ПОЛЬЗОВАТЕЛЬ  НЕ  НАЙДЕН";
constexpr const char* kLoggedIn = "ВХОД  ВЫПОЛНЕН";
constexpr const char* kNotLoggedIn = "ВХОД  НЕ  ВЫПОЛНЕН";

// 1-based position of login among the first n stored logins; 0 when it is not there.
std::size_t findLogin(RecordStore& store, std::size_t n, std::string_view login) {
    std::size_t position = 0;
    bool found = false;
    if (n == 0) return 0;
    store.forEachValue(files::logins, n, [&](std::string_view stored) {
        ++position;
        found = stored == login;
        return !found;
    });
    return found ? position : 0;
}

// Value number k of the file, which holds at least k values.
std::string valueAt(RecordStore& store, const char* file, std::size_t k) {
    std::string value;
    std::size_t position = 0;
    store.forEachValue(file, k, [&](std::string_view stored) {
        if (++position == k) value = stored;
        return true;
    });
    return value;
}

Notice damagedEntryNotice() {
    return {"Запись пароля этого ученика в файле «" + std::string(files::passwords) +
                "» повреждена. Обратитесь к учителю.",
            "Ошибка работы с файлами"};
}

// Puts the new entry in place of the one checked, if the account is still where it was.
// Runs after the password check, so the lock is never held across a hash.
void storeUpgradedEntry(RecordStore& store, std::string_view login, const LoginLookup& lookup,
                        const std::string& upgraded) {
    const StoreLock lock = store.lockExclusive();
    if (countAccounts(store) < lookup.position) return;
    if (valueAt(store, files::logins, lookup.position) != login) return;
    if (valueAt(store, files::passwords, lookup.position) != *lookup.entry) return;
    store.replaceValue(files::passwords, lookup.position, upgraded);
}

}  // namespace

LoginLookup lookUpLogin(RecordStore& store, std::string_view login) {
    LoginLookup lookup;
    LoginOutcome& outcome = lookup.outcome;
    try {
        const StoreLock lock = store.lockShared();
        // The files decide how many accounts there are, so a lost counter loses no account.
        const std::size_t n = countAccounts(store);
        const std::size_t k = findLogin(store, n, login);
        outcome.lines.emplace_back();
        if (k == 0) {
            outcome.lines.emplace_back(kUserNotFound);
            return lookup;
        }
        outcome.lines.emplace_back(kNameFound);
        lookup.position = k;
        lookup.entry = valueAt(store, files::passwords, k);
    } catch (const StoreError& error) {
        outcome.notice = storeFailureNotice(error);
        lookup.entry.reset();
    }
    return lookup;
}

PasswordCheck checkPassword(std::string_view entry, std::string_view typed, const HashCost& cost) {
    PasswordCheck check;
    if (isPasswordHash(entry) && !withinCostLimits(entry)) {
        check.damagedEntry = true;
        return check;
    }
    check.matches = passwordMatches(entry, typed);
    // A password in the clear, or hashed more cheaply than today, is hashed anew.
    if (check.matches && needsRehash(entry, cost)) check.upgradedEntry = hashPasswordForStore(typed, cost);
    return check;
}

LoginOutcome completeLogin(RecordStore& store, std::string_view login, const LoginLookup& lookup,
                           const PasswordCheck& check) {
    LoginOutcome outcome = lookup.outcome;
    if (!lookup.entry) return outcome;
    if (check.damagedEntry) {
        outcome.lines.emplace_back(kNotLoggedIn);
        outcome.notice = damagedEntryNotice();
        return outcome;
    }
    if (!check.matches) {
        outcome.lines.emplace_back(kNotLoggedIn);
        return outcome;
    }
    try {
        if (check.upgradedEntry) {
            try {
                storeUpgradedEntry(store, login, lookup, *check.upgradedEntry);
            } catch (const StoreError&) {
                // The student still logs in; the entry is upgraded at a later login.
            }
        }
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

LoginOutcome logIn(RecordStore& store, std::string_view login, std::string_view password,
                   const HashCost& cost) {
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
