/*
 * Runs several copies of the program against one shared folder and checks that no record is lost,
 * mixed up or cut short. Most tests start helper processes that report when they are ready and
 * begin when their input is closed, so that they compete for the store's lock at the same moment.
 * Afterwards the test reads the files itself, through its own RecordStore, and compares them with
 * what the helpers were told to do. Two tests use several RecordStore objects in one process
 * instead: one for two seats sharing a store, one for a store that is held by another copy.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/PasswordHash.h"
#include "accounts/logIn.h"
#include "accounts/registerAccount.h"
#include "common/utf8Path.h"
#include "lab/labAccounts.h"
#include "quiz/listGrades.h"
#include "quiz/testAttempt.h"
#include "store/RecordStore.h"
#include "store/attemptLog.h"
#include "store/storeFiles.h"
#include "store/storeRecords.h"
#include "support/ChildProcess.h"
#include "support/TempStore.h"

namespace trigtest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// With perCopy this makes 800 operations in the registering and finishing tests, a total they also
// expect in the counter files.
constexpr int copies = 8;
constexpr int perCopy = 100;

// The exit status of the helper's register-one command when the login exists already; 0 means that
// it was registered.
constexpr int loginTaken = 3;

// Returned through a pointer so that running processes can be kept in a vector.
// TRIGTEST_LAB_HELPER is a macro that has to be defined by the build and names the helper program.
std::unique_ptr<test::ChildProcess> startHelper(const std::vector<std::string>& args) {
    return std::make_unique<test::ChildProcess>(TRIGTEST_LAB_HELPER, args);
}

// Starts every command as a helper, lets them all go at once when all of them are ready, and
// returns their exit statuses.
std::vector<int> runTogether(const std::vector<std::vector<std::string>>& commands) {
    std::vector<std::unique_ptr<test::ChildProcess>> helpers;
    // Takes a copy of the command, because "--sync" is put in front of it.
    for (std::vector<std::string> command : commands) {
        command.insert(command.begin(), "--sync");
        helpers.push_back(startHelper(command));
    }
    // A copy that dies early closes its output, so this never waits for one that is gone.
    for (const auto& helper : helpers) EXPECT_TRUE(helper->receive().has_value()) << "a helper died early";
    // The closed input is the signal to go. It is sent in a loop of its own, after all helpers
    // have reported, or the first ones would be done before the last had started.
    for (const auto& helper : helpers) helper->closeInput();
    std::vector<int> statuses;
    // Waits in the order of the commands, so status i belongs to command i; a caller uses this to
    // find out which copy won.
    for (const auto& helper : helpers) statuses.push_back(helper->wait());
    return statuses;
}

// Lists bare names, so that a comparison with the expected set also shows temporary files left
// behind.
std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// Collects the values in file order. The callback returns true to go on to the next value, and
// each view is copied into a string that outlives the call.
std::vector<std::string> allValues(RecordStore& store, const char* file) {
    std::vector<std::string> values;
    store.forEachValue(file, std::nullopt, [&](std::string_view value) {
        values.emplace_back(value);
        return true;
    });
    return values;
}

// What the folder holds once accounts exist and nothing else has happened. The lock file belongs
// to it, because it stays after the lock is released.
const std::set<std::string> accountFiles{files::accountCounter, files::logins,     files::passwords,
                                         files::surnames,       files::firstNames, RecordStore::lockFileName};

class LabTest : public ::testing::Test {
protected:
    std::string store() const { return utf8Of(m_temp.directory()); }
    // Gives the raw bytes, with the spaces and the line end that allValues strips: a counter of
    // one reads " 1 \r\n" here and "1" there.
    std::string counterBytes(const char* file) const { return m_temp.read(file); }

    test::TempStore m_temp;
    // A reference into m_temp, which therefore has to be declared first.
    RecordStore& m_store = m_temp.store();
};

TEST_F(LabTest, EightCopiesRegisterAtOnce) {
    std::vector<std::vector<std::string>> commands;
    std::set<std::string> expected;
    for (int copy = 0; copy < copies; ++copy) {
        // Gives each copy logins of its own: copy 3 registers c3n0 to c3n99, so no registration
        // here may fail for a taken login.
        const std::string prefix = "c" + std::to_string(copy) + "n";
        commands.push_back({"register", store(), prefix, std::to_string(perCopy)});
        for (int i = 0; i < perCopy; ++i) expected.insert(prefix + std::to_string(i));
    }
    for (int status : runTogether(commands)) EXPECT_EQ(status, 0);

    const std::size_t total = copies * perCopy;
    // The counter was rewritten last each time: nothing of the counting lines is left over.
    EXPECT_EQ(counterBytes(files::accountCounter), " " + std::to_string(total) + " \r\n");
    EXPECT_EQ(namesIn(m_temp.directory()), accountFiles);

    const std::vector<std::string> logins = allValues(m_store, files::logins);
    const std::vector<std::string> passwords = allValues(m_store, files::passwords);
    const std::vector<std::string> surnames = allValues(m_store, files::surnames);
    const std::vector<std::string> firstNames = allValues(m_store, files::firstNames);
    // Fatal, because the loop below indexes all four lists with the same i.
    ASSERT_EQ(logins.size(), total);
    ASSERT_EQ(passwords.size(), total);
    ASSERT_EQ(surnames.size(), total);
    ASSERT_EQ(firstNames.size(), total);
    // Together with the size checked above this rules out duplicates: 800 lines that form a set of
    // 800 expected logins hold each of them once.
    EXPECT_EQ(std::set<std::string>(logins.begin(), logins.end()), expected);
    // Line i of every file is the same account's.
    for (std::size_t i = 0; i < total; ++i) {
        // The form is worked out from the login alone, so the order in which the copies got their
        // turns does not matter.
        const RegistrationForm form = lab::formFor(logins[i]);
        EXPECT_EQ(surnames[i], form.surname) << "line " << i + 1;
        EXPECT_EQ(firstNames[i], form.firstName) << "line " << i + 1;
        EXPECT_TRUE(passwordMatches(passwords[i], form.password)) << "line " << i + 1;
        // Tries the password of the account on the next line, which would match if the lines had
        // shifted by one. The remainder makes the last line use the first one's.
        EXPECT_FALSE(passwordMatches(passwords[i], lab::passwordOf(logins[(i + 1) % total])))
            << "line " << i + 1;
    }

    // The program itself finds them: each login with its own password and no other.
    for (const std::string& login :
         {std::string("c0n0"), std::string("c3n7"), "c7n" + std::to_string(perCopy - 1)}) {
        EXPECT_TRUE(logIn(m_store, login, lab::passwordOf(login), HashCost::minimal()).openMenu) << login;
        // The login c1n1 is not among the three tried, so its password is wrong for each of them.
        EXPECT_FALSE(logIn(m_store, login, lab::passwordOf("c1n1"), HashCost::minimal()).openMenu) << login;
    }
}

TEST_F(LabTest, EightCopiesFinishAtOnce) {
    // A folder for each copy, where it keeps its own current user; with one shared fam.erm the
    // copies would overwrite each other's student.
    std::vector<test::TempDir> seats(copies);
    std::vector<std::vector<std::string>> commands;
    for (int copy = 0; copy < copies; ++copy) {
        const std::string login = "st" + std::to_string(copy);
        // The accounts are made one after another before the helpers start, so that only finishing
        // is done in competition.
        ASSERT_TRUE(registerAccount(m_store, lab::formFor(login), HashCost::minimal()).endProgram);
        commands.push_back({"finish", store(), utf8Of(seats[copy].path()), login, std::to_string(perCopy)});
    }
    for (int status : runTogether(commands)) EXPECT_EQ(status, 0);

    const std::size_t total = copies * perCopy;
    EXPECT_EQ(counterBytes(files::resultCounter), " " + std::to_string(total) + " \r\n");
    std::set<std::string> names = accountFiles;
    names.insert({files::resultCounter, files::results, attemptLogFile});
    EXPECT_EQ(namesIn(m_temp.directory()), names) << "fam.erm belongs in the seats' folders";

    const std::vector<std::string> log = allValues(m_store, files::results);
    // Two lines for each result, login and grade, so 800 results make 1600 lines.
    ASSERT_EQ(log.size(), 2 * total);
    // Each result's details were written under its own lock: every one is there, on its result.
    const AttemptDetails details = readAttemptDetails(m_store, readResults(m_store));
    EXPECT_EQ(details.leftOut, 0U);
    for (std::size_t i = 0; i < total; ++i) {
        ASSERT_TRUE(details.byResult[i].has_value()) << "result " << i + 1;
        EXPECT_EQ(details.byResult[i]->grade, log[2 * i + 1]);
    }
    // One copy finishes its tests in order, so its grades are in order in the log too.
    std::map<std::string, std::vector<std::string>> grades;
    // Steps over login and grade together and sorts the grades by student, keeping their order in
    // the file.
    for (std::size_t i = 0; i < log.size(); i += 2) grades[log[i]].push_back(log[i + 1]);
    std::vector<std::string> expected;
    for (int i = 0; i < perCopy; ++i) expected.push_back(lab::gradeFor(i));
    EXPECT_EQ(grades.size(), static_cast<std::size_t>(copies));
    for (int copy = 0; copy < copies; ++copy) {
        const std::string login = "st" + std::to_string(copy);
        EXPECT_EQ(grades[login], expected) << login;
        EXPECT_EQ(test::fileBytes(seats[copy].path() / files::currentUser), login + "\r\n");

        // A store opened as that seat would open it: shared records from the common folder, the
        // current user from the seat's own.
        RecordStore seat(m_temp.directory());
        seat.setSeatDirectory(seats[copy].path());
        const HistoryOutcome history = listGrades(seat, login);
        // A heading line and one line for each of the student's 100 results.
        EXPECT_EQ(history.lines.size(), 1u + perCopy) << login;
    }
}

// Starts and finishes from eight seats at once: every start is in the log once, whole, and each
// finish ends its own attempt's start, so the unfinished ones are exactly those never finished.
TEST_F(LabTest, EightCopiesStartAtOnce) {
    // Stays below 60, so the stamps of one copy differ in the second alone and the minute remains
    // 0.
    constexpr int attempts = 50;
    std::vector<test::TempDir> seats(copies);
    std::vector<std::vector<std::string>> commands;
    for (int copy = 0; copy < copies; ++copy) {
        const std::string login = "st" + std::to_string(copy);
        ASSERT_TRUE(registerAccount(m_store, lab::formFor(login), HashCost::minimal()).endProgram);
        commands.push_back({"start", store(), utf8Of(seats[copy].path()), login, std::to_string(attempts)});
    }
    for (int status : runTogether(commands)) EXPECT_EQ(status, 0);

    // Attempt i of a copy is told apart by its stamp: minute i / 60, second i % 60.
    std::map<std::string, std::multiset<int>> started;
    std::size_t starts = 0;
    const std::vector<std::string> log = allValues(m_store, attemptLogFile);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), attemptLogHeader());
    for (std::size_t i = 1; i < log.size(); ++i) {
        const std::optional<AttemptStart> start = parseAttemptStartLine(log[i]);
        if (!start) {
            // Starts and finishes of different copies are interleaved, so a line has to parse as
            // one or the other; two writes that ran into each other would parse as neither.
            EXPECT_TRUE(parseAttemptLine(log[i])) << "line " << i + 1 << " is neither a start nor a finish";
            continue;
        }
        ++starts;
        // Turns the stamp back into the attempt's number: minute 0 and second 7 give attempt 7,
        // whose variant must be 7 % variantCount + 1.
        const int attempt = start->time.minute * 60 + start->time.second;
        EXPECT_EQ(start->variant, attempt % variantCount + 1) << start->login << " #" << attempt;
        // A multiset, so that a start written twice is noticed and not absorbed.
        started[start->login].insert(attempt);
    }
    EXPECT_EQ(starts, static_cast<std::size_t>(copies * attempts));
    std::multiset<int> each;
    for (int i = 0; i < attempts; ++i) each.insert(i);
    for (int copy = 0; copy < copies; ++copy) EXPECT_EQ(started["st" + std::to_string(copy)], each) << copy;

    const AttemptDetails details = readAttemptDetails(m_store, readResults(m_store));
    EXPECT_EQ(details.leftOut, 0U);
    // Half of the attempts are finished, the even ones: 8 copies with 50 attempts each leave 200
    // results.
    ASSERT_EQ(details.byResult.size(), static_cast<std::size_t>(copies * attempts / 2));
    for (const auto& record : details.byResult) EXPECT_TRUE(record.has_value());
    std::map<std::string, std::multiset<int>> unfinished;
    for (const AttemptStart& start : readUnfinishedAttempts(m_store))
        unfinished[start.login].insert(start.time.minute * 60 + start.time.second);
    // The attempts that were begun and not finished, 1, 3, 5 up to 49. A finish that ended the
    // wrong start would change this set for its student.
    std::multiset<int> odd;
    for (int i = 1; i < attempts; i += 2) odd.insert(i);
    EXPECT_EQ(unfinished.size(), static_cast<std::size_t>(copies));
    for (int copy = 0; copy < copies; ++copy) EXPECT_EQ(unfinished["st" + std::to_string(copy)], odd) << copy;
}

TEST_F(LabTest, EightCopiesRegisteringOneLoginMakeOneAccount) {
    std::vector<std::vector<std::string>> commands;
    // The copies want the same login with different passwords, so the stored password tells
    // afterwards whose registration was kept.
    for (int copy = 0; copy < copies; ++copy)
        commands.push_back({"register-one", store(), "same", "pw" + std::to_string(copy)});
    const std::vector<int> statuses = runTogether(commands);

    // No copy has succeeded yet. Which one will is left to chance, so the test asks for exactly
    // one winner and not for a certain one.
    int winner = -1;
    for (int copy = 0; copy < copies; ++copy) {
        if (statuses[copy] == 0) {
            EXPECT_EQ(winner, -1) << "copies " << winner << " and " << copy << " were both told success";
            winner = copy;
        } else {
            EXPECT_EQ(statuses[copy], loginTaken) << "copy " << copy;
        }
    }
    ASSERT_NE(winner, -1) << "nobody registered";
    // The refused ones wrote nothing, the counter included.
    EXPECT_EQ(allValues(m_store, files::accountCounter), std::vector<std::string>{"1"});
    EXPECT_EQ(allValues(m_store, files::logins), std::vector<std::string>{"same"});
    const std::vector<std::string> passwords = allValues(m_store, files::passwords);
    ASSERT_EQ(passwords.size(), 1u);
    // The stored password must match the copy that was told it had succeeded, and none of the
    // other seven.
    for (int copy = 0; copy < copies; ++copy)
        EXPECT_EQ(passwordMatches(passwords[0], "pw" + std::to_string(copy)), copy == winner) << copy;
    EXPECT_EQ(allValues(m_store, files::surnames).size(), 1u);
    EXPECT_EQ(allValues(m_store, files::firstNames).size(), 1u);
}

// Readers that never pause must not keep a writer out: with the plain lock a new reader got in
// while the writer waited, and the writer was told the files were busy after 10 s.
TEST_F(LabTest, AWriterGetsInAmongBackToBackReaders) {
    constexpr int readers = 8;
    ASSERT_TRUE(registerAccount(m_store, lab::formFor("reader"), HashCost::minimal()).endProgram);
    ASSERT_TRUE(registerAccount(m_store, lab::formFor("writer"), HashCost::minimal()).endProgram);
    test::TempDir seat;
    test::TempDir stop;
    const std::string stopFile = utf8Of(stop.path() / "stop");

    std::vector<std::unique_ptr<test::ChildProcess>> readerCopies;
    // These readers go on until the stop file appears, so they are still at work for as long as
    // the writer needs.
    for (int i = 0; i < readers; ++i)
        readerCopies.push_back(startHelper({"--sync", "read", store(), "reader", stopFile}));
    // The lock's real wait: a writer kept out for longer fails.
    const auto writer = startHelper(
        {"--sync", "--lock-timeout-ms", "10000", "finish", store(), utf8Of(seat.path()), "writer", "5"});
    for (const auto& reader : readerCopies)
        ASSERT_TRUE(reader->receive().has_value()) << "a reader died early";
    ASSERT_TRUE(writer->receive().has_value()) << "the writer died early";
    // The readers are let go before the writer, so that it meets a lock already in use.
    for (const auto& reader : readerCopies) reader->closeInput();
    writer->closeInput();

    // Waited for before the stop file is written. Stopping the readers first would let the writer
    // in without competition, and waiting for them first would never end.
    EXPECT_EQ(writer->wait(), 0) << "the writer did not get in";
    test::writeBytes(stop.path() / "stop", "");
    for (const auto& reader : readerCopies) EXPECT_EQ(reader->wait(), 0);
    // Five finished tests with two lines each.
    EXPECT_EQ(allValues(m_store, files::results).size(), 10u);
}

// The sizes of the two sides, and which of them keeps on without a pause while the other has a set
// amount of work.
struct Crowd {
    const char* name;
    int writers;
    int readers;
    bool writersKeepOn;  // else the readers keep on, and the writers have a few tests to finish
};

void PrintTo(const Crowd& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to LabTest through WithParamInterface, because LabTest already derives from
// ::testing::Test.
class FairTurnsTest : public LabTest, public ::testing::WithParamInterface<Crowd> {};

// Whichever side keeps on back to back, the other side gets its turns and is never told the
// files are busy (the program's own lock timeout). How long they wait is the benchmark's.
TEST_P(FairTurnsTest, TheOtherSideGetsItsTurns) {
    const Crowd& c = GetParam();
    ASSERT_TRUE(registerAccount(m_store, lab::formFor("reader"), HashCost::minimal()).endProgram);
    test::TempDir stop;
    const std::string stopFile = utf8Of(stop.path() / "stop");
    // Given to the side that has to get its turns. If that side is kept out for longer than 10
    // seconds, its helper fails and the exit status shows it.
    const std::string timeout = "10000";
    std::vector<test::TempDir> seats(static_cast<std::size_t>(c.writers));
    std::vector<std::unique_ptr<test::ChildProcess>> writers;
    std::vector<std::unique_ptr<test::ChildProcess>> readers;
    for (int i = 0; i < c.writers; ++i) {
        const std::string login = "writer" + std::to_string(i);
        ASSERT_TRUE(registerAccount(m_store, lab::formFor(login), HashCost::minimal()).endProgram);
        const std::string seat = utf8Of(seats[static_cast<std::size_t>(i)].path());
        // Writers that keep on run until the stop file appears; otherwise each has five tests to
        // finish.
        writers.push_back(
            c.writersKeepOn
                ? startHelper({"--sync", "finish-until", store(), seat, login, stopFile})
                : startHelper({"--sync", "--lock-timeout-ms", timeout, "finish", store(), seat, login, "5"}));
    }
    for (int i = 0; i < c.readers; ++i) {
        // The mirror image of the writers: a fixed 100 reads if the writers keep on, else reading
        // until the stop file appears.
        readers.push_back(c.writersKeepOn ? startHelper({"--sync", "--lock-timeout-ms", timeout, "read-times",
                                                         store(), "reader", "100"})
                                          : startHelper({"--sync", "read", store(), "reader", stopFile}));
    }
    for (const auto& copy : writers) ASSERT_TRUE(copy->receive().has_value()) << "a writer died early";
    for (const auto& copy : readers) ASSERT_TRUE(copy->receive().has_value()) << "a reader died early";
    for (const auto& copy : writers) copy->closeInput();
    for (const auto& copy : readers) copy->closeInput();

    // From here on both kinds of crowd are handled alike: first wait for the side with a set
    // amount of work, then stop the other side and wait for it.
    auto& waited = c.writersKeepOn ? readers : writers;
    auto& keptOn = c.writersKeepOn ? writers : readers;
    for (const auto& copy : waited) EXPECT_EQ(copy->wait(), 0) << "a copy did not get its turns";
    test::writeBytes(stop.path() / "stop", "");
    for (const auto& copy : keptOn) EXPECT_EQ(copy->wait(), 0);
    // Readers quick enough may be done before any writer has finished a test.
    const std::size_t results = m_store.countValues(files::results);
    if (!c.writersKeepOn) {
        // The exact number is known only if the writers had a set amount of work: one writer with
        // five tests leaves 10 lines.
        EXPECT_EQ(results, 2u * 5u * static_cast<std::size_t>(c.writers));
    }
    // A result is two lines, so an odd number would mean a login without its grade.
    EXPECT_EQ(results % 2, 0u) << "a finish was cut short";
}

INSTANTIATE_TEST_SUITE_P(Crowds, FairTurnsTest,
                         ::testing::Values(Crowd{"FourWritersFourReaders", 4, 4, true},
                                           Crowd{"OneWriterSixteenReaders", 1, 16, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LabTest, ACopyKilledHoldingTheLockKeepsNobodyOut) {
    // The helper reports once it has the lock and part of an account written, and then stays there
    // until it is killed.
    const auto holder = startHelper({"hold", store()});
    ASSERT_TRUE(holder->receive().has_value()) << "the holder died before it held the lock";

    // With no time to wait, the next call answers at once whether the lock is taken; it has to
    // fail, or the rest of the test would prove nothing.
    m_store.setLockTimeout(0ms);
    EXPECT_THROW(m_store.lockShared(), StoreError) << "the holder holds no lock";
    // Killed, so the helper has no chance to release the lock or tidy up; the system frees the
    // lock when the process ends.
    EXPECT_EQ(holder->kill(), test::ChildProcess::killedStatus);

    // Started without "--sync", so it begins at once. It has to get the lock and deal with the
    // half-written account before it can add its own.
    EXPECT_EQ(startHelper({"--lock-timeout-ms", "5000", "register-one", store(), "after", "pw"})->wait(), 0);
    // The half-written account of the killed copy is gone, the new one complete.
    EXPECT_EQ(counterBytes(files::accountCounter), " 1 \r\n");
    for (const char* file : {files::logins, files::surnames, files::firstNames})
        EXPECT_EQ(allValues(m_store, file).size(), 1u) << file;
    EXPECT_EQ(allValues(m_store, files::logins), std::vector<std::string>{"after"});
    EXPECT_TRUE(logIn(m_store, "after", "pw", HashCost::minimal()).openMenu);
}

TEST_F(LabTest, TwoSeatsOnOneStoreRecordTheirOwnStudents) {
    for (const char* login : {"ann", "bob"})
        ASSERT_TRUE(registerAccount(m_store, lab::formFor(login), HashCost::minimal()).endProgram);
    test::TempDir seatA;
    test::TempDir seatB;
    // Two stores on one folder within the same process, each with a seat folder of its own, stand
    // for two computers.
    RecordStore a(m_temp.directory());
    RecordStore b(m_temp.directory());
    a.setSeatDirectory(seatA.path());
    b.setSeatDirectory(seatB.path());
    ASSERT_TRUE(logIn(a, "ann", lab::passwordOf("ann"), HashCost::minimal()).openMenu);
    ASSERT_TRUE(logIn(b, "bob", lab::passwordOf("bob"), HashCost::minimal()).openMenu);

    // The finishes alternate between the seats with different sheets, so a result recorded for the
    // wrong student would show in the login or in the grade.
    EXPECT_TRUE(finishTest(a, 1, false, lab::sheetFor(0), "ann").graded);
    EXPECT_TRUE(finishTest(b, 1, false, lab::sheetFor(1), "bob").graded);
    EXPECT_TRUE(finishTest(a, 1, false, lab::sheetFor(3), "ann").graded);

    const std::vector<ResultRecord> results = readResults(m_store);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].login, "ann");
    EXPECT_EQ(results[0].grade, lab::gradeFor(0));
    EXPECT_EQ(results[1].login, "bob");
    EXPECT_EQ(results[1].grade, lab::gradeFor(1));
    EXPECT_EQ(results[2].login, "ann");
    EXPECT_EQ(results[2].grade, lab::gradeFor(3));
    // A heading and two results for ann; bob has a heading and one.
    EXPECT_EQ(listGrades(a, "ann").lines.size(), 3u);
    EXPECT_EQ(listGrades(b, "bob").lines.size(), 2u);
    // Both students logged in through their seats, so the shared folder must hold no current user.
    EXPECT_FALSE(fs::exists(m_temp.directory() / files::currentUser));
}

struct BusyCase {
    const char* name;
    // Runs one operation on `store` and returns the notice it showed, if any.
    std::optional<Notice> (*run)(RecordStore& store);
};

void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.name; }

class BusyStoreTest : public LabTest, public ::testing::WithParamInterface<BusyCase> {};

// Another copy holds the store: each operation waits out its timeout, then says the files are
// busy and changes nothing.
TEST_P(BusyStoreTest, SaysTheFilesAreBusyAndChangesNothing) {
    // Account, login and one result are made first, so that each operation would succeed if the
    // store were free.
    ASSERT_TRUE(registerAccount(m_store, lab::formFor("ann"), HashCost::minimal()).endProgram);
    m_temp.logIn("ann");
    ASSERT_TRUE(finishTest(m_store, 1, false, lab::sheetFor(0), "ann").graded);
    const auto before = m_temp.snapshot();

    // Opened as separate objects, so that the lock is contended as it would be between two
    // programs. held lives until the end of the test, past the last snapshot.
    RecordStore otherCopy(m_temp.directory());
    const StoreLock held = otherCopy.lockExclusive();
    RecordStore thisCopy(m_temp.directory());
    thisCopy.setLockTimeout(50ms);

    const std::optional<Notice> notice = GetParam().run(thisCopy);
    ASSERT_TRUE(notice.has_value());
    // The text is what counts: a finish and a history carry a notice whatever happens, so that one
    // exists proves little for them.
    EXPECT_EQ(notice->text, "Файлы программы заняты другой копией программы. Попробуйте ещё раз.");
    EXPECT_EQ(m_temp.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, BusyStoreTest,
    ::testing::Values(
        BusyCase{"Registration",
                 [](RecordStore& store) {
                     // Uses a login that is still free, so that the busy store and not a taken
                     // login is the reason for the notice.
                     return registerAccount(store, lab::formFor("bob"), HashCost::minimal()).notice;
                 }},
        BusyCase{"Login",
                 [](RecordStore& store) {
                     return logIn(store, "ann", lab::passwordOf("ann"), HashCost::minimal()).notice;
                 }},
        BusyCase{"Finish",
                 [](RecordStore& store) {
                     const FinishOutcome outcome = finishTest(store, 1, false, lab::sheetFor(1), "ann");
                     EXPECT_FALSE(outcome.graded);
                     // Wrapped to fit the common return type, since a finish has a notice in
                     // either case; the check above shows that it is the one of a refusal.
                     return std::optional<Notice>(outcome.notice);
                 }},
        BusyCase{"History",
                 [](RecordStore& store) { return std::optional<Notice>(listGrades(store, "ann").notice); }}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace trigtest
