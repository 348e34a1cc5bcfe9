// Several seats of a lab against one school server at once, as separate processes.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "server/PgConnection.h"
#include "server/ServerStore.h"
#include "support/ChildProcess.h"
#include "testServer.h"

namespace trigtest {
namespace {

using test::TestServer;

constexpr int copies = 8;
constexpr int perCopy = 100;

std::unique_ptr<test::ChildProcess> startHelper(const std::vector<std::string>& args) {
    return std::make_unique<test::ChildProcess>(TRIGTEST_SERVER_HELPER, args);
}

// Starts every command, lets them all go at once, and returns their exit statuses.
std::vector<int> runTogether(const std::vector<std::vector<std::string>>& commands) {
    std::vector<std::unique_ptr<test::ChildProcess>> helpers;
    for (std::vector<std::string> command : commands) {
        command.insert(command.begin(), "--sync");
        helpers.push_back(startHelper(command));
    }
    for (const auto& helper : helpers) EXPECT_EQ(helper->receive(), std::optional<char>('r')) << "a helper died early";
    for (const auto& helper : helpers) helper->closeInput();
    std::vector<int> statuses;
    for (const auto& helper : helpers) statuses.push_back(helper->wait());
    return statuses;
}

std::vector<std::string> column(const std::string& sql, const std::vector<PgParam>& params) {
    PgConnection owner(TestServer::owner());
    const PgResult rows = owner.query(sql.c_str(), params);
    std::vector<std::string> values;
    for (int row = 0; row < rows.rows(); ++row) values.push_back(rows.text(row, 0));
    return values;
}

TEST(ServerLabTest, EightSeatsRegisteringAtOnceLoseAndDuplicateNothing) {
    TRIGTEST_NEEDS_SERVER();
    const std::string run = TestServer::unique("lab") + "-";
    std::vector<std::vector<std::string>> commands;
    for (int copy = 0; copy < copies; ++copy) {
        commands.push_back({"register", TestServer::lab(), run + std::to_string(copy) + "-", std::to_string(perCopy)});
    }
    for (const int status : runTogether(commands)) EXPECT_EQ(status, 0);

    const auto logins = column("SELECT login FROM trigtest.accounts WHERE starts_with(login, $1) ORDER BY login", {run});
    std::set<std::string> expected;
    for (int copy = 0; copy < copies; ++copy) {
        for (int i = 0; i < perCopy; ++i) expected.insert(run + std::to_string(copy) + "-" + std::to_string(i));
    }
    EXPECT_EQ(std::set<std::string>(logins.begin(), logins.end()), expected);
    EXPECT_EQ(logins.size(), expected.size());
    // Every one of them logs in with its own password, not a neighbour's.
    ServerStore store(TestServer::lab());
    for (const std::string& login : std::vector<std::string>{run + "0-0", run + "3-57", run + "7-99"}) {
        EXPECT_EQ(store.logIn(login, "pw" + login, "pc").status, ServerLogin::Status::LoggedIn) << login;
        EXPECT_EQ(store.logIn(login, "pw" + run + "1-1", "pc").status, ServerLogin::Status::WrongPassword) << login;
    }
}

TEST(ServerLabTest, OneLoginOnEightSeatsRecordsEveryFinish) {
    TRIGTEST_NEEDS_SERVER();
    const std::string login = TestServer::unique("seats");
    ASSERT_EQ(ServerStore(TestServer::lab()).registerStudent("Ф", "И", login, "pw"), ServerRegistration::Registered);
    constexpr int finishes = 25;
    std::vector<std::vector<std::string>> commands(copies, {"finish", TestServer::lab(), login, "pw", std::to_string(finishes)});
    for (const int status : runTogether(commands)) EXPECT_EQ(status, 0);
    const auto grades = column(
        "SELECT t.grade FROM trigtest.attempts t JOIN trigtest.accounts a ON a.id = t.account_id "
        "WHERE a.login = $1 AND t.finished_at IS NOT NULL", {login});
    EXPECT_EQ(grades.size(), static_cast<std::size_t>(copies * finishes));
}

TEST(ServerLabTest, ASeatKilledMidwayLosesNothingConfirmed) {
    TRIGTEST_NEEDS_SERVER();
    const std::string login = TestServer::unique("killed");
    ASSERT_EQ(ServerStore(TestServer::lab()).registerStudent("Ф", "И", login, "pw"), ServerRegistration::Registered);
    auto helper = startHelper({"finish", TestServer::lab(), login, "pw", "100000"});
    int confirmed = 0;
    while (confirmed < 40 && helper->receive()) ++confirmed;
    EXPECT_EQ(helper->kill(), test::ChildProcess::killedStatus);
    // The helper went on finishing until the kill reached it: its dots of those are still in
    // the pipe.
    while (helper->receive()) ++confirmed;
    // The dots the helper wrote after its finishes were confirmed; one more may have landed
    // before its dot was written.
    const auto finished = column(
        "SELECT count(*) FROM trigtest.attempts t JOIN trigtest.accounts a ON a.id = t.account_id "
        "WHERE a.login = $1 AND t.finished_at IS NOT NULL", {login});
    const int recorded = std::stoi(finished.at(0));
    EXPECT_GE(recorded, confirmed);
    EXPECT_LE(recorded, confirmed + 1);
}

}  // namespace
}  // namespace trigtest
