#include "app/seatLock.h"

#include <QDir>
#include <cstdio>

#include "app/seatLockFolder.h"

namespace trigtest {

QString seatLockPath() {
    const QString runtime = seatLockFolder();
    if (runtime.isEmpty()) return {};
    return QDir(runtime).filePath("trigtest-seat.lock");
}

SeatClaim claimSeat(const QString& lockPath) {
    SeatClaim claim;
    if (lockPath.isEmpty()) return claim;
    auto lock = std::make_unique<QLockFile>(lockPath);
    // Held for hours: only a dead owner makes it stale, never its age.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        claim.lock = std::move(lock);
        return claim;
    }
    if (lock->error() == QLockFile::LockFailedError) {
        claim.refusal = Notice{"Программа уже запущена на этом компьютере.", "Ошибка запуска"};
        return claim;
    }
    std::fprintf(stderr, "trigtest: %s\n",
                 qUtf8Printable(QString("не удалось создать файл %1, вторая копия программы не будет "
                                        "обнаружена")
                                    .arg(lockPath)));
    return claim;
}

}  // namespace trigtest
