#pragma once

#include <optional>

#include "lab/LabStore.h"

namespace trigtest {

// The rules a seat keeps whichever store it works on; each store does only its own storage
// steps around them.

// Whether the call's asker still waits for it: an empty stillWanted always does.
bool wanted(const StillWanted& stillWanted);

// What a finish of an attempt already graded gets: the warning, and the program ends. The
// store is not asked again.
FinishOutcome repeatedFinishOutcome();

// The repeated finish's outcome when `graded`, else nullopt: the store goes on to grade.
std::optional<FinishOutcome> refusedAsRepeated(bool graded);

}  // namespace trigtest
