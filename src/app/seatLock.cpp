/*
 * Claims the seat by locking a file and turns the result into a SeatClaim. claimSeat makes a
 * SeatLock and calls take once: a locked file goes to the caller inside the claim, a held one
 * becomes a refusal, and an unavailable one only a warning on standard error. The claim has to be
 * kept, because destroying its lock gives up the seat.
 */
#include "app/seatLock.h"

#include <QDir>
#include <cstdio>

#include "app/seatLockFolder.h"
#include "common/utf8Path.h"

namespace trigtest {

namespace {

// The two-argument arg fills both places in one pass, so a "%2" inside the path is not replaced by
// the reason.
void warnNoCheck(const QString& lockPath, const std::string& reason) {
    std::fprintf(stderr, "trigtest: %s\n",
                 qUtf8Printable(QString("не удалось создать файл %1 (%2), вторая копия программы не будет "
                                        "обнаружена")
                                    .arg(lockPath, QString::fromStdString(reason))));
}

}  // namespace

QString seatLockPath() {
    const QString runtime = seatLockFolder();
    if (runtime.isEmpty()) return {};
    return QDir(runtime).filePath("trigtest-seat.lock");
}

SeatLock::~SeatLock() {
    // Without m_locked the file may belong to another live copy, so it is left in place.
    if (m_locked) m_file.removeAndClose(m_path);
}

SeatLock::Outcome SeatLock::take(std::string& reason) {
    // A copy that ends removes the file while holding it; a copy that opened it just before finds
    // its lock on a file no longer there, and opens the new one.
    for (int round = 0; round < 8; ++round) {
        if (const platform::FsError error = m_file.open(m_path, true, platform::FileSharing::OwnerOnly)) {
            reason = error.reason;
            return Outcome::Unavailable;
        }
        platform::FsError error;
        switch (m_file.tryLock(true, error)) {
            case platform::LockFile::Attempt::Held:
                m_file.close();
                return Outcome::Held;
            case platform::LockFile::Attempt::Failed:
                m_file.close();
                reason = error.reason;
                return Outcome::Unavailable;
            case platform::LockFile::Attempt::Locked:
                break;
        }
        // A lock counts only if the path still leads to the locked file; otherwise another copy
        // could lock a new file there and both would run.
        if (m_file.stillAt(m_path)) {
            m_locked = true;
            return Outcome::Locked;
        }
        m_file.close();
    }
    reason = "файл всё время удаляется";
    return Outcome::Unavailable;
}

SeatClaim claimSeat(const QString& lockPath) {
    SeatClaim claim;
    // An empty path gives a claim with neither refusal nor lock, and no warning.
    if (lockPath.isEmpty()) return claim;
    auto lock = std::make_unique<SeatLock>(pathFromUtf8(lockPath.toStdString()));
    std::string reason;
    switch (lock->take(reason)) {
        case SeatLock::Outcome::Locked:
            claim.lock = std::move(lock);
            break;
        case SeatLock::Outcome::Held:
            claim.refusal = Notice{"Программа уже запущена на этом компьютере.", "Ошибка запуска"};
            break;
        case SeatLock::Outcome::Unavailable:
            warnNoCheck(lockPath, reason);
            break;
    }
    return claim;
}

}  // namespace trigtest
