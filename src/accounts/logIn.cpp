#include "accounts/logIn.h"

#include <cstddef>
#include <string>

#include "accounts/PasswordHash.h"
#include "accounts/accountScan.h"
#include "store/storeFiles.h"

namespace trigtest {

namespace {

constexpr const char* kNameFound = "ИМЯ  НАЙДЕНО";
constexpr const char* kUserNotFound = "ПОЛЬЗОВАТЕЛЬ  НЕ  НАЙДЕН";
constexpr const char* kLoggedIn = "ВХОД  ВЫПОЛНЕН";
constexpr const char* kNotLoggedIn = "ВХОД  НЕ  ВЫПОЛНЕН";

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
    const AccountScan scan = scanAccounts(store, login, PasswordEntry::Take);
    if (!scan.found() || scan.position != lookup.position || scan.passwordEntry != *lookup.entry) return;
    store.replaceValue(files::passwords, lookup.position, upgraded);
}

}  // namespace

LoginLookup lookUpLogin(RecordStore& store, std::string_view login) {
    LoginLookup lookup;
    LoginOutcome& outcome = lookup.outcome;
    try {
        const StoreLock lock = store.lockShared();
        // The files decide how many accounts there are, so a lost counter loses no account.
        AccountScan scan = scanAccounts(store, login, PasswordEntry::Take);
        outcome.lines.emplace_back();
        if (!scan.found()) {
            outcome.lines.emplace_back(kUserNotFound);
            return lookup;
        }
        outcome.lines.emplace_back(kNameFound);
        outcome.accountFound = true;
        lookup.position = scan.position;
        lookup.entry = std::move(scan.passwordEntry);
    } catch (const std::exception& error) {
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
            } catch (const std::exception&) {
                // The student still logs in; the entry is upgraded at a later login.
            }
        }
        // Written before the success line, so that a failed write never reads as a login.
        store.replaceFile(files::currentUser, {std::string(login)});
        outcome.lines.emplace_back(kLoggedIn);
        outcome.openMenu = true;
        outcome.student = std::string(login);
    } catch (const std::exception& error) {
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
    } catch (const std::exception& error) {
        outcome.notice = storeFailureNotice(error);
    }
    return outcome;
}

}  // namespace trigtest
