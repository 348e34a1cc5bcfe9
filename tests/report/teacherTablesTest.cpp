#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "report/csv.h"
#include "report/teacherTables.h"

namespace trigtest {
namespace {

// In these tables option 1 is the right one of every question: the tables never look at keys,
// only at what the attempt log says was right.
AttemptRecord attempt(std::size_t result, const std::string& login, int variant, const std::string& question2,
                      int restRight, AttemptTime time = {2026, 12, 31, 9, 0, 0, 180}) {
    AttemptRecord r;
    r.result = result;
    r.login = login;
    r.time = time;
    r.variant = variant;
    for (const char option : question2) r.boxes[static_cast<std::size_t>(option - '1')] = true;
    r.right[0] = question2 == "1";
    // Questions 3 onwards: the first restRight of them right, the others answered with option 2.
    for (int q = 3; q <= 8; ++q) {
        const bool right = q - 3 < restRight;
        r.right[static_cast<std::size_t>(q - 2)] = right;
        r.boxes[static_cast<std::size_t>((q - 2) * 3 + (right ? 0 : 1))] = true;
    }
    r.score = 1;
    for (const bool right : r.right) r.score += right ? 1 : 0;
    r.grade = r.score <= 3 ? "2" : r.score <= 5 ? "3" : r.score <= 7 ? "4" : "5";
    return r;
}

// A result as the tables get it: its login and grade, and its details where it has them.
struct Entry {
    std::string login;
    std::string grade;
    std::optional<AttemptRecord> details;
};

DetailedResults resultsOf(const std::vector<Entry>& entries) {
    DetailedResults data;
    for (const Entry& e : entries)
        data.add(e.login, e.grade, e.details ? ResultDetails::of(*e.details) : ResultDetails{});
    return data;
}

std::vector<Entry> entriesOf(const std::vector<AttemptRecord>& attempts) {
    std::vector<Entry> entries;
    for (const AttemptRecord& a : attempts) entries.push_back({a.login, a.grade, a});
    return entries;
}

DetailedResults classOf(const std::vector<AttemptRecord>& attempts) { return resultsOf(entriesOf(attempts)); }

// Ten attempts at variant 1: question 2 ticked as given, and so many of questions 3 to 8 right.
std::vector<Entry> tenEntries() {
    const std::vector<std::pair<std::string, int>> answers{{"1", 6}, {"1", 5}, {"1", 4}, {"1", 4}, {"2", 3},
                                                           {"1", 2}, {"2", 2}, {"3", 1}, {"", 1},  {"12", 0}};
    std::vector<AttemptRecord> attempts;
    for (std::size_t i = 0; i < answers.size(); ++i)
        attempts.push_back(
            attempt(i + 1, "s" + std::to_string(i + 1), 1, answers[i].first, answers[i].second));
    return entriesOf(attempts);
}

DetailedResults tenAttempts() { return resultsOf(tenEntries()); }

const CsvRow itemHeader{"Вариант",   "Вопрос",    "Попыток",    "Верно",     "Доля верных",      "Выбрали 1",
                        "Выбрали 2", "Выбрали 3", "Без ответа", "Несколько", "Индекс различения"};

// By hand, x = right or wrong, y = right among the other six questions, n = 10:
//   question 2: Σx 5, Σy 28, Σxy 21, Σy² 112: r = (210 − 140) / √(25 · 336) = 0,7638
//   question 3: Σx 9, Σy 24, Σxy 24, Σy² 102: r = (240 − 216) / √(9 · 444) = 0,3797
//   question 8: Σx 1, Σy 32, Σxy 6, Σy² 146: r = (60 − 32) / √(9 · 436) = 0,4470
TEST(ItemAnalysisTest, SharesCountsAndDiscriminationOfAFixedClass) {
    const std::vector<CsvRow> rows = itemRows(itemAnalysis(tenAttempts(), {}));
    ASSERT_EQ(rows.size(), 1U + 6 * 7);
    EXPECT_EQ(rows[0], itemHeader);
    EXPECT_EQ(rows[1], (CsvRow{"1", "2", "10", "5", "0,50", "6", "3", "1", "1", "1", "0,76"}));
    EXPECT_EQ(rows[2], (CsvRow{"1", "3", "10", "9", "0,90", "9", "1", "0", "0", "0", "0,38"}));
    EXPECT_EQ(rows[7], (CsvRow{"1", "8", "10", "1", "0,10", "1", "9", "0", "0", "0", "0,45"}));
    // The other variants were not taken; all variants together are variant 1 here.
    EXPECT_EQ(rows[8], (CsvRow{"2", "2", "0", "0", "", "0", "0", "0", "0", "0", ""}));
    for (std::size_t q = 0; q < 7; ++q) {
        CsvRow all = rows[1 + q];
        all[0] = "все";
        EXPECT_EQ(rows[36 + q], all);
    }
}

TEST(ItemAnalysisTest, TooFewAttemptsOrNoSpreadGiveNoIndex) {
    DetailedResults nine = tenAttempts();
    nine.removeLast();
    const std::vector<ItemStats> items = itemAnalysis(nine, {});
    ASSERT_EQ(items[0].attempts, minimumForDiscrimination - 1);
    for (const ItemStats& item : items)
        EXPECT_FALSE(item.discrimination) << item.variant << "/" << item.question;

    // Everyone right on question 2: it tells nobody apart.
    std::vector<AttemptRecord> allRight;
    for (int i = 0; i < 12; ++i)
        allRight.push_back(attempt(static_cast<std::size_t>(i + 1), "a", 3, "1", i % 7));
    const std::vector<ItemStats> same = itemAnalysis(classOf(allRight), {});
    EXPECT_EQ(same[2 * 7].attempts, 12U);
    EXPECT_FALSE(same[2 * 7].discrimination);
    EXPECT_TRUE(same[2 * 7 + 1].discrimination);
}

TEST(ItemAnalysisTest, NumbersAreWrittenTheRussianWay) {
    EXPECT_EQ(shareText(2, 3), "0,67");
    EXPECT_EQ(shareText(1, 8), "0,13");
    EXPECT_EQ(shareText(7, 7), "1,00");
    EXPECT_EQ(shareText(0, 0), "");
    EXPECT_EQ(indexText(-0.3), "−0,30");
    EXPECT_EQ(indexText(0.004), "0,00");
    EXPECT_EQ(indexText(1.0), "1,00");
}

TEST(DetailedResultsTest, ShowWhatWasTickedAndLeaveOlderResultsEmpty) {
    std::vector<Entry> entries = entriesOf({attempt(2, "ann", 4, "13", 5, {2026, 3, 8, 14, 5, 59, 180})});
    entries.insert(entries.begin(), {"bob", "3", std::nullopt});
    DetailedResults data = resultsOf(entries);
    data.accounts.push_back({"ann", "x", "Иванова", "Анна"});
    const std::vector<CsvRow> rows = detailedResultRows(data, {});
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0], (CsvRow{"№", "Логин", "Фамилия", "Имя", "Оценка", "Дата", "Время", "Вариант", "Верно",
                               "Задание 2", "Задание 3", "Задание 4", "Задание 5", "Задание 6", "Задание 7",
                               "Задание 8"}));
    EXPECT_EQ(rows[1], (CsvRow{"1", "bob", "", "", "3", "", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(rows[2], (CsvRow{"2", "ann", "Иванова", "Анна", "4", "08.03.2026", "14:05", "4", "6", "1,3 ✗",
                               "1 ✓", "1 ✓", "1 ✓", "1 ✓", "1 ✓", "2 ✗"}));

    const std::vector<CsvRow> summary = detailedSummaryRows(data, {});
    ASSERT_EQ(summary.size(), 3U);
    EXPECT_EQ(summary[0].back(), "Последняя попытка");
    EXPECT_EQ(summary[1], (CsvRow{"bob", "", "", "1", "3", "3", "3,0", ""}));
    EXPECT_EQ(summary[2], (CsvRow{"ann", "Иванова", "Анна", "1", "4", "4", "4,0", "08.03.2026"}));

    AttemptRecord nothing = attempt(1, "c", 1, "", 0);
    for (std::size_t q = 3; q < 21; ++q) nothing.boxes[q] = false;
    EXPECT_EQ(detailedResultRows(classOf({nothing}), {})[1][9], "— ✗");
}

struct BoundCase {
    const char* text;
    bool isEnd;
    std::optional<AttemptTime> minute;  // the bound as a minute of the local clock
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.text << (c.isEnd ? " (end)" : ""); }

class PeriodBoundTest : public ::testing::TestWithParam<BoundCase> {};

TEST_P(PeriodBoundTest, ReadsADateWithOrWithoutItsTime) {
    const std::optional<long long> bound = periodBound(GetParam().text, GetParam().isEnd);
    ASSERT_EQ(bound.has_value(), GetParam().minute.has_value());
    if (bound) {
        EXPECT_EQ(*bound, GetParam().minute->localMinutes());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PeriodBoundTest,
    ::testing::Values(BoundCase{"2026-12-31", false, AttemptTime{2026, 12, 31, 0, 0, 0, 0}},
                      BoundCase{"2026-12-31", true, AttemptTime{2026, 12, 31, 23, 59, 0, 0}},
                      BoundCase{"2026-12-31T08:30", false, AttemptTime{2026, 12, 31, 8, 30, 0, 0}},
                      BoundCase{"2026-12-31T08:30", true, AttemptTime{2026, 12, 31, 8, 30, 0, 0}},
                      BoundCase{"2024-02-29", false, AttemptTime{2024, 2, 29, 0, 0, 0, 0}},
                      BoundCase{"2026-02-29", false, std::nullopt},
                      BoundCase{"2026-04-31", true, std::nullopt},
                      BoundCase{"2026-12-31T24:00", false, std::nullopt},
                      BoundCase{"2026-12-31 08:30", false, std::nullopt},
                      BoundCase{"31.12.2026", false, std::nullopt},
                      BoundCase{"2026-1-01", false, std::nullopt}, BoundCase{"", false, std::nullopt}));

TEST(PeriodTest, LimitsEveryTableToItsAttemptsBothEndsIncluded) {
    std::vector<Entry> entries = entriesOf({attempt(1, "a", 1, "1", 6, {2026, 9, 1, 8, 29, 59, 180}),
                                            attempt(2, "b", 1, "1", 6, {2026, 9, 1, 8, 30, 0, 180}),
                                            attempt(3, "c", 2, "2", 6, {2026, 9, 2, 23, 59, 59, 180}),
                                            attempt(4, "d", 1, "1", 6, {2026, 9, 3, 0, 0, 0, 180})});
    entries.push_back({"e", "5", std::nullopt});
    const DetailedResults data = resultsOf(entries);
    const Period period{periodBound("2026-09-01T08:30", false), periodBound("2026-09-02", true)};

    const std::vector<CsvRow> results = detailedResultRows(data, period);
    ASSERT_EQ(results.size(), 3U);
    EXPECT_EQ(results[1][0], "2");
    EXPECT_EQ(results[2][0], "3");
    EXPECT_EQ(detailedSummaryRows(data, period).size(), 3U);
    const std::vector<ItemStats> items = itemAnalysis(data, period);
    EXPECT_EQ(items[0].attempts, 1U);      // variant 1
    EXPECT_EQ(items[7].attempts, 1U);      // variant 2
    EXPECT_EQ(items[5 * 7].attempts, 2U);  // all variants
    // No period: every result, with details or without.
    EXPECT_EQ(detailedResultRows(data, {}).size(), 6U);
    EXPECT_EQ(itemAnalysis(data, Period{periodBound("2026-09-03", false), std::nullopt})[5 * 7].attempts, 1U);
}

}  // namespace
}  // namespace trigtest

namespace trigtest {
namespace {

TEST(PeriodTest, AMinuteTurnsBackIntoItsDateAndTime) {
    for (const AttemptTime& time :
         {AttemptTime{2026, 12, 31, 23, 59, 0, 0}, AttemptTime{2024, 2, 29, 0, 0, 0, 0},
          AttemptTime{2000, 3, 1, 12, 30, 0, 0}, AttemptTime{1970, 1, 1, 0, 1, 0, 0}}) {
        EXPECT_EQ(minuteTime(time.localMinutes()), time) << time.year << "-" << time.month << "-" << time.day;
    }
}

}  // namespace
}  // namespace trigtest

namespace trigtest {
namespace {

// The export writes the results straight from the records; it must be the table, byte for byte.
TEST(DetailedResultsTest, TheDirectCsvIsTheTable) {
    std::vector<Entry> entries = tenEntries();
    // Lessons on other days, and back: each row has its own date.
    entries[5].details->time = {2027, 1, 9, 10, 5, 0, 180};
    entries[6].details->time = {2027, 1, 10, 23, 59, 0, 180};
    entries.insert(entries.begin() + 3, {"s2", "не оценка", std::nullopt});
    entries.push_back({"+кто-то", "3", std::nullopt});
    DetailedResults data = resultsOf(entries);
    data.accounts = {
        {"s1", "x", "=Формула", "Анна \"Аня\""}, {"s2", "x", "O;Brien", "-1"}, {"s3", "x", "Пётр", ""}};
    for (const Period& period : {Period{}, Period{periodBound("2026-12-31", false), std::nullopt}}) {
        std::size_t rows = 0;
        const std::vector<CsvRow> table = detailedResultRows(data, period);
        EXPECT_EQ(detailedResultsCsv(data, period, rows), csvTable(table));
        EXPECT_EQ(rows, table.size() - 1);
    }
    // A result taken back keeps its grade text numbered: the grades after it are still found.
    data.add("s1", "?");
    data.removeLast();
    data.add("s1", "не пришёл");
    std::size_t rows = 0;
    EXPECT_EQ(detailedResultsCsv(data, {}, rows), csvTable(detailedResultRows(data, {})));
}

}  // namespace
}  // namespace trigtest
