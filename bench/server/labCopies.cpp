/*
 * Runs many seats at once as separate processes and collects their times. In the parent, runCopies
 * starts the children, waits until each has written 'r', then closes their inputs to let them go.
 * In a child, runSeatCopy picks a store, registers the account untimed, waits for that signal, and
 * repeats seatRound on the LabStore interface, so both stores go through the same steps. The times
 * come back through one text file a copy, and the exit status tells whether anything failed.
 */
#include "labCopies.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "benchStores.h"
#include "lab/FolderLabStore.h"
#include "remote/ServiceLabStore.h"
#include "store/RecordStore.h"
#include "support/ChildProcess.h"

namespace trigtest::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string passwordOf(const std::string& login) { return "pw-" + login; }

// The flush is needed because output to a pipe is buffered: without it the parent would wait for
// the 'r' while this copy waits for the end of input. Bytes that arrive before that end are
// dropped.
void waitForStart() {
    std::fputc('r', stdout);
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
}

// The times of one copy, by operation; a failure is reported and counted, and the copy goes
// on with its next round.
class SeatTimes {
public:
    // The time is stored before the caller looks at the result, so an operation that reports
    // failure still counts among the times; one that throws leaves none. The call must return a
    // value.
    template <typename Call>
    auto operator()(const std::string& operation, Call&& call) {
        const auto start = Clock::now();
        auto result = call();
        m_times[operation].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        return result;
    }
    // Returns false so that seatRound can report a failure and leave the round in one statement.
    bool fail(const std::string& login, const std::string& operation, const std::string& reason) {
        std::fprintf(stderr, "%s, %s: %s\n", login.c_str(), operation.c_str(), reason.c_str());
        ++m_failures;
        return false;
    }
    // One line an operation, its name first, as in "login 12.5 13.1"; runCopies reads this form
    // back, so names must hold no spaces. The status is 0 only when no operation failed and the
    // stream is still good after writing.
    int write(const std::string& path) const {
        std::ofstream out(path, std::ios::trunc);
        for (const auto& [operation, times] : m_times) {
            out << operation;
            for (const double ms : times) out << ' ' << ms;
            out << '\n';
        }
        return m_failures == 0 && out ? 0 : 1;
    }

private:
    std::map<std::string, std::vector<double>> m_times;
    int m_failures = 0;
};

// One round at a seat, whichever store it is; false after a failure.
bool seatRound(LabStore& store, const std::string& login, int round, SeatTimes& time) {
    // The student returned here is passed to the start, the finish and the grades, so the order of
    // the steps is fixed. A failed step ends the round at once, without the logout.
    const LoginOutcome in = time("login", [&] { return store.logIn(login, passwordOf(login), {}); });
    if (!in.openMenu) return time.fail(login, "login", in.notice ? in.notice->text : "not logged in");
    const StartedAttempt attempt = time("start", [&] { return store.startAttempt(in.student); });
    if (!attempt.drawn)
        return time.fail(login, "start", attempt.notice ? attempt.notice->text : "no variant");
    const FinishOutcome finish =
        time("finish", [&] { return store.finishAttempt(attempt, false, sheetFor(round), in.student); });
    if (!finish.graded) return time.fail(login, "finish", finish.notice.text);
    // Round 0 expects 2 lines and round 19 expects 21, which holds only for an account that was
    // new at round 0 and has had a grade from every round since.
    const HistoryOutcome grades = time("grades", [&] { return store.grades(in.student); });
    // The heading line, then one line a grade.
    if (grades.lines.size() != static_cast<std::size_t>(round + 2))
        return time.fail(login, "grades", grades.notice.text);
    const LogoutOutcome out = time("logout", [&] { return store.logOut(); });
    if (out.notice) return time.fail(login, "logout", out.notice->text);
    return true;
}

int folderSeat(const std::string& folder, const std::string& seat, const std::string& login,
               const std::string& hash, int rounds, const std::string& out) {
    RecordStore records{fs::path(folder)};
    records.setSeatDirectory(fs::path(seat));
    // One cost serves both the registration and the store's logins. Any word other than "minimal"
    // selects the interactive cost.
    const HashCost cost = hash == "minimal" ? HashCost::minimal() : HashCost::interactive();
    FolderLabStore store(records, timeOfDayUniform, cost);
    const RegistrationForm form{"Фамилия", "Имя", login, passwordOf(login)};
    // Returning before waitForStart means no 'r' is sent, and runCopies then gives up the whole
    // run.
    if (!registerAccount(records, form, cost).endProgram) {
        std::fprintf(stderr, "%s: not registered\n", login.c_str());
        return 1;
    }
    waitForStart();
    SeatTimes time;
    // The result of a round is not needed here: SeatTimes has counted the failure, and write turns
    // it into the exit status.
    for (int round = 0; round < rounds; ++round) seatRound(store, login, round, time);
    return time.write(out);
}

int serviceSeat(const std::string& url, const std::string& ca, const std::string& login, int rounds,
                const std::string& out) {
    const ParsedServiceAddress address = parseServiceAddress(url);
    // Caught in runSeatCopy, which prints the problem and returns 1.
    if (!address.address) throw std::runtime_error(address.problem);
    ServiceLabStore store(std::make_unique<ServiceClient>(*address.address, ca), login);
    const RegistrationForm form{"Фамилия", "Имя", login, passwordOf(login)};
    const RegistrationOutcome registered = store.registerStudent(form, checkRegistrationForm(form), {});
    if (!registered.endProgram) {
        std::fprintf(stderr, "%s: not registered: %s\n", login.c_str(),
                     registered.notice ? registered.notice->text.c_str() : "");
        return 1;
    }
    waitForStart();
    SeatTimes time;
    for (int round = 0; round < rounds; ++round) seatRound(store, login, round, time);
    return time.write(out);
}

}  // namespace

int runSeatCopy(const std::vector<std::string>& arguments) {
    try {
        // The count includes the kind itself: "service" and five values here, "folder" and six
        // below. A wrong count or kind falls through to the usage text and status 2, while a
        // ROUNDS that is no number makes std::stoi throw and gives 1.
        if (arguments.size() == 6 && arguments[0] == "service")
            return serviceSeat(arguments[1], arguments[2], arguments[3], std::stoi(arguments[4]), arguments[5]);
        if (arguments.size() == 7 && arguments[0] == "folder")
            return folderSeat(arguments[1], arguments[2], arguments[3], arguments[4], std::stoi(arguments[5]),
                              arguments[6]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "seat: %s\n", error.what());
        return 1;
    }
    std::fputs("usage: --seat service URL CA LOGIN ROUNDS OUT | --seat folder STORE SEAT LOGIN HASH ROUNDS OUT\n",
               stderr);
    return 2;
}

CopiesOutcome runCopies(const fs::path& program, const std::vector<std::vector<std::string>>& copies,
                        const fs::path& work) {
    CopiesOutcome outcome;
    fs::create_directories(work);
    std::vector<std::unique_ptr<test::ChildProcess>> children;
    std::vector<fs::path> outputs;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        // The index in the name keeps the copies from writing over each other's times.
        outputs.push_back(work / ("copy" + std::to_string(i) + ".times"));
        std::vector<std::string> arguments{"--seat"};
        arguments.insert(arguments.end(), copies[i].begin(), copies[i].end());
        // OUT goes last, where runSeatCopy expects it, so the caller's entries must leave it out.
        arguments.push_back(outputs.back().string());
        children.push_back(std::make_unique<test::ChildProcess>(program, arguments));
    }
    // Every copy must be ready before any input is closed; otherwise the early ones would run
    // while others still register, and the load would not be simultaneous.
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i]->receive() != 'r') {
            outcome.error = "copy " + std::to_string(i) + " did not get ready";
            return outcome;  // the others are killed with their handles
        }
    }
    for (const auto& child : children) child->closeInput();
    for (std::size_t i = 0; i < children.size(); ++i) {
        // A copy writes its times just before it exits, so the wait must come before the file is
        // read. A copy counts once however many operations failed, and its times are still
        // gathered; a missing file adds none.
        if (children[i]->wait() != 0) ++outcome.failedCopies;
        std::ifstream in(outputs[i]);
        for (std::string line; std::getline(in, line);) {
            std::istringstream values(line);
            std::string operation;
            values >> operation;
            for (double ms; values >> ms;) outcome.milliseconds[operation].push_back(ms);
        }
    }
    return outcome;
}

}  // namespace trigtest::bench
