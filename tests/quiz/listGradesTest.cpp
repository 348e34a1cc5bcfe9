/*
 * Exercises listGrades against a temporary store and checks the status lines and the notice it
 * hands back. The results log holds a login line followed by a grade line per result, and the
 * expected lists come from that log, not from the counter file beside it. Each test sets up its
 * files and, as a rule, logs a student in before calling listGrades; several compare snapshots of
 * the store around the call to show that listing writes nothing. Logs that cannot be looked at are
 * tried in a separate folder as an ordinary user.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "quiz/listGrades.h"
#include "store/storeFiles.h"
#include "support/TempDir.h"
#include "support/TempStore.h"
#include "support/testSystem.h"

namespace trigtest {
namespace {

using test::TempStore;

const std::string heading = "Полученные Вами оценки: ";
const Notice listedNotice{"Все  полученные  Вами оценки выведены  в левой части окна", "История  оценок"};

class ListGradesTest : public ::testing::Test {
protected:
    TempStore m_temp;
};

TEST_F(ListGradesTest, ListsOnlyTheCurrentStudentsGradesOldestFirst) {
    m_temp.record({{"ann", "4"}, {"bob", "3"}, {"ann", "5"}});
    m_temp.logIn("ann");
    const HistoryOutcome outcome = listGrades(m_temp.store(), "ann");
    EXPECT_EQ(outcome.lines, (StatusLines{heading, "4", "5"}));
    EXPECT_EQ(outcome.notice, listedNotice);
}

TEST_F(ListGradesTest, StudentWithoutResultsSeesOnlyTheHeading) {
    m_temp.record({{"ann", "4"}, {"bob", "3"}});
    m_temp.logIn("carl");
    const HistoryOutcome outcome = listGrades(m_temp.store(), "carl");
    EXPECT_EQ(outcome.lines, StatusLines{heading});
    EXPECT_EQ(outcome.notice, listedNotice);
}

TEST_F(ListGradesTest, PressedTwiceListsTheSameBlockAndChangesNothing) {
    m_temp.record({{"ann", "4"}, {"bob", "3"}, {"ann", "5"}});
    m_temp.logIn("ann");
    // Taken after the set-up writes, so a difference at the end can come only from the two
    // listings.
    const auto before = m_temp.snapshot();
    const HistoryOutcome first = listGrades(m_temp.store(), "ann");
    const HistoryOutcome second = listGrades(m_temp.store(), "ann");
    EXPECT_EQ(second.lines, first.lines);
    EXPECT_EQ(second.notice, first.notice);
    EXPECT_EQ(m_temp.snapshot(), before);
}

// Nothing is recorded here, so the equal snapshots also show that listing makes neither an empty
// log nor a counter.
TEST_F(ListGradesTest, BeforeTheFirstFinishedTestShowsHeadingAndCreatesNothing) {
    m_temp.logIn("ann");
    const auto before = m_temp.snapshot();
    const HistoryOutcome outcome = listGrades(m_temp.store(), "ann");
    EXPECT_EQ(outcome.lines, StatusLines{heading});
    EXPECT_EQ(outcome.notice, listedNotice);
    EXPECT_EQ(m_temp.snapshot(), before);
}

// Only a results log that is not there means no grades yet; one that cannot be looked at is a
// failure to say so, not an empty history.
struct UnreadableLogCase {
    const char* name;
    bool ordinaryUser;  // the folder shut to others, checked as one of them
};

class UnreadableLogTest : public ::testing::TestWithParam<UnreadableLogCase> {};

TEST_P(UnreadableLogTest, IsTheStoreFailureNotice) {
#ifdef _WIN32
    GTEST_SKIP() << "folder modes and symbolic links made with symlink are POSIX's";
#endif
    test::TempDir temp;
    // The code under test runs as another user, who has to pass through this folder to reach both
    // subfolders; replace sets the exact mode whatever the umask left.
    std::filesystem::permissions(temp.path(), std::filesystem::perms::all,
                                 std::filesystem::perm_options::replace);
    const std::filesystem::path storeDir = temp.path() / "store";
    const std::filesystem::path seatDir = temp.path() / "seat";
    std::filesystem::create_directory(storeDir);
    std::filesystem::create_directory(seatDir);
    // The seat folder stays open in both cases, so that the current user can be read and the
    // failure comes from the log alone.
    std::filesystem::permissions(seatDir, std::filesystem::perms::all,
                                 std::filesystem::perm_options::replace);
    test::writeBytes(seatDir / files::currentUser, "ann\r\n");
    if (GetParam().ordinaryUser) {
        // A whole, valid pair: if the log were readable the list would have two lines, the heading
        // and 5.
        test::writeBytes(storeDir / files::results, "ann\r\n5\r\n");
        // With only the owner's bits left, looking up the log in this folder is refused to others,
        // which differs from the log being absent.
        std::filesystem::permissions(storeDir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
    } else {
        // A relative link target is resolved from the link's own folder, so this link leads back
        // to itself. The entry exists, yet following it fails with a loop error.
        std::filesystem::create_symlink(files::results, storeDir / files::results);
    }

    // The outcome comes back flattened to one string, count|title|text, and is checked outside the
    // lambda.
    const std::string result = test::runAsOrdinaryUser([&] {
        RecordStore store(storeDir);
        store.setSeatDirectory(seatDir);
        const HistoryOutcome outcome = listGrades(store, "ann");
        return std::to_string(outcome.lines.size()) + "|" + outcome.notice.title + "|" + outcome.notice.text;
    });

    // The leading 1 is the number of status lines, so no grade was listed alongside the failure
    // title.
    EXPECT_TRUE(result.starts_with("1|Ошибка работы с файлами|")) << result;
    EXPECT_NE(result.find("«itog.erm»"), std::string::npos) << result;
}

INSTANTIATE_TEST_SUITE_P(Logs, UnreadableLogTest,
                         ::testing::Values(UnreadableLogCase{"NoPermission", true},
                                           UnreadableLogCase{"LinkToItself", false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ListGradesTest, CounterOfZeroWithoutLogIsNoResults) {
    m_temp.logIn("ann");
    m_temp.write(files::resultCounter, " 0 \r\n 0 \r\n");
    const HistoryOutcome outcome = listGrades(m_temp.store(), "ann");
    EXPECT_EQ(outcome.lines, StatusLines{heading});
    EXPECT_EQ(outcome.notice, listedNotice);
    EXPECT_FALSE(m_temp.store().exists(files::results));
}

// As lines the log reads 4, 3, ann, 4, bob, 4. Comparing every line with the login would also hit
// the two grades of 4; only the login lines count, so the answer is the single 3.
TEST_F(ListGradesTest, LoginThatReadsLikeAGradeMatchesOnlyLogins) {
    m_temp.record({{"4", "3"}, {"ann", "4"}, {"bob", "4"}});
    m_temp.logIn("4");
    EXPECT_EQ(listGrades(m_temp.store(), "4").lines, (StatusLines{heading, "3"}));
}

TEST_F(ListGradesTest, ListsResultsPastTheTenthOfAllStudents) {
    std::vector<std::pair<std::string, std::string>> results;
    StatusLines expected{heading};
    // Grades cycle through 2, 3, 4, 5 and ann owns every third result, so her list starts 2, 5, 4,
    // 3, 2. Her results at 12, 15, 18, 21 and 24 lie beyond the first ten.
    for (int i = 0; i < 25; ++i) {
        const std::string grade = std::to_string(2 + i % 4);
        const bool ann = i % 3 == 0 || i == 9;
        results.emplace_back(ann ? "ann" : "bob", grade);
        if (ann) expected.push_back(grade);
    }
    m_temp.record(results);
    m_temp.logIn("ann");
    EXPECT_EQ(listGrades(m_temp.store(), "ann").lines, expected);
}

// The log decides, not the counter (see HistoryCounterTest): a login line without its grade is
// the tail of a finish cut short, and lists nothing.
TEST_F(ListGradesTest, LeavesOutALoginLineWithoutItsGrade) {
    m_temp.record({{"ann", "4"}});
    m_temp.write(files::results, "ann\r\n4\r\nann\r\n");  // a finish cut short after its login line
    m_temp.logIn("ann");
    const HistoryOutcome outcome = listGrades(m_temp.store(), "ann");
    EXPECT_EQ(outcome.lines, (StatusLines{heading, "4"}));
    EXPECT_EQ(outcome.notice, listedNotice);
}

// The name passed in is not enough without a current user on file: ann's 4 stays unlisted, and the
// notice keeps its title while its text names the file.
TEST_F(ListGradesTest, WithoutCurrentUserShowsHeadingAndSaysWhy) {
    m_temp.record({{"ann", "4"}});
    const HistoryOutcome outcome = listGrades(m_temp.store(), "ann");
    EXPECT_EQ(outcome.lines, StatusLines{heading});
    EXPECT_NE(outcome.notice.text.find("fam.erm"), std::string::npos) << outcome.notice.text;
    EXPECT_EQ(outcome.notice.title, listedNotice.title);
}

struct CounterCase {
    const char* name;
    std::optional<std::string> counter;  // kol.erm's bytes; nullopt: no file
    std::optional<std::string> log;      // itog.erm's bytes
    StatusLines lines;
};

// The fixture supplies m_temp and the interface adds GetParam; TestWithParam would bring in a
// second ::testing::Test base.
class HistoryCounterTest : public ListGradesTest, public ::testing::WithParamInterface<CounterCase> {};

// The log is the truth: whatever the counter holds, every complete pair is listed, and
// listing changes nothing.
TEST_P(HistoryCounterTest, ListsEveryCompletePairWhateverTheCounterSays) {
    const CounterCase& c = GetParam();
    // An empty optional leaves the file absent, while an empty string writes a file of no bytes;
    // both are separate rows below.
    if (c.counter) m_temp.write(files::resultCounter, *c.counter);
    if (c.log) m_temp.write(files::results, *c.log);
    m_temp.logIn("ann");
    const auto before = m_temp.snapshot();

    const HistoryOutcome outcome = listGrades(m_temp.store(), "ann");
    EXPECT_EQ(outcome.lines, c.lines);
    EXPECT_EQ(outcome.notice, listedNotice);
    EXPECT_EQ(m_temp.snapshot(), before);
}

// Ann's pairs are the first and the third, so a reader that trusted a counter of 1 would stop
// after the 4 and miss the 5.
const std::string threeResults = "ann\r\n4\r\nbob\r\n3\r\nann\r\n5\r\n";

INSTANTIATE_TEST_SUITE_P(
    Counters, HistoryCounterTest,
    ::testing::Values(CounterCase{"Missing", std::nullopt, threeResults, {heading, "4", "5"}},
                      CounterCase{"Empty", "", threeResults, {heading, "4", "5"}},
                      CounterCase{"Letters", "many\r\n", threeResults, {heading, "4", "5"}},
                      CounterCase{"Lower", " 1 \r\n", threeResults, {heading, "4", "5"}},
                      CounterCase{"Higher", " 9 \r\n", threeResults, {heading, "4", "5"}},
                      CounterCase{
                          "UnpairedLastLine", " 3 \r\n", "ann\r\n4\r\nbob\r\n3\r\nann\r\n", {heading, "4"}},
                      CounterCase{"NoLogBehindACounter", " 2 \r\n", std::nullopt, {heading}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace trigtest
