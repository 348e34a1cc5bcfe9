#pragma once

#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace trigtest {

// One value sent apart from the statement text; nullopt is SQL NULL.
using PgParam = std::optional<std::string>;

// The rows of one call, as text.
class PgResult {
public:
    explicit PgResult(pg_result* result) : m_result(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept : m_result(other.m_result) { other.m_result = nullptr; }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PgResult& operator=(PgResult&&) = delete;

    int rows() const;
    bool isNull(int row, int column) const;
    // The value as text; an empty text for NULL.
    std::string text(int row, int column) const;
    std::optional<std::string> value(int row, int column) const;

private:
    pg_result* m_result;
};

// A connection to the school server. Every call goes through PQexecParams with its values out
// of line, so no statement text carries a value, a password least of all; the statement texts
// are the program's own constants. Every failure throws ServerError with a Russian message.
class PgConnection {
public:
    static constexpr int defaultConnectTimeoutSeconds = 10;
    // How long one call may run on the server before it gives up.
    static constexpr int defaultCallTimeoutSeconds = 30;

    // `uri` is a libpq connection URI or key=value string; a connect_timeout in it wins over
    // the one given here. A password given here wins over the URI's and libpq's password file;
    // it goes to libpq alone. A password wanted and missing, or refused, throws ServerError
    // with passwordRefusedState.
    explicit PgConnection(const std::string& uri, int connectTimeoutSeconds = defaultConnectTimeoutSeconds,
                          const std::optional<std::string>& password = std::nullopt,
                          int callTimeoutSeconds = defaultCallTimeoutSeconds);
    ~PgConnection();
    PgConnection(PgConnection&& other) noexcept : m_conn(other.m_conn) { other.m_conn = nullptr; }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;
    PgConnection& operator=(PgConnection&&) = delete;

    PgResult query(const char* sql, const std::vector<PgParam>& params = {});
    // A script of the program's own, several statements without values (a migration).
    void run(const char* script);

    // Whether the connection still stands, as far as can be told without a call: whatever the
    // server sent while it was idle (the end of a restart, a closed socket) is read first. Never waits.
    bool stillOpen();
    // Whether a transaction was begun and not ended.
    bool idleInTransaction() const;

    // What the connection ended up with: its role, host, port and database, and any other
    // connection keyword ("sslrootcert"); empty when unset.
    std::string user() const;
    std::string host() const;
    std::string port() const;
    std::string database() const;
    std::string option(const std::string& keyword) const;
    // A SCRAM verifier of the password for the role, made here: the server receives only that.
    std::string scramVerifier(const std::string& password, const std::string& role);

private:
    pg_conn* m_conn;
};

}  // namespace trigtest
