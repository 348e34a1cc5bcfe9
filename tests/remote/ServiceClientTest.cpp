// The client against services that are not what they should be: another certificate, a frozen
// or slow one, one that says too much or nonsense, one that is not there. Each gives one Russian
// notice within the call's bound, and none of them ever sees a password it should not.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "fakeService.h"
#include "protocol/protocol.h"
#include "remote/ServiceClient.h"
#include "remote/ServiceLabStore.h"
#include "silentListener.h"
#include "support/TempDir.h"
#include "testCertificates.h"

namespace trigtest {
namespace {

namespace p = protocol;
using test::FakeService;
using Clock = std::chrono::steady_clock;
using Kind = ServiceError::Kind;

// Put in as the password of the login calls and then searched for in the error texts, which must
// never quote it.
const std::string secret = "пароль-не-для-чужих";

// Made on first use and shared by all cases. The folder is declared first, so it is destroyed last
// and the certificate files stay on disk as long as the object that describes them.
const test::TestCertificates& certificates() {
    static const test::TempDir folder;
    static const test::TestCertificates made(folder.path());
    return made;
}

// What the client is pointed at for one case, kept alive for the case.
struct Side {
    std::unique_ptr<FakeService> service;
    std::unique_ptr<test::SilentListener> silent;
};

using Answer = FakeService::Answer;

// A null certificate gives plain HTTP. The service belongs to side, so the returned address is
// good only as long as side lives and keeps this service.
std::string fake(Side& side, const test::CertificateFiles* certificate, Answer answer) {
    side.service = std::make_unique<FakeService>(certificate, std::move(answer));
    return side.service->url();
}

Answer json(std::string body, int status = 200) {
    // Body and status are captured by copy, because the answer is called long after json() has
    // returned.
    return [body, status](const httplib::Request&, httplib::Response& response, FakeService&) {
        test::answerJson(response, body, status);
    };
}

// A complete, valid login answer. The cases that must fail on the certificate or the connection
// use it, so a client that went on regardless would succeed and be caught by the missing
// exception.
const Answer loggedIn = json(p::encode(p::LogInAnswer{"ok", "token-1", 0}));

// One case: start sets the service up in the given Side and returns the address to call. The kind
// and the words are what the error must carry, and the words must appear in the student's notice
// too.
struct Hostile {
    const char* name;
    std::function<std::string(Side&)> start;
    const char* trusted;  // "root", "other root" or "system"
    Kind kind;
    const char* words;
    bool nothingArrives;  // the request, the password in it, never reaches the service
};

// GoogleTest finds this by its name and argument types and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Hostile& hostile, std::ostream* out) { *out << hostile.name; }

// Kept short because several cases run into it, and each runs into it twice: once in the bare call
// and once in the seat's login.
constexpr int waitSeconds = 1;
constexpr std::size_t answerLimit = 4096;

// The lambdas capture nothing and run only inside a test, so the certificates are not made while
// this table is being initialised.
const Hostile hostiles[] = {
    {"a certificate of another root",
     [](Side& side) { return fake(side, &certificates().service(), loggedIn); }, "other root", Kind::Certificate,
     "сертификат сервера школы не подтверждён", true},
    {"a certificate nobody signed, against the systems roots",
     [](Side& side) { return fake(side, &certificates().selfSigned(), loggedIn); }, "system", Kind::Certificate,
     "корневым сертификатам этого компьютера", true},
    {"a certificate for another name",
     [](Side& side) { return fake(side, &certificates().otherName(), loggedIn); }, "root", Kind::Certificate,
     "выдан не для «127.0.0.1»", true},
    {"a certificate out of date", [](Side& side) { return fake(side, &certificates().expired(), loggedIn); },
     "root", Kind::Certificate, "срок его действия истёк", true},
    {"plain HTTP on the port", [](Side& side) { return fake(side, nullptr, loggedIn); }, "root", Kind::Tls,
     "защищённое соединение", true},
    {"a service that takes the connection and says nothing",
     [](Side& side) {
         // With no word from the other end the TLS handshake cannot finish, so the request with
         // the password is never sent.
         side.silent = std::make_unique<test::SilentListener>();
         return "https://127.0.0.1:" + std::to_string(side.silent->port());
     },
     "root", Kind::TimedOut, "не ответил вовремя", true},
    {"a service that never answers the request",
     [](Side& side) {
         return fake(side, &certificates().service(),
                     [](const httplib::Request&, httplib::Response& response, FakeService& service) {
                         // Holds the answer back far beyond the client's one second. The request
                         // itself has arrived by then, which is why nothingArrives is false here.
                         service.holdUpTo(30);
                         test::answerJson(response, "{}");
                     });
     },
     "root", Kind::TimedOut, "за 1 секунду ответа не пришло", false},
    {"a service that trickles its answer",
     [](Side& side) {
         return fake(side, &certificates().service(),
                     [](const httplib::Request&, httplib::Response& response, FakeService& service) {
                         response.set_chunked_content_provider(
                             "application/json", [&service](std::size_t, httplib::DataSink& sink) {
                                 // A byte every 200 ms means that a limit on each single read
                                 // would never run out; only a bound on the whole call ends this.
                                 // The size limit cannot step in first: 4096 such bytes would take
                                 // over thirteen minutes.
                                 std::this_thread::sleep_for(std::chrono::milliseconds(200));
                                 // Returning false stops the provider, once the service is
                                 // shutting down or the client has hung up.
                                 return !service.going() && sink.is_writable() && sink.write(" ", 1);
                             });
                     });
     },
     "root", Kind::TimedOut, "не ответил вовремя", false},
    {"an answer larger than allowed", [](Side& side) {
         // 4097 spaces and two braces make 4099 bytes, just over the limit of 4096. Leading blanks
         // are valid JSON, so the error has to come from the size and not from the parser.
         return fake(side, &certificates().service(), json(std::string(answerLimit + 1, ' ') + "{}"));
     },
     "root", Kind::TooLarge, "больше, чем программа принимает", false},
    {"an answer in chunks larger than allowed",
     [](Side& side) {
         return fake(side, &certificates().service(),
                     [](const httplib::Request&, httplib::Response& response, FakeService& service) {
                         response.set_chunked_content_provider(
                             "application/json", [&service](std::size_t, httplib::DataSink& sink) {
                                 const std::string block(1000, ' ');
                                 // A chunked answer announces no length, so the client has to
                                 // count what arrives: the fifth block brings it to 5000 bytes,
                                 // past 4096. Left alone, the blocks would go on until the service
                                 // stops.
                                 return !service.going() && sink.write(block.data(), block.size());
                             });
                     });
     },
     "root", Kind::TooLarge, "больше, чем программа принимает", false},
    {"an answer that is not JSON",
     [](Side& side) { return fake(side, &certificates().service(), json("<html>Добро пожаловать</html>")); }, "root",
     Kind::Malformed, "ответил не так, как ожидалось", false},
    {"an answer with a field of another type",
     [](Side& side) {
         // The token is a number where a string is due; it must be refused, not converted. The
         // expected words include the description of the call that the test passes in.
         return fake(side, &certificates().service(), json(R"({"status":"ok","token":7,"wait":0})"));
     },
     "root", Kind::Malformed, "ответил не так, как ожидалось (вход в программу)", false},
    {"an answer with a field missing",
     [](Side& side) { return fake(side, &certificates().service(), json(R"({"status":"ok"})")); }, "root",
     Kind::Malformed, "ответил не так, как ожидалось", false},
    {"a refusal without its reason",
     [](Side& side) { return fake(side, &certificates().service(), json("Internal Server Error", 500)); }, "root",
     Kind::Malformed, "ошибка HTTP 500", false},
    {"a redirect elsewhere",
     [](Side& side) {
         return fake(side, &certificates().service(),
                     [](const httplib::Request&, httplib::Response& response, FakeService&) {
                         // The redirect is reported as a wrong answer and not followed; following
                         // it could carry the login request to another host.
                         response.set_redirect("https://elsewhere.example/v1/seat/login");
                     });
     },
     "root", Kind::Malformed, "HTTP 302", false},
    {"the services own refusal",
     [](Side& side) {
         // A well-formed refusal is passed on in the service's own words. Compare the 500 above,
         // whose body is no such message: there only the HTTP status can be told.
         return fake(side, &certificates().service(),
                     json(p::encode(p::Refusal{"С этого компьютера слишком много попыток: подождите 5 минут.",
                                               p::tooMany}),
                          429));
     },
     "root", Kind::Refusal, "слишком много попыток: подождите 5 минут", false},
    {"nothing listens on the port",
     [](Side& side) {
         // A port just given up by a listener of the test's own.
         side.silent = std::make_unique<test::SilentListener>();
         // The port has to be read before the listener is destroyed; after that, connecting to it
         // is refused.
         const int port = side.silent->port();
         side.silent.reset();
         return "https://127.0.0.1:" + std::to_string(port);
     },
     "root", Kind::Refused, "не принимает соединения", true},
    {"a name that does not resolve", [](Side&) { return std::string("https://no-such-host.invalid:8443"); }, "root",
     Kind::UnknownHost, "не найден", true},
};

class HostileServiceTest : public ::testing::TestWithParam<Hostile> {
protected:
    std::unique_ptr<ServiceClient> client(const std::string& url) const {
        const ParsedServiceAddress address = parseServiceAddress(url);
        EXPECT_TRUE(address.address) << address.problem;
        const std::string trusted = GetParam().trusted;
        // Stays empty for "system", and the client then checks against the computer's own root
        // certificates. A misspelt value in the table would end up here too.
        std::optional<std::string> ca;
        if (trusted == "root") ca = certificates().root().certificate.string();
        if (trusted == "other root") ca = certificates().otherRoot().certificate.string();
        return std::make_unique<ServiceClient>(*address.address, ca, waitSeconds, answerLimit);
    }
};

TEST_P(HostileServiceTest, EveryCallEndsInOneRussianNoticeAndNothingLeaks) {
    const Hostile& hostile = GetParam();
    Side side;
    const std::string url = hostile.start(side);

    // The call itself: the kind of failure, within its bound.
    auto started = Clock::now();
    try {
        // The client made here is a temporary one for this call; the seat below gets its own, so
        // the second attempt starts with a new connection.
        client(url)->call<p::LogInAnswer>(p::logInPath, p::encode(p::LogIn{"ann", secret, "pc"}), {},
                                          "вход в программу");
        // Records the failure without leaving the test, so the seat's login is still tried.
        ADD_FAILURE() << "no failure";
    } catch (const ServiceError& error) {
        EXPECT_EQ(error.kind(), hostile.kind) << error.what();
        EXPECT_NE(std::string(error.what()).find(hostile.words), std::string::npos) << error.what();
        EXPECT_EQ(std::string(error.what()).find(secret), std::string::npos);
    }
    // Three seconds of slack on top of the one-second wait: the call must end within four, even on
    // a busy machine.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(waitSeconds + 3));

    // A seat's login over it: the student's notice, no login, the same bound.
    started = Clock::now();
    ServiceLabStore seat(client(url), "pc");
    // The store turns the ServiceError into a notice, so nothing is thrown here. The status lines
    // stay empty, since nothing is known about the name or the password.
    const LoginOutcome login = seat.logIn("ann", secret, {});
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(waitSeconds + 3));
    EXPECT_FALSE(login.openMenu);
    EXPECT_TRUE(login.lines.empty());
    ASSERT_TRUE(login.notice);
    EXPECT_EQ(login.notice->title, "Ошибка связи с сервером школы");
    EXPECT_NE(login.notice->text.find(hostile.words), std::string::npos) << login.notice->text;
    EXPECT_EQ(login.notice->text.find(secret), std::string::npos);
    EXPECT_TRUE(seat.student().empty());

    // Asked after both calls, so neither the bare call nor the seat's login may have got through.
    // Cases with a silent listener, or with none at all, have no FakeService to ask.
    if (hostile.nothingArrives && side.service) {
        EXPECT_TRUE(side.service->arrived().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Remote, HostileServiceTest, ::testing::ValuesIn(hostiles),
                         [](const ::testing::TestParamInfo<Hostile>& tested) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "plain HTTP on the port" becomes
                             // "plain_HTTP_on_the_port". Names in the table must therefore still
                             // differ after the replacement. The cast is needed because isalnum is
                             // undefined for negative char values.
                             for (const char* c = tested.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(ServiceClientTest, ACertificateCheckNamesTheCaFileInUse) {
    Side side;
    const std::string url = fake(side, &certificates().service(), loggedIn);
    // A root that did not sign the service's certificate, so the check fails and the message has
    // to quote this file's path.
    const std::string other = certificates().otherRoot().certificate.string();
    ServiceClient client(*parseServiceAddress(url).address, other, waitSeconds);
    try {
        client.get(p::healthPath);
        FAIL() << "no failure";
    } catch (const ServiceError& error) {
        EXPECT_NE(std::string(error.what()).find("«" + other + "»"), std::string::npos) << error.what();
    }
}

TEST(ServiceClientTest, ACaFileThatIsNoneIsToldBeforeAnythingIsSent) {
    Side side;
    const std::string url = fake(side, &certificates().service(), loggedIn);
    const test::TempDir folder;
    const std::filesystem::path text = folder.path() / "root.txt";
    test::writeBytes(text, "not a certificate\n");
    // Two ways to have no CA: a file that can be read but holds no certificate, and a path where
    // there is no file. Both must give the same kind of error and name the path.
    for (const auto& [file, words] : {std::pair{text.string(), "нет корневого сертификата"},
                                      std::pair{(folder.path() / "missing.crt").string(), "не удалось прочитать"}}) {
        ServiceClient client(*parseServiceAddress(url).address, file, waitSeconds);
        try {
            client.post(p::logInPath, p::encode(p::LogIn{"ann", secret, "pc"}));
            ADD_FAILURE() << file;
        } catch (const ServiceError& error) {
            EXPECT_EQ(error.kind(), Kind::CaFile);
            std::string lower = error.what();
            EXPECT_NE(lower.find(file), std::string::npos) << lower;
        }
    }
    // The service's certificate is in order and it would have answered, so the empty list shows
    // that both clients stopped before sending the password.
    EXPECT_TRUE(side.service->arrived().empty());
}

TEST(ServiceClientTest, EveryCallCarriesTheVersionAndOnlyASessionCarriesItsToken) {
    Side side;
    // Answers by path, so one service can play the whole session. StartAnswer{7, 3} comes back
    // below as attempt 7 with variant 3.
    const std::string url = fake(side, &certificates().service(),
                                 [](const httplib::Request& request, httplib::Response& response, FakeService&) {
                                     if (request.path == p::logInPath)
                                         test::answerJson(response, p::encode(p::LogInAnswer{"ok", "tok-42", 0}));
                                     else if (request.path == p::startPath)
                                         test::answerJson(response, p::encode(p::StartAnswer{7, 3}));
                                     else
                                         test::answerJson(response, "{}");
                                 });
    auto client = std::make_unique<ServiceClient>(*parseServiceAddress(url).address,
                                                  certificates().root().certificate.string(), waitSeconds);
    {
        // The inner block matters: the seat logs out when it is destroyed, and that has to happen
        // before the requests are read, or only two of the three would be there.
        ServiceLabStore seat(std::move(client), "kab-7-pc2");
        ASSERT_TRUE(seat.logIn("ann", secret, {}).openMenu);
        const StartedAttempt attempt = seat.startAttempt("ann");
        ASSERT_TRUE(attempt.drawn);
        EXPECT_EQ(attempt.drawn->number, 3);
        EXPECT_EQ(attempt.id, 7);
    }
    const std::vector<test::ArrivedRequest> arrived = side.service->arrived();
    ASSERT_EQ(arrived.size(), 3U);
    for (const auto& request : arrived) {
        EXPECT_EQ(request.version, "1") << request.path;
        EXPECT_EQ(request.method, "POST") << request.path;
    }
    EXPECT_EQ(arrived[0].path, p::logInPath);
    // The login request is what obtains the token, so it has none to carry yet.
    EXPECT_TRUE(arrived[0].authorization.empty());
    const std::optional<p::LogIn> sent = p::decode<p::LogIn>(arrived[0].body);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->host, "kab-7-pc2");
    EXPECT_EQ(arrived[1].path, p::startPath);
    EXPECT_EQ(arrived[1].authorization, "Bearer tok-42");
    // The seat's session ends as the program closes.
    EXPECT_EQ(arrived[2].path, p::logOutPath);
    EXPECT_EQ(arrived[2].authorization, "Bearer tok-42");
}

}  // namespace
}  // namespace trigtest
