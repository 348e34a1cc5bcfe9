#include "server/seatUri.h"

#include <libpq-fe.h>

#include <map>

namespace trigtest {

std::optional<std::string> seatUriProblem(const std::string& uri, bool fromSettingsFile) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
    if (!options) {
        std::string reason = error ? error : "не хватило памяти";
        PQfreemem(error);
        if (const auto end = reason.find('\n'); end != std::string::npos) reason.resize(end);
        return "строка подключения к серверу школы написана с ошибкой (" + reason + ")";
    }
    std::map<std::string, std::string> given;
    for (const PQconninfoOption* at = options; at->keyword; ++at) {
        if (at->val) given[at->keyword] = at->val;
    }
    PQconninfoFree(options);

    const std::string& mode = given["sslmode"];
    // Unset is fine: the program asks for verify-full unless told otherwise.
    if (!mode.empty() && mode != "verify-full" && mode != "verify-ca") {
        return "соединение с сервером школы должно быть защищённым и проверять сертификат сервера: "
               "укажите в нём sslmode=verify-full вместо sslmode=" + mode;
    }
    if (fromSettingsFile && !given["password"].empty() && given["user"] != "trigtest_student") {
        return "в файле настроек пароль может стоять только в подключении учётной записи trigtest_student; "
               "пароль другой учётной записи (учителя, администратора) в него не записывают: его читает "
               "каждый пользователь компьютера";
    }
    return std::nullopt;
}

}  // namespace trigtest
