// The teacher's side of the school server: the times it keeps in UTC shown as the attempt log
// shows them, and the three tables byte for byte the folder's for the same attempts. The tables
// number every result a server holds, so this suite has a server of its own (see CMakeLists).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lab/FolderResultsStore.h"
#include "quiz/VariantBank.h"
#include "quiz/testAttempt.h"
#include "server/PgConnection.h"
#include "server/ServerResultsStore.h"
#include "server/ServerStore.h"
#include "store/attemptLog.h"
#include "store/storeFiles.h"
#include "support/TempDir.h"
#include "support/TempStore.h"
#include "support/storeAccounts.h"
#include "support/testSystem.h"
#include "testServer.h"

using namespace trigtest;
using namespace trigtest::test;

namespace {

// Central European time, whose clocks go forward on 2026-03-29 at 01:00 UTC and back on
// 2026-10-25 at 01:00 UTC.
constexpr const char* centralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
// Five hours behind UTC in winter and four in summer, so the offsets are negative and the local
// date can lag the UTC date.
constexpr const char* easternUs = "EST5EDT,M3.2.0,M11.1.0";

// One instant in UTC and what a clock in `zone` shows then. The last number of `local` is the
// offset from UTC in minutes, positive to the east: 60 for a Central European winter, 120 for
// summer, -300 for an Eastern winter.
struct Moment {
    const char* name;
    const char* zone;
    const char* utc;
    AttemptTime local;
};

// The rows stand on both sides of each Central European clock change and of the new year. In
// spring one second takes the clock from 01:59:59 to 03:00:00. In autumn 00:30Z and 01:30Z both
// read 02:30, and the offset alone, 120 and then 60, tells them apart.
const Moment moments[] = {
    {"winter", centralEurope, "2026-01-15T08:05:09Z", {2026, 1, 15, 9, 5, 9, 60}},
    {"last second before spring", centralEurope, "2026-03-29T00:59:59Z", {2026, 3, 29, 1, 59, 59, 60}},
    {"first second of summer time", centralEurope, "2026-03-29T01:00:00Z", {2026, 3, 29, 3, 0, 0, 120}},
    {"summer", centralEurope, "2026-07-01T10:30:00Z", {2026, 7, 1, 12, 30, 0, 120}},
    {"first 02 30 in autumn", centralEurope, "2026-10-25T00:30:00Z", {2026, 10, 25, 2, 30, 0, 120}},
    {"second 02 30 in autumn", centralEurope, "2026-10-25T01:30:00Z", {2026, 10, 25, 2, 30, 0, 60}},
    {"new year local before utc", centralEurope, "2026-12-31T23:30:00Z", {2027, 1, 1, 0, 30, 0, 60}},
    {"leap day", centralEurope, "2028-02-29T22:59:00Z", {2028, 2, 29, 23, 59, 0, 60}},
    {"behind utc across new year", easternUs, "2027-01-01T03:00:00Z", {2026, 12, 31, 22, 0, 0, -300}},
    {"behind utc in summer", easternUs, "2026-07-01T03:00:00Z", {2026, 6, 30, 23, 0, 0, -240}},
};

class LocalTimeTest : public ::testing::TestWithParam<Moment> {
protected:
    // The time zone belongs to the whole process. googletest calls this after a skipped or failed
    // body too, so one case's zone does not stay on for the tests that follow.
    void TearDown() override { useTimeZone(std::nullopt); }
};

TEST_P(LocalTimeTest, TheServersUtcIsTheAttemptLogsLocalTime) {
    const Moment& moment = GetParam();
    // The expected times hold in the row's own zone only, so where the zone cannot be set the case
    // is skipped.
    if (!useTimeZone(std::string(moment.zone)))
        GTEST_SKIP() << "Windows takes its time zone from the system's settings, never from TZ";
    // The way from text to clock has two steps: the UTC text becomes seconds since 1970, then the
    // seconds become local fields. The first must succeed before its value is used.
    const std::optional<long long> seconds = utcSecondsOf(moment.utc);
    ASSERT_TRUE(seconds);
    EXPECT_EQ(attemptTimeAt(*seconds), moment.local);
}

// googletest takes only letters, digits and underscores in these names, and they must differ.
// CaseName turns everything else into an underscore, so two descriptions that differ in
// punctuation alone would clash.
INSTANTIATE_TEST_SUITE_P(Server, LocalTimeTest, ::testing::ValuesIn(moments), test::CaseName());

TEST(UtcText, IsReadExactlyOrNotAtAll) {
    EXPECT_EQ(utcSecondsOf("1970-01-01T00:00:00Z"), 0);
    // By hand: 2026-12-31 is day 20818 after 1970-01-01, 20818 * 86400 = 1798675200, and 08:05:09
    // adds 29109.
    EXPECT_EQ(utcSecondsOf("2026-12-31T08:05:09Z"), 1798704309);
    // -1 is a proper result, the second before 1970. A text that cannot be read gives an empty
    // optional, so callers must not take a negative number for a failure.
    EXPECT_EQ(utcSecondsOf("1969-12-31T23:59:59Z"), -1);
    // In turn: nothing, a blank for the T, no Z, month 13, hour 24, an offset where the Z belongs,
    // and seconds of one digit. None is repaired or read in part.
    for (const char* refused : {"", "2026-12-31 08:05:09", "2026-12-31T08:05:09", "2026-13-01T00:00:00Z",
                                "2026-12-31T24:00:00Z", "2026-12-31T08:05:09+03", "2026-12-31T08:05:9Z"}) {
        EXPECT_EQ(utcSecondsOf(refused), std::nullopt) << refused;
    }
}

// Works on rows written here, so it needs no server. The first row is a moved result: it has a
// grade but zeros and empty texts where the second row has a variant, boxes, a score and wrong
// questions.
TEST(ServerSnapshot, ReadsTheServersGradingAndLeavesMovedResultsWithoutDetails) {
    ServerTables tables;
    tables.students = {{"ivanov", "Иванов", "Иван"}};
    tables.results = {
        {1, "ivanov", "Иванов", "Иван", "folder", 0, "2026-01-10T08:00:00Z", "", 0, "", "4"},
        {2, "ivanov", "Иванов", "Иван", "pc-3", 2, "2026-01-15T08:05:09Z", "100010001000100010001", 6, "3,8,", "4"},
    };
    const ReportSnapshot snapshot = snapshotOf(tables);
    ASSERT_EQ(snapshot.size(), 2U);
    EXPECT_EQ(snapshot.grade(0), "4");
    EXPECT_FALSE(snapshot.details(0));
    // The second result's details stand beside it.
    ASSERT_TRUE(snapshot.details(1));
    // The row's 21 box characters are seven questions, 2 to 8, of three options each: the leading
    // "100" ticks option 1 of question 2 and leaves option 2 clear. In `right` the lowest bit is
    // question 2 and the seventh is question 8, so "3,8," clears the second and the seventh:
    // 0b0111101.
    const ResultDetails& record = snapshot.details(1);
    EXPECT_EQ(record.variant, 2);
    EXPECT_EQ(record.score, 6);
    EXPECT_TRUE(record.ticked(2, 1));
    EXPECT_FALSE(record.ticked(2, 2));
    // Questions 3 and 8 wrong, the rest right.
    EXPECT_EQ(record.right, 0b0111101);
    // The moved result has no details to begin with, so it does not count as one whose details
    // were left out.
    EXPECT_EQ(snapshot.detailsLeftOut, 0U);
}

// There is no TRIGTEST_NEEDS_SERVER here: making the store and saving a file must work without a
// connection, or this test would fail wherever no server runs.
TEST(ServerSave, WritesOnlyARegularFileThoughThereIsNoFolderToProtect) {
    ServerResultsStore store("postgresql://trigtest_teacher@localhost/school");
    TempDir out;
    // With results on a server no path on this disk can lead into the store, so even an ordinary
    // file name is reported as outside it.
    EXPECT_FALSE(store.reachesStore((out.path() / "results.csv").string()));
    const std::filesystem::path file = out.path() / "results.csv";
    EXPECT_TRUE(store.saveOutside(file, "a;b\r\n").saved());
    // The first refused target is the folder itself, which exists but is no file.
    std::vector<std::filesystem::path> refused{out.path()};
    // A device by its name: the system's own on POSIX, a reserved name anywhere on Windows.
    refused.push_back(hasSpecialFiles() ? std::filesystem::path("/dev/null") : out.path() / "nul.csv");
    // A plain open for writing on a FIFO waits until someone reads from it, so a save that did not
    // look at the kind of file first could hang here. Where no FIFO can be made the case is left
    // out.
    if (makeFifo(out.path() / "fifo.csv", 0600)) refused.push_back(out.path() / "fifo.csv");
    for (const std::filesystem::path& target : refused) {
        const SaveResult saved = store.saveOutside(target, "a;b\r\n");
        EXPECT_EQ(saved.status, SaveResult::Status::Failed) << target;
        EXPECT_FALSE(saved.reason.empty()) << target;
    }
}

// One attempt, recorded both ways.
struct Attempt {
    const char* login;
    const char* utc;        // when the server is told it was finished
    AttemptTime local;      // what the seat's clock said then, in central European time
};

// The rows run forward in UTC while the local clock steps back: the eighth reads 02:31 and the
// ninth, 59 minutes later, 02:30. The periods of the test below pick rows by index, so a row put
// in or moved shifts their bounds.
const Attempt attempts[] = {
    {"ivanov", "2026-01-15T08:05:09Z", {2026, 1, 15, 9, 5, 9, 60}},
    {"petrova", "2026-01-15T08:07:00Z", {2026, 1, 15, 9, 7, 0, 60}},
    {"sidorov", "2026-03-29T00:40:00Z", {2026, 3, 29, 1, 40, 0, 60}},
    {"ivanov", "2026-03-29T00:59:59Z", {2026, 3, 29, 1, 59, 59, 60}},
    {"petrova", "2026-03-29T01:00:00Z", {2026, 3, 29, 3, 0, 0, 120}},
    {"sidorov", "2026-03-29T01:20:00Z", {2026, 3, 29, 3, 20, 0, 120}},
    {"ivanov", "2026-10-25T00:30:00Z", {2026, 10, 25, 2, 30, 0, 120}},
    {"petrova", "2026-10-25T00:31:00Z", {2026, 10, 25, 2, 31, 0, 120}},
    {"sidorov", "2026-10-25T01:30:00Z", {2026, 10, 25, 2, 30, 0, 60}},
    {"ivanov", "2026-10-25T01:45:00Z", {2026, 10, 25, 2, 45, 0, 60}},
    {"petrova", "2026-12-31T23:30:00Z", {2027, 1, 1, 0, 30, 0, 60}},
    {"sidorov", "2026-12-31T23:31:00Z", {2027, 1, 1, 0, 31, 0, 60}},
    {"ivanov", "2027-01-01T07:00:00Z", {2027, 1, 1, 8, 0, 0, 60}},
    {"petrova", "2027-01-01T07:01:00Z", {2027, 1, 1, 8, 1, 0, 60}},
};

// Reads in binary, since text mode on Windows would turn "\r\n" into "\n" and hide a difference in
// line ends. A file that cannot be opened gives an empty string, so the exports are asserted
// before their bytes are compared.
std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class SameTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The macro has to stand in SetUp itself: a skip returns from the function it is written
        // in, and googletest then leaves out the test's body.
        TRIGTEST_NEEDS_SERVER();
        m_zoneSet = useTimeZone(std::string(centralEurope));
    }
    void TearDown() override { useTimeZone(std::nullopt); }

    // Windows shows the server's times in its own zone: the folder gets what that zone shows.
    AttemptTime localTime(const Attempt& attempt) const {
        return m_zoneSet ? attempt.local : attemptTimeAt(*utcSecondsOf(attempt.utc));
    }

    // Whether the process runs on Central European time. localTime reads it to choose between the
    // table's local times and the ones the system's own zone gives.
    bool m_zoneSet = false;
};

// Gives the same students, sheets and times to a server and to a folder, then compares the tables
// built from each. Results of any other test on this server would be in its tables too.
TEST_F(SameTablesTest, TheThreeTablesAreTheFoldersByteForByte) {
    struct Student {
        const char* login;
        const char* surname;
        const char* firstName;
    };
    // The third first name holds a semicolon, the separator of the tables, and a blank, so both
    // sides must quote the field alike.
    const Student students[] = {{"ivanov", "Иванов", "Иван"}, {"petrova", "Петрова", "Анна"},
                                {"sidorov", "Сидоров", "Пётр; младший"}};
    TempStore folder;
    ServerStore lab(TestServer::lab());
    PgConnection owner(TestServer::owner());
    std::vector<StoredAccount> accounts;
    for (const Student& student : students) {
        accounts.push_back({student.login, "pw", true, student.surname, student.firstName});
        ASSERT_EQ(lab.registerStudent(student.surname, student.firstName, student.login, "pw-" + std::string(student.login)),
                  ServerRegistration::Registered);
    }
    storeAccounts(folder.store(), accounts);

    // A result from before the details were kept: on a folder from an older copy, on the server
    // moved there from a folder.
    folder.record({{"petrova", "3"}});
    // Dated before every attempt in the table above, so this result is the oldest on the server,
    // as its twin is the first one recorded in the folder.
    owner.query("INSERT INTO trigtest.attempts (account_id, host, finished_at, grade, imported) "
                "SELECT id, 'moved', '2025-12-20T09:00:00Z', '3', true FROM trigtest.accounts WHERE login = $1",
                {std::string("petrova")});

    // The seed is fixed and the numbers are used raw with `%`: the standard fixes mt19937's output
    // but not that of its distributions. The ticks still depend on the variant the server gives.
    std::mt19937 random(20261231);
    for (const Attempt& attempt : attempts) {
        const ServerLogin session = lab.logIn(attempt.login, "pw-" + std::string(attempt.login), "kab-12-pc3");
        ASSERT_EQ(session.status, ServerLogin::Status::LoggedIn);
        const ServerAttempt started = lab.startAttempt(session.token, "kab-12-pc3");
        // Mostly right, so that every grade turns up; otherwise anything, blank included.
        AnswerSheet sheet;
        for (int question = 2; question <= 8; ++question) {
            // Two times in three the key's option alone is ticked. Otherwise each of the three
            // boxes is ticked with even odds, which leaves the question blank one time in eight
            // and can tick several.
            if (random() % 3 != 0) {
                sheet.setTicked(AnswerSheet::checkNoFor(question, keyFor(started.variant).optionFor(question)), true);
                continue;
            }
            for (int option = 1; option <= 3; ++option)
                sheet.setTicked(AnswerSheet::checkNoFor(question, option), random() % 2 == 0);
        }
        const ServerFinish finish = lab.finishAttempt(session.token, started.id, sheet);
        ASSERT_FALSE(finish.alreadyFinished);
        lab.logOut(session.token);
        // The server keeps the moment it graded; the test chooses it, as the folder's stamp.
        owner.query("UPDATE trigtest.attempts SET finished_at = $1::timestamptz WHERE id = $2",
                    {std::string(attempt.utc), std::to_string(started.id)});

        folder.logIn(attempt.login);
        const AttemptTime when = localTime(attempt);
        // The folder grades the server's variant and the same sheet, and its clock is replaced by
        // one that returns the chosen time and the same seat name. Any difference in the tables
        // then comes from the stores.
        const FinishOutcome recorded = finishTest(folder.store(), started.variant, false, sheet, attempt.login,
                                                  [when] { return AttemptStamp{when, "kab-12-pc3"}; });
        ASSERT_TRUE(recorded.graded);
    }

    FolderResultsStore folderResults(folder.store());
    ServerResultsStore serverResults(TestServer::teacher());
    const ResultsRead fromFolder = folderResults.readResults();
    const ResultsRead fromServer = serverResults.readResults();
    ASSERT_TRUE(fromFolder.snapshot) << fromFolder.error;
    ASSERT_TRUE(fromServer.snapshot) << fromServer.error;
    // Fourteen attempts and the moved result make 15. A stray result on the server stops the test
    // here, before the tables differ in ways that are harder to read.
    ASSERT_EQ(fromServer.snapshot->size(), std::size(attempts) + 1);

    struct Shown {
        const char* name;
        Period period;
    };
    // Bounds at the attempts' own minutes, on the clock that shows them.
    const auto minuteOf = [&](std::size_t attempt) { return localTime(attempts[attempt]).localMinutes(); };
    // An empty period has no bounds and nullopt leaves the end open. The spring night runs from
    // 01:40 to 03:20 over the missing hour. The autumn bound, 02:30, is a reading the clock showed
    // twice that night, at rows 6 and 8. The last period starts and ends in one minute and must
    // still give rows, so both ends are included.
    const Shown periods[] = {
        {"all time", {}},
        {"the spring night", {minuteOf(2), minuteOf(5)}},
        {"from the autumn night's 02:30", {minuteOf(8), std::nullopt}},
        {"the new year's first minute", {minuteOf(10), minuteOf(10)}},
    };
    for (const Shown& shown : periods) {
        for (const Report report : {Report::Results, Report::Summary, Report::Items}) {
            std::size_t folderRows = 0;
            std::size_t serverRows = 0;
            const std::string folderTable = reportCsv(report, *fromFolder.snapshot, shown.period, folderRows);
            EXPECT_EQ(reportCsv(report, *fromServer.snapshot, shown.period, serverRows), folderTable)
                << shown.name << ", table " << static_cast<int>(report);
            EXPECT_EQ(serverRows, folderRows);
            // Two empty tables would be equal as well, so each period must catch at least one row.
            EXPECT_GT(folderRows, 0U) << shown.name;
        }
    }

    // The exports through either store write the same files.
    TempDir out;
    for (const Report report : {Report::Results, Report::Summary, Report::Items}) {
        const ExportOutcome a = exportReport(folderResults, report, (out.path() / "folder.csv").string());
        const ExportOutcome b = exportReport(serverResults, report, (out.path() / "server.csv").string());
        // Each round writes over the same two files. Asserting success first keeps the comparison
        // from reading the files of the round before.
        ASSERT_TRUE(a.ok) << a.error;
        ASSERT_TRUE(b.ok) << b.error;
        EXPECT_EQ(b.grades, a.grades);
        EXPECT_EQ(b.detailed, a.detailed);
        EXPECT_EQ(bytesOf(out.path() / "server.csv"), bytesOf(out.path() / "folder.csv"));
    }
}

}  // namespace
