#include "server/TeacherServer.h"

#include "server/ServerError.h"

namespace trigtest {

TeacherServer::TeacherServer(const std::string& uri, int connectTimeoutSeconds)
    : m_connection(uri, connectTimeoutSeconds) {}

std::vector<ServerResult> TeacherServer::results() {
    const PgResult rows = m_connection.query(
        "SELECT attempt, login, surname, first_name, host, coalesce(variant, 0), "
        "to_char(finished_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), coalesce(boxes, ''), "
        "coalesce(score, 0), coalesce(errors, ''), grade FROM trigtest_api.results ORDER BY attempt");
    std::vector<ServerResult> results;
    for (int row = 0; row < rows.rows(); ++row) {
        results.push_back({std::stoll(rows.text(row, 0)), rows.text(row, 1), rows.text(row, 2), rows.text(row, 3),
                           rows.text(row, 4), std::stoi(rows.text(row, 5)), rows.text(row, 6), rows.text(row, 7),
                           std::stoi(rows.text(row, 8)), rows.text(row, 9), rows.text(row, 10)});
    }
    return results;
}

PasswordChange TeacherServer::setStudentPassword(const std::string& login, const std::string& password) {
    const PgResult result =
        m_connection.query("SELECT trigtest_api.set_student_password($1, $2)", {login, password});
    const std::string status = result.rows() == 1 ? result.text(0, 0) : "";
    if (status == "changed") return PasswordChange::Changed;
    if (status == "unknown") return PasswordChange::UnknownLogin;
    if (status == "empty") return PasswordChange::PasswordEmpty;
    throw ServerError(ServerError::Kind::Failed, "Сервер школы ответил не так, как ожидалось (смена пароля).");
}

}  // namespace trigtest
