/*
 * Goes once through each of the four account files to find a login's line and the number of
 * complete accounts. Logins come first, because their position selects the password line to take;
 * without one, passwords are only counted.
 */
#include "accounts/accountScan.h"

#include "store/storeFiles.h"
#include "store/storeRecords.h"

namespace trigtest {

AccountScan scanAccounts(RecordStore& store, std::string_view login, PasswordEntry entry) {
    AccountScan scan;
    const std::size_t logins = countAndFind(store, files::logins, login, scan.position);
    const std::size_t passwords =
        entry == PasswordEntry::Skip || scan.position == 0
            ? store.countValues(files::passwords)
            : countAndTake(store, files::passwords, scan.position, scan.passwordEntry);
    scan.complete = completeAccounts(
        {logins, passwords, store.countValues(files::surnames), store.countValues(files::firstNames)});
    return scan;
}

}  // namespace trigtest
