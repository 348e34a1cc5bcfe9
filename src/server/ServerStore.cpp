/*
 * Carries one student's session over a single database connection: registerStudent creates the
 * account, logIn yields a token, and that token is what startAttempt, finishAttempt, ownGrades and
 * logOut send along to say whose call it is. The methods call SQL functions with their values
 * passed as parameters, then turn the status word or columns that come back into the structs of
 * the header. An answer with an unknown status or the wrong number of rows is thrown as
 * ServerError and never mistaken for a result. An attempt must be started before it can be
 * finished, since finishAttempt needs the id startAttempt returned.
 */
#include "server/ServerStore.h"

#include "server/ServerError.h"
#include "server/movedPassword.h"

namespace trigtest {
namespace {

// Returns the error instead of throwing it, so that callers write the throw themselves and the
// compiler sees the path end there. `what` names the step in Russian and lands in the message
// shown.
ServerError unexpected(const std::string& what) {
    return {ServerError::Kind::Failed, "Сервер школы ответил не так, как ожидалось (" + what +
                                           "): возможно, его не обновили командой --setup-server."};
}

// stoi throws its own exceptions for text that is no number or does not fit an int; both become a
// ServerError, which callers of this class expect.
int toInt(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (const std::exception&) {
        throw unexpected("число");
    }
}

// Reads by position: status, token, wait. Both log-in queries must keep these three columns first
// and in this order. The caller has checked that a row exists, and the wait is parsed for "slowed"
// alone.
ServerLogin loginFrom(const PgResult& row) {
    const std::string status = row.text(0, 0);
    if (status == "ok") return {ServerLogin::Status::LoggedIn, row.text(0, 1), 0};
    if (status == "unknown") return {ServerLogin::Status::UnknownLogin, {}, 0};
    if (status == "wrong") return {ServerLogin::Status::WrongPassword, {}, 0};
    if (status == "slowed") return {ServerLogin::Status::Slowed, {}, toInt(row.text(0, 2))};
    throw unexpected("вход");
}

}  // namespace

std::string boxesText(const AnswerSheet& sheet) {
    std::string text;
    for (const bool box : sheet.boxes) text.push_back(box ? '1' : '0');
    return text;
}

ServerStore::ServerStore(const std::string& uri, int connectTimeoutSeconds, int callTimeoutSeconds)
    : m_connection(uri, connectTimeoutSeconds, std::nullopt, callTimeoutSeconds) {}

ServerRegistration ServerStore::registerStudent(const std::string& surname, const std::string& firstName,
                                                const std::string& login, const std::string& password,
                                                bool* first) {
    const PgResult result =
        m_connection.query("SELECT trigtest_api.register($1, $2, $3, $4)", {surname, firstName, login, password});
    // An answer without exactly one row becomes an empty status, which matches no word below and
    // ends in the throw. `first` is set before that, so it is false for a taken login or an empty
    // field too.
    const std::string status = result.rows() == 1 ? result.text(0, 0) : "";
    if (first) *first = status == "first";
    if (status == "registered" || status == "first") return ServerRegistration::Registered;
    if (status == "taken") return ServerRegistration::LoginTaken;
    if (status == "empty") return ServerRegistration::FieldEmpty;
    throw unexpected("регистрация");
}

ServerLogin ServerStore::logIn(const std::string& login, const std::string& password, const std::string& host) {
    const PgResult first = m_connection.query(
        "SELECT status, token, wait, argon2id_prefix FROM trigtest_api.log_in($1, $2, $3)", {login, password, host});
    if (first.rows() != 1) throw unexpected("вход");
    // "argon2id" is the one status that asks for a second step; any other is already the final
    // answer.
    if (first.text(0, 0) != "argon2id") return loginFrom(first);
    // A moved account: its digest is worked out here, with the costs it was made with.
    const auto digest = movedPasswordDigest(first.text(0, 3), password);
    if (!digest) throw unexpected("пароль перенесённой учётной записи");
    // The second answer is final: loginFrom does not know "argon2id", so a repeated request for a
    // digest throws instead of looping.
    const PgResult second = m_connection.query(
        "SELECT status, token, wait FROM trigtest_api.log_in_moved($1, $2, $3, $4)", {login, password, *digest, host});
    if (second.rows() != 1) throw unexpected("вход");
    return loginFrom(second);
}

ServerAttempt ServerStore::startAttempt(const std::string& token, const std::string& host) {
    const PgResult result =
        m_connection.query("SELECT attempt, variant FROM trigtest_api.start_attempt($1, $2)", {token, host});
    if (result.rows() != 1) throw unexpected("начало теста");
    return {std::stoll(result.text(0, 0)), toInt(result.text(0, 1))};
}

ServerFinish ServerStore::finishAttempt(const std::string& token, long long attempt, const AnswerSheet& sheet) {
    const PgResult result =
        m_connection.query("SELECT status, score, errors, grade FROM trigtest_api.finish_attempt($1, $2, $3)",
                           {token, std::to_string(attempt), boxesText(sheet)});
    if (result.rows() != 1) throw unexpected("конец теста");
    const std::string status = result.text(0, 0);
    // The score of 0 here is a filler, not a grade: callers must look at alreadyFinished first.
    if (status == "finished") return {true, 0, {}, {}};
    if (status != "graded") throw unexpected("конец теста");
    return {false, toInt(result.text(0, 1)), result.text(0, 2), result.text(0, 3)};
}

std::vector<std::string> ServerStore::ownGrades(const std::string& token) {
    const PgResult result = m_connection.query("SELECT * FROM trigtest_api.own_grades($1)", {token});
    std::vector<std::string> grades;
    // No rows gives an empty list. The query has no ORDER BY, so the order is the one the SQL
    // function returns.
    for (int row = 0; row < result.rows(); ++row) grades.push_back(result.text(row, 0));
    return grades;
}

void ServerStore::logOut(const std::string& token) {
    m_connection.query("SELECT trigtest_api.log_out($1)", {token});
}

}  // namespace trigtest
