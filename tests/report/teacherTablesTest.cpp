#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "report/csv.h"
#include "report/teacherTables.h"
#include "support/StoreFixture.h"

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
    EXPECT_EQ(indexText(-0.3), "-0,30");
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
    EXPECT_EQ(rows[0], (CsvRow{"№", "Логин", "Фамилия", "Имя", "Класс", "Оценка", "Дата", "Время", "Вариант",
                               "Верно", "Задание 2", "Задание 3", "Задание 4", "Задание 5", "Задание 6",
                               "Задание 7", "Задание 8", "Замечание"}));
    EXPECT_EQ(rows[1], (CsvRow{"1", "bob", "", "", "", "3", "", "", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(rows[2], (CsvRow{"2", "ann", "Иванова", "Анна", "", "4", "08.03.2026", "14:05", "4", "6",
                               "1,3 ✗", "1 ✓", "1 ✓", "1 ✓", "1 ✓", "1 ✓", "2 ✗", ""}));

    const std::vector<CsvRow> summary = detailedSummaryRows(data, {});
    ASSERT_EQ(summary.size(), 3U);
    EXPECT_EQ(summary[0][9], "Последняя попытка");
    EXPECT_EQ(summary[0].back(), "Замечание");
    EXPECT_EQ(summary[0][3], "Класс");
    EXPECT_EQ(summary[0][4], "Попыток");
    EXPECT_EQ(summary[0][5], "Начато");
    EXPECT_EQ(summary[1], (CsvRow{"bob", "", "", "", "1", "1", "3", "3", "3,0", "", ""}));
    EXPECT_EQ(summary[2],
              (CsvRow{"ann", "Иванова", "Анна", "", "1", "1", "4", "4", "4,0", "08.03.2026", ""}));

    AttemptRecord nothing = attempt(1, "c", 1, "", 0);
    for (std::size_t q = 3; q < 21; ++q) nothing.boxes[q] = false;
    EXPECT_EQ(detailedResultRows(classOf({nothing}), {})[1][10], "— ✗");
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

namespace trigtest {
namespace {

// Results and attempts begun and never finished, on 31.12.2026: a result's time "09:05" (empty:
// an older result without details), an unfinished attempt's its start.
struct Event {
    bool finished;
    std::string login;
    std::string clock;
};

AttemptTime onTheDay(const std::string& clock) {
    return {2026, 12, 31, std::stoi(clock.substr(0, 2)), std::stoi(clock.substr(3, 2)), 0, 180};
}

DetailedResults eventsOf(const std::vector<Event>& events) {
    DetailedResults data;
    std::size_t result = 0;
    for (const Event& e : events) {
        if (!e.finished) {
            data.addUnfinished(e.login, ResultDetails::started(onTheDay(e.clock), 2));
            continue;
        }
        ++result;
        if (e.clock.empty()) {
            data.add(e.login, "3");
        } else {
            const AttemptRecord record = attempt(result, e.login, 1, "1", 6, onTheDay(e.clock));
            data.add(e.login, record.grade, ResultDetails::of(record));
        }
    }
    return data;
}

struct StateCase {
    const char* name;
    std::vector<Event> events;         // results in the order recorded, unfinished ones in the order added
    std::string from, to;              // "09:10": the period's bounds on that day; empty for open
    std::vector<std::string> rows;     // "№ login time state", "·" for no number
    std::vector<std::string> summary;  // "login attempts begun"
};

class UnfinishedAttemptsTest : public ::testing::TestWithParam<StateCase> {
protected:
    static Period periodOf(const StateCase& c) {
        Period period;
        if (!c.from.empty()) period.from = onTheDay(c.from).localMinutes();
        if (!c.to.empty()) period.to = onTheDay(c.to).localMinutes();
        return period;
    }
};

TEST_P(UnfinishedAttemptsTest, StandAmongTheResultsInTimeAndCountAsBegun) {
    const StateCase& c = GetParam();
    const DetailedResults data = eventsOf(c.events);
    const Period period = periodOf(c);

    const std::vector<CsvRow> table = detailedResultRows(data, period, true);
    ASSERT_EQ(table[0].back(), "Состояние");
    std::vector<std::string> shown;
    for (std::size_t r = 1; r < table.size(); ++r) {
        ASSERT_EQ(table[r].size(), table[0].size());
        shown.push_back((table[r][0].empty() ? "·" : table[r][0]) + " " + table[r][1] + " " + table[r][7] +
                        " " + table[r].back());
    }
    EXPECT_EQ(shown, c.rows);

    std::vector<std::string> summary;
    const std::vector<CsvRow> students = detailedSummaryRows(data, period);
    for (std::size_t r = 1; r < students.size(); ++r)
        summary.push_back(students[r][0] + " " + students[r][4] + " " + students[r][5]);
    EXPECT_EQ(summary, c.summary);

    std::size_t unfinished = 0;
    for (const std::string& row : c.rows) unfinished += row.ends_with(" не завершена") ? 1 : 0;
    EXPECT_EQ(countUnfinished(data, period), unfinished);

    // Without them the table is today's: no state column, the results alone.
    const std::vector<CsvRow> results = detailedResultRows(data, period);
    EXPECT_EQ(results.size(), table.size() - unfinished);
    EXPECT_EQ(results[0].size(), table[0].size() - 1);
    for (const bool withUnfinished : {false, true}) {
        std::size_t rows = 0;
        const std::vector<CsvRow> expected = detailedResultRows(data, period, withUnfinished);
        EXPECT_EQ(detailedResultsCsv(data, period, rows, withUnfinished), csvTable(expected))
            << withUnfinished;
        EXPECT_EQ(rows, expected.size() - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnfinishedAttemptsTest,
    ::testing::Values(StateCase{"FinishedOnly",
                                {{true, "ann", "09:00"}, {true, "bob", "09:05"}},
                                "",
                                "",
                                {"1 ann 09:00 завершена", "2 bob 09:05 завершена"},
                                {"ann 1 1", "bob 1 1"}},
                      StateCase{"UnfinishedOnly",
                                {{false, "ann", "09:10"}, {false, "bob", "09:02"}},
                                "",
                                "",
                                {"· bob 09:02 не завершена", "· ann 09:10 не завершена"},
                                {"bob 0 1", "ann 0 1"}},
                      // One begun in a result's minute comes after it.
                      StateCase{
                          "Mixed",
                          {{true, "ann", "09:00"},
                           {true, "bob", "09:20"},
                           {true, "ann", "09:40"},
                           {false, "carl", "09:10"},
                           {false, "ann", "09:20"},
                           {false, "bob", "09:50"}},
                          "",
                          "",
                          {"1 ann 09:00 завершена", "· carl 09:10 не завершена", "2 bob 09:20 завершена",
                           "· ann 09:20 не завершена", "3 ann 09:40 завершена", "· bob 09:50 не завершена"},
                          {"ann 2 3", "bob 1 2", "carl 0 1"}},
                      // Both bounds included, for results and starts alike.
                      StateCase{"PeriodBounds",
                                {{true, "ann", "09:09"},
                                 {true, "bob", "09:10"},
                                 {true, "ann", "09:40"},
                                 {false, "ann", "09:10"},
                                 {false, "carl", "09:40"},
                                 {false, "bob", "09:41"},
                                 {false, "dan", "09:09"}},
                                "09:10",
                                "09:40",
                                {"2 bob 09:10 завершена", "· ann 09:10 не завершена", "3 ann 09:40 завершена",
                                 "· carl 09:40 не завершена"},
                                {"bob 1 1", "ann 1 2", "carl 0 1"}},
                      // An older result has no time: it keeps its place.
                      StateCase{"ResultWithoutDetails",
                                {{true, "eve", ""}, {true, "ann", "09:00"}, {false, "bob", "08:00"}},
                                "",
                                "",
                                {"1 eve  завершена", "· bob 08:00 не завершена", "2 ann 09:00 завершена"},
                                {"eve 1 1", "ann 1 1", "bob 0 1"}}),
    test::caseName);

TEST(UnfinishedAttemptsTest, ARowHasTheStartAndTheVariantAndNothingAnswered) {
    DetailedResults data;
    data.accounts.push_back({"ann", "x", "-Иванова", "Анна"});
    data.addUnfinished("ann", ResultDetails::started({2027, 1, 9, 8, 5, 0, 180}, 654321));
    ASSERT_EQ(data.unfinishedCount(), 1U);
    EXPECT_EQ(data.unfinishedLogin(0), "ann");
    EXPECT_EQ(data.unfinished(0).variant, 654321U);
    EXPECT_EQ(data.unfinished(0).score, 0);
    EXPECT_EQ(data.unfinished(0).grade, 0);
    const std::vector<CsvRow> table = detailedResultRows(data, {}, true);
    ASSERT_EQ(table.size(), 2U);
    EXPECT_EQ(table[1], (CsvRow{"", "ann", "-Иванова", "Анна", "", "", "09.01.2027", "08:05", "654321", "",
                                "", "", "", "", "", "", "", "", "не завершена"}));
    std::size_t rows = 0;
    EXPECT_EQ(detailedResultsCsv(data, {}, rows, true), csvTable(table));
    // Nothing of it in the tables of results alone.
    EXPECT_EQ(detailedResultRows(data, {}).size(), 1U);
    EXPECT_EQ(countGrades(data, {}).total(), 0U);
}

// The clock comes from the local minute: every minute of a day, and a day's first and last.
TEST(ResultDetailsTest, KeepsTheDateAndTheClockOfTheMinute) {
    for (const AttemptTime& time :
         {AttemptTime{2026, 12, 31, 23, 59, 0, 0}, AttemptTime{2024, 2, 29, 0, 0, 0, 0},
          AttemptTime{2027, 1, 3, 9, 7, 0, 0}}) {
        AttemptView view;
        view.time = time;
        view.variant = 999999;
        const ResultDetails details = ResultDetails::of(view);
        EXPECT_EQ(details.time(), time) << time.hour << ":" << time.minute;
        EXPECT_EQ(details.variant, 999999U);
    }
}

// Generated variants count in "все" only: a generated identity is met once or twice.
TEST(ItemAnalysisTest, GeneratedVariantsCountAmongAllAttemptsOnly) {
    std::vector<AttemptRecord> attempts;
    for (std::size_t i = 0; i < 10; ++i) {
        const int variant = i < 3 ? 2 : static_cast<int>(100000 + i * 99999);
        attempts.push_back(attempt(i + 1, "s" + std::to_string(i), variant, i % 2 == 0 ? "1" : "2",
                                   static_cast<int>(i % 7)));
    }
    const DetailedResults data = classOf(attempts);
    const std::vector<ItemStats> items = itemAnalysis(data, {});
    ASSERT_EQ(items.size(), static_cast<std::size_t>((variantCount + 1) * boxedQuestionCount));
    for (const ItemStats& item : items) {
        EXPECT_GE(item.variant, 0);
        EXPECT_LE(item.variant, variantCount);
    }
    EXPECT_EQ(items[1 * 7].variant, 2);
    EXPECT_EQ(items[1 * 7].attempts, 3U);
    for (std::size_t v = 0; v < 5; ++v) {
        if (v != 1) {
            EXPECT_EQ(items[v * 7].attempts, 0U) << v + 1;
        }
    }
    // All ten in "все": question 2 right in the even ones; enough for an index.
    const ItemStats& all = items[5 * 7];
    EXPECT_EQ(all.variant, 0);
    EXPECT_EQ(all.attempts, 10U);
    EXPECT_EQ(all.right, 5U);
    EXPECT_EQ(all.chose[1], 5U);
    EXPECT_TRUE(all.discrimination);
    // The same figures as if all ten had been one fixed variant.
    std::vector<AttemptRecord> fixed = attempts;
    for (AttemptRecord& a : fixed) a.variant = 4;
    const std::vector<ItemStats> asOne = itemAnalysis(classOf(fixed), {});
    for (std::size_t q = 0; q < 7; ++q) {
        EXPECT_EQ(items[5 * 7 + q].right, asOne[5 * 7 + q].right);
        EXPECT_EQ(items[5 * 7 + q].several, asOne[5 * 7 + q].several);
        EXPECT_EQ(items[5 * 7 + q].none, asOne[5 * 7 + q].none);
        EXPECT_EQ(items[5 * 7 + q].discrimination, asOne[5 * 7 + q].discrimination);
    }
    // The results table shows the identity.
    const std::vector<CsvRow> rows = detailedResultRows(data, {});
    EXPECT_EQ(rows[1][8], "2");
    EXPECT_EQ(rows[4][8], "399997");
    EXPECT_EQ(rows[10][8], "999991");
    std::size_t count = 0;
    EXPECT_EQ(detailedResultsCsv(data, {}, count), csvTable(rows));
}

}  // namespace
}  // namespace trigtest

namespace trigtest {
namespace {

// A class list and a grade edited by hand beside the direct writer: it still writes the table.
TEST(DetailedResultsTest, TheDirectCsvIsTheTableOfEveryClass) {
    std::vector<Entry> entries = tenEntries();
    entries[2].grade = "5";  // 5 right of 8 recorded, yet "5" in itog.erm
    entries.push_back({"s4", "4", std::nullopt});
    DetailedResults data = resultsOf(entries);
    data.addUnfinished("s2", ResultDetails::started({2026, 12, 31, 9, 30, 0, 180}, 3));
    data.accounts = {
        {"s1", "x", "Белова", "Алёна"}, {"s2", "x", "O;Brien", "-1"}, {"s3", "x", "Гусев", "Иван"}};
    data.classes.classOf = {{"s1", "7А"}, {"s2", "7А"}, {"s3", "7Б"}, {"s4", "10\"В\""}};
    for (const ClassFilter& className :
         {ClassFilter{}, ClassFilter{"7А"}, ClassFilter{"7Б"}, ClassFilter{"10\"В\""}, ClassFilter{"11"}}) {
        for (const bool withUnfinished : {false, true}) {
            std::size_t rows = 0;
            const std::vector<CsvRow> table = detailedResultRows(data, {}, withUnfinished, className);
            EXPECT_EQ(detailedResultsCsv(data, {}, rows, withUnfinished, className), csvTable(table))
                << className.value_or("все") << withUnfinished;
            EXPECT_EQ(rows, table.size() - 1);
        }
    }
    const std::vector<CsvRow> a = detailedResultRows(data, {}, true, std::string("7А"));
    ASSERT_EQ(a.size(), 4U);
    EXPECT_EQ(a[1][1], "s1");
    EXPECT_EQ(a[1][4], "7А");
    EXPECT_EQ(a[2][1], "s2");
    EXPECT_EQ(a[3][1], "s2");
    EXPECT_EQ(a[3].back(), "не завершена");
    EXPECT_EQ(countGrades(data, {}, std::string("7А")).total(), 2U);
    EXPECT_EQ(countUnfinished(data, {}, std::string("7Б")), 0U);
    EXPECT_EQ(countUnfinished(data, {}, std::string("7А")), 1U);
    // A class nobody is in shows nobody.
    EXPECT_EQ(detailedResultRows(data, {}, false, std::string("11")).size(), 1U);
    EXPECT_EQ(detailedSummaryRows(data, {}, std::string("11")).size(), 1U);
    EXPECT_EQ(itemAnalysis(data, {}, std::string("11"))[5 * 7].attempts, 0U);
    EXPECT_EQ(itemAnalysis(data, {}, std::string("7Б"))[5 * 7].attempts, 1U);
    const std::vector<CsvRow> summary = detailedSummaryRows(data, {}, std::string("7Б"));
    ASSERT_EQ(summary.size(), 2U);
    EXPECT_EQ(summary[1][0], "s3");
    EXPECT_EQ(summary[1][3], "7Б");
}

struct ContradictionCase {
    const char* name;
    std::string grade;  // as itog.erm has it
    int restRight;      // questions 3 to 8 right, question 2 right too: score 2 + restRight
    std::string remark;
};

class ContradictionTest : public ::testing::TestWithParam<ContradictionCase> {};

// The grade line of itog.erm edited by hand (or damaged) beside the attempt log's score: the
// grade stays a number in its own cell, and "Замечание" says what the score gives.
TEST_P(ContradictionTest, IsMarkedInEveryTable) {
    const ContradictionCase& c = GetParam();
    AttemptRecord record = attempt(1, "eve", 2, "1", c.restRight, {2026, 12, 14, 9, 10, 0, 180});
    std::vector<Entry> entries{{"eve", c.grade, record}};
    DetailedResults data = resultsOf(entries);
    data.accounts = {{"eve", "x", "Дронова", "Ева"}};
    data.classes.classOf = {{"eve", "7Б"}};
    const bool marked = !c.remark.empty();
    EXPECT_EQ(gradeContradictsScore(data, 0), marked);

    const std::vector<CsvRow> results = detailedResultRows(data, {});
    EXPECT_EQ(results[0][17], "Замечание");
    EXPECT_EQ(results[1][5], c.grade);
    EXPECT_EQ(results[1][17], c.remark);
    std::size_t rows = 0;
    EXPECT_EQ(detailedResultsCsv(data, {}, rows), csvTable(results));

    const std::vector<CsvRow> summary = detailedSummaryRows(data, {});
    EXPECT_EQ(summary[0].back(), "Замечание");
    EXPECT_EQ(summary[1].back(), marked ? "оценок, не совпадающих с баллом: 1" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Grades, ContradictionTest,
    ::testing::Values(ContradictionCase{"FiveBesideThreeRight", "5", 1,
                                        "оценка не совпадает с баллом: верно 3 из 8 — это «2»"},
                      ContradictionCase{"TwoBesideAllRight", "2", 6,
                                        "оценка не совпадает с баллом: верно 8 из 8 — это «5»"},
                      ContradictionCase{"NoGradeAtAll", "н/а", 3,
                                        "оценка не совпадает с баллом: верно 5 из 8 — это «3»"},
                      ContradictionCase{"AsTheScoreGives", "4", 4, ""}),
    test::caseName);

// A computer with a slow clock records late: "Последняя" and "Последняя попытка" are the
// latest by time, not the last recorded.
TEST(DetailedSummaryTest, TheLastIsTheLatestByTime) {
    const std::vector<AttemptRecord> attempts{
        attempt(1, "bob", 1, "1", 2, {2026, 12, 14, 9, 7, 0, 180}),    // 5 right: "3"
        attempt(2, "bob", 1, "1", 6, {2026, 12, 21, 23, 50, 0, 180}),  // 8 right: "5"
        attempt(3, "bob", 1, "2", 0, {2026, 12, 14, 9, 30, 0, 180}),   // recorded last, 1 right: "2"
        // Two at one minute: the later record is the last.
        attempt(4, "ann", 1, "1", 3, {2026, 12, 14, 9, 0, 0, 180}),
        attempt(5, "ann", 1, "1", 6, {2026, 12, 14, 9, 0, 0, 180}),
    };
    std::vector<Entry> entries = entriesOf(attempts);
    // An older result without a time: the one with a time is the latest.
    entries.push_back({"ann", "2", std::nullopt});
    entries.push_back({"cat", "4", std::nullopt});
    entries.push_back({"cat", "3", std::nullopt});
    const std::vector<CsvRow> summary = detailedSummaryRows(resultsOf(entries), {});
    ASSERT_EQ(summary.size(), 4U);
    EXPECT_EQ(summary[1][0], "bob");
    EXPECT_EQ(summary[1][6], "5");
    EXPECT_EQ(summary[1][9], "21.12.2026");
    EXPECT_EQ(summary[2][0], "ann");
    EXPECT_EQ(summary[2][6], "5");
    EXPECT_EQ(summary[2][9], "14.12.2026");
    // Without times, the last recorded.
    EXPECT_EQ(summary[3][0], "cat");
    EXPECT_EQ(summary[3][6], "3");
    EXPECT_EQ(summary[3][9], "");
}

// One student's name as long as a line of a folder and many short rows beside it: the table's
// room follows what its rows hold, never results × the longest row.
TEST(DetailedResultsTest, TheDirectCsvReservesWhatItWrites) {
    DetailedResults data;
    std::string surname;
    while (surname.size() < 64 * 1024) surname += "Ф";
    data.accounts = {{"long", "x", surname, "Имя"}};
    data.add("long", "5", ResultDetails::of(attempt(1, "long", 1, "1", 6)));
    constexpr std::size_t results = 20000;
    for (std::size_t i = 2; i <= results; ++i) {
        const std::string login = "s" + std::to_string(i % 50);
        data.add(login, "4", ResultDetails::of(attempt(i, login, 1 + static_cast<int>(i % 5), "1", 4)));
    }
    std::size_t rows = 0;
    const std::string csv = detailedResultsCsv(data, {}, rows);
    EXPECT_EQ(rows, results);
    // Reckoned row by row: the room is what was written, give or take an allocator's rounding,
    // and the table was never copied into a larger one.
    EXPECT_GE(csv.capacity(), csv.size());
    EXPECT_LE(csv.capacity(), csv.size() + csv.size() / 64 + 64) << csv.size();
}

}  // namespace
}  // namespace trigtest
