#pragma once

#include <QStringList>
#include <memory>
#include <optional>

#include "app/storeChoice.h"
#include "common/Notice.h"
#include "lab/LabStore.h"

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

}  // namespace trigtest
