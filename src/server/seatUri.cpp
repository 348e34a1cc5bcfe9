/*
 * Inspects and rewrites connection strings through libpq's own parser, so both the URI and the
 * key=value form are understood; nothing here connects. One function tells why a string is unfit
 * for a seat, the other turns the lab's connection into the teacher's. The option list the parser
 * allocates must be freed on every path, so values are copied out before that.
 */
#include "server/seatUri.h"

#include <libpq-fe.h>

#include <map>
#include <string_view>

namespace trigtest {
namespace {

// A value as libpq's key=value form takes it: quoted, with its quotes and backslashes escaped.
std::string quotedValue(std::string_view value) {
    // Example: it's becomes 'it\'s'. The outer quotes also keep spaces and empty values in one
    // piece.
    std::string quoted = "'";
    for (const char c : value) {
        if (c == '\\' || c == '\'') quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

}  // namespace

std::optional<std::string> seatUriProblem(const std::string& uri, bool fromSettingsFile) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
    if (!options) {
        // libpq leaves the error null when it ran out of memory. Otherwise its text ends in a
        // newline, which is cut so that the reason fits inside the brackets.
        std::string reason = error ? error : "не хватило памяти";
        PQfreemem(error);
        if (const auto end = reason.find('\n'); end != std::string::npos) reason.resize(end);
        return "строка подключения к серверу школы написана с ошибкой (" + reason + ")";
    }
    std::map<std::string, std::string> given;
    for (const PQconninfoOption* at = options; at->keyword; ++at) {
        // The parser fills in only what the string itself names, without defaults, so a missing
        // option has a null value and stays out of the map.
        if (at->val) given[at->keyword] = at->val;
    }
    PQconninfoFree(options);

    // operator[] adds an empty entry for a missing key, so unset and empty read alike. The
    // reference stays valid while later lookups insert, as std::map does not move its elements.
    const std::string& mode = given["sslmode"];
    // Unset is fine: the program asks for verify-full unless told otherwise.
    if (!mode.empty() && mode != "verify-full" && mode != "verify-ca") {
        return "соединение с сервером школы должно быть защищённым и проверять сертификат сервера: "
               "укажите в нём sslmode=verify-full вместо sslmode=" + mode;
    }
    // A password with no user named is refused too, because an empty user is not trigtest_student.
    if (fromSettingsFile && !given["password"].empty() && given["user"] != "trigtest_student") {
        return "в файле настроек пароль может стоять только в подключении учётной записи trigtest_student; "
               "пароль другой учётной записи (учителя, администратора) в него не записывают: его читает "
               "каждый пользователь компьютера";
    }
    return std::nullopt;
}

std::string teacherConnection(const std::string& uri) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
    if (!options) {
        PQfreemem(error);
        return uri;
    }
    bool lab = false;
    for (const PQconninfoOption* at = options; at->keyword; ++at) {
        if (std::string_view(at->keyword) == "user" && at->val && std::string_view(at->val) == "trigtest_student") lab = true;
    }
    if (!lab) {
        PQconninfoFree(options);
        return uri;
    }
    std::string conninfo;
    for (const PQconninfoOption* at = options; at->keyword; ++at) {
        const std::string_view keyword = at->keyword;
        // Null values were not given and are left to libpq's defaults. For trigtest_student at
        // host db the result holds user='trigtest_teacher' and host='db', with other given options
        // such as sslmode kept.
        if (!at->val || keyword == "password") continue;
        if (!conninfo.empty()) conninfo += ' ';
        conninfo += std::string(keyword) + "=" + quotedValue(keyword == "user" ? "trigtest_teacher" : at->val);
    }
    PQconninfoFree(options);
    return conninfo;
}

}  // namespace trigtest
