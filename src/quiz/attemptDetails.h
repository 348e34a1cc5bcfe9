#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "quiz/VariantBank.h"
#include "store/RecordStore.h"
#include "store/attemptLog.h"

namespace trigtest {

// When and where an attempt is finished. The program asks the computer; tests pass fixed ones.
struct Score;

struct AttemptStamp {
    AttemptTime time;
    std::string computer;
};
using AttemptStamper = std::function<AttemptStamp()>;
AttemptStamp stampNow();

// The record of an attempt graded with the key of `variantNumber`, a fixed variant or a
// generated identity (variant 1's for a number that names neither, as in grading).
AttemptRecord attemptRecordFor(std::size_t result, const std::string& login, int variantNumber,
                               const AnswerSheet& sheet, const AttemptStamp& stamp);

// The same with the sheet's score by that key already worked out: a generated variant's key is
// worked out once per finish.
AttemptRecord attemptRecordFor(std::size_t result, const std::string& login, int variantNumber,
                               const AnswerSheet& sheet, const Score& score, const AttemptStamp& stamp);

// Records that `login` began an attempt at `variantNumber`, stamped by `stamper`, under the
// store's exclusive lock. Throws (StoreError) when it cannot: such an attempt must not begin, or
// the teacher would never learn of it.
void recordAttemptStart(RecordStore& store, const std::string& login, int variantNumber,
                        const AttemptStamper& stamper);

// Writes the details of the result just recorded as number `result`, under the exclusive lock
// the finish holds. Returns whether they were written: a failure here never undoes the result.
bool recordAttemptDetails(RecordStore& store, std::size_t result, const std::string& login, int variantNumber,
                          const AnswerSheet& sheet, const AttemptStamper& stamper) noexcept;
bool recordAttemptDetails(RecordStore& store, std::size_t result, const std::string& login, int variantNumber,
                          const AnswerSheet& sheet, const Score& score,
                          const AttemptStamper& stamper) noexcept;

}  // namespace trigtest
