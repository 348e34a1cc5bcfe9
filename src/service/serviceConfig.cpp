/*
 * Turns the INI text of the server's settings into a ServiceConfig. parseServiceConfig starts from
 * the struct's defaults and builds a table from "group.key" to a setter that checks a value and
 * writes it to its field. It then walks the lines, remembering the current group, and looks up the
 * setter for each key. The first mistake ends the parse with a ConfigError, so a caller does not
 * get a half-read configuration.
 */
#include "service/serviceConfig.h"

#include <charconv>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace trigtest::service {
namespace {

// Strips the CR too, so a file with Windows line ends reads the same; a blank line gives an empty
// string.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

ServiceConfig parseServiceConfig(const std::string& text, const std::string& fileName) {
    ServiceConfig config;
    using Setter = std::function<void(const std::string&, const std::function<void(const std::string&)>&)>;
    // The setter keeps a reference to a field of the local config, so the table must not outlive
    // this function. from_chars has to consume the whole value: "80a", "+80" and an empty value
    // are refused, and "70000" for listen.port parses but exceeds 65535. The field is written
    // after the checks pass.
    const auto number = [](int& field, int low, int high) {
        return [&field, low, high](const std::string& value, const std::function<void(const std::string&)>& fail) {
            int parsed = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
            if (ec != std::errc{} || end != value.data() + value.size() || parsed < low || parsed > high) {
                fail("ожидается целое число от " + std::to_string(low) + " до " + std::to_string(high));
                return;
            }
            field = parsed;
        };
    };
    // Refusing an empty value here is what lets the test after the loop take an empty databaseUri
    // to mean that the key was not given.
    const auto textValue = [](std::string& field) {
        return [&field](const std::string& value, const std::function<void(const std::string&)>& fail) {
            if (value.empty()) {
                fail("значение не может быть пустым");
                return;
            }
            field = value;
        };
    };
    // The words are compared exactly, case included; the second one sets the field to true.
    const auto choice = [](bool& field, const char* no, const char* yes) {
        return
            [&field, no, yes](const std::string& value, const std::function<void(const std::string&)>& fail) {
                if (value != no && value != yes) {
                    fail(std::string("ожидается ") + no + " или " + yes);
                    return;
                }
                field = value == yes;
            };
    };
    // A new setting needs a field and an entry here, and a new group must also be added to the
    // list of groups in the loop. The lower bound of 2 connections leaves one for students beside
    // the one kept for the teacher.
    const std::map<std::string, Setter> keys = {
        {"database.uri", textValue(config.databaseUri)},
        {"database.connections", number(config.databaseConnections, 2, 200)},
        {"listen.address", textValue(config.address)},
        {"listen.port", number(config.port, 1, 65535)},
        {"listen.certificate", textValue(config.certificate)},
        {"listen.key", textValue(config.key)},
        {"listen.workers", number(config.workers, 4, 1024)},
        {"sessions.minutes", number(config.sessionMinutes, 1, 7 * 24 * 60)},
        {"limits.connections_per_address", number(config.connectionsPerAddress, 1, 10000)},
        {"limits.registrations_per_hour", number(config.registrationsPerHour, 1, 100000)},
        {"limits.attempts_per_hour", number(config.attemptsPerHour, 1, 100000)},
        {"limits.request_seconds", number(config.requestSeconds, 1, 300)},
        {"limits.idle_seconds", number(config.idleSeconds, 1, 300)},
        {"limits.address_slow_after", number(config.addressSlowAfter, 1, 1000)},
        {"limits.address_max_wait_seconds", number(config.addressMaxWaitSeconds, 1, 86400)},
        {"limits.login_slow_after", number(config.loginSlowAfter, 1, 1000)},
        {"limits.login_max_wait_seconds", number(config.loginMaxWaitSeconds, 1, 3600)},
        {"limits.hashing_at_once", number(config.hashingAtOnce, 1, 256)},
        {"test.variants", choice(config.generatedVariants, "fixed", "generated")},
    };

    std::istringstream lines(text);
    std::string line;
    std::string group;
    int lineNumber = 0;
    // Throws and so does not return: the code after a failed check relies on this, for example
    // when it uses the setter iterator.
    const auto failAt = [&](int at, const std::string& why) {
        throw ConfigError("Файл настроек сервера «" + fileName + "», строка " + std::to_string(at) + ": " + why + ".");
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        const std::string content = trimmed(line);
        // Comment signs count at the start of a line alone, so a value may contain ';' or '#'.
        if (content.empty() || content[0] == ';' || content[0] == '#') continue;
        if (content.front() == '[') {
            // A lone "[" fails here, as its last character is not ']'. The content therefore has
            // at least two characters below, and size() - 2 cannot wrap around.
            if (content.back() != ']') failAt(lineNumber, "ожидается [группа]");
            group = trimmed(std::string_view(content).substr(1, content.size() - 2));
            if (group != "database" && group != "listen" && group != "sessions" && group != "limits" &&
                group != "test")
                failAt(lineNumber, "неизвестная группа [" + group + "]");
            continue;
        }
        // Splits at the first '=', so a value may hold more of them: "uri=host=db user=app" gives
        // the key "uri" and the value "host=db user=app".
        const auto equals = content.find('=');
        if (equals == std::string::npos) failAt(lineNumber, "ожидается ключ=значение");
        if (group.empty()) failAt(lineNumber, "ключ вне группы");
        const std::string key = trimmed(std::string_view(content).substr(0, equals));
        const std::string value = trimmed(std::string_view(content).substr(equals + 1));
        // The group is part of the name, so "port" under [limits] is unknown. A key given twice
        // keeps its last value.
        const auto setter = keys.find(group + "." + key);
        if (setter == keys.end()) failAt(lineNumber, "неизвестный ключ «" + key + "» в группе [" + group + "]");
        setter->second(value, [&](const std::string& why) { failAt(lineNumber, key + ": " + why); });
    }
    // A missing key has no line of its own, so the message names the last line read.
    if (config.databaseUri.empty()) failAt(lineNumber, "не задан ключ uri в группе [database]");
    return config;
}

ServiceConfig readServiceConfig(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw ConfigError("Не удалось прочитать файл настроек сервера «" + fileName + "».");
    std::stringstream text;
    // An empty file gives empty text here and is refused by parseServiceConfig for its missing
    // uri.
    text << in.rdbuf();
    return parseServiceConfig(text.str(), fileName);
}

}  // namespace trigtest::service
