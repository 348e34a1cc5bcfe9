#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/quizShape.h"
#include "store/RecordStore.h"
#include "store/StoreError.h"
#include "store/storeRecords.h"

namespace trigtest {

// When an attempt was finished: the local date and time of the computer it was taken on, and
// that computer's offset from UTC then.
struct AttemptTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int utcOffsetMinutes = 0;

    // Minutes since the year 0 of the local wall clock: orders attempts of one school.
    long long localMinutes() const;
    bool operator==(const AttemptTime&) const = default;
};
AttemptTime attemptTimeNow();
// The time this computer shows for a moment given in seconds since 1970-01-01 00:00 UTC.
AttemptTime attemptTimeAt(long long utcSeconds);

// The details of one finished attempt, beside its result in itog.erm. The eight files keep
// their form: older copies of the program go on reading and writing them.
struct AttemptRecord {
    std::size_t result = 0;  // which result of itog.erm, counting from 1 (its lines 2n-1 and 2n)
    std::string login;       // that result's login, so a record never lands on another's result
    AttemptTime time;
    std::string computer;  // the host name, ";" and characters Windows-1251 lacks as "_"
    int variant = 0;       // 1 to variantCount, or a generated variant's identity
    // As ticked: options 1 to 3 of question 2, then of question 3…
    std::array<bool, boxCount> boxes{};
    // Questions 2 to 8 answered right, by the key of that day.
    std::array<bool, boxedQuestionCount> right{};
    int score = 0;      // lowestScore to highestScore, as the result message states it
    std::string grade;  // "2" to "5"

    bool operator==(const AttemptRecord&) const = default;
};

// The attempt log's name in the store folder and its first line, which names its form.
inline constexpr const char* attemptLogFile = "popytki.erm";
inline constexpr int attemptLogVersion = 1;
std::string attemptLogHeader();

// Each line after the first says its own version, so one log may hold lines of several and a
// copy reads those it knows. A version-1 line carries no mark: it starts with its result's
// number, a digit. A line of a later version starts with "v", the version and ";" ("v2;…"),
// which no version-1 line can, so every copy that knows only version 1 leaves it out as a line
// it cannot read. The first line keeps naming version 1 in such a log: a higher one there
// shuts older copies out of the whole log.
inline constexpr int attemptLineVersion = 2;  // the latest version of lines this copy reads
// The version of a line: 1 for a line without the mark (whole or not), 0 for a mark that is
// none of a version.
int attemptLineVersionOf(std::string_view line);

// The variants a line may name: the fixed ones, and the identities of generated ones, six digits.
inline constexpr int firstRecordedIdentity = 100000;
inline constexpr int lastRecordedIdentity = 999999;
constexpr bool isRecordedVariant(long long number) {
    return (number >= 1 && number <= variantCount) ||
           (number >= firstRecordedIdentity && number <= lastRecordedIdentity);
}

// One record as its line (UTF-8, without the line end), and back; nullopt for a line that is
// not a whole record of a version this copy reads (a cut-off write, damage, a later version).
// A fixed variant's record is a version-1 line, as every older copy reads it; a generated
// one's is a version-2 finish.
std::string attemptLine(const AttemptRecord& record);
std::optional<AttemptRecord> parseAttemptLine(std::string_view line);
// A version-1 record's text up to its last ";" with the checksum that closes its line.
std::string withChecksum(std::string_view text);

// The same record read in place, for the readers of every line: its texts are views of the
// line, the boxes and right answers bits (box i of AttemptRecord::boxes is bit i).
struct AttemptView {
    std::size_t result = 0;
    AttemptTime time;
    int variant = 0;
    std::uint32_t boxes = 0;
    std::uint8_t right = 0;
    int score = 0;
    char grade = 0;
    std::string_view computer;
    std::string_view login;
};
std::optional<AttemptView> parseAttemptView(std::string_view line);

// The start of an attempt, recorded when the variant is drawn, before the student sees it: a
// finish is matched to it later, and a start left without one is an attempt never finished.
struct AttemptStart {
    std::string login;
    AttemptTime time;
    std::string computer;  // as in AttemptRecord
    int variant = 0;       // 1 to variantCount, or a generated variant's identity

    bool operator==(const AttemptStart&) const = default;
};
struct AttemptStartView {
    AttemptTime time;
    int variant = 0;
    std::string_view computer;
    std::string_view login;
};
// A version-2 line; nullopt for a line that is no whole start.
std::string attemptStartLine(const AttemptStart& start);
std::optional<AttemptStartView> parseAttemptStartView(std::string_view line);
std::optional<AttemptStart> parseAttemptStartLine(std::string_view line);

// Throws as readAttemptDetails does for a first line of another form or a later version.
void checkAttemptLogHeader(std::string_view firstLine);

// Calls visit(line) for every line after the checked first one, under the lock the caller
// holds; a missing log has none.
template <typename Visit>
void forEachAttemptLine(RecordStore& store, Visit&& visit) {
    bool header = true;
    try {
        store.forEachValueOf(attemptLogFile, std::nullopt, [&](std::string_view value) {
            if (header) {
                checkAttemptLogHeader(value);
                header = false;
                return true;
            }
            visit(value);
            return true;
        });
    } catch (const StoreError& error) {
        if (error.kind() != StoreError::Kind::Missing) throw;
    }
}

// Whether the line is a whole start (a later version's line starts with "v" too).
inline bool isAttemptStartLine(std::string_view line) {
    return !line.empty() && line.front() == 'v' && parseAttemptStartView(line).has_value();
}

// Appends the record, and the first line when the log is new. The caller holds the store's
// exclusive lock and has just recorded the result the record belongs to. Throws StoreError;
// the result stands either way, it only goes without its details.
void appendAttempt(RecordStore& store, const AttemptRecord& record);
// The same for a start, under the exclusive lock the caller holds. Throws StoreError: an attempt
// whose start is not recorded must not begin.
void appendAttemptStart(RecordStore& store, const AttemptStart& start);

// The rule every reader of the details follows, under the shared lock the caller holds: a line
// that is no whole record is left out and counted; so are records whose result is missing, has
// another login, or is claimed twice: a result may lack its details, never get another
// attempt's. keep(index, view) is called for each record that fits result `index` (from 0),
// drop(index) afterwards for each result claimed twice. Returns the lines left out. A missing
// log holds no details. A first line of another form throws StoreError(Damaged); of a later
// version, StoreError(Unusable). When laterVersions is given, the lines left out for being of a
// version later than this copy reads are counted there too.
template <typename LoginOf, typename Keep, typename Drop>
std::size_t matchAttempts(RecordStore& store, std::size_t results, LoginOf&& loginOf, Keep&& keep,
                          Drop&& drop, std::size_t* laterVersions = nullptr) {
    std::size_t leftOut = 0;
    std::vector<unsigned char> claims(results, 0);
    forEachAttemptLine(store, [&](std::string_view value) {
        const std::optional<AttemptView> view = parseAttemptView(value);
        if (!view || view->result > results || std::string_view(loginOf(view->result - 1)) != view->login) {
            // An empty line is what a write cut short before its first byte leaves.
            if (value.empty()) return;
            // A start is no finish's details: readUnfinishedAttempts matches them.
            if (!view && isAttemptStartLine(value)) return;
            ++leftOut;
            if (laterVersions != nullptr && attemptLineVersionOf(value) > attemptLineVersion)
                ++*laterVersions;
            return;
        }
        const std::size_t index = view->result - 1;
        if (claims[index] < 2) ++claims[index];
        keep(index, *view);
    });
    for (std::size_t i = 0; i < claims.size(); ++i) {
        if (claims[i] < 2) continue;
        // Two attempts name one result: which one it was cannot be known.
        drop(i);
        leftOut += 2;
    }
    return leftOut;
}

// The details of each of the results read from itog.erm (nullopt where there are none), by
// the rule above.
struct AttemptDetails {
    std::vector<std::optional<AttemptRecord>> byResult;
    std::size_t leftOut = 0;
    // Of those left out, the lines of a version later than this copy reads.
    std::size_t laterVersions = 0;
};
AttemptDetails readAttemptDetails(RecordStore& store, const std::vector<ResultRecord>& results);

// The record a view reads.
AttemptRecord attemptRecordOf(const AttemptView& view);

// The attempts begun and never finished, in the order begun, read under the shared lock (taken
// here, or shared with the caller's). Each finish, in the log's order (the order the lines were
// appended under the lock), ends the latest start before it of the same login and variant that
// no finish has ended yet; any whole finish line does, whether or not its result is there. The
// starts no finish ended are these. Lines that are no whole record are skipped here: the reader
// of the details counts them. A missing log has none; its first line throws as there.
std::vector<AttemptStart> readUnfinishedAttempts(RecordStore& store);

}  // namespace trigtest
