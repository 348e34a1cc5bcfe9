#pragma once

namespace trigtest {

class RecordStore;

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
