#pragma once

#include <string>

#include "common/Notice.h"
#include "common/StatusLines.h"
#include "store/RecordStore.h"

namespace trigtest {

struct HistoryOutcome {
    StatusLines lines;  // printed below what earlier calls printed
    Notice notice;
};

// A history before its grades, whichever store keeps them: the heading they follow and the
// notice that says they are listed.
HistoryOutcome listedGradesOutcome();

// Every grade recorded under `student`, the login given in this session, oldest first. When
// fam.erm no longer names that student, nothing is listed and the notice says to log in again.
// A store failure comes back as the notice, never as an exception.
HistoryOutcome listGrades(RecordStore& store, const std::string& student);

}  // namespace trigtest
