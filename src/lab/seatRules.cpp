/*
 * Lets a store's calls stop early, when the asker has gone or the attempt was already graded.
 */
#include "lab/seatRules.h"

namespace trigtest {

// Emptiness is tested first because calling an empty std::function throws.
bool wanted(const StillWanted& stillWanted) { return !stillWanted || stillWanted(); }

FinishOutcome repeatedFinishOutcome() { return {repeatedFinishNotice(), true, true}; }

std::optional<FinishOutcome> refusedAsRepeated(bool graded) {
    if (!graded) return std::nullopt;
    return repeatedFinishOutcome();
}

}  // namespace trigtest
