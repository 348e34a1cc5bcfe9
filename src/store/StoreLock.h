#pragma once

#include <cstdint>
#include <filesystem>

namespace trigtest {

class RecordStore;

namespace detail {

// The open lock file and the platform's lock on all of it: open file description locks on
// POSIX, LockFileEx on Windows. Both belong to the open file, not the process, so two stores
// in one process exclude each other as two programs do.
class LockFile {
public:
    enum class Attempt { Locked, Held, Failed };

    LockFile() = default;
    ~LockFile() { close(); }
    LockFile(LockFile&& other) noexcept;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    LockFile& operator=(LockFile&&) = delete;

    bool isOpen() const { return m_handle != -1; }
    // Opens the file, creating it when missing; 0 or the errno-style cause.
    int open(const std::filesystem::path& path);
    // Never waits: Held while another open file holds a conflicting lock.
    Attempt tryLock(bool exclusive, int& error);
    bool unlock();
    void close();
    // Whether the path still names the file held open: a lock on a deleted lock file keeps
    // nobody out.
    bool stillAt(const std::filesystem::path& path) const;

private:
    std::intptr_t m_handle = -1;
    bool m_classicLocks = false;  // a kernel without open file description locks
};

}  // namespace detail

// A lock on the whole store folder, held until the object goes. Copies of the program on
// one folder (a computer lab on a share) coordinate through it: every operation that reads
// and then writes takes it exclusively, readers of several files take it shared.
// Obtained from RecordStore::lockShared / lockExclusive.
class StoreLock {
public:
    StoreLock(StoreLock&& other) noexcept : m_store(other.m_store) { other.m_store = nullptr; }
    StoreLock& operator=(StoreLock&&) = delete;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock();

private:
    friend class RecordStore;
    explicit StoreLock(RecordStore* store) : m_store(store) {}

    RecordStore* m_store;
};

}  // namespace trigtest
