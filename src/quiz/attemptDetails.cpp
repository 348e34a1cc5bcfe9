#include "quiz/attemptDetails.h"

#include <exception>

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
    const AnswerKey key = keyFor(record.variant);
    record.score = 1;
    for (int question = 2; question <= questionCount; ++question) {
        const bool right = isCorrect(key, question, sheet);
        record.right[static_cast<std::size_t>(question - 2)] = right;
        if (right) ++record.score;
    }
    record.grade = record.score <= 3 ? "2" : record.score <= 5 ? "3" : record.score <= 7 ? "4" : "5";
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
