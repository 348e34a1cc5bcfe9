/*
 * Checks the tables as rows of cells in memory, before they become CSV text. Accounts and results
 * are joined by login: the result table keeps one row per attempt, the summary folds them into one
 * row per student, and the grade counts ignore the student. Most tests read the same small class
 * from a temporary store, while the edge cases build their records by hand. The mean is tested
 * separately as text made from a sum and a count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/resultTables.h"
#include "store/storeRecords.h"
#include "support/TempStore.h"
#include "support/smallClass.h"

namespace trigtest {
namespace {

// Writes the class to a temporary store and reads it back, so the records have passed through the
// store's own files.
struct SmallClass {
    SmallClass() {
        test::writeSmallClass(temp.store());
        accounts = readAccounts(temp.store());
        results = readResults(temp.store());
    }
    test::TempStore temp;
    std::vector<AccountRecord> accounts;
    std::vector<ResultRecord> results;
};

TEST(ResultTablesTest, ResultRowsOfASmallClass) {
    const SmallClass fixture;
    // Rows are numbered in recorded order. sidorov has a result but no account, so the names stay
    // blank and the row is kept.
    EXPECT_EQ(resultRows(fixture.accounts, fixture.results),
              (std::vector<CsvRow>{{"№", "Логин", "Фамилия", "Имя", "Оценка"},
                                   {"1", "ivanov", "Иванов", "Иван", "3"},
                                   {"2", "petrova", "Петрова", "Анна \"Аня\"", "4"},
                                   {"3", "ivanov", "Иванов", "Иван", "5"},
                                   {"4", "sidorov", "", "", "2"},
                                   {"5", "ivanov", "Иванов", "Иван", "5"}}));
}

TEST(ResultTablesTest, SummaryOfASmallClassInOrderOfFirstResult) {
    const SmallClass fixture;
    // ivanov has 3, 5 and 5: three attempts, last 5, best 5, and a mean of 13 / 3 = 4.33, shown as
    // 4,3.
    EXPECT_EQ(summaryRows(fixture.accounts, fixture.results),
              (std::vector<CsvRow>{{"Логин", "Фамилия", "Имя", "Попыток", "Последняя", "Лучшая", "Средняя"},
                                   {"ivanov", "Иванов", "Иван", "3", "5", "5", "4,3"},
                                   {"petrova", "Петрова", "Анна \"Аня\"", "1", "4", "4", "4,0"},
                                   {"sidorov", "", "", "1", "2", "2", "2,0"}}));
}

TEST(ResultTablesTest, GradeCountsOfASmallClass) {
    const SmallClass fixture;
    const GradeCounts counts = countGrades(fixture.results);
    EXPECT_EQ(counts.total(), 5u);
    EXPECT_EQ(gradeCountsText(counts), "«5»: 2, «4»: 1, «3»: 1, «2»: 1");
}

TEST(ResultTablesTest, NoResultsGiveTheHeadersAlone) {
    const std::vector<AccountRecord> accounts{{"ivanov", "x", "Иванов", "Иван"}};
    EXPECT_EQ(resultRows(accounts, {}).size(), 1u);
    // The account without results gets no row: the summary is built from the results, not from the
    // list of accounts.
    EXPECT_EQ(summaryRows(accounts, {}).size(), 1u);
    EXPECT_EQ(gradeCountsText(countGrades({})), "«5»: 0, «4»: 0, «3»: 0, «2»: 0");
}

TEST(ResultTablesTest, NamesComeFromTheFirstAccountWithTheLogin) {
    // Logins are case-sensitive, as at login.
    const std::vector<AccountRecord> accounts{
        {"ann", "x", "Первая", "Анна"}, {"ann", "y", "Вторая", "Анна"}, {"Bob", "z", "Бобров", "Борис"}};
    const std::vector<ResultRecord> results{{"ann", "5"}, {"bob", "4"}};
    const auto rows = resultRows(accounts, results);
    // Row 0 is the header, so the first result is at index 1.
    EXPECT_EQ(rows[1], (CsvRow{"1", "ann", "Первая", "Анна", "5"}));
    EXPECT_EQ(rows[2], (CsvRow{"2", "bob", "", "", "4"}));
}

TEST(ResultTablesTest, ALineThatIsNoGradeIsShownButNeitherBestNorAveraged) {
    const std::vector<ResultRecord> results{{"ann", "4"}, {"ann", "отл"}, {"bob", ""}};
    const auto rows = summaryRows({}, results);
    // "отл" counts as an attempt and stands as the last grade, but the best and the mean come from
    // the 4 alone: 4 / 1 = 4,0.
    EXPECT_EQ(rows[1], (CsvRow{"ann", "", "", "2", "отл", "4", "4,0"}));
    EXPECT_EQ(rows[2], (CsvRow{"bob", "", "", "1", "", "", ""}));
    // The part "другие" appears when there is something to count in it: here "отл" and the empty
    // grade.
    EXPECT_EQ(gradeCountsText(countGrades(results)), "«5»: 0, «4»: 1, «3»: 0, «2»: 0, другие: 2");
}

struct MeanCase {
    long long sum;
    long long count;
    const char* text;
};

class MeanTextTest : public ::testing::TestWithParam<MeanCase> {};

// 17 / 4 is exactly 4.25, a true tie. Rounding ties to even, as printf commonly does, would give
// 4.2, so this case pins rounding up.
TEST_P(MeanTextTest, OneDecimalRoundedHalfUpWithAComma) {
    EXPECT_EQ(meanText(GetParam().sum, GetParam().count), GetParam().text);
}

// A count of 0 gives empty text, so there is no division by zero and no misleading 0,0.
INSTANTIATE_TEST_SUITE_P(Means, MeanTextTest,
                         ::testing::Values(MeanCase{13, 3, "4,3"}, MeanCase{17, 4, "4,3"},  // 4,25 goes up
                                           MeanCase{11, 4, "2,8"},                          // 2,75 goes up
                                           MeanCase{14, 3, "4,7"}, MeanCase{9, 2, "4,5"},
                                           MeanCase{8, 2, "4,0"}, MeanCase{5, 1, "5,0"},
                                           MeanCase{2, 1, "2,0"}, MeanCase{0, 0, ""}));

}  // namespace
}  // namespace trigtest
