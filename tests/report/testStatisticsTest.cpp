/*
 * Checks the mean, median, deviation and Cronbach's alpha that testStatistics computes for a
 * class, and the table rows and warning built from them. Each test writes its class as rows of
 * ones and zeros, which classWith turns into results with a score, grade and time. Those results
 * pass through testStatistics, whose answer feeds statisticsRows and alphaWarning. Further cases
 * cover classes that have no alpha, and a period that cuts some attempts off.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "report/testStatistics.h"

namespace trigtest {
namespace {

using Rights = std::array<int, boxedQuestionCount>;  // questions 2 to 8: 1 right, 0 wrong

// One attempt per row, its score following from its right answers (question 1 always counts).
DetailedResults classWith(const std::vector<Rights>& rows) {
    DetailedResults data;
    int minute = 0;
    for (const Rights& rights : rows) {
        AttemptRecord record;
        // Read before the add below, so results are numbered from 1 and the first row's login is
        // "s1".
        record.result = data.size() + 1;
        record.login = "s" + std::to_string(record.result);
        // Each attempt gets its own minute from 09:00 on, which lets a period cut between two
        // rows. More than 60 rows would run past minute 59.
        record.time = {2026, 12, 21, 9, minute++, 0, 180};
        record.variant = 1;
        record.score = lowestScore;
        for (std::size_t q = 0; q < rights.size(); ++q) {
            record.right[q] = rights[q] != 0;
            record.score += rights[q];
        }
        record.grade = std::string(1, gradeSymbol(gradeOfScore(record.score)));
        data.add(record.login, record.grade, ResultDetails::of(record));
    }
    return data;
}

TEST(TestStatisticsTest, FiguresOfAClassComputedByHand) {
    // Scores 8, 6, 4, 4, 2, 1: mean 25/6, median 4, sample deviation √(197/30); the answers nest
    // (whoever got a harder question got the easier ones), so α is high: 0,876 by the textbook's
    // sample variances of each question and of the total.
    const DetailedResults data = classWith({{1, 1, 1, 1, 1, 1, 1},
                                            {1, 1, 1, 1, 1, 0, 0},
                                            {1, 1, 1, 0, 0, 0, 0},
                                            {1, 1, 0, 1, 0, 0, 0},
                                            {1, 0, 0, 0, 0, 0, 0},
                                            {0, 0, 0, 0, 0, 0, 0}});
    const TestStatistics s = testStatistics(data, {});
    EXPECT_EQ(s.attempts, 6U);
    EXPECT_DOUBLE_EQ(*s.mean, 25.0 / 6.0);
    EXPECT_DOUBLE_EQ(*s.median, 4.0);
    // The squared scores sum to 137; less 25²/6 that leaves 32,83, and dividing by n − 1 = 5 gives
    // 197/30. Dividing by n would give about 2,34.
    EXPECT_NEAR(*s.standardDeviation, 2.5625508125, 1e-9);
    EXPECT_NEAR(*s.alpha, 0.8764805415, 1e-9);
    EXPECT_EQ(alphaWarning(s), "");
    const std::vector<CsvRow> rows = statisticsRows(s);
    EXPECT_EQ(rows.at(2), (CsvRow{"Средний балл", "4,17"}));
    EXPECT_EQ(rows.at(3), (CsvRow{"Медиана балла", "4,00"}));
    EXPECT_EQ(rows.at(4), (CsvRow{"Стандартное отклонение балла", "2,56"}));
    EXPECT_EQ(rows.at(5), (CsvRow{"Альфа Кронбаха", "0,88"}));
    EXPECT_EQ(rows.size(), 6U);
}

TEST(TestStatisticsTest, UnrelatedQuestionsWarnInPlainWords) {
    // Each student gets different questions right and the totals hardly differ: α far below 0,5
    // (−8,17 by hand), and negative α is written with the ASCII minus.
    const DetailedResults data = classWith({{1, 0, 0, 0, 0, 0, 1},
                                            {0, 1, 0, 0, 0, 1, 0},
                                            {0, 0, 1, 0, 1, 0, 0},
                                            {0, 0, 0, 1, 0, 0, 0},
                                            {1, 1, 0, 0, 0, 0, 0}});
    const TestStatistics s = testStatistics(data, {});
    // Scores are 3, 3, 3, 2, 3, with variance 0,2; the seven question variances sum to 1,6. So α =
    // 7/6 · (1 − 1,6/0,2) = −8,17. Question 1 is constant and is not among the seven.
    EXPECT_NEAR(*s.alpha, -8.1666666667, 1e-9);
    EXPECT_NE(alphaWarning(s).find("ниже 0,5"), std::string::npos);
    const std::vector<CsvRow> rows = statisticsRows(s);
    EXPECT_EQ(rows.at(5), (CsvRow{"Альфа Кронбаха", "-8,17"}));
    // The warning is an extra row at the end; a class with no warning stops at the alpha row.
    EXPECT_EQ(rows.back().front(), "Предупреждение");
}

struct MissingCase {
    const char* name;
    std::vector<Rights> rows;
    bool hasMean;
    bool hasDeviation;
    const char* reason;
};

class MissingAlphaTest : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingAlphaTest, SaysWhyThereIsNoAlpha) {
    const TestStatistics s = testStatistics(classWith(GetParam().rows), {});
    EXPECT_EQ(s.mean.has_value(), GetParam().hasMean);
    EXPECT_EQ(s.standardDeviation.has_value(), GetParam().hasDeviation);
    EXPECT_FALSE(s.alpha);
    EXPECT_EQ(s.alphaMissing, GetParam().reason);
    EXPECT_EQ(alphaWarning(s), "");
    // The alpha row keeps its place even without a value: its value cell is empty and the reason
    // takes a third cell.
    EXPECT_EQ(statisticsRows(s).at(5), (CsvRow{"Альфа Кронбаха", "", GetParam().reason}));
}

// One attempt has a mean but no sample deviation, as n − 1 is 0. In equalTotals each score is 3:
// the deviation exists and is 0, and alpha would divide by that zero variance.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissingAlphaTest,
    ::testing::Values(MissingCase{"none", {}, false, false, "нет попыток"},
                      MissingCase{"one", {{1, 0, 1, 0, 1, 0, 1}}, true, false, "нужно хотя бы две попытки"},
                      MissingCase{"equalTotals",
                                  {{1, 1, 0, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 1, 1, 0}},
                                  true,
                                  true,
                                  "все попытки ответили верно на одно и то же число вопросов"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(TestStatisticsTest, CountsOnlyTheAttemptsOfThePeriodWithDetails) {
    DetailedResults data = classWith({{1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0, 0}});
    data.add("old", "3");  // a result from before the details were kept
    // Starts at the second attempt's minute, 09:01, bound included and end open, so the score of 8
    // at 09:00 drops out.
    const Period lastTwo{data.details(1).localMinute, std::nullopt};
    const TestStatistics s = testStatistics(data, lastTwo);
    EXPECT_EQ(s.attempts, 2U);
    EXPECT_DOUBLE_EQ(*s.mean, 2.5);  // scores 1 and 4
    EXPECT_DOUBLE_EQ(*s.median, 2.5);
    EXPECT_EQ(testStatistics(data, {}).attempts, 3U);
}

}  // namespace
}  // namespace trigtest
