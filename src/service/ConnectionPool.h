#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "service/PgConnection.h"

namespace trigtest::service {

// The service's connections to its database, opened as needed up to a number, one of which
// only the teacher's calls may take: a lab busy to the last connection still lets the teacher in.
class ConnectionPool {
public:
    ConnectionPool(std::string uri, int size, int callTimeoutSeconds);

    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<PgConnection> connection, bool teacher)
            : m_pool(&pool), m_connection(std::move(connection)), m_teacher(teacher) {}
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        PgConnection& operator*() { return *m_connection; }
        PgConnection* operator->() { return m_connection.get(); }

    private:
        ConnectionPool* m_pool;
        std::unique_ptr<PgConnection> m_connection;
        bool m_teacher;
    };

    // Nullopt when no connection came free within `wait`. Throws ServerError when the database
    // cannot be reached.
    std::optional<Lease> acquire(bool teacher, std::chrono::milliseconds wait);

private:
    void giveBack(std::unique_ptr<PgConnection> connection, bool teacher);

    std::string m_uri;
    int m_size;
    int m_callTimeout;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::vector<std::unique_ptr<PgConnection>> m_idle;
    int m_inUse = 0;
    int m_studentsInUse = 0;
};

}  // namespace trigtest::service
