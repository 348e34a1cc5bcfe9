/*
 * Splits a list of accounts into parallel columns and replaces one store file per column, plus the
 * counter. Position ties the columns together: entry i of each file belongs to account i.
 */
#include "support/storeAccounts.h"

#include "accounts/PasswordHash.h"
#include "store/storeFiles.h"

namespace trigtest::test {

void storeAccounts(RecordStore& store, const std::vector<StoredAccount>& accounts) {
    std::vector<StoreValue> logins, passwords, surnames, firstNames;
    for (const auto& account : accounts) {
        logins.emplace_back(account.login);
        // A clear-text entry goes in unchanged; otherwise the hash of the password is stored.
        passwords.emplace_back(account.hashed ? hashPassword(account.password, HashCost::minimal())
                                              : account.password);
        // An empty name gets a filler built from the login, so user1 becomes "Фамилия user1" and
        // the columns stay equally long.
        surnames.emplace_back(account.surname.empty() ? "Фамилия " + account.login : account.surname);
        firstNames.emplace_back(account.firstName.empty() ? "Имя " + account.login : account.firstName);
    }
    // The counter comes from the same list as the columns, so the two agree; an empty list writes
    // 0.
    store.replaceFile(files::accountCounter, {static_cast<long long>(accounts.size())});
    store.replaceFile(files::logins, logins);
    store.replaceFile(files::passwords, passwords);
    store.replaceFile(files::surnames, surnames);
    store.replaceFile(files::firstNames, firstNames);
}

}  // namespace trigtest::test
