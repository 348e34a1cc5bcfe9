#include "quiz/attemptDetails.h"

#include <exception>

#include "quiz/testAttempt.h"
#include "store/platform/machine.h"

namespace trigtest {

AttemptStamp stampNow() { return {attemptTimeNow(), platform::computerName()}; }

AttemptRecord attemptRecordFor(std::size_t result, const std::string& login, int variantNumber,
                               const AnswerSheet& sheet, const AttemptStamp& stamp) {
    AttemptRecord record;
    record.result = result;
    record.login = login;
    record.time = stamp.time;
    record.computer = stamp.computer;
    record.variant = variantNumber >= 1 && variantNumber <= variantCount ? variantNumber : 1;
    record.boxes = sheet.boxes;
    // Graded as the result was: by the one grader.
    const Score score = scoreAnswers(record.variant, sheet);
    record.right = score.right;
    record.score = score.score;
    record.grade = gradeForScore(score.score);
    return record;
}

bool recordAttemptDetails(RecordStore& store, std::size_t result, const std::string& login, int variantNumber,
                          const AnswerSheet& sheet, const AttemptStamper& stamper) noexcept {
    try {
        appendAttempt(store, attemptRecordFor(result, login, variantNumber, sheet, stamper()));
        return true;
    } catch (const std::exception&) {
        // The result is recorded; a log that cannot take it leaves this result without details.
        return false;
    }
}

}  // namespace trigtest
