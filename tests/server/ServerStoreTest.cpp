// The lab's operations on the school server, as the windows will call them.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "accounts/PasswordHash.h"
#include "quiz/VariantBank.h"
#include "server/PgConnection.h"
#include "server/ServerError.h"
#include "server/ServerStore.h"
#include "server/TeacherServer.h"
#include "server/importStore.h"
#include "support/TempStore.h"
#include "support/storeAccounts.h"
#include "silentListener.h"
#include "testServer.h"

namespace trigtest {
namespace {

using test::TestServer;
using Status = ServerLogin::Status;

AnswerSheet keySheet(int variantNumber) {
    AnswerSheet sheet;
    const AnswerKey key = keyFor(variantNumber);
    for (int question = 2; question <= questionCount; ++question) {
        sheet.setTicked(AnswerSheet::checkNoFor(question, key.optionFor(question)), true);
    }
    return sheet;
}

class ServerStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        TRIGTEST_NEEDS_SERVER();
        m_store.emplace(TestServer::lab());
    }

    std::string registered(const std::string& password = "1234") {
        const std::string login = TestServer::unique("s");
        EXPECT_EQ(m_store->registerStudent("Иванова", "Анна", login, password), ServerRegistration::Registered);
        return login;
    }

    std::optional<ServerStore> m_store;
};

TEST_F(ServerStoreTest, TheLabsConnectionIsTls13) {
    const PgResult ssl = m_store->connection().query(
        "SELECT ssl::text, version FROM pg_catalog.pg_stat_ssl WHERE pid = pg_catalog.pg_backend_pid()");
    ASSERT_EQ(ssl.rows(), 1);
    EXPECT_EQ(ssl.text(0, 0), "true");
    EXPECT_EQ(ssl.text(0, 1), "TLSv1.3");
}

TEST_F(ServerStoreTest, RegistrationOutcomes) {
    const std::string login = registered();
    EXPECT_EQ(m_store->registerStudent("Другая", "Анна", login, "5678"), ServerRegistration::LoginTaken);
    // Letter case makes another login; a surname of one blank is filled.
    EXPECT_EQ(m_store->registerStudent(" ", "Анна", login + "X", "1"), ServerRegistration::Registered);
    EXPECT_EQ(m_store->registerStudent("", "Анна", TestServer::unique("e"), "1"), ServerRegistration::FieldEmpty);
    EXPECT_EQ(m_store->registerStudent("Ф", "И", TestServer::unique("e"), ""), ServerRegistration::FieldEmpty);
    EXPECT_EQ(m_store->registerStudent("Ф", "И", "", "1"), ServerRegistration::FieldEmpty);
    // The refused one left the first account's password alone.
    EXPECT_EQ(m_store->logIn(login, "1234", "pc").status, Status::LoggedIn);
}

TEST_F(ServerStoreTest, LoginOutcomes) {
    const std::string ann = registered("ann-secret");
    const std::string bob = registered("bob-secret");
    EXPECT_EQ(m_store->logIn(ann, "ann-secret", "pc").status, Status::LoggedIn);
    EXPECT_EQ(m_store->logIn(ann, "bob-secret", "pc").status, Status::WrongPassword);
    EXPECT_EQ(m_store->logIn(ann, "", "pc").status, Status::WrongPassword);
    EXPECT_EQ(m_store->logIn(TestServer::unique("nobody"), "ann-secret", "pc").status, Status::UnknownLogin);
    EXPECT_EQ(m_store->logIn(ann.substr(0, 1) == "s" ? "S" + ann.substr(1) : ann, "ann-secret", "pc").status,
              Status::UnknownLogin);
    const ServerLogin session = m_store->logIn(bob, "bob-secret", "pc");
    EXPECT_EQ(session.token.size(), 64U);
}

TEST_F(ServerStoreTest, RepeatedWrongPasswordsMakeTheLoginWait) {
    const std::string login = registered("right");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m_store->logIn(login, "wrong", "pc").status, Status::WrongPassword);
    // Not even the right password is looked at while the login waits.
    const ServerLogin slowed = m_store->logIn(login, "right", "pc");
    EXPECT_EQ(slowed.status, Status::Slowed);
    EXPECT_GT(slowed.waitSeconds, 0);
    EXPECT_LE(slowed.waitSeconds, 15);
    // Another login is not slowed by it.
    const std::string other = registered("right");
    EXPECT_EQ(m_store->logIn(other, "right", "pc").status, Status::LoggedIn);
    // Once the wait is over, the right password logs in and the count starts again.
    PgConnection(TestServer::owner())
        .query("UPDATE trigtest.accounts SET last_failure = last_failure - interval '1 hour' WHERE login = $1",
               {login});
    EXPECT_EQ(m_store->logIn(login, "right", "pc").status, Status::LoggedIn);
    EXPECT_EQ(m_store->logIn(login, "wrong", "pc").status, Status::WrongPassword);
    EXPECT_EQ(m_store->logIn(login, "right", "pc").status, Status::LoggedIn);
}

TEST_F(ServerStoreTest, TheServerDrawsGradesAndRecordsAnAttempt) {
    const std::string login = registered();
    const std::string token = m_store->logIn(login, "1234", "pc").token;
    const ServerAttempt attempt = m_store->startAttempt(token, "kab-12-pc3");
    ASSERT_GE(attempt.variant, 1);
    ASSERT_LE(attempt.variant, 5);
    const ServerFinish finish = m_store->finishAttempt(token, attempt.id, keySheet(attempt.variant));
    EXPECT_FALSE(finish.alreadyFinished);
    EXPECT_EQ(finish.score, 8);
    EXPECT_EQ(finish.errors, "");
    EXPECT_EQ(finish.grade, "5");

    const ServerAttempt second = m_store->startAttempt(token, "kab-12-pc3");
    const ServerFinish empty = m_store->finishAttempt(token, second.id, AnswerSheet{});
    EXPECT_EQ(empty.score, 1);
    EXPECT_EQ(empty.errors, "2,3,4,5,6,7,8,");
    EXPECT_EQ(empty.grade, "2");
    // An attempt closed without finishing records nothing.
    m_store->startAttempt(token, "kab-12-pc3");
    EXPECT_EQ(m_store->ownGrades(token), (std::vector<std::string>{"5", "2"}));

    // The record holds what the attempt log holds.
    TeacherServer teacher(TestServer::teacher());
    std::vector<ServerResult> mine;
    for (const ServerResult& result : teacher.results()) {
        if (result.login == login) mine.push_back(result);
    }
    ASSERT_EQ(mine.size(), 2U);
    EXPECT_EQ(mine[0].host, "kab-12-pc3");
    EXPECT_EQ(mine[0].variant, attempt.variant);
    EXPECT_EQ(mine[0].boxes, boxesText(keySheet(attempt.variant)));
    EXPECT_EQ(mine[0].score, 8);
    EXPECT_EQ(mine[0].surname, "Иванова");
    EXPECT_EQ(mine[1].errors, "2,3,4,5,6,7,8,");
    EXPECT_EQ(mine[1].finishedAt.size(), 20U);
}

TEST_F(ServerStoreTest, EveryVariantIsDrawn) {
    const std::string token = m_store->logIn(registered(), "1234", "pc").token;
    std::set<int> drawn;
    for (int i = 0; i < 200 && drawn.size() < 5; ++i) drawn.insert(m_store->startAttempt(token, "pc").variant);
    EXPECT_EQ(drawn, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST_F(ServerStoreTest, GradesAreEachStudentsOwn) {
    const std::string annToken = m_store->logIn(registered(), "1234", "pc").token;
    const std::string bobToken = m_store->logIn(registered(), "1234", "pc").token;
    const ServerAttempt attempt = m_store->startAttempt(annToken, "pc");
    m_store->finishAttempt(annToken, attempt.id, keySheet(attempt.variant));
    EXPECT_EQ(m_store->ownGrades(annToken), std::vector<std::string>{"5"});
    EXPECT_TRUE(m_store->ownGrades(bobToken).empty());
}

TEST_F(ServerStoreTest, TheTeacherSetsANewPassword) {
    const std::string login = registered("old");
    TeacherServer teacher(TestServer::teacher());
    EXPECT_EQ(teacher.setStudentPassword(login, "new"), PasswordChange::Changed);
    EXPECT_EQ(teacher.setStudentPassword(TestServer::unique("nobody"), "new"), PasswordChange::UnknownLogin);
    EXPECT_EQ(teacher.setStudentPassword(login, ""), PasswordChange::PasswordEmpty);
    EXPECT_EQ(m_store->logIn(login, "old", "pc").status, Status::WrongPassword);
    EXPECT_EQ(m_store->logIn(login, "new", "pc").status, Status::LoggedIn);
}

class ServerImportTest : public ::testing::Test {
protected:
    void SetUp() override { TRIGTEST_NEEDS_SERVER(); }

    int importedResults(const std::string& login) {
        PgConnection owner(TestServer::owner());
        return std::stoi(owner
                             .query("SELECT count(*) FROM trigtest.attempts t JOIN trigtest.accounts a "
                                    "ON a.id = t.account_id WHERE a.login = $1",
                                    {login})
                             .text(0, 0));
    }

    test::TempStore m_folder;
};

TEST_F(ServerImportTest, MovedAccountsLogInWithTheirPasswordsAndKeepTheirGrades) {
    const std::string hashed = TestServer::unique("argon");
    const std::string clear = TestServer::unique("clear");
    test::storeAccounts(m_folder.store(), {{hashed, "пароль-1"}, {clear, "4321", false}, {hashed, "twice"}});
    m_folder.record({{hashed, "4"}, {clear, "3"}, {hashed, "5"}, {"nobody", "5"}});

    const ImportSummary summary = importStore(m_folder.directory(), TestServer::owner());
    EXPECT_EQ(summary.accounts, 2);
    EXPECT_EQ(summary.results, 3);
    EXPECT_EQ(summary.duplicateLogins, 1);
    EXPECT_EQ(summary.resultsLeftBehind, 1);

    // The server holds no Argon2 digest of the folder's, only a crypt() of it.
    PgConnection owner(TestServer::owner());
    const PgResult stored = owner.query(
        "SELECT password_hash, argon2id_prefix FROM trigtest.accounts WHERE login = $1", {hashed});
    EXPECT_TRUE(stored.text(0, 0).starts_with("$2a$"));
    EXPECT_TRUE(stored.text(0, 1).starts_with("$argon2id$v=19$m="));
    // Nor a password of the folder's in the clear: it was hashed before it left.
    EXPECT_TRUE(owner.query("SELECT argon2id_prefix FROM trigtest.accounts WHERE login = $1", {clear})
                    .text(0, 0)
                    .starts_with("$argon2id$"));

    ServerStore store(TestServer::lab());
    EXPECT_EQ(store.logIn(hashed, "twice", "pc").status, Status::WrongPassword);
    const ServerLogin moved = store.logIn(hashed, "пароль-1", "pc");
    ASSERT_EQ(moved.status, Status::LoggedIn);
    EXPECT_EQ(store.ownGrades(moved.token), (std::vector<std::string>{"4", "5"}));
    // From its first login on the account is an ordinary one.
    EXPECT_TRUE(owner.query("SELECT argon2id_prefix FROM trigtest.accounts WHERE login = $1", {hashed}).isNull(0, 0));
    EXPECT_EQ(store.logIn(hashed, "пароль-1", "pc").status, Status::LoggedIn);
    EXPECT_EQ(store.logIn(clear, "4321", "pc").status, Status::LoggedIn);
    EXPECT_EQ(store.logIn(clear, "432", "pc").status, Status::WrongPassword);
}

TEST_F(ServerImportTest, ASecondImportIsRefusedWhole) {
    const std::string first = TestServer::unique("first");
    const std::string later = TestServer::unique("later");
    test::storeAccounts(m_folder.store(), {{first, "1"}});
    m_folder.record({{first, "5"}});
    importStore(m_folder.directory(), TestServer::owner());

    test::storeAccounts(m_folder.store(), {{later, "2"}, {first, "1"}});
    m_folder.record({{first, "5"}, {later, "4"}});
    try {
        importStore(m_folder.directory(), TestServer::owner());
        FAIL() << "imported twice";
    } catch (const ServerError& error) {
        EXPECT_NE(std::string(error.what()).find(first), std::string::npos) << error.what();
    }
    EXPECT_EQ(importedResults(first), 1);
    ServerStore store(TestServer::lab());
    EXPECT_EQ(store.logIn(later, "2", "pc").status, Status::UnknownLogin);
}

// A server that cannot be used gives one Russian message within the connect timeout.
struct Unusable {
    const char* name;
    std::string (*uri)();
    ServerError::Kind kind;
    const char* words;
};

void PrintTo(const Unusable& unusable, std::ostream* out) { *out << unusable.name; }

std::string withQuery(const std::string& uri, const std::string& from, const std::string& to) {
    std::string changed = uri;
    const auto at = changed.find(from);
    if (at != std::string::npos) changed.replace(at, from.size(), to);
    return changed;
}

std::string labPort() {
    const std::string lab = TestServer::lab();
    const auto colon = lab.find(':', lab.find('@'));
    return lab.substr(colon + 1, lab.find('/', colon) - colon - 1);
}

const Unusable unusableCases[] = {
    {"nothing listens", [] { return withQuery(TestServer::lab(), ":" + labPort() + "/", ":1/"); },
     ServerError::Kind::Down, "не отвечает"},
    {"no TLS", [] { return withQuery(TestServer::lab(), "sslmode=verify-full", "sslmode=disable"); },
     ServerError::Kind::Tls, "TLS"},
    {"a certificate of another server",
     [] { return withQuery(TestServer::lab(), "sslrootcert=", "sslrootcert=/etc/ssl/certs/ca-certificates.crt&application_name="); },
     ServerError::Kind::Tls, "TLS"},
    {"an unknown name", [] { return withQuery(TestServer::lab(), "@localhost:", "@no-such-host.invalid:"); },
     ServerError::Kind::Unreachable, "недоступен"},
    {"a wrong password", [] { return withQuery(TestServer::lab(), "trigtest_student:", "trigtest_student:x"); },
     ServerError::Kind::Refused, "не принял"},
};

class UnusableServerTest : public ::testing::TestWithParam<Unusable> {};

TEST_P(UnusableServerTest, GivesOneRussianMessage) {
    TRIGTEST_NEEDS_SERVER();
    const std::string uri = GetParam().uri();
    const auto started = std::chrono::steady_clock::now();
    try {
        ServerStore store(uri, 3);
        FAIL() << "connected";
    } catch (const ServerError& error) {
        const std::string message = error.what();
        EXPECT_EQ(error.kind(), GetParam().kind) << message;
        EXPECT_NE(message.find(GetParam().words), std::string::npos) << message;
        EXPECT_NE(message.find("Сервер школы"), std::string::npos) << message;
        // The lab role's password stays out of it.
        const auto password = uri.substr(uri.find("trigtest_student:") + 17, 36);
        EXPECT_EQ(message.find(password), std::string::npos) << message;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

INSTANTIATE_TEST_SUITE_P(Server, UnusableServerTest, ::testing::ValuesIn(unusableCases), test::CaseName());

TEST(UnusableServerTest, AServerThatHangsIsGivenUpOnAtTheConnectTimeout) {
    TRIGTEST_NEEDS_SERVER();
    const test::SilentListener silent;
    const std::string uri = withQuery(TestServer::lab(), ":" + labPort() + "/", ":" + std::to_string(silent.port()) + "/");
    const auto started = std::chrono::steady_clock::now();
    try {
        ServerStore store(uri, 2);
        FAIL() << "connected";
    } catch (const ServerError& error) {
        EXPECT_EQ(error.kind(), ServerError::Kind::Unreachable) << error.what();
        EXPECT_NE(std::string(error.what()).find("не ответил вовремя"), std::string::npos) << error.what();
    }
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(1500));
    EXPECT_LT(waited, std::chrono::seconds(6));
}

TEST(ServerLogTest, NoPasswordReachesTheServersLog) {
    TRIGTEST_NEEDS_SERVER();
    const std::string login = TestServer::unique("logged");
    const std::string password = TestServer::unique("Secret-A-");
    const std::string wrong = TestServer::unique("Secret-B-");
    const std::string taken = TestServer::unique("Secret-C-");
    const std::string refused = TestServer::unique("Secret-D-");
    {
        ServerStore store(TestServer::lab());
        ASSERT_EQ(store.registerStudent("Ф", "И", login, password), ServerRegistration::Registered);
        EXPECT_EQ(store.registerStudent("Ф", "И", login, taken), ServerRegistration::LoginTaken);
        EXPECT_EQ(store.logIn(login, wrong, "pc").status, Status::WrongPassword);
        EXPECT_EQ(store.logIn(login, password, "pc").status, Status::LoggedIn);
        // A call the server refuses is logged with its statement; its values stay out.
        EXPECT_EQ(test::sqlStateOf([&] { store.startAttempt(refused, "pc"); }), "42501");
        TeacherServer(TestServer::teacher()).setStudentPassword(login, refused);
    }
    const std::string log = TestServer::log();
    ASSERT_NE(log.find("no such session"), std::string::npos) << "not the server's log, or nothing logged";
    for (const std::string& secret : {password, wrong, taken, refused}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

}  // namespace
}  // namespace trigtest
