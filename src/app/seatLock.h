#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/Notice.h"
#include "store/platform/fileSystem.h"

namespace trigtest {

// The lock that lets one copy of the program run per seat (one user on one PC). It lives in
// the user's runtime folder on this PC, never in the store folder, which the PCs of a lab
// share. Empty when the system names no such folder.
QString seatLockPath();

// The system's lock on the open seat lock file: it is this copy's for as long as the copy
// lives, and the system lets go of it when the copy ends in any way, killed included. Nothing
// written in the file counts (a process id least of all: the next copy may be given the same).
class SeatLock {
public:
    explicit SeatLock(std::filesystem::path path) : m_path(std::move(path)) {}
    // The file goes with the lock, so a seat left in peace leaves nothing behind.
    ~SeatLock();
    SeatLock(const SeatLock&) = delete;
    SeatLock& operator=(const SeatLock&) = delete;

    enum class Outcome { Locked, Held, Unavailable };
    // Never waits. Unavailable, with the reason, when the file cannot be made or locked.
    Outcome take(std::string& reason);
    bool isLocked() const { return m_locked; }

private:
    std::filesystem::path m_path;
    platform::LockFile m_file;
    bool m_locked = false;
};

struct SeatClaim {
    std::optional<Notice> refusal;   // another live copy holds the seat: what to tell the user
    std::unique_ptr<SeatLock> lock;  // held for the life of the program; null if it could not be made
};

// Takes the seat. A lock left by a copy that died is free again by then. When the lock file
// cannot be made at all (no runtime folder, no permission) the program still starts, without
// the check.
SeatClaim claimSeat(const QString& lockPath);

}  // namespace trigtest
