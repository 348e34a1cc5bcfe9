// What an address of the school service may be: one HTTPS host and port, nothing more.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "remote/serviceAddress.h"

namespace trigtest {
namespace {

struct Address {
    const char* name;
    const char* text;
    const char* host;  // nullptr: refused
    int port;
    const char* words;  // of the refusal
};

void PrintTo(const Address& address, std::ostream* out) { *out << address.name; }

const Address addresses[] = {
    {"a name and a port", "https://server.school.local:8443", "server.school.local", 8443, nullptr},
    {"a name alone means 443", "https://server", "server", 443, nullptr},
    {"a closing slash", "https://server:8443/", "server", 8443, nullptr},
    {"the scheme in capitals", "HTTPS://Server:8443", "Server", 8443, nullptr},
    {"an IPv4 address", "https://192.168.1.10:8443", "192.168.1.10", 8443, nullptr},
    {"an IPv6 address", "https://[2001:db8::1]:8443", "2001:db8::1", 8443, nullptr},
    {"the IPv6 loopback without a port", "https://[::1]", "::1", 443, nullptr},
    {"an IPv6 address ending in IPv4", "https://[::ffff:192.0.2.1]:1", "::ffff:192.0.2.1", 1, nullptr},
    {"the highest port", "https://server:65535", "server", 65535, nullptr},
    {"a Windows name with an underscore", "https://school_server:8443", "school_server", 8443, nullptr},
    {"plain HTTP", "http://server:8080", nullptr, 0, "только по защищённому соединению"},
    {"a database connection string", "postgresql://trigtest_student:pw@server/school", nullptr, 0, "https://"},
    {"a database connection string, short", "postgres://server/school", nullptr, 0, "больше не используется"},
    {"another scheme", "ftp://server", nullptr, 0, "должен быть вида"},
    {"no scheme", "server:8443", nullptr, 0, "должен быть вида"},
    {"no host", "https://:8443", nullptr, 0, "не указан сервер"},
    {"nothing after the scheme", "https://", nullptr, 0, "не указан сервер"},
    {"port 0", "https://server:0", nullptr, 0, "от 1 до 65535"},
    {"a port too high", "https://server:65536", nullptr, 0, "от 1 до 65535"},
    {"an empty port", "https://server:", nullptr, 0, "от 1 до 65535"},
    {"a port with letters", "https://server:84a3", nullptr, 0, "от 1 до 65535"},
    {"a signed port", "https://server:+8443", nullptr, 0, "от 1 до 65535"},
    {"a path", "https://server:8443/trigtest", nullptr, 0, "путь"},
    {"a query", "https://server:8443?debug=1", nullptr, 0, "запрос"},
    {"a fragment", "https://server:8443/#top", nullptr, 0, "фрагмент"},
    {"user info", "https://teacher:secret@server:8443", nullptr, 0, "имя пользователя"},
    {"a space", "https://server :8443", nullptr, 0, "пробел"},
    {"a trailing newline", "https://server:8443\n", nullptr, 0, "управляющий"},
    {"IPv6 without brackets", "https://2001:db8::1:8443", nullptr, 0, "в квадратных скобках"},
    {"an unclosed bracket", "https://[2001:db8::1:8443", nullptr, 0, "закрывающей скобки"},
    {"a bad IPv6 address", "https://[2001:db8:::1]:8443", nullptr, 0, "IPv6"},
    {"an IPv6 zone", "https://[fe80::1%25eth0]:8443", nullptr, 0, "IPv6"},
    {"text after the brackets", "https://[::1]x:8443", nullptr, 0, "двоеточие"},
    {"an IPv4 octet too big", "https://192.168.1.300:8443", nullptr, 0, "IPv4"},
    {"three IPv4 parts", "https://10.1.2:8443", nullptr, 0, "IPv4"},
    {"a Cyrillic name", "https://сервер.школа:8443", nullptr, 0, "латиницей"},
    {"an empty label", "https://server..local:8443", nullptr, 0, "пустая часть"},
    {"a trailing dot", "https://server.local.:8443", nullptr, 0, "пустая часть"},
    {"a label starting with a hyphen", "https://-server:8443", nullptr, 0, "дефисом"},
    {"a percent sign in the name", "https://serv%65r:8443", nullptr, 0, "недопустимый знак"},
};

class ServiceAddressTest : public ::testing::TestWithParam<Address> {};

TEST_P(ServiceAddressTest, OnlyOneHttpsHostAndPortIsAnAddress) {
    const Address& given = GetParam();
    const ParsedServiceAddress parsed = parseServiceAddress(given.text);
    if (given.host) {
        ASSERT_TRUE(parsed.address) << parsed.problem;
        EXPECT_EQ(parsed.address->host, given.host);
        EXPECT_EQ(parsed.address->port, given.port);
        EXPECT_TRUE(parsed.problem.empty());
        // What messages show reads back as the same address.
        const ParsedServiceAddress again = parseServiceAddress(parsed.address->text());
        ASSERT_TRUE(again.address) << parsed.address->text();
        EXPECT_EQ(again.address->host, given.host);
        EXPECT_EQ(again.address->port, given.port);
        return;
    }
    EXPECT_FALSE(parsed.address);
    EXPECT_NE(parsed.problem.find(given.words), std::string::npos) << parsed.problem;
    // What stands before "@" may be a password: the refusal does not repeat it.
    EXPECT_EQ(parsed.problem.find("secret"), std::string::npos) << parsed.problem;
}

INSTANTIATE_TEST_SUITE_P(Remote, ServiceAddressTest, ::testing::ValuesIn(addresses),
                         [](const ::testing::TestParamInfo<Address>& tested) {
                             std::string name;
                             for (const char* c = tested.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(ServiceAddressTest, AServerOfAnyKindIsNoFolder) {
    for (const char* server : {"https://server", "HTTPS://server", "http://server", "postgresql://server/school",
                               "postgres://server"})
        EXPECT_TRUE(namesAnyServer(server)) << server;
    for (const char* folder : {"/mnt/lab", "C:\\lab", "\\\\server\\lab", "https", "/mnt/https://x", "~/lab"})
        EXPECT_FALSE(namesAnyServer(folder)) << folder;
    EXPECT_TRUE(namesService("https://server"));
    EXPECT_FALSE(namesService("http://server"));
}

}  // namespace
}  // namespace trigtest
