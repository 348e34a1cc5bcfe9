#pragma once

#include <memory>
#include <optional>

#include "app/startOptions.h"
#include "common/Notice.h"
#include "lab/LabStore.h"
#include "lab/ResultsStore.h"
#include "store/RecordStore.h"

namespace trigtest {

// The seat's store for the start options, whichever kind they name, or what to tell the user
// instead (a start-up notice).
struct SeatStoreOpening {
    std::unique_ptr<RecordStore> records;  // a folder's files, kept as long as the store
    std::unique_ptr<LabStore> store;
    std::optional<Notice> refusal;
};

// The teacher's side of the store the start options name, or the start-up notice instead.
struct TeacherStoreOpening {
    std::unique_ptr<RecordStore> records;
    std::unique_ptr<ResultsStore> store;
    std::optional<Notice> refusal;
};

// Made only once this copy holds the seat: a folder's leftovers of a dead copy are cleared.
// A folder's attempts draw the variants the lab's setting chooses (chosenVariants); a service
// draws by its own configuration, so the setting is not read for one. Nothing is connected yet
// for a service: its first call connects.
SeatStoreOpening openSeatStore(const StartOptions& options);
// Read only: no seat, no login, nothing written. A folder must be readable.
TeacherStoreOpening openTeacherStore(const StartOptions& options);

}  // namespace trigtest
