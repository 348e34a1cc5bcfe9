/*
 * Copies a folder's accounts and results to the server in one transaction on the owner's
 * connection. The folder is read whole into memory first; then accounts are inserted, and each id
 * the server returns is kept by login, because the results that follow are tied to accounts
 * through those ids. An exception on the way skips COMMIT, so the server keeps none of the rows.
 */
#include "server/importStore.h"

#include <map>
#include <set>

#include "accounts/PasswordHash.h"
#include "server/PgConnection.h"
#include "server/ServerError.h"
#include "server/movedPassword.h"
#include "store/RecordStore.h"
#include "store/storeRecords.h"
#include "common/utf8Path.h"

namespace trigtest {

ImportSummary importStore(const std::filesystem::path& folder, const std::string& ownerUri) {
    std::vector<AccountRecord> accounts;
    std::vector<ResultRecord> results;
    {
        // The store lives only in this block: it is closed before the server is contacted, and the
        // slower work below runs on the copies.
        RecordStore store(folder);
        accounts = readAccounts(store);
        results = readResults(store);
    }

    PgConnection owner(ownerUri);
    owner.query("BEGIN");
    ImportSummary summary;
    // Login to server id, for accounts inserted in this run. It also detects repeated logins and
    // decides which results have an owner. With login "a1" held twice and three graded results of
    // "a1", the summary says 1 account, 1 duplicate, and 3 results, all under the first account.
    std::map<std::string, std::string> idByLogin;
    for (const AccountRecord& account : accounts) {
        // Logging in finds the first account of a login; so does the move.
        if (idByLogin.contains(account.login)) {
            ++summary.duplicateLogins;
            continue;
        }
        const PgResult taken =
            owner.query("SELECT 1 FROM trigtest.accounts WHERE login = $1", {account.login});
        if (taken.rows() != 0) {
            throw ServerError(ServerError::Kind::Failed,
                              "На сервере школы уже есть учётная запись «" + account.login +
                                  "»: перенос отменён, на сервер ничего не записано.");
        }
        // A password in the clear is hashed here, the way registration hashes it, so that it
        // never travels to the server, nor lands in its log whatever the log keeps.
        const std::string entry = isPasswordHash(account.passwordEntry)
                                      ? account.passwordEntry
                                      : hashPassword(account.passwordEntry, HashCost::interactive());
        const auto moved = splitMovedPassword(entry);
        if (!moved) {
            throw ServerError(ServerError::Kind::Failed,
                              "Пароль учётной записи «" + account.login +
                                  "» хранится в неизвестном виде: перенос отменён, на сервер ничего не записано.");
        }
        // The server hashes the digest once more with bcrypt, at the cost from its settings, and
        // stores the prefix beside it. ServerStore::logIn gets that prefix back to work out the
        // same digest from the typed password.
        const PgResult inserted = owner.query(
            "INSERT INTO trigtest.accounts (login, surname, first_name, password_hash, argon2id_prefix) "
            "VALUES ($1, $2, $3, trigtest_crypto.crypt($4, trigtest_crypto.gen_salt('bf', "
            "(SELECT bf_cost FROM trigtest.settings))), $5) RETURNING id",
            {account.login, account.surname, account.firstName, moved->digest, moved->prefix});
        idByLogin.emplace(account.login, inserted.text(0, 0));
        ++summary.accounts;
    }
    for (const ResultRecord& result : results) {
        const auto id = idByLogin.find(result.login);
        if (id == idByLogin.end() || (result.grade != "2" && result.grade != "3" && result.grade != "4" &&
                                      result.grade != "5")) {
            ++summary.resultsLeftBehind;
            continue;
        }
        // now() is the start of the transaction, so all results of one import share a finished_at,
        // and the teacher's list falls back on the attempt id to order them. The folder's path
        // stands in for the seat's name.
        owner.query("INSERT INTO trigtest.attempts (account_id, host, finished_at, grade, imported) "
                    "VALUES ($1, $2, now(), $3, true)",
                    {id->second, utf8Of(folder), result.grade});
        ++summary.results;
    }
    owner.query("COMMIT");
    return summary;
}

}  // namespace trigtest
