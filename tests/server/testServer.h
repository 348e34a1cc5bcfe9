#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "server/PgConnection.h"
#include "server/ServerError.h"
#include "support/testSystem.h"

namespace trigtest::test {

// The throw-away server the ctest fixture started and set up (scripts/test-postgres.sh, then
// trigtest_server_helper setup): its folder is in TRIGTEST_SERVER_DIR.
class TestServer {
public:
    // Also points libpq at the fixture's password file.
    static bool available() {
        const char* dir = std::getenv("TRIGTEST_SERVER_DIR");
        if (!dir) return false;
        setEnvironment("PGPASSFILE", std::string(dir) + "/pgpass");
        return true;
    }
    static std::string file(const std::string& name) {
        return std::string(std::getenv("TRIGTEST_SERVER_DIR")) + "/" + name;
    }
    static std::string read(const std::string& name) {
        std::ifstream in(file(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::string uri(const std::string& name) {
        std::string text = read(name);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }
    static std::string owner() { return uri("owner.uri"); }
    static std::string lab() { return uri("lab.uri"); }
    static std::string teacher() { return uri("teacher.uri"); }
    static std::string log() { return read("server.log"); }

    // A login or password no other test uses, even in another run against the same server.
    static std::string unique(const std::string& prefix) {
        static std::mt19937_64 random{std::random_device{}()};
        return prefix + std::to_string(random());
    }
};

// The SQLSTATE of the ServerError a call throws, or "none".
template <typename Call>
std::string sqlStateOf(Call&& call) {
    try {
        call();
    } catch (const ServerError& error) {
        return error.sqlState().empty() ? "no state: " + std::string(error.what()) : error.sqlState();
    }
    return "none";
}

// A test's name from its case's description ("read the hashes" gives read_the_hashes).
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& tested) const {
        std::string name;
        for (const char* c = tested.param.name; *c; ++c) {
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    }
};

}  // namespace trigtest::test

#define TRIGTEST_NEEDS_SERVER()                                                      \
    do {                                                                             \
        if (!::trigtest::test::TestServer::available())                              \
            GTEST_SKIP() << "no test server: run through ctest, which starts one";   \
    } while (false)
