#include <random>
#include <thread>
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

LockFile::Attempt LockFile::tryLock(bool exclusive, FsError& error) {
    FsError ignored;
    if (exclusive) {
        if (!m_turnstileHeld) {
            // Readers that waited through a writer's turn go before the next writer: a writer that
            // has just let go, or one that came meanwhile, waits until they are in.
            const Attempt readersWaiting = setLock(LockType::Exclusive, readersWaitingByte, error);
            if (readersWaiting != Attempt::Locked) return readersWaiting;
            setLock(LockType::Unlock, readersWaitingByte, ignored);
            // Holding the turnstile while waiting keeps new readers out, so the ones inside finish
            // and the writer gets in whatever the readers do.
            // Readers hold the turnstile only while they pass it, but back to back they hold it
            // most of the time a writer polls: a few quick tries catch the moments it is free.
            Attempt turnstile = setLock(LockType::Exclusive, turnstileByte, error);
            for (int tries = 0; turnstile == Attempt::Held && tries < 200; ++tries) {
                std::this_thread::yield();
                turnstile = setLock(LockType::Exclusive, turnstileByte, error);
            }
            if (turnstile != Attempt::Locked) return turnstile;
            m_turnstileHeld = true;
        }
        const Attempt attempt = setLock(LockType::Exclusive, storeByte, error);
        if (attempt == Attempt::Held) return attempt;
        giveUp();
        return attempt;
    }
    // A reader passes the turnstile only while no writer waits at it.
    Attempt attempt = setLock(LockType::Shared, turnstileByte, error);
    if (attempt == Attempt::Locked) {
        attempt = setLock(LockType::Shared, storeByte, error);
        setLock(LockType::Unlock, turnstileByte, ignored);
    }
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
