/*
 * Reads accounts and finished attempts for the teacher and sets student passwords, all on one
 * connection. That sharing matters for tables(): the BEGIN it sends covers the queries of
 * students() and results() that follow. Called alone, results() runs outside such a transaction
 * and sees whatever is committed at that moment.
 */
#include "server/TeacherServer.h"

#include "server/ServerError.h"

namespace trigtest {

TeacherServer::TeacherServer(const std::string& uri, int connectTimeoutSeconds,
                             const std::optional<std::string>& password)
    : m_connection(uri, connectTimeoutSeconds, password) {}

std::vector<ServerResult> TeacherServer::results() {
    // The order finished is the order a folder's results log keeps; attempt ids follow the starts.
    const PgResult rows = m_connection.query(
        "SELECT attempt, login, surname, first_name, host, coalesce(variant, 0), "
        "to_char(finished_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), coalesce(boxes, ''), "
        "coalesce(score, 0), coalesce(errors, ''), grade FROM trigtest_api.results ORDER BY finished_at, attempt");
    // Columns are taken by position, so the SELECT list and the initializer below must change
    // together. coalesce replaces the nulls of a moved result, so that stoi gets "0" and not an
    // empty text.
    std::vector<ServerResult> results;
    results.reserve(static_cast<std::size_t>(rows.rows()));
    for (int row = 0; row < rows.rows(); ++row) {
        results.push_back({std::stoll(rows.text(row, 0)), rows.text(row, 1), rows.text(row, 2), rows.text(row, 3),
                           rows.text(row, 4), std::stoi(rows.text(row, 5)), rows.text(row, 6), rows.text(row, 7),
                           std::stoi(rows.text(row, 8)), rows.text(row, 9), rows.text(row, 10)});
    }
    return results;
}

std::vector<ServerStudent> TeacherServer::students() {
    const PgResult rows =
        m_connection.query("SELECT login, surname, first_name FROM trigtest_api.students ORDER BY registered_at, login");
    std::vector<ServerStudent> students;
    students.reserve(static_cast<std::size_t>(rows.rows()));
    for (int row = 0; row < rows.rows(); ++row) students.push_back({rows.text(row, 0), rows.text(row, 1), rows.text(row, 2)});
    return students;
}

ServerTables TeacherServer::tables() {
    // REPEATABLE READ keeps the snapshot of the first SELECT for the second. At the default level
    // each would see its own moment, and a result could turn up whose student is not in the list.
    m_connection.query("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    try {
        ServerTables tables{students(), results()};
        m_connection.query("COMMIT");
        return tables;
    } catch (...) {
        // The failure of ROLLBACK is swallowed so that the caller gets the first error, which
        // holds the real reason.
        try {
            m_connection.query("ROLLBACK");
        } catch (const ServerError&) {
            // The connection is gone with its transaction.
        }
        throw;
    }
}

PasswordChange TeacherServer::setStudentPassword(const std::string& login, const std::string& password) {
    const PgResult result =
        m_connection.query("SELECT trigtest_api.set_student_password($1, $2)", {login, password});
    // Anything but a single row gives an empty status and so reaches the throw at the end.
    const std::string status = result.rows() == 1 ? result.text(0, 0) : "";
    if (status == "changed") return PasswordChange::Changed;
    if (status == "unknown") return PasswordChange::UnknownLogin;
    if (status == "empty") return PasswordChange::PasswordEmpty;
    throw ServerError(ServerError::Kind::Failed, "Сервер школы ответил не так, как ожидалось (смена пароля).");
}

}  // namespace trigtest
