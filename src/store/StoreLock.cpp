#include "store/StoreLock.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "store/RecordStore.h"
#include "store/pathSafety.h"
#include "store/storeFiles.h"

namespace trigtest {

namespace {

using platform::FsCode;
using platform::FsError;
using platform::LockFile;

// Opens the lock file unless it is open already. False for a reader on a folder that never had
// a lock file and where none can be made: no copy has ever written here through the lock, and
// none can, so it reads without one. The reading rules leave out an unfinished tail all the same.
bool openLockFile(LockFile& lockFile, const std::filesystem::path& path, bool exclusive,
                  platform::FileSharing sharing) {
    if (lockFile.isOpen()) return true;
    FsError error = lockFile.open(path, exclusive, sharing);
    if (error.code == FsCode::NotFound && !exclusive) {
        error = lockFile.open(path, true, sharing);
        if (error.code == FsCode::Denied) return false;
    }
    if (error) throw pathSafety::openFailure(RecordStore::lockFileName, error);
    return true;
}

enum class Turn { Granted, Wait, Again };

// What one round of the loop has learned about the lock file so far.
struct Rounds {
    bool reopened = false;
    int moved = 0;
};

// Deleted or replaced while we held it open: the lock must be on the file that is there now.
// Only writers check, it costs two calls; a reader on a stale file at worst meets the tail of a
// write in progress, which readers leave out anyway. A share whose file numbers keep changing is
// trusted after a few rounds.
bool onTheFileAtItsName(LockFile& lockFile, const std::filesystem::path& path, Rounds& rounds) {
    if (lockFile.stillAt(path) || rounds.moved++ == 3) return true;
    lockFile.close();
    return false;
}

// One try at the system's lock; a writer may wait its time out for its place where the system
// keeps a queue.
Turn takeTurn(LockFile& lockFile, const std::filesystem::path& path, bool exclusive, Rounds& rounds,
              std::chrono::milliseconds timeLeft) {
    FsError error;
    const LockFile::Attempt attempt = lockFile.tryLock(exclusive, error, timeLeft);
    if (attempt == LockFile::Attempt::Locked) {
        return !exclusive || onTheFileAtItsName(lockFile, path, rounds) ? Turn::Granted : Turn::Again;
    }
    if (attempt == LockFile::Attempt::Failed) {
        lockFile.close();
        // A descriptor gone stale (a share that reconnected) works again once reopened.
        if (rounds.reopened)
            throw StoreError(StoreError::Kind::Open, RecordStore::lockFileName, error.reason);
        rounds.reopened = true;
        return Turn::Again;
    }
    return Turn::Wait;
}

// Waiting for a turn: a pause that grows up to 5 ms, until the deadline.
class Patience {
public:
    explicit Patience(std::chrono::milliseconds timeout)
        : m_deadline(std::chrono::steady_clock::now() + timeout) {}

    std::chrono::milliseconds timeLeft() const {
        const auto left = m_deadline - std::chrono::steady_clock::now();
        return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(left),
                        std::chrono::milliseconds(0));
    }

    // False once the time is up; otherwise waits a little first.
    bool waitMore() {
        if (std::chrono::steady_clock::now() >= m_deadline) return false;
        std::this_thread::sleep_for(m_pause);
        m_pause = std::min(m_pause * 2, std::chrono::milliseconds(5));
        return true;
    }

private:
    std::chrono::steady_clock::time_point m_deadline;
    std::chrono::milliseconds m_pause{1};
};

}  // namespace

StoreLock::~StoreLock() {
    if (m_store) m_store->unlock();
}

StoreLock RecordStore::lockShared() { return lock(LockMode::Shared); }

StoreLock RecordStore::lockExclusive() { return lock(LockMode::Exclusive); }

StoreLock RecordStore::lock(LockMode mode) {
    if (m_lockDepth > 0) {
        if (mode == LockMode::Exclusive && m_lockMode == LockMode::Shared)
            throw std::logic_error("exclusive store lock requested inside a shared one");
        ++m_lockDepth;
        return StoreLock(this);
    }
    const std::filesystem::path path = m_directory / lockFileName;
    const bool exclusive = mode == LockMode::Exclusive;
    // A reader needs the lock file only open for reading: a store one may only read is read.
    if (m_lockFile.isOpen() && exclusive && !m_lockFile.isWritable()) m_lockFile.close();
    Patience patience(m_lockTimeout);
    Rounds rounds;
    bool withoutLockFile = false;
    for (;;) {
        if (!openLockFile(m_lockFile, path, exclusive, sharing())) {
            withoutLockFile = true;
            break;
        }
        const Turn turn = takeTurn(m_lockFile, path, exclusive, rounds, patience.timeLeft());
        if (turn == Turn::Granted) break;
        if (turn == Turn::Again) continue;
        if (!patience.waitMore()) {
            m_lockFile.giveUp();
            throw StoreError(StoreError::Kind::Busy, lockFileName, "");
        }
    }
    m_withoutLockFile = withoutLockFile;
    m_lockMode = mode;
    m_lockDepth = 1;
    StoreLock held(this);
    // Looking for leftovers lists the whole folder, and a shared folder may hold anything: once
    // per copy is enough, a leftover is rare and harmless until it is found.
    if (exclusive && !m_leftoversRemoved) {
        removeLeftovers();
        m_leftoversRemoved = true;
    }
    return held;
}

void RecordStore::unlock() {
    if (--m_lockDepth > 0) return;
    if (m_withoutLockFile) {
        m_withoutLockFile = false;
        return;
    }
    // Closing the file drops its lock too: a failed unlock must not keep the others out.
    if (!m_lockFile.unlock()) m_lockFile.close();
}

void RecordStore::removeLeftovers() const {
    removeLeftoversIn(m_directory);
    // fam.erm is replaced in the seat's own folder.
    if (!m_seatDirectory.empty() && m_seatDirectory != m_directory) removeLeftoversIn(m_seatDirectory);
}

void RecordStore::removeLeftoversIn(const std::filesystem::path& directory) const {
    // Under the exclusive lock nobody is in the middle of a replace: a temporary of a store file
    // is what a crash or power cut left behind.
    std::vector<std::string> names(std::begin(files::all), std::end(files::all));
    names.insert(names.end(), std::begin(files::replacedBesideThem), std::end(files::replacedBesideThem));
    platform::removeTemporaries(directory, names);
}

void RecordStore::removeSeatLeftovers() const {
    platform::removeTemporaries(seatDirectory(), {files::currentUser});
}

}  // namespace trigtest
