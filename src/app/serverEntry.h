#pragma once

#include <QStringList>
#include <memory>
#include <optional>
#include <string>

#include "app/startOptions.h"
#include "app/storeChoice.h"
#include "common/Notice.h"
#include "lab/LabStore.h"
#include "lab/ResultsStore.h"

namespace trigtest {

// The school server's console commands (--setup-server, --import-store), answered before the
// rest of the command line is looked at: their exit status, or nullopt for any other start.
std::optional<int> runServerCommandIfGiven(const QStringList& arguments);

// Either the seat's store on the school server, or what to tell the user instead.
struct ServerSeatOpening {
    std::unique_ptr<LabStore> store;
    std::optional<Notice> refusal;
};

// The seat's store on the server the start-up was pointed at. Nothing is connected yet: the
// first call connects, off the window thread, and says so if it cannot.
ServerSeatOpening openServerSeat(const ServerChoice& choice);

// The teacher's side of the school server at the URI (a lab's connection is read through the
// teacher's role), not yet connected; nullptr and the Russian reason in a build without it.
std::unique_ptr<ResultsStore> openTeacherServerStore(const std::string& uri, std::string& refusal);

}  // namespace trigtest
