// The teacher's side of the school service: the times it keeps in UTC shown as the attempt log
// shows them, and the three tables byte for byte the folder's for the same attempts, moved onto
// the service from that folder. The tables number every result a service holds, so this suite
// has a service of its own (see CMakeLists).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "accounts/logIn.h"
#include "lab/FolderResultsStore.h"
#include "quiz/VariantBank.h"
#include "quiz/generatedVariant.h"
#include "quiz/testAttempt.h"
#include "remote/ServiceLabStore.h"
#include "remote/ServiceResultsStore.h"
#include "remote/importStore.h"
#include "store/attemptLog.h"
#include "store/storeFiles.h"
#include "support/TempDir.h"
#include "support/TempStore.h"
#include "support/storeAccounts.h"
#include "support/testService.h"
#include "support/testSystem.h"

using namespace trigtest;
using namespace trigtest::test;

namespace p = trigtest::protocol;

namespace {

// Central European time, whose clocks go forward on the last Sunday of March at 01:00 UTC and
// back on the last Sunday of October at 01:00 UTC.
constexpr const char* centralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char* easternUs = "EST5EDT,M3.2.0,M11.1.0";

struct Moment {
    const char* name;
    const char* zone;
    const char* utc;
    AttemptTime local;
};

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

void PrintTo(const Moment& moment, std::ostream* out) { *out << moment.name; }

std::string caseName(const char* name) {
    std::string text;
    for (const char* c = name; *c; ++c) text += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return text;
}

class LocalTimeTest : public ::testing::TestWithParam<Moment> {
protected:
    void TearDown() override { useTimeZone(std::nullopt); }
};

TEST_P(LocalTimeTest, TheServicesUtcIsTheAttemptLogsLocalTime) {
    const Moment& moment = GetParam();
    if (!useTimeZone(std::string(moment.zone)))
        GTEST_SKIP() << "Windows takes its time zone from the system's settings, never from TZ";
    const std::optional<long long> seconds = utcSecondsOf(moment.utc);
    ASSERT_TRUE(seconds);
    EXPECT_EQ(attemptTimeAt(*seconds), moment.local);
    // And back: the move of a folder sends the log's local time as this moment.
    EXPECT_EQ(utcText(*seconds), moment.utc);
}

INSTANTIATE_TEST_SUITE_P(Remote, LocalTimeTest, ::testing::ValuesIn(moments),
                         [](const ::testing::TestParamInfo<Moment>& tested) { return caseName(tested.param.name); });

TEST(UtcText, IsReadExactlyOrNotAtAll) {
    EXPECT_EQ(utcSecondsOf("1970-01-01T00:00:00Z"), 0);
    EXPECT_EQ(utcSecondsOf("2026-12-31T08:05:09Z"), 1798704309);
    EXPECT_EQ(utcSecondsOf("1969-12-31T23:59:59Z"), -1);
    for (const char* refused : {"", "2026-12-31 08:05:09", "2026-12-31T08:05:09", "2026-13-01T00:00:00Z",
                                "2026-12-31T24:00:00Z", "2026-12-31T08:05:09+03", "2026-12-31T08:05:9Z"}) {
        EXPECT_EQ(utcSecondsOf(refused), std::nullopt) << refused;
    }
    for (const long long seconds : {0LL, -1LL, 951782400LL, 1798704309LL, 4102444799LL})
        EXPECT_EQ(utcSecondsOf(utcText(seconds)), seconds) << seconds;
}

TEST(ServiceSnapshot, ReadsTheServicesGradingAndLeavesMovedResultsWithoutDetails) {
    p::ResultsAnswer tables;
    tables.students = {{"ivanov", "Иванов", "Иван"}};
    tables.results = {
        {1, "ivanov", "Иванов", "Иван", "folder", 0, "2026-01-10T08:00:00Z", "", 0, "", "4"},
        {2, "ivanov", "Иванов", "Иван", "pc-3", 2, "2026-01-15T08:05:09Z", "100010001000100010001", 6, "3,8,", "4"},
        // Details this copy cannot read: counted as left out.
        {3, "ivanov", "Иванов", "Иван", "pc-3", 2, "2026-01-15 08:05", "100010001000100010001", 6, "3,8,", "4"},
    };
    const ReportSnapshot snapshot = snapshotOf(tables);
    ASSERT_EQ(snapshot.size(), 3U);
    EXPECT_EQ(snapshot.grade(0), "4");
    EXPECT_FALSE(snapshot.details(0));
    ASSERT_TRUE(snapshot.details(1));
    const ResultDetails& record = snapshot.details(1);
    EXPECT_EQ(record.variant, 2);
    EXPECT_EQ(record.score, 6);
    EXPECT_TRUE(record.ticked(2, 1));
    EXPECT_FALSE(record.ticked(2, 2));
    // Questions 3 and 8 wrong, the rest right.
    EXPECT_EQ(record.right, 0b0111101);
    EXPECT_FALSE(snapshot.details(2));
    EXPECT_EQ(snapshot.detailsLeftOut, 1U);
}

class ServiceUnfinishedTest : public ::testing::Test {
protected:
    void TearDown() override { useTimeZone(std::nullopt); }
};

TEST_F(ServiceUnfinishedTest, GeneratedIdentitiesAndAttemptsNeverFinishedAreKeptInLocalTime) {
    if (!useTimeZone(std::string(centralEurope)))
        GTEST_SKIP() << "Windows takes its time zone from the system's settings, never from TZ";
    p::ResultsAnswer tables;
    tables.students = {{"ivanov", "Иванов", "Иван"}, {"petrova", "Петрова", "Анна"}};
    tables.results = {
        {1, "ivanov", "Иванов", "Иван", "pc-3", 654321, "2026-01-15T08:05:09Z", "100010001000100010001", 6,
         "3,8,", "4"},
    };
    tables.unfinished = {
        {2, "petrova", "pc-4", 123456, "2026-07-01T10:30:00Z"},
        {3, "ivanov", "pc-3", 3, "2026-12-31T23:30:00Z"},
        // Neither a moment nor a variant this copy knows: left out and counted.
        {4, "ivanov", "pc-3", 3, "2026-12-31 23:30"},
        {5, "ivanov", "pc-3", 99999, "2026-12-31T23:30:00Z"},
        {6, "ivanov", "pc-3", 0, "2026-12-31T23:30:00Z"},
    };
    const ReportSnapshot snapshot = snapshotOf(tables);
    ASSERT_EQ(snapshot.size(), 1U);
    EXPECT_EQ(snapshot.details(0).variant, 654321U);
    ASSERT_EQ(snapshot.unfinishedCount(), 2U);
    EXPECT_EQ(snapshot.unfinishedLogin(0), "petrova");
    EXPECT_EQ(snapshot.unfinished(0).variant, 123456U);
    EXPECT_EQ(snapshot.unfinished(0).time(), (AttemptTime{2026, 7, 1, 12, 30, 0, 0}));
    EXPECT_EQ(snapshot.unfinished(0).score, 0);
    EXPECT_EQ(snapshot.unfinished(0).boxes, 0U);
    EXPECT_EQ(snapshot.unfinishedLogin(1), "ivanov");
    EXPECT_EQ(snapshot.unfinished(1).variant, 3U);
    EXPECT_EQ(snapshot.unfinished(1).time(), (AttemptTime{2027, 1, 1, 0, 30, 0, 0}));
    EXPECT_EQ(snapshot.detailsLeftOut, 3U);
}

TEST(ServiceSave, WritesOnlyARegularFileThoughThereIsNoFolderToProtect) {
    ServiceResultsStore store(
        std::make_unique<ServiceClient>(*parseServiceAddress("https://localhost:1").address, std::nullopt));
    TempDir out;
    EXPECT_FALSE(store.reachesStore((out.path() / "results.csv").string()));
    const std::filesystem::path file = out.path() / "results.csv";
    EXPECT_TRUE(store.saveOutside(file, "a;b\r\n").saved());
    std::vector<std::filesystem::path> refused{out.path()};
    // A device by its name: the system's own on POSIX, a reserved name anywhere on Windows.
    refused.push_back(hasSpecialFiles() ? std::filesystem::path("/dev/null") : out.path() / "nul.csv");
    if (makeFifo(out.path() / "fifo.csv", 0600)) refused.push_back(out.path() / "fifo.csv");
    for (const std::filesystem::path& target : refused) {
        const SaveResult saved = store.saveOutside(target, "a;b\r\n");
        EXPECT_EQ(saved.status, SaveResult::Status::Failed) << target;
        EXPECT_FALSE(saved.reason.empty()) << target;
    }
}

// One attempt, recorded in the folder by a seat whose clock is in central European time.
struct Attempt {
    const char* login;
    const char* utc;    // the moment it was finished
    AttemptTime local;  // what the seat's clock said then
};

// Long before any machine's clock runs these tests: a result moved without details is placed
// at the moment of its move, after all of them.
const Attempt attempts[] = {
    {"ivanov", "2025-01-15T08:05:09Z", {2025, 1, 15, 9, 5, 9, 60}},
    {"petrova", "2025-01-15T08:07:00Z", {2025, 1, 15, 9, 7, 0, 60}},
    {"sidorov", "2025-03-30T00:40:00Z", {2025, 3, 30, 1, 40, 0, 60}},
    {"ivanov", "2025-03-30T00:59:59Z", {2025, 3, 30, 1, 59, 59, 60}},
    {"petrova", "2025-03-30T01:00:00Z", {2025, 3, 30, 3, 0, 0, 120}},
    {"sidorov", "2025-03-30T01:20:00Z", {2025, 3, 30, 3, 20, 0, 120}},
    {"ivanov", "2025-10-26T00:30:00Z", {2025, 10, 26, 2, 30, 0, 120}},
    {"petrova", "2025-10-26T00:31:00Z", {2025, 10, 26, 2, 31, 0, 120}},
    {"sidorov", "2025-10-26T01:30:00Z", {2025, 10, 26, 2, 30, 0, 60}},
    {"ivanov", "2025-10-26T01:45:00Z", {2025, 10, 26, 2, 45, 0, 60}},
    {"petrova", "2025-12-31T23:30:00Z", {2026, 1, 1, 0, 30, 0, 60}},
    {"sidorov", "2025-12-31T23:31:00Z", {2026, 1, 1, 0, 31, 0, 60}},
    {"ivanov", "2026-01-01T07:00:00Z", {2026, 1, 1, 8, 0, 0, 60}},
    {"petrova", "2026-01-01T07:01:00Z", {2026, 1, 1, 8, 1, 0, 60}},
};

std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::unique_ptr<ServiceClient> serviceClient() {
    return std::make_unique<ServiceClient>(*parseServiceAddress(TestService::url()).address, TestService::ca());
}

class SameTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        TRIGTEST_NEEDS_SERVICE();
        m_zoneSet = useTimeZone(std::string(centralEurope));
    }
    void TearDown() override { useTimeZone(std::nullopt); }

    // Windows shows the service's times in its own zone: the folder gets what that zone shows.
    AttemptTime localTime(const Attempt& attempt) const {
        return m_zoneSet ? attempt.local : attemptTimeAt(*utcSecondsOf(attempt.utc));
    }

    // Grades a sheet in the folder as a seat there would, stamped at the attempt's moment.
    void finishInFolder(TempStore& folder, const Attempt& attempt, std::mt19937& random) {
        // A third of them on generated variants, which the folder's log keeps by identity.
        const int variantNumber =
            random() % 3 == 0 ? firstGeneratedIdentity + static_cast<int>(random() % generatedIdentityCount)
                              : 1 + static_cast<int>(random() % variantCount);
        // Mostly right, so that every grade turns up; otherwise anything, blank included.
        AnswerSheet sheet;
        for (int question = 2; question <= questionCount; ++question) {
            if (random() % 3 != 0) {
                sheet.setTicked(AnswerSheet::checkNoFor(question, keyFor(variantNumber).optionFor(question)), true);
                continue;
            }
            for (int option = 1; option <= 3; ++option)
                sheet.setTicked(AnswerSheet::checkNoFor(question, option), random() % 2 == 0);
        }
        folder.logIn(attempt.login);
        const AttemptTime when = localTime(attempt);
        const FinishOutcome recorded = finishTest(folder.store(), variantNumber, false, sheet, attempt.login,
                                                  [when] { return AttemptStamp{when, "kab-12-pc3"}; });
        ASSERT_TRUE(recorded.graded);
    }

    // The three tables of both stores alike for each period, and the exports' files too.
    void expectSameTables(ResultsStore& folderResults, ResultsStore& serviceResults, std::size_t results) {
        const ResultsRead fromFolder = folderResults.readResults();
        const ResultsRead fromService = serviceResults.readResults();
        ASSERT_TRUE(fromFolder.snapshot) << fromFolder.error;
        ASSERT_TRUE(fromService.snapshot) << fromService.error;
        ASSERT_EQ(fromService.snapshot->size(), results);
        EXPECT_EQ(fromService.snapshot->detailsLeftOut, 0U);

        struct Shown {
            const char* name;
            Period period;
        };
        // Bounds at the attempts' own minutes, on the clock that shows them.
        const auto minuteOf = [&](std::size_t attempt) { return localTime(attempts[attempt]).localMinutes(); };
        const Shown periods[] = {
            {"all time", {}},
            {"the spring night", {minuteOf(2), minuteOf(5)}},
            {"from the autumn night's 02:30", {minuteOf(8), std::nullopt}},
            {"the new year's first minute", {minuteOf(10), minuteOf(10)}},
        };
        for (const Shown& shown : periods) {
            // Every class on its own too, once the students are in classes.
            for (const ClassFilter& inClass : {ClassFilter{}, ClassFilter{"7А"}, ClassFilter{"7Б"}}) {
                if (inClass && fromFolder.snapshot->classes.classOf.empty()) continue;
                for (const Report report : {Report::Results, Report::Summary, Report::Items, Report::Journal}) {
                    const ReportOptions options(shown.period, false, inClass);
                    std::size_t folderRows = 0;
                    std::size_t serviceRows = 0;
                    const std::string folderTable = reportCsv(report, *fromFolder.snapshot, options, folderRows);
                    EXPECT_EQ(reportCsv(report, *fromService.snapshot, options, serviceRows), folderTable)
                        << shown.name << ", table " << static_cast<int>(report) << ", class "
                        << inClass.value_or("все");
                    EXPECT_EQ(serviceRows, folderRows);
                    if (!inClass && report != Report::Journal) {
                        EXPECT_GT(folderRows, 0U) << shown.name;
                    }
                }
            }
        }
        TempDir out;
        for (const Report report : {Report::Results, Report::Summary, Report::Items}) {
            const ExportOutcome a = exportReport(folderResults, report, (out.path() / "folder.csv").string());
            const ExportOutcome b = exportReport(serviceResults, report, (out.path() / "service.csv").string());
            ASSERT_TRUE(a.ok) << a.error;
            ASSERT_TRUE(b.ok) << b.error;
            EXPECT_EQ(b.grades, a.grades);
            EXPECT_EQ(b.detailed, a.detailed);
            EXPECT_EQ(bytesOf(out.path() / "service.csv"), bytesOf(out.path() / "folder.csv"));
        }
    }

    bool m_zoneSet = false;
};

TEST_F(SameTablesTest, AFolderMovedOntoTheServiceGivesTheTeacherItsTablesByteForByte) {
    TempStore folder;
    // The first password left in the clear, as older stores kept them: it is hashed before it goes.
    storeAccounts(folder.store(), {{"ivanov", "pw-ivanov", false, "Иванов", "Иван"},
                                   {"petrova", "pw-petrova", true, "Петрова", "Анна"},
                                   {"sidorov", "pw-sidorov", true, "Сидоров", "Пётр; младший"}});
    std::mt19937 random(20261231);
    for (const Attempt& attempt : attempts) finishInFolder(folder, attempt, random);
    // A result from before the details were kept, the last one of the folder.
    {
        const StoreLock lock = folder.store().lockExclusive();
        folder.store().appendValues(files::results, {std::string("petrova"), std::string("3")});
        folder.store().rewriteCounter(files::resultCounter, static_cast<long long>(std::size(attempts) + 1));
    }

    ServiceResultsStore serviceResults(serviceClient(), [] { return TestService::teacherPassword(); });
    ASSERT_TRUE(serviceResults.open().ok);
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    const ImportSummary moved =
        importStore(folder.directory(), serviceResults.client(), serviceResults.token(),
                    [&](std::size_t done, std::size_t total) { progress.emplace_back(done, total); },
                    HashCost::minimal(), 1500);
    EXPECT_EQ(moved.accounts, 3);
    EXPECT_EQ(moved.results, static_cast<int>(std::size(attempts) + 1));
    EXPECT_EQ(moved.withDetails, std::size(attempts));
    EXPECT_EQ(moved.resultsKnown, 0);
    EXPECT_EQ(moved.resultsLeftBehind, 0);
    // A part's limit far below the whole: several parts, each under it.
    EXPECT_GT(moved.requests, 2U);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().first, progress.back().second);

    FolderResultsStore folderResults(folder.store());
    expectSameTables(folderResults, serviceResults, std::size(attempts) + 1);
    // The same classes on both, and the tables per class alike.
    for (ResultsStore* store : {static_cast<ResultsStore*>(&folderResults), static_cast<ResultsStore*>(&serviceResults)}) {
        ASSERT_TRUE(store->assignClass({"ivanov", "sidorov"}, "7А").changed);
        ASSERT_TRUE(store->assignClass({"petrova"}, "7Б").changed);
    }
    expectSameTables(folderResults, serviceResults, std::size(attempts) + 1);
    // Generated variants among them, moved by identity.
    const ResultsRead onService = serviceResults.readResults();
    ASSERT_TRUE(onService.snapshot) << onService.error;
    std::size_t generated = 0;
    for (std::size_t i = 0; i < onService.snapshot->size(); ++i)
        generated += isGeneratedIdentity(onService.snapshot->details(i).variant);
    EXPECT_GT(generated, 0U);

    // Each student logs in on the service with the folder's password, the one moved in the
    // clear included.
    ServiceLabStore seat(serviceClient(), "pc");
    for (const char* login : {"ivanov", "petrova", "sidorov"}) {
        EXPECT_TRUE(seat.logIn(login, std::string("pw-") + login, {}).openMenu) << login;
        EXPECT_FALSE(seat.logIn(login, "pw-nobody", {}).openMenu) << login;
    }

    // The folder moved again moves nothing twice.
    const ImportSummary again = importStore(folder.directory(), serviceResults.client(), serviceResults.token(), {},
                                            HashCost::minimal());
    EXPECT_EQ(again.accounts, 0);
    EXPECT_EQ(again.accountsKnown, 3);
    EXPECT_EQ(again.results, 0);
    EXPECT_EQ(again.resultsKnown, static_cast<int>(std::size(attempts) + 1));

    // Nor does it when read from another path, after its first student's login stored that
    // password anew: only the result added since goes.
    const TempDir elsewhere;
    const std::filesystem::path copied = elsewhere.path() / "copy";
    std::filesystem::copy(folder.directory(), copied, std::filesystem::copy_options::recursive);
    {
        RecordStore copy(copied);
        const std::string before = bytesOf(copied / files::passwords);
        ASSERT_TRUE(logIn(copy, "ivanov", "pw-ivanov", HashCost::minimal()).openMenu);
        EXPECT_NE(bytesOf(copied / files::passwords), before);
        AnswerSheet sheet;
        sheet.setTicked(1, true);
        ASSERT_TRUE(finishTest(copy, 1, false, sheet, "ivanov", [] { return stampNow(); }).graded);
    }
    const ImportSummary third =
        importStore(copied, serviceResults.client(), serviceResults.token(), {}, HashCost::minimal());
    EXPECT_EQ(third.results, 1);
    EXPECT_EQ(third.resultsKnown, static_cast<int>(std::size(attempts) + 1));
    EXPECT_EQ(third.withDetails, std::size(attempts) + 1);
}

}  // namespace
