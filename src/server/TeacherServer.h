#pragma once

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

enum class PasswordChange { Changed, UnknownLogin, PasswordEmpty };

// The teacher's connection: reads the results and sets a student's new password; it cannot
// see any hash or change a result.
class TeacherServer {
public:
    explicit TeacherServer(const std::string& uri, int connectTimeoutSeconds = PgConnection::defaultConnectTimeoutSeconds);

    // Oldest first.
    std::vector<ServerResult> results();
    PasswordChange setStudentPassword(const std::string& login, const std::string& password);

private:
    PgConnection m_connection;
};

}  // namespace trigtest
