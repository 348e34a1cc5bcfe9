/*
 * Builds the log records of test attempts and writes them, at the start of an attempt and after
 * its result is recorded. A finish takes one path: the sheet is scored, stamped with time and
 * computer, made into a record and appended. The two moments treat failure in opposite ways: a
 * start lets the exception reach its caller, while a finish turns it into false.
 */
#include "quiz/attemptDetails.h"

#include <exception>

#include "quiz/generatedVariant.h"
#include "quiz/testAttempt.h"
#include "store/platform/machine.h"

namespace trigtest {

static_assert(firstRecordedIdentity == firstGeneratedIdentity &&
                  lastRecordedIdentity == lastGeneratedIdentity,
              "the log holds every identity");

AttemptStamp stampNow() { return {attemptTimeNow(), platform::computerName()}; }

AttemptRecord attemptRecordFor(std::size_t result, const std::string& login, int variantNumber,
                               const AnswerSheet& sheet, const AttemptStamp& stamp) {
    // Graded as the result was: by the one grader.
    return attemptRecordFor(result, login, variantNumber, sheet, scoreAnswers(variantNumber, sheet), stamp);
}

AttemptRecord attemptRecordFor(std::size_t result, const std::string& login, int variantNumber,
                               const AnswerSheet& sheet, const Score& score, const AttemptStamp& stamp) {
    AttemptRecord record;
    record.result = result;
    record.login = login;
    record.time = stamp.time;
    record.computer = stamp.computer;
    // A number that names no variant is logged as 1, matching keyFor, which falls back to the key
    // of variant 1.
    record.variant = isVariantNumber(variantNumber) ? variantNumber : 1;
    record.boxes = sheet.boxes;
    record.right = score.right;
    record.score = score.score;
    record.grade = gradeForScore(score.score);
    return record;
}

void recordAttemptStart(RecordStore& store, const std::string& login, int variantNumber,
                        const AttemptStamper& stamper) {
    // The stamp is taken before the lock, so the store is not held while the stamper runs; the
    // lock then lasts until the append is done.
    const AttemptStamp stamp = stamper();
    const StoreLock lock = store.lockExclusive();
    appendAttemptStart(store, {login, stamp.time, stamp.computer, variantNumber});
}

bool recordAttemptDetails(RecordStore& store, std::size_t result, const std::string& login, int variantNumber,
                          const AnswerSheet& sheet, const AttemptStamper& stamper) noexcept {
    // The score is worked out as an argument, outside the other overload's own try; without this
    // one an exception from it would leave a noexcept function and end the program.
    try {
        return recordAttemptDetails(store, result, login, variantNumber, sheet,
                                    scoreAnswers(variantNumber, sheet), stamper);
    } catch (const std::exception&) {
        return false;
    }
}

bool recordAttemptDetails(RecordStore& store, std::size_t result, const std::string& login, int variantNumber,
                          const AnswerSheet& sheet, const Score& score,
                          const AttemptStamper& stamper) noexcept {
    try {
        // The stamper is called inside the try, so its exceptions also come back as false. No lock
        // is taken here, since the caller already holds it.
        appendAttempt(store, attemptRecordFor(result, login, variantNumber, sheet, score, stamper()));
        return true;
    } catch (const std::exception&) {
        // The result is recorded; a log that cannot take it leaves this result without details.
        return false;
    }
}

}  // namespace trigtest
