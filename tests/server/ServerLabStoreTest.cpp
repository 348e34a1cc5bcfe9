// What only a seat on the school server meets: the server's slowing of wrong passwords, its own
// memory of a finished attempt, a connection that is lost or never made.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "server/PgConnection.h"
#include "server/ServerError.h"
#include "server/ServerLabStore.h"
#include "server/ServerResultsStore.h"
#include "server/TeacherServer.h"
#include "server/seatUri.h"
#include "silentListener.h"
#include "testServer.h"

namespace trigtest {
namespace {

using test::TestServer;
using Clock = std::chrono::steady_clock;

struct Wait {
    int seconds;
    const char* text;
};

class WaitTextTest : public ::testing::TestWithParam<Wait> {};

TEST_P(WaitTextTest, ReadsAsRussian) { EXPECT_EQ(waitText(GetParam().seconds), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Server, WaitTextTest,
                         ::testing::Values(Wait{0, "1 секунду"}, Wait{1, "1 секунду"}, Wait{2, "2 секунды"},
                                           Wait{4, "4 секунды"}, Wait{5, "5 секунд"}, Wait{11, "11 секунд"},
                                           Wait{14, "14 секунд"}, Wait{15, "15 секунд"}, Wait{21, "21 секунду"},
                                           Wait{32, "32 секунды"}, Wait{60, "1 минуту"},
                                           Wait{90, "1 минуту 30 секунд"}, Wait{125, "2 минуты 5 секунд"},
                                           Wait{300, "5 минут"}),
                         [](const ::testing::TestParamInfo<Wait>& tested) {
                             return std::to_string(tested.param.seconds) + "_seconds";
                         });

struct SeatUri {
    const char* name;
    const char* uri;
    bool fromSettingsFile;
    const char* problem;  // words of the refusal; nullptr when the connection may serve a seat
};

void PrintTo(const SeatUri& seat, std::ostream* out) { *out << seat.name; }

const SeatUri seatUris[] = {
    {"the lab's connection in the settings",
     "postgresql://trigtest_student:5f0c@server/school?sslmode=verify-full&sslrootcert=/etc/trigtest/root.crt", true,
     nullptr},
    {"no password", "postgresql://trigtest_student@server/school?sslrootcert=/etc/trigtest/root.crt", true, nullptr},
    {"the certificate authority only", "postgres://trigtest_student@server/school?sslmode=verify-ca", true, nullptr},
    {"the teachers password in the settings", "postgresql://trigtest_teacher:secret@server/school", true,
     "trigtest_student"},
    {"a password as a parameter in the settings", "postgresql://server/school?user=school_owner&password=secret",
     true, "trigtest_student"},
    {"a password for nobody named in the settings", "postgresql://:secret@server/school", true, "trigtest_student"},
    {"the teachers password on the command line", "postgresql://trigtest_teacher:secret@server/school", false,
     nullptr},
    {"no TLS", "postgresql://trigtest_student@server/school?sslmode=disable", false, "sslmode=verify-full"},
    {"TLS if the server likes", "postgresql://trigtest_student@server/school?sslmode=prefer", false,
     "sslmode=verify-full"},
    {"TLS without a certificate check", "postgresql://trigtest_student@server/school?sslmode=require", false,
     "sslmode=verify-full"},
    {"a misspelt parameter", "postgresql://trigtest_student@server/school?sslmod=verify-full", false,
     "написана с ошибкой"},
};

class SeatUriTest : public ::testing::TestWithParam<SeatUri> {};

TEST_P(SeatUriTest, OnlyASafeConnectionServesASeat) {
    const std::optional<std::string> problem = seatUriProblem(GetParam().uri, GetParam().fromSettingsFile);
    if (!GetParam().problem) {
        EXPECT_EQ(problem, std::nullopt);
        return;
    }
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find(GetParam().problem), std::string::npos) << *problem;
    EXPECT_EQ(problem->find("secret"), std::string::npos) << *problem;
}

INSTANTIATE_TEST_SUITE_P(Server, SeatUriTest, ::testing::ValuesIn(seatUris), test::CaseName());

// A PC pointed at the server by its settings names the lab's connection; the teacher's window
// opened there reads through the teacher's role with the teacher's own password.
TEST(TeacherConnectionTest, TheLabsConnectionBecomesTheTeachersWithoutTheStudentsPassword) {
    const std::string lab = "postgresql://trigtest_student:5f0c@server:5433/school?sslmode=verify-full&"
                            "sslrootcert=/etc/trig's\\root.crt";
    const std::string teacher = teacherConnection(lab);
    EXPECT_EQ(teacher.find("5f0c"), std::string::npos) << teacher;
    EXPECT_EQ(teacher.find("trigtest_student"), std::string::npos) << teacher;
    for (const char* part : {"user='trigtest_teacher'", "host='server'", "port='5433'", "dbname='school'",
                             "sslmode='verify-full'", "sslrootcert='/etc/trig\\'s\\\\root.crt'"})
        EXPECT_NE(teacher.find(part), std::string::npos) << part << " in " << teacher;
    // Any other connection is the teacher's own choice.
    for (const std::string& kept : {std::string("postgresql://trigtest_teacher@server/school"),
                                    std::string("postgresql://school_owner:pw@server/school"),
                                    std::string("postgresql://server/school?sslmod=verify-full")})
        EXPECT_EQ(teacherConnection(kept), kept);
}

TEST(TeacherConnectionTest, TheTeacherReadsTheServerThroughTheLabsConnection) {
    if (!TestServer::available()) GTEST_SKIP() << "no test server";
    ServerResultsStore store(teacherConnection(TestServer::lab()));
    const TeacherLogin login = store.open(TestServer::uri("teacher.password"));
    ASSERT_TRUE(login.ok) << login.error;
    const ResultsRead read = store.readResults();
    EXPECT_TRUE(read.snapshot) << read.error;
}

std::string withParameter(const std::string& uri, const std::string& parameter) {
    return uri + (uri.find('?') == std::string::npos ? "?" : "&") + parameter;
}

std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
    std::string changed = text;
    if (const auto at = changed.find(from); at != std::string::npos) changed.replace(at, from.size(), to);
    return changed;
}

std::string labPort() {
    const std::string lab = TestServer::lab();
    const auto colon = lab.find(':', lab.find('@'));
    return lab.substr(colon + 1, lab.find('/', colon) - colon - 1);
}

AnswerSheet keySheet(int variantNumber) {
    AnswerSheet sheet;
    const AnswerKey key = keyFor(variantNumber);
    for (int question = 2; question <= questionCount; ++question)
        sheet.setTicked(AnswerSheet::checkNoFor(question, key.optionFor(question)), true);
    return sheet;
}

class ServerLabStoreTest : public ::testing::Test {
protected:
    void SetUp() override { TRIGTEST_NEEDS_SERVER(); }

    // Registered and logged in on `store`.
    std::string loggedIn(ServerLabStore& store, const std::string& password = "pw") {
        const std::string login = TestServer::unique("sl");
        const RegistrationForm form{"Петров", "Пётр", login, password};
        EXPECT_TRUE(store.registerStudent(form, checkRegistrationForm(form), {}).endProgram);
        EXPECT_TRUE(store.logIn(login, password, {}).openMenu);
        return login;
    }
};

TEST_F(ServerLabStoreTest, RepeatedWrongPasswordsSayHowLongToWait) {
    ServerLabStore store(TestServer::lab(), "pc");
    const std::string login = loggedIn(store, "right");
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(store.logIn(login, "wrong", {}).notice);
    const LoginOutcome slowed = store.logIn(login, "right", {});
    EXPECT_FALSE(slowed.openMenu);
    EXPECT_EQ(slowed.lines, (StatusLines{"", "ИМЯ  НАЙДЕНО", "ВХОД  НЕ  ВЫПОЛНЕН"}));
    ASSERT_TRUE(slowed.notice);
    EXPECT_EQ(slowed.notice->title, "Вход не выполнен");
    const std::string prefix = "Слишком много неверных паролей подряд для логина «" + login +
                               "». Сервер школы примет следующую попытку входа через ";
    EXPECT_TRUE(slowed.notice->text.starts_with(prefix)) << slowed.notice->text;
    EXPECT_TRUE(slowed.notice->text.ends_with(" секунд.") || slowed.notice->text.ends_with(" секунды."))
        << slowed.notice->text;
    // The session of the earlier login is still this seat's.
    EXPECT_EQ(store.student(), login);
}

TEST_F(ServerLabStoreTest, AnAttemptTheServerFinishedIsNotGradedAgain) {
    ServerLabStore store(TestServer::lab(), "kab-7-pc2");
    const std::string login = loggedIn(store);
    const StartedAttempt attempt = store.startAttempt(login);
    ASSERT_TRUE(attempt.drawn);
    EXPECT_GT(attempt.id, 0);
    ASSERT_TRUE(store.finishAttempt(attempt, false, keySheet(attempt.drawn->number), login).graded);
    // Even a window that lost track of it (a finish whose answer did not arrive) is refused.
    const FinishOutcome again = store.finishAttempt(attempt, false, AnswerSheet{}, login);
    EXPECT_TRUE(again.graded);
    EXPECT_TRUE(again.endProgram);
    EXPECT_EQ(again.notice.title, "ВНИМАНИЕ");
    EXPECT_EQ(store.grades(login).lines, (StatusLines{"Полученные Вами оценки: ", "5"}));

    // The server recorded the seat and the variant it drew.
    bool found = false;
    for (const ServerResult& result : TeacherServer(TestServer::teacher()).results()) {
        if (result.login != login) continue;
        found = true;
        EXPECT_EQ(result.host, "kab-7-pc2");
        EXPECT_EQ(result.variant, attempt.drawn->number);
        EXPECT_EQ(result.attempt, attempt.id);
    }
    EXPECT_TRUE(found);
}

TEST_F(ServerLabStoreTest, AConnectionLostBetweenCallsIsOpenedAgain) {
    const std::string name = TestServer::unique("lost");
    ServerLabStore store(withParameter(TestServer::lab(), "application_name=" + name), "pc");
    const std::string login = loggedIn(store);

    PgConnection superuser(TestServer::uri("superuser.uri"));
    const auto backends = [&] {
        return superuser.query("SELECT pid FROM pg_catalog.pg_stat_activity WHERE application_name = $1", {name})
            .rows();
    };
    ASSERT_EQ(backends(), 1);
    superuser.query("SELECT pg_catalog.pg_terminate_backend(pid) FROM pg_catalog.pg_stat_activity "
                    "WHERE application_name = $1",
                    {name});
    for (int i = 0; i < 100 && backends() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(backends(), 0);

    // The session outlives its connection: the student goes on as if nothing happened.
    const HistoryOutcome history = store.grades(login);
    EXPECT_EQ(history.lines, StatusLines{"Полученные Вами оценки: "});
    EXPECT_EQ(history.notice.title, "История  оценок") << history.notice.text;
    const StartedAttempt attempt = store.startAttempt(login);
    ASSERT_TRUE(attempt.drawn) << (attempt.notice ? attempt.notice->text : "");
    EXPECT_TRUE(store.finishAttempt(attempt, false, AnswerSheet{}, login).graded);
}

TEST_F(ServerLabStoreTest, ASlowServerIsToldWithinTheTimeout) {
    ServerLabStore store(TestServer::lab(), "pc", 2);
    const std::string login = loggedIn(store);
    // The owner holds the account's row, so the login's own lock on it waits.
    PgConnection owner(TestServer::owner());
    owner.query("BEGIN");
    owner.query("SELECT id FROM trigtest.accounts WHERE login = $1 FOR UPDATE", {login});
    const auto started = Clock::now();
    const LoginOutcome outcome = store.logIn(login, "pw", {});
    const auto waited = Clock::now() - started;
    owner.query("ROLLBACK");
    EXPECT_FALSE(outcome.openMenu);
    EXPECT_TRUE(outcome.lines.empty());
    ASSERT_TRUE(outcome.notice);
    EXPECT_EQ(outcome.notice->title, "Ошибка связи с сервером школы");
    EXPECT_NE(outcome.notice->text.find("слишком медленно"), std::string::npos) << outcome.notice->text;
    EXPECT_LT(waited, std::chrono::seconds(5));
    // The earlier session is still there.
    EXPECT_EQ(store.grades(login).notice.title, "История  оценок");
}

struct Unusable {
    const char* name;
    std::string (*uri)();
    const char* words;
};

void PrintTo(const Unusable& unusable, std::ostream* out) { *out << unusable.name; }

const Unusable unusableCases[] = {
    {"nothing listens", [] { return replaced(TestServer::lab(), ":" + labPort() + "/", ":1/"); }, "не отвечает"},
    {"no TLS", [] { return replaced(TestServer::lab(), "sslmode=verify-full", "sslmode=disable"); }, "TLS"},
    {"an unknown name", [] { return replaced(TestServer::lab(), "@localhost:", "@no-such-host.invalid:"); },
     "недоступен"},
};

class UnusableLabServerTest : public ::testing::TestWithParam<Unusable> {};

// Nothing is written anywhere instead: there is no folder to fall back on.
TEST_P(UnusableLabServerTest, EveryCallGivesOneRussianNotice) {
    TRIGTEST_NEEDS_SERVER();
    ServerLabStore store(GetParam().uri(), "pc", 3);
    const auto started = Clock::now();

    const LoginOutcome login = store.logIn("ann", "pw", {});
    EXPECT_FALSE(login.openMenu);
    EXPECT_TRUE(login.lines.empty());
    ASSERT_TRUE(login.notice);
    EXPECT_EQ(login.notice->title, "Ошибка связи с сервером школы");
    EXPECT_NE(login.notice->text.find(GetParam().words), std::string::npos) << login.notice->text;

    const RegistrationForm form{"Ф", "И", "ann", "pw"};
    const RegistrationOutcome checked = checkRegistrationForm(form);
    const RegistrationOutcome registration = store.registerStudent(form, checked, {});
    EXPECT_FALSE(registration.endProgram);
    EXPECT_EQ(registration.marks, checked.marks);
    ASSERT_TRUE(registration.notice);
    EXPECT_EQ(registration.notice->text, login.notice->text);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
}

INSTANTIATE_TEST_SUITE_P(Server, UnusableLabServerTest, ::testing::ValuesIn(unusableCases), test::CaseName());

TEST(UnusableLabServerTest, AServerThatHangsIsGivenUpOnAtTheConnectTimeout) {
    TRIGTEST_NEEDS_SERVER();
    const test::SilentListener silent;
    ServerLabStore store(replaced(TestServer::lab(), ":" + labPort() + "/", ":" + std::to_string(silent.port()) + "/"),
                         "pc", 2);
    const auto started = Clock::now();
    const LoginOutcome login = store.logIn("ann", "pw", {});
    const auto waited = Clock::now() - started;
    ASSERT_TRUE(login.notice);
    EXPECT_NE(login.notice->text.find("не ответил вовремя"), std::string::npos) << login.notice->text;
    EXPECT_GE(waited, std::chrono::milliseconds(1500));
    EXPECT_LT(waited, std::chrono::seconds(6));
}

}  // namespace
}  // namespace trigtest
