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

// What the history tells the student once the grades are listed, whichever store keeps them.
Notice gradesListedNotice();

// Every grade recorded under `student`, the login given in this session, oldest first. When
// fam.erm no longer names that student, nothing is listed and the notice says to log in again.
// A store failure comes back as the notice, never as an exception.
HistoryOutcome listGrades(RecordStore& store, const std::string& student);

}  // namespace trigtest
