#pragma once

#include <stdexcept>
#include <string>

namespace trigtest::service {

// The service's settings, from /etc/trigtest/server.conf or the file --config names (INI:
// [group] then key=value lines; ';' or '#' starts a comment line).
struct ServiceConfig {
    // [database]
    std::string databaseUri;      // libpq URI of the service's own role
    int databaseConnections = 8;  // one of them is kept for the teacher
    // [listen]
    std::string address = "0.0.0.0";
    int port = 8443;
    std::string certificate = "/etc/trigtest/server.crt";
    std::string key = "/etc/trigtest/server.key";
    int workers = 64;  // connections served at once: a kept-alive one holds its worker
    // [sessions]
    int sessionMinutes = 120;  // a session unused this long ends
    // [limits] per client address, unless said otherwise
    int connectionsPerAddress = 16;
    int registrationsPerHour = 60;
    int attemptsPerHour = 120;
    int requestSeconds = 10;  // to read a request, and to answer it
    int idleSeconds = 5;      // a kept-alive connection with nothing asked
    int addressSlowAfter = 5;     // wrong passwords in a row from one address before it waits
    int addressMaxWaitSeconds = 900;
    int loginSlowAfter = 10;      // wrong passwords in a row for one login, from anywhere
    int loginMaxWaitSeconds = 60;  // so a classmate cannot keep a student out longer
    int hashingAtOnce = 4;         // Argon2id hashes made at once (64 MiB each)
    // [test] the fixed five variants, or one generated for each attempt
    bool generatedVariants = false;
};

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws ConfigError (Russian, naming the file and the line) for an unreadable file, an unknown
// group or key, or a value out of range. `text` is the file's content.
ServiceConfig parseServiceConfig(const std::string& text, const std::string& fileName);
ServiceConfig readServiceConfig(const std::string& fileName);

inline constexpr const char* defaultConfigFile = "/etc/trigtest/server.conf";

}  // namespace trigtest::service
