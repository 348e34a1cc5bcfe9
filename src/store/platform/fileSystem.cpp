#include <random>
#include <utility>

#include "store/platform/fileSystem.h"

namespace trigtest::platform {

namespace {

constexpr std::string_view temporaryMark = ".trigtest-tmp-";
constexpr std::size_t randomLength = 6;

std::string temporaryPrefix(std::string_view name) {
    return "." + std::string(name) + std::string(temporaryMark);
}

}  // namespace

std::string temporaryNameFor(std::string_view name) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::string temp = temporaryPrefix(name);
    for (std::size_t i = 0; i < randomLength; ++i) temp += letters[random() % (sizeof letters - 1)];
    return temp;
}

bool isTemporaryOf(std::string_view found, std::string_view name) {
    const std::string prefix = temporaryPrefix(name);
    return found.size() == prefix.size() + randomLength && found.starts_with(prefix);
}

LockFile::LockFile(LockFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, -1)),
      m_writable(other.m_writable),
      m_classicLocks(other.m_classicLocks),
      m_turnstileHeld(std::exchange(other.m_turnstileHeld, false)),
      m_waitingAsReader(std::exchange(other.m_waitingAsReader, false)) {}

LockFile::Attempt LockFile::tryLock(bool exclusive, FsError& error, std::chrono::milliseconds turnstileWait) {
    FsError ignored;
    if (exclusive) {
        if (!m_turnstileHeld) {
            // Readers that waited through a writer's turn go before the next writer: a writer that
            // has just let go, or one that came meanwhile, waits until they are in. Only looked at,
            // so that a reader saying it waits is never turned away by the look.
            const Attempt readersWaiting = wouldLock(LockType::Exclusive, readersWaitingByte, error);
            if (readersWaiting != Attempt::Locked) return readersWaiting;
            // Holding the turnstile while waiting keeps new readers out, so the ones inside finish
            // and the writer gets in whatever the readers do.
            Attempt turnstile = setLock(LockType::Exclusive, turnstileByte, error);
            if (turnstile == Attempt::Held) turnstile = waitForTurnstile(turnstileWait, error);
            if (turnstile != Attempt::Locked) return turnstile;
            m_turnstileHeld = true;
        }
        const Attempt attempt = setLock(LockType::Exclusive, storeByte, error);
        if (attempt == Attempt::Held) return attempt;
        giveUp();
        return attempt;
    }
    // A reader gets in only while no writer waits at the turnstile. It only looks there: readers
    // back to back that each held it for a moment kept a writer from ever taking it.
    Attempt attempt = wouldLock(LockType::Shared, turnstileByte, error);
    if (attempt == Attempt::Locked) attempt = setLock(LockType::Shared, storeByte, error);
    if (attempt == Attempt::Held) {
        // Kept out by a writer: say so, and the writers after it let this reader in first. Only
        // readers that have waited say so, or a stream of readers would keep writers out.
        if (!m_waitingAsReader && setLock(LockType::Shared, readersWaitingByte, ignored) == Attempt::Locked)
            m_waitingAsReader = true;
        return attempt;
    }
    stopWaitingAsReader();
    return attempt;
}

void LockFile::stopWaitingAsReader() {
    if (!m_waitingAsReader) return;
    FsError ignored;
    setLock(LockType::Unlock, readersWaitingByte, ignored);
    m_waitingAsReader = false;
}

void LockFile::giveUp() {
    stopWaitingAsReader();
    if (!m_turnstileHeld) return;
    FsError ignored;
    setLock(LockType::Unlock, turnstileByte, ignored);
    m_turnstileHeld = false;
}

}  // namespace trigtest::platform
