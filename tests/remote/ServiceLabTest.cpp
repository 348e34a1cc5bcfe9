// Several seats of a lab against one school service at once, as separate processes.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "remote/ServiceLabStore.h"
#include "remote/ServiceResultsStore.h"
#include "support/ChildProcess.h"
#include "support/testService.h"

namespace trigtest {
namespace {

using test::TestService;

constexpr int copies = 8;

std::unique_ptr<ServiceClient> client() {
    return std::make_unique<ServiceClient>(*parseServiceAddress(TestService::url()).address, TestService::ca(), 60);
}

std::unique_ptr<test::ChildProcess> startSeat(std::vector<std::string> args) {
    args.insert(args.begin() + 1, {TestService::url(), TestService::ca()});
    return std::make_unique<test::ChildProcess>(TRIGTEST_REMOTE_SEAT, args);
}

// Starts every command, lets them all go at once, and returns their exit statuses.
std::vector<int> runTogether(const std::vector<std::vector<std::string>>& commands) {
    std::vector<std::unique_ptr<test::ChildProcess>> seats;
    for (std::vector<std::string> command : commands) {
        command.insert(command.begin(), "--sync");
        // The sync flag comes first, the URL and CA after the command's name.
        std::vector<std::string> args{command[0], command[1], TestService::url(), TestService::ca()};
        args.insert(args.end(), command.begin() + 2, command.end());
        seats.push_back(std::make_unique<test::ChildProcess>(TRIGTEST_REMOTE_SEAT, args));
    }
    for (const auto& seat : seats) EXPECT_EQ(seat->receive(), std::optional<char>('r')) << "a seat died early";
    for (const auto& seat : seats) seat->closeInput();
    std::vector<int> statuses;
    for (const auto& seat : seats) statuses.push_back(seat->wait());
    return statuses;
}

// The service's tables as the teacher reads them.
protocol::ResultsAnswer tables() {
    ServiceResultsStore teacher(client(), [] { return TestService::teacherPassword(); });
    EXPECT_TRUE(teacher.open().ok);
    return teacher.client().call<protocol::ResultsAnswer>(protocol::resultsPath, protocol::emptyRequest(),
                                                          teacher.token(), "результаты");
}

std::size_t resultsOf(const std::string& login) {
    std::size_t count = 0;
    for (const protocol::Result& result : tables().results) count += result.login == login;
    return count;
}

void registerOne(const std::string& login, const std::string& password) {
    ServiceLabStore seat(client(), "pc");
    const RegistrationForm form{"Ф", "И", login, password};
    ASSERT_TRUE(seat.registerStudent(form, checkRegistrationForm(form), {}).endProgram);
}

TEST(ServiceLabTest, EightSeatsRegisteringAtOnceLoseAndDuplicateNothing) {
    TRIGTEST_NEEDS_SERVICE();
    constexpr int perCopy = 40;
    const std::string run = TestService::unique("lab") + "-";
    std::vector<std::vector<std::string>> commands;
    for (int copy = 0; copy < copies; ++copy)
        commands.push_back({"register", run + std::to_string(copy) + "-", std::to_string(perCopy)});
    for (const int status : runTogether(commands)) EXPECT_EQ(status, 0);

    std::vector<std::string> logins;
    for (const protocol::Student& student : tables().students) {
        if (student.login.starts_with(run)) logins.push_back(student.login);
    }
    std::set<std::string> expected;
    for (int copy = 0; copy < copies; ++copy) {
        for (int i = 0; i < perCopy; ++i) expected.insert(run + std::to_string(copy) + "-" + std::to_string(i));
    }
    EXPECT_EQ(std::set<std::string>(logins.begin(), logins.end()), expected);
    EXPECT_EQ(logins.size(), expected.size());
    // Every one of them logs in with its own password, not a neighbour's.
    ServiceLabStore seat(client(), "pc");
    for (const std::string& login : std::vector<std::string>{run + "0-0", run + "3-17", run + "7-39"}) {
        EXPECT_TRUE(seat.logIn(login, "pw" + login, {}).openMenu) << login;
        EXPECT_FALSE(seat.logIn(login, "pw" + run + "1-1", {}).openMenu) << login;
    }
}

TEST(ServiceLabTest, OneLoginOnEightSeatsRecordsEveryFinish) {
    TRIGTEST_NEEDS_SERVICE();
    const std::string login = TestService::unique("seats");
    registerOne(login, "pw");
    constexpr int finishes = 25;
    const std::vector<std::vector<std::string>> commands(copies, {"finish", login, "pw", std::to_string(finishes)});
    for (const int status : runTogether(commands)) EXPECT_EQ(status, 0);
    EXPECT_EQ(resultsOf(login), static_cast<std::size_t>(copies * finishes));
}

TEST(ServiceLabTest, ASeatKilledMidwayLosesNothingConfirmed) {
    TRIGTEST_NEEDS_SERVICE();
    const std::string login = TestService::unique("killed");
    registerOne(login, "pw");
    auto seat = startSeat({"finish", login, "pw", "100000"});
    int confirmed = 0;
    while (confirmed < 40 && seat->receive()) ++confirmed;
    EXPECT_EQ(seat->kill(), test::ChildProcess::killedStatus);
    // The seat went on finishing until the kill reached it: its dots of those are still in
    // the pipe.
    while (seat->receive()) ++confirmed;
    // The dots the seat wrote after its finishes were confirmed; one more may have landed
    // before its dot was written.
    const std::size_t recorded = resultsOf(login);
    EXPECT_GE(recorded, static_cast<std::size_t>(confirmed));
    EXPECT_LE(recorded, static_cast<std::size_t>(confirmed) + 1);
}

}  // namespace
}  // namespace trigtest
