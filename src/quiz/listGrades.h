#pragma once

#include "common/Notice.h"
#include "common/StatusLines.h"
#include "store/RecordStore.h"

namespace trigtest {

struct HistoryOutcome {
    StatusLines lines;  // printed below what earlier calls printed
    Notice notice;
};

// Every grade recorded under the current user, oldest first.
HistoryOutcome listGrades(RecordStore& store);

}  // namespace trigtest
