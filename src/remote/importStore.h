#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "accounts/PasswordHash.h"
#include "protocol/protocol.h"
#include "remote/ServiceClient.h"
#include "store/RecordStore.h"

namespace trigtest {

struct ImportSummary {
    int accounts = 0;           // new on the service
    int accountsKnown = 0;      // logins the service already had: kept as they were there
    int results = 0;            // new on the service
    int resultsKnown = 0;       // moved by an earlier run from the same folder
    int resultsLeftBehind = 0;  // of no account, or with no grade of 2 to 5
    int duplicateLogins = 0;    // later accounts of a login the folder holds twice: not moved
    std::size_t withDetails = 0;  // results moved with their attempt's details
    std::size_t requests = 0;     // how many parts the move was sent in
};

// How far a move has come: `done` of `total` accounts and results.
using ImportProgress = std::function<void(std::size_t done, std::size_t total)>;

// The folder's own name on the service, the same from wherever it is read: the hex SHA-256 of
// the first account's login, surname and first name. Those lines are only ever appended to
// (a password's line is not: a login may store its hash anew), so every later run from the
// folder names it alike, and the service moves only the results it does not have yet.
// Empty for a folder without accounts. The caller holds the store's lock.
std::string folderSource(RecordStore& store);

// The folder's accounts and results as the service takes them, read at one moment: the first
// account of a login only, every password hashed with Argon2id (one left in the clear is
// hashed here, so that none travels), each result numbered by its place in the folder's
// results and given its attempt's details where the attempt log has them (its local time and
// UTC offset made the moment in UTC). Throws StoreError.
protocol::Import folderImport(RecordStore& store, const HashCost& cost, ImportSummary& summary,
                              const ImportProgress& progress = {});

// The import in parts that each stay under `limit` bytes as JSON, accounts first; each part
// names the same source, so a part that lands is never moved again.
std::vector<protocol::Import> importParts(const protocol::Import& whole, std::size_t limit);

// Moves a store folder onto the school service through the teacher's session: each part all
// or nothing on the service, so a move cut short is finished by running it again. Throws
// StoreError for the folder and ServiceError for the service.
ImportSummary importStore(const std::filesystem::path& folder, ServiceClient& client, const std::string& token,
                          const ImportProgress& progress = {}, const HashCost& cost = HashCost::interactive(),
                          std::size_t partLimit = protocol::maxRequestBytes);

}  // namespace trigtest
