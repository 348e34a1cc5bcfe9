/*
 * Moves a store folder to the service: folderImport reads the folder and hashes any clear
 * passwords, importParts cuts the result into requests of limited size, and importStore sends them
 * in order and adds up the answers. Every part carries the same source, a digest of the folder's
 * first account. Progress runs on one scale through both stages, accounts while they are prepared
 * and results while they are sent.
 */
#include "remote/importStore.h"

#include <sodium.h>

#include <set>

#include "common/quizShape.h"
#include "remote/ServiceResultsStore.h"
#include "store/attemptLog.h"
#include "store/storeRecords.h"

namespace trigtest {
namespace {

namespace p = protocol;

// A part of a school's years is written in one transaction on the service: its steps may
// wait long for the answer.
constexpr CallLimits partLimits{120, 900};

// Two digits a byte, the high half first: 0x3a becomes "3a".
std::string hex(const unsigned char* bytes, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
    }
    return text;
}

// The moment the attempt log's local time and offset stand for.
std::string finishedAtOf(const AttemptTime& time) {
    static const long long epoch = AttemptTime{1970, 1, 1, 0, 0, 0, 0}.localMinutes();
    const AttemptTime minute{time.year, time.month, time.day, time.hour, time.minute, 0, 0};
    // localMinutes() has no seconds, so they are added at the end, and the offset is taken off to
    // reach UTC: 10:05:07 at offset 180 becomes 07:05:07Z.
    return utcText((minute.localMinutes() - epoch - time.utcOffsetMinutes) * 60 + time.second);
}

// Writes the form rightFrom in ServiceResultsStore.cpp reads, with a comma after each number:
// questions 3 and 6 wrong give "3,6,", and none wrong gives an empty text.
std::string errorsOf(const std::array<bool, boxedQuestionCount>& right) {
    std::string errors;
    for (std::size_t i = 0; i < right.size(); ++i) {
        if (!right[i]) errors += std::to_string(static_cast<int>(i) + firstBoxedQuestion) + ",";
    }
    return errors;
}

}  // namespace

// Depends on the first account alone, so accounts added after it leave the source unchanged. An
// empty text means there are no accounts. Takes no lock itself; folderImport calls it under its
// own.
std::string folderSource(RecordStore& store) {
    const std::vector<AccountRecord> accounts = readAccounts(store);
    if (accounts.empty()) return {};
    const AccountRecord& first = accounts.front();
    // A line of the store never holds a line end, so the three cannot run into each other.
    const std::string identity = first.login + "\n" + first.surname + "\n" + first.firstName;
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(identity.data()), identity.size());
    return hex(digest, sizeof digest);
}

p::Import folderImport(RecordStore& store, const HashCost& cost, ImportSummary& summary,
                       const ImportProgress& progress) {
    // libsodium must be initialised before its functions are used; a repeated call returns 1,
    // which passes this test.
    if (sodium_init() < 0) throw std::runtime_error("libsodium не запустилась");
    std::vector<AccountRecord> accounts;
    std::vector<ResultRecord> results;
    AttemptDetails details;
    p::Import import;
    {
        // One moment of the folder, as the teacher's tables read it.
        const StoreLock lock = store.lockShared();
        // Accounts, results and details must come from the same moment, because details.byResult
        // is matched to the results by index. The lock ends with this block, so the slow hashing
        // below does not hold it.
        accounts = readAccounts(store);
        results = readResults(store);
        details = readAttemptDetails(store, results);
        import.source = folderSource(store);
    }

    const std::size_t total = accounts.size() + results.size();
    std::size_t done = 0;
    std::set<std::string> logins;
    for (AccountRecord& account : accounts) {
        // Counted before the duplicate check, so skipped accounts still move the progress on
        // toward the total.
        ++done;
        // Logging in finds the first account of a login; so does the move.
        if (!logins.insert(account.login).second) {
            ++summary.duplicateLogins;
            continue;
        }
        // A password in the clear is hashed here, as registration hashes it, so that it never
        // travels to the service.
        std::string hash = isPasswordHash(account.passwordEntry) ? account.passwordEntry
                                                                 : hashPassword(account.passwordEntry, cost);
        // The entry may have been a password in the clear, so it is overwritten once the hash is
        // made.
        std::fill(account.passwordEntry.begin(), account.passwordEntry.end(), '\0');
        import.accounts.push_back({account.login, account.surname, account.firstName, std::move(hash)});
        if (progress) progress(done, total);
    }

    import.results.reserve(results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        p::ImportResult result;
        // The result's place in the folder, counted from 1.
        result.number = static_cast<long long>(i + 1);
        result.login = results[i].login;
        result.grade = results[i].grade;
        // A result without a log record goes with its number, login and grade only.
        if (const std::optional<AttemptRecord>& record = details.byResult[i]) {
            result.variant = record->variant;
            result.finishedAt = finishedAtOf(record->time);
            result.host = record->computer;
            result.boxes = p::boxesText(record->boxes);
            result.errors = errorsOf(record->right);
            result.score = record->score;
            ++summary.withDetails;
        }
        import.results.push_back(std::move(result));
    }
    return import;
}

// Sizes are measured on encoded text. With an empty part of 50, a limit of 100 and items of 30,
// the first item brings the size to 81; the second would make 112, so it opens a new part.
// Accounts go before results, and the two may share a part.
std::vector<p::Import> importParts(const p::Import& whole, std::size_t limit) {
    std::vector<p::Import> parts;
    const std::size_t empty = p::encode(p::Import{whole.source, {}, {}}).size();
    std::size_t size = empty;
    const auto room = [&](std::size_t itemSize) {
        // The item and its comma.
        if (parts.empty() || (size + itemSize + 1 > limit && size > empty)) {
            parts.push_back({whole.source, {}, {}});
            size = empty;
        }
        size += itemSize + 1;
    };
    for (const p::ImportAccount& account : whole.accounts) {
        room(p::encode(p::Import{whole.source, {account}, {}}).size() - empty);
        parts.back().accounts.push_back(account);
    }
    for (const p::ImportResult& result : whole.results) {
        room(p::encode(p::Import{whole.source, {}, {result}}).size() - empty);
        parts.back().results.push_back(result);
    }
    if (parts.empty()) parts.push_back({whole.source, {}, {}});
    return parts;
}

ImportSummary importStore(const std::filesystem::path& folder, ServiceClient& client, const std::string& token,
                          const ImportProgress& progress, const HashCost& cost, std::size_t partLimit) {
    ImportSummary summary;
    RecordStore store(folder);
    const p::Import whole = folderImport(store, cost, summary, progress);
    // No accounts means no source, and nothing is sent, not even results.
    if (whole.source.empty()) return summary;
    const std::size_t total = whole.accounts.size() + static_cast<std::size_t>(summary.duplicateLogins) +
                              whole.results.size();
    // Starts where folderImport's progress stopped: 28 accounts, 2 duplicates and 100 results give
    // a total of 130 and a start at 30.
    std::size_t done = total - whole.results.size();
    for (const p::Import& part : importParts(whole, partLimit)) {
        // An exception here leaves importStore with the earlier parts already sent, and their
        // counts are lost with the summary.
        const auto answer = client.call<p::ImportAnswer>(p::importPath, p::encode(part), token,
                                                         "перенос папки", partLimits);
        summary.accounts += answer.accounts;
        summary.accountsKnown += answer.accountsKnown;
        summary.results += answer.results;
        summary.resultsKnown += answer.resultsKnown;
        summary.resultsLeftBehind += answer.resultsLeftBehind;
        ++summary.requests;
        done += part.results.size();
        if (progress) progress(done, total);
    }
    return summary;
}

}  // namespace trigtest
