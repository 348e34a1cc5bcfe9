#pragma once

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace trigtest::test {

// The throw-away school service a ctest fixture started (scripts/test-service.sh): a
// PostgreSQL cluster, the service set up on it with a certificate of its own, and the
// teacher's password set. Its folder is in TRIGTEST_SERVICE_DIR and holds
//   url              https://localhost:PORT
//   ca.crt           the root certificate the service's certificate is signed with
//   other-ca.crt     a root certificate that signed nothing of the service's
//   teacher.password the teacher's password
//   server.conf      the service's configuration (owner-only)
//   service.log      what the service printed
class TestService {
public:
    static bool available() { return std::getenv("TRIGTEST_SERVICE_DIR") != nullptr; }
    static std::string file(const std::string& name) {
        return std::string(std::getenv("TRIGTEST_SERVICE_DIR")) + "/" + name;
    }
    static std::string read(const std::string& name) {
        std::ifstream in(file(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string value = text.str();
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
        return value;
    }
    static std::string url() { return read("url"); }
    static std::string ca() { return file("ca.crt"); }
    static std::string otherCa() { return file("other-ca.crt"); }
    static std::string teacherPassword() { return read("teacher.password"); }

    // A login or password no other test uses, even in another run against the same service.
    static std::string unique(const std::string& prefix) {
        static std::mt19937_64 random{std::random_device{}()};
        return prefix + std::to_string(random() % 1000000000000ULL);
    }
};

}  // namespace trigtest::test

#define TRIGTEST_NEEDS_SERVICE()                                                     \
    do {                                                                             \
        if (!::trigtest::test::TestService::available())                             \
            GTEST_SKIP() << "no test service: run through ctest, which starts one";  \
    } while (false)
