#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/PgConnection.h"

namespace trigtest {

// One finished attempt as the teacher's role sees it.
struct ServerResult {
    long long attempt;
    std::string login, surname, firstName, host;
    int variant;  // 0 for a result moved from a folder store, which kept its grade only
    std::string finishedAt;  // ISO 8601, UTC
    std::string boxes;       // 21 of "0"/"1"; empty for a moved result
    int score;               // 0 for a moved result
    std::string errors, grade;
};

// One account as the teacher's role sees it: no hash.
struct ServerStudent {
    std::string login, surname, firstName;
};

// Everything the teacher's tables are made of, as it stood at one moment.
struct ServerTables {
    std::vector<ServerStudent> students;  // in the order registered
    std::vector<ServerResult> results;    // in the order finished
};

enum class PasswordChange { Changed, UnknownLogin, PasswordEmpty };

// The teacher's connection: reads the results and sets a student's new password; it cannot
// see any hash or change a result.
class TeacherServer {
public:
    // `password`: the teacher role's, when neither the URI nor libpq's password file has it.
    explicit TeacherServer(const std::string& uri, int connectTimeoutSeconds = PgConnection::defaultConnectTimeoutSeconds,
                           const std::optional<std::string>& password = std::nullopt);

    // In the order finished (a moved result: when it was moved), oldest first.
    std::vector<ServerResult> results();
    // The accounts and the results in one read-only transaction: one moment, as a folder's
    // shared lock gives it.
    ServerTables tables();
    PasswordChange setStudentPassword(const std::string& login, const std::string& password);

private:
    std::vector<ServerStudent> students();

    PgConnection m_connection;
};

}  // namespace trigtest
