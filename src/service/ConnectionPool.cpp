/*
 * Lends connections under two counts kept by one mutex. acquire() waits for room, reserves a
 * place, then reuses an idle connection or opens one; the Lease's destructor sends it to
 * giveBack(), which frees the place and wakes the waiters. Leases point at the pool, so it must
 * outlive them.
 */
#include "service/ConnectionPool.h"

namespace trigtest::service {

ConnectionPool::ConnectionPool(std::string uri, int size, int callTimeoutSeconds)
    : m_uri(std::move(uri)), m_size(size), m_callTimeout(callTimeoutSeconds) {}

ConnectionPool::Lease::~Lease() {
    // A moved-from lease holds no connection, so a place is given back only once.
    if (m_pool && m_connection) m_pool->giveBack(std::move(m_connection), m_teacher);
}

std::optional<ConnectionPool::Lease> ConnectionPool::acquire(bool teacher, std::chrono::milliseconds wait) {
    std::unique_lock lock(m_mutex);
    // With a size of 4 students hold at most 3; with a size of 1 they get none.
    const auto room = [&] { return m_inUse < m_size && (teacher || m_studentsInUse < m_size - 1); };
    if (!m_freed.wait_for(lock, wait, room)) return std::nullopt;
    ++m_inUse;
    if (!teacher) ++m_studentsInUse;
    std::unique_ptr<PgConnection> connection;
    while (!m_idle.empty() && !connection) {
        connection = std::move(m_idle.back());
        m_idle.pop_back();
        // One the database ended while idle (a restart) is dropped for a new one.
        if (!connection->stillOpen()) connection.reset();
    }
    // Connecting can be slow, so it runs unlocked; the place is already counted, which keeps
    // others within the size.
    lock.unlock();
    if (!connection) {
        try {
            connection = std::make_unique<PgConnection>(m_uri, m_callTimeout, std::nullopt, m_callTimeout);
        } catch (...) {
            // Without this a failed connect would keep its place for good.
            lock.lock();
            --m_inUse;
            if (!teacher) --m_studentsInUse;
            m_freed.notify_all();
            throw;
        }
    }
    return Lease(*this, std::move(connection), teacher);
}

void ConnectionPool::giveBack(std::unique_ptr<PgConnection> connection, bool teacher) {
    // A connection left inside a transaction by a failed call is not handed on.
    const bool clean = connection->stillOpen() && connection->idleInTransaction() == false;
    const std::lock_guard lock(m_mutex);
    --m_inUse;
    if (!teacher) --m_studentsInUse;
    if (clean) m_idle.push_back(std::move(connection));
    // All are woken, since the place may suit a waiting teacher but not a student.
    m_freed.notify_all();
}

}  // namespace trigtest::service
