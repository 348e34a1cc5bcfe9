#pragma once

#include "common/Notice.h"
#include "common/StatusLines.h"
#include "store/RecordStore.h"

namespace trigtest {

struct HistoryOutcome {
    StatusLines lines;  // printed below what earlier calls printed
    Notice notice;
};

// Every grade recorded under the current user, oldest first. A store failure comes back as
// the notice, never as an exception.
HistoryOutcome listGrades(RecordStore& store);

}  // namespace trigtest
