/*
 * Feeds configuration text straight to parseServiceConfig, so no file is read; the second argument
 * is just the name that error messages carry. One test parses a good text and looks at both the
 * values given and the defaults. The parameterised test runs a table of bad texts and looks for
 * the file name and a telling fragment in the ConfigError message.
 */
#include <gtest/gtest.h>

#include "service/serviceConfig.h"

namespace trigtest::service {
namespace {

// The sample mixes LF with CRLF line ends, both comment signs, a blank line, and keys with and
// without spaces around the equals sign; none of these may reach a value. The certificate and the
// longest log-in wait are missing from the text, so those two show the defaults.
TEST(ServiceConfigTest, ReadsEveryGroupAndKeepsDefaultsForTheRest) {
    const ServiceConfig config = parseServiceConfig(
        "; the school's service\n"
        "[database]\n"
        "uri = postgresql:///trigtest\n"
        "\n"
        "[listen]\r\n"
        "address=127.0.0.1\r\n"
        "port=9443\n"
        "# a comment\n"
        "[sessions]\n"
        "minutes=30\n"
        "[limits]\n"
        "registrations_per_hour=10\n"
        "[test]\n"
        "variants = generated\n",
        "server.conf");
    EXPECT_EQ(config.databaseUri, "postgresql:///trigtest");
    EXPECT_EQ(config.address, "127.0.0.1");
    EXPECT_EQ(config.port, 9443);
    EXPECT_EQ(config.sessionMinutes, 30);
    EXPECT_EQ(config.registrationsPerHour, 10);
    EXPECT_EQ(config.certificate, "/etc/trigtest/server.crt");
    EXPECT_EQ(config.loginMaxWaitSeconds, 60);
    EXPECT_TRUE(config.generatedVariants);
    // Without the group: the fixed five, as before.
    EXPECT_FALSE(parseServiceConfig("[database]\nuri=x\n", "server.conf").generatedVariants);
    EXPECT_FALSE(
        parseServiceConfig("[database]\nuri=x\n[test]\nvariants=fixed\n", "server.conf").generatedVariants);
}

struct BadConfig {
    const char* name;
    const char* text;
    const char* said;  // part of the message
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const BadConfig& bad, std::ostream* out) { *out << bad.name; }

class BadConfigTest : public ::testing::TestWithParam<BadConfig> {};

TEST_P(BadConfigTest, IsRefusedNamingTheFileAndLine) {
    try {
        parseServiceConfig(GetParam().text, "/etc/trigtest/server.conf");
        FAIL() << "accepted";
    } catch (const ConfigError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("/etc/trigtest/server.conf"), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().said), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadConfigTest,
    ::testing::Values(
        BadConfig{"NoDatabase", "[listen]\nport=1\n", "uri"},
        BadConfig{"UnknownKey", "[database]\nuri=x\nurl=y\n", "строка 3"},
        BadConfig{"UnknownGroup", "[database]\nuri=x\n[lsten]\n", "[lsten]"},
        BadConfig{"PortTooLarge", "[database]\nuri=x\n[listen]\nport=70000\n", "65535"},
        BadConfig{"NotANumber", "[database]\nuri=x\n[sessions]\nminutes=2h\n", "целое"},
        BadConfig{"KeyOutsideGroup", "uri=x\n", "вне группы"},
        BadConfig{"EmptyValue", "[database]\nuri=\n", "пустым"},
        BadConfig{"OneConnection", "[database]\nuri=x\nconnections=1\n", "от 2"},
        BadConfig{"UnknownVariants", "[database]\nuri=x\n[test]\nvariants=random\n", "fixed или generated"},
        BadConfig{"VariantsCase", "[database]\nuri=x\n[test]\nvariants=Generated\n", "строка 4"},
        BadConfig{"UnknownTestKey", "[database]\nuri=x\n[test]\ncount=3\n", "«count»"}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace trigtest::service
