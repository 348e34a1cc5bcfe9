#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/startOptions.h"
#include "app/storeChoice.h"
#include "common/Notice.h"
#include "lab/LabStore.h"
#include "lab/ResultsStore.h"

namespace trigtest {

// Either the seat's store on the school service, or what to tell the user instead.
struct ServerSeatOpening {
    std::unique_ptr<LabStore> store;
    std::optional<Notice> refusal;
};

// The seat's store on the service the start-up was pointed at. Nothing is connected yet: the
// first call connects, off the window thread, and says so if it cannot.
ServerSeatOpening openServerSeat(const ServerChoice& choice);

// The teacher's side of the service, not yet connected; nullptr and the Russian reason when
// the choice cannot be used for the teacher.
std::unique_ptr<ResultsStore> openTeacherServerStore(const ServerChoice& choice, std::string& refusal);

// Opens the store for the teacher on a terminal: the password from TRIGTEST_TEACHER_PASSWORD,
// else asked without echo when standard input is a terminal, never when it is not. False once
// the reason has been printed on standard error.
bool openOnTerminal(ResultsStore& store);

// --import-store DIR --server URL and --check-server URL: their exit status.
int runImportStore(const StartOptions& options);
int runCheckServer(const StartOptions& options);

}  // namespace trigtest
