#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "quiz/VariantBank.h"
#include "store/RecordStore.h"
#include "store/attemptLog.h"

namespace trigtest {

// When and where an attempt is finished. The program asks the computer; tests pass fixed ones.
struct AttemptStamp {
    AttemptTime time;
    std::string computer;
};
using AttemptStamper = std::function<AttemptStamp()>;
AttemptStamp stampNow();

// The record of an attempt graded with the key of `variantNumber` (variant 1's key for a number
// outside 1 to variantCount, as in grading).
AttemptRecord attemptRecordFor(std::size_t result, const std::string& login, int variantNumber,
                               const AnswerSheet& sheet, const AttemptStamp& stamp);

// Writes the details of the result just recorded as number `result`, under the exclusive lock
// the finish holds. Returns whether they were written: a failure here never undoes the result.
bool recordAttemptDetails(RecordStore& store, std::size_t result, const std::string& login, int variantNumber,
                          const AnswerSheet& sheet, const AttemptStamper& stamper) noexcept;

}  // namespace trigtest
