#include "service/PgConnection.h"

#include <libpq-fe.h>

#include <string_view>

#include "service/ServerError.h"

namespace trigtest {
namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// libpq's own words, first line only, for whoever has to fix it; libpq never puts a
// password into them.
std::string firstLine(const char* message) {
    std::string line = message ? message : "";
    if (const auto end = line.find('\n'); end != std::string::npos) line.resize(end);
    return line;
}

// When a host name has several addresses (localhost: ::1 and 127.0.0.1), libpq tries each and
// writes one "connection to server at …" line per try. A try that reached a server says more
// than one refused: a refused ::1 must not hide that 127.0.0.1 refused the certificate.
std::string furthestAttempt(const char* message) {
    const std::string text = message ? message : "";
    constexpr std::string_view start = "connection to server";
    std::string chosen = firstLine(text.c_str());
    for (std::size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
        if (at != 0 && text[at - 1] != '\n') continue;
        const std::string attempt = firstLine(text.c_str() + at);
        if (!contains(attempt, "Connection refused") && !contains(attempt, "Cannot assign requested address")) {
            chosen = attempt;
        }
    }
    return chosen;
}

ServerError connectError(const std::string& detail) {
    using Kind = ServerError::Kind;
    const std::string suffix = detail.empty() ? std::string(".") : " (" + detail + ").";
    if (contains(detail, "Connection refused") || contains(detail, "No such file or directory")) {
        return {Kind::Down, "Сервер школы не отвечает: он выключен или не запущен" + suffix};
    }
    if (contains(detail, "timeout expired") || contains(detail, "timed out")) {
        return {Kind::Unreachable, "Сервер школы не ответил вовремя: он недоступен по сети или перегружен" + suffix};
    }
    if (contains(detail, "translate host name") || contains(detail, "No route to host") ||
        contains(detail, "Network is unreachable")) {
        return {Kind::Unreachable, "Сервер школы недоступен: проверьте его адрес и сеть" + suffix};
    }
    if (contains(detail, "SSL") || contains(detail, "certificate") || contains(detail, "no encryption") ||
        contains(detail, "TLS")) {
        return {Kind::Tls, "Сервер школы не установил защищённое соединение (TLS): проверьте его сертификат "
                           "и настройки" + suffix};
    }
    if (contains(detail, "password") || contains(detail, "authentication") || contains(detail, "role")) {
        return {Kind::Refused, "Сервер школы не принял учётную запись подключения" + suffix};
    }
    return {Kind::Failed, "Не удалось подключиться к серверу школы" + suffix};
}

ServerError callError(pg_conn* conn, const pg_result* result) {
    using Kind = ServerError::Kind;
    if (!result || PQstatus(conn) == CONNECTION_BAD) {
        return {Kind::Unreachable, "Связь с сервером школы прервалась (" + firstLine(PQerrorMessage(conn)) + ")."};
    }
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    const std::string sqlState = state ? state : "";
    const std::string detail = firstLine(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
    if (sqlState == "57014") {
        return {Kind::Slow, "Сервер школы отвечает слишком медленно; попробуйте ещё раз позже.", sqlState};
    }
    if (sqlState == "42501") {
        return {Kind::Refused, "Сервер школы отказал в этом действии (" + detail + ").", sqlState};
    }
    if (sqlState.rfind("08", 0) == 0) {
        return {Kind::Unreachable, "Связь с сервером школы прервалась (" + detail + ").", sqlState};
    }
    return {Kind::Failed, "Сервер школы сообщил об ошибке (" + detail + ").", sqlState};
}

}  // namespace

PgResult::~PgResult() { PQclear(m_result); }

int PgResult::rows() const { return PQntuples(m_result); }

bool PgResult::isNull(int row, int column) const { return PQgetisnull(m_result, row, column) != 0; }

std::string PgResult::text(int row, int column) const {
    return std::string(PQgetvalue(m_result, row, column),
                       static_cast<std::size_t>(PQgetlength(m_result, row, column)));
}

std::optional<std::string> PgResult::value(int row, int column) const {
    if (isNull(row, column)) return std::nullopt;
    return text(row, column);
}

PgConnection::PgConnection(const std::string& uri, int connectTimeoutSeconds,
                           const std::optional<std::string>& password, int callTimeoutSeconds) {
    const std::string timeout = std::to_string(connectTimeoutSeconds);
    // Every statement names its schema; nothing a role's defaults say may move what a name means.
    const std::string options = "-c statement_timeout=" + std::to_string(callTimeoutSeconds * 1000) +
                                " -c search_path=pg_catalog,pg_temp";
    // A server that stops answering mid-call is noticed by the socket, not waited on forever.
    const std::string userTimeout = std::to_string(connectTimeoutSeconds * 1000);
    // Earlier keywords are defaults: what the URI itself says wins; a password given after it
    // wins over the URI's. Passwords go over TLS to a server whose certificate is checked,
    // unless the URI says otherwise.
    const char* keys[] = {"connect_timeout", "options", "tcp_user_timeout", "keepalives_idle",
                          "keepalives_interval", "keepalives_count", "application_name", "sslmode", "dbname",
                          "client_encoding", password ? "password" : nullptr, nullptr};
    const char* values[] = {timeout.c_str(), options.c_str(), userTimeout.c_str(), "10", "5", "3", "trigtest",
                            "verify-full", uri.c_str(), "UTF8", password ? password->c_str() : nullptr, nullptr};
    m_conn = PQconnectdbParams(keys, values, 1);
    if (!m_conn) throw ServerError(ServerError::Kind::Failed, "Не хватило памяти для связи с сервером школы.");
    if (PQstatus(m_conn) != CONNECTION_OK) {
        ServerError error = connectError(furthestAttempt(PQerrorMessage(m_conn)));
        const bool passwordRefused =
            PQconnectionNeedsPassword(m_conn) ||
            (PQconnectionUsedPassword(m_conn) && contains(PQerrorMessage(m_conn), "password authentication failed"));
        if (passwordRefused) error = ServerError(error.kind(), error.what(), passwordRefusedState);
        PQfinish(m_conn);
        m_conn = nullptr;
        throw error;
    }
    // The server's notices ("already exists, skipping") are for nobody here.
    PQsetNoticeProcessor(m_conn, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() {
    if (m_conn) PQfinish(m_conn);
}

PgResult PgConnection::query(const char* sql, const std::vector<PgParam>& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const PgParam& param : params) values.push_back(param ? param->c_str() : nullptr);
    pg_result* result =
        PQexecParams(m_conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const ServerError error = callError(m_conn, result);
        PQclear(result);
        throw error;
    }
    return PgResult(result);
}

void PgConnection::run(const char* script) {
    pg_result* result = PQexec(m_conn, script);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const ServerError error = callError(m_conn, result);
        PQclear(result);
        throw error;
    }
    PQclear(result);
}

bool PgConnection::stillOpen() {
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) return false;
    // A server that ends a connection says so and closes it: the first read takes its message,
    // the next one meets the end of the stream.
    for (int read = 0; read < 2; ++read) {
        if (PQconsumeInput(m_conn) == 0 || PQstatus(m_conn) != CONNECTION_OK) return false;
    }
    return true;
}

bool PgConnection::idleInTransaction() const {
    return m_conn && PQtransactionStatus(m_conn) != PQTRANS_IDLE;
}

std::string PgConnection::user() const { return PQuser(m_conn) ? PQuser(m_conn) : ""; }
std::string PgConnection::host() const { return PQhost(m_conn) ? PQhost(m_conn) : ""; }
std::string PgConnection::port() const { return PQport(m_conn) ? PQport(m_conn) : ""; }
std::string PgConnection::database() const { return PQdb(m_conn) ? PQdb(m_conn) : ""; }

std::string PgConnection::option(const std::string& keyword) const {
    PQconninfoOption* options = PQconninfo(m_conn);
    std::string value;
    for (PQconninfoOption* at = options; at && at->keyword; ++at) {
        if (keyword == at->keyword && at->val) value = at->val;
    }
    PQconninfoFree(options);
    return value;
}

std::string PgConnection::scramVerifier(const std::string& password, const std::string& role) {
    char* verifier = PQencryptPasswordConn(m_conn, password.c_str(), role.c_str(), "scram-sha-256");
    if (!verifier) throw callError(m_conn, nullptr);
    std::string text = verifier;
    PQfreemem(verifier);
    return text;
}

}  // namespace trigtest
