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
      m_turnstileHeld(std::exchange(other.m_turnstileHeld, false)) {}

LockFile::Attempt LockFile::tryLock(bool exclusive, FsError& error) {
    if (exclusive) {
        // Holding the turnstile while waiting keeps new readers out, so the ones inside finish
        // and the writer gets in whatever the readers do.
        if (!m_turnstileHeld) {
            const Attempt turnstile = setLock(LockType::Exclusive, turnstileByte, error);
            if (turnstile != Attempt::Locked) return turnstile;
            m_turnstileHeld = true;
        }
        const Attempt attempt = setLock(LockType::Exclusive, storeByte, error);
        if (attempt == Attempt::Held) return attempt;
        giveUp();
        return attempt;
    }
    // A reader passes the turnstile only while no writer waits at it.
    const Attempt turnstile = setLock(LockType::Shared, turnstileByte, error);
    if (turnstile != Attempt::Locked) return turnstile;
    const Attempt attempt = setLock(LockType::Shared, storeByte, error);
    FsError ignored;
    setLock(LockType::Unlock, turnstileByte, ignored);
    return attempt;
}

void LockFile::giveUp() {
    if (!m_turnstileHeld) return;
    FsError ignored;
    setLock(LockType::Unlock, turnstileByte, ignored);
    m_turnstileHeld = false;
}

}  // namespace trigtest::platform
