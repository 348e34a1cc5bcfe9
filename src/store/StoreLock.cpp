#include "store/StoreLock.h"

#include <cerrno>
#include <utility>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/openStoreFile.h"
#endif

namespace trigtest::detail {

LockFile::LockFile(LockFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, -1)), m_classicLocks(other.m_classicLocks) {}

#ifdef _WIN32

namespace {

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_SHARING_VIOLATION:
            return EBUSY;
        case ERROR_DISK_FULL:
            return ENOSPC;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        default:
            return EIO;
    }
}

}  // namespace

int LockFile::open(const std::filesystem::path& path) {
    // No FILE_SHARE_DELETE: the lock file cannot be deleted while a copy has it open.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return errnoOf(::GetLastError());
    m_handle = reinterpret_cast<std::intptr_t>(handle);
    return 0;
}

LockFile::Attempt LockFile::tryLock(bool exclusive, int& error) {
    OVERLAPPED whole{};
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (::LockFileEx(handleOf(m_handle), flags, 0, MAXDWORD, MAXDWORD, &whole)) return Attempt::Locked;
    const DWORD code = ::GetLastError();
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return Attempt::Held;
    error = errnoOf(code);
    return Attempt::Failed;
}

bool LockFile::unlock() {
    OVERLAPPED whole{};
    return ::UnlockFileEx(handleOf(m_handle), 0, MAXDWORD, MAXDWORD, &whole) != 0;
}

void LockFile::close() {
    if (m_handle != -1) ::CloseHandle(handleOf(m_handle));
    m_handle = -1;
}

bool LockFile::stillAt(const std::filesystem::path&) const { return true; }

#else

namespace {

int fdOf(std::intptr_t handle) { return static_cast<int>(handle); }

struct flock wholeFile(short type) {
    struct flock request {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 0;
    return request;
}

int setLockCommand(bool classic) {
#ifdef F_OFD_SETLK
    return classic ? F_SETLK : F_OFD_SETLK;
#else
    (void)classic;
    return F_SETLK;
#endif
}

}  // namespace

int LockFile::open(const std::filesystem::path& path) {
    const int fd = openStoreFile(path.c_str(), O_RDWR, true);
    if (fd < 0) return errno;
    m_handle = fd;
    return 0;
}

LockFile::Attempt LockFile::tryLock(bool exclusive, int& error) {
    struct flock request = wholeFile(exclusive ? F_WRLCK : F_RDLCK);
    for (;;) {
        const int command = setLockCommand(m_classicLocks);
        if (::fcntl(fdOf(m_handle), command, &request) == 0) return Attempt::Locked;
        if (errno == EINTR) continue;
        if (errno == EINVAL && command != F_SETLK) {
            // A kernel before 3.15. Classic locks belong to the process: they still keep other
            // programs out, but not another store in this one.
            m_classicLocks = true;
            continue;
        }
        if (errno == EAGAIN || errno == EACCES) return Attempt::Held;
        error = errno;
        return Attempt::Failed;
    }
}

bool LockFile::unlock() {
    struct flock request = wholeFile(F_UNLCK);
    // The same kind of lock as was taken: a classic unlock leaves an open file description
    // lock in place and still reports success.
    while (::fcntl(fdOf(m_handle), setLockCommand(m_classicLocks), &request) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

void LockFile::close() {
    // Never retried: after EINTR the descriptor is gone all the same on Linux.
    if (m_handle != -1) ::close(fdOf(m_handle));
    m_handle = -1;
}

bool LockFile::stillAt(const std::filesystem::path& path) const {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fdOf(m_handle), &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

#endif

}  // namespace trigtest::detail
