#pragma once

#include <QLockFile>
#include <QString>
#include <memory>
#include <optional>

#include "common/Notice.h"

namespace trigtest {

// The lock that lets one copy of the program run per seat (one user on one PC). It lives in
// the user's runtime folder on this PC, never in the store folder, which the PCs of a lab
// share. Empty when the system names no such folder.
QString seatLockPath();

struct SeatClaim {
    std::optional<Notice> refusal;    // another live copy holds the seat: what to tell the user
    std::unique_ptr<QLockFile> lock;  // held for the life of the program; null if it could not be made
};

// Takes the seat. A lock left by a copy that died is taken over. When the lock file cannot be
// made at all (no runtime folder, no permission) the program still starts, without the check.
SeatClaim claimSeat(const QString& lockPath);

}  // namespace trigtest
