// A teacher's two classes as the seats make them: accounts, attempts started and finished
// through the folder's own store, classes assigned, one grade edited in itog.erm afterwards.
// Every table of every class is checked against figures worked out by hand below.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/utf8Path.h"
#include "csvReader.h"
#include "lab/FolderLabStore.h"
#include "quiz/VariantBank.h"
#include "report/exportReport.h"
#include "store/attemptLog.h"
#include "store/classList.h"
#include "store/storeRecords.h"
#include "support/TempDir.h"
#include "support/TempStore.h"
#include "support/storeAccounts.h"
#include "support/testSystem.h"
#include "xlsxReadBack.h"

namespace trigtest {
namespace {

namespace fs = std::filesystem;

// One attempt as a seat finishes it: the computer's clock (and its offset from UTC), the
// variant drawn, and how many of questions 2 to 8 were right, from question 2 on.
struct Sitting {
    std::string login;
    AttemptTime time;
    int variant;
    int right;  // score 1 + right, as question 1 always counts
};

constexpr int moscow = 180;
constexpr int farEast = 300;  // a computer left on another zone's clock

// In record order. Lessons: 14.12 in the morning; 21.12 late in the evening, over midnight;
// 31.12, over New Year. Record 9 is from the far computer, record 12 from a computer whose
// clock is a week slow: recorded last, it says 14.12.
const std::vector<Sitting> sittings{
    {"ann", {2026, 12, 14, 9, 5, 0, moscow}, 1, 7},     //  1: 8 → 5
    {"bob", {2026, 12, 14, 9, 7, 0, moscow}, 2, 4},     //  2: 5 → 3
    {"eve", {2026, 12, 14, 9, 10, 0, moscow}, 3, 6},    //  3: 7 → 4, edited to 5 afterwards
    {"max", {2026, 12, 14, 9, 12, 0, moscow}, 4, 2},    //  4: 3 → 2
    {"101", {2026, 12, 14, 9, 15, 0, moscow}, 5, 5},    //  5: 6 → 4
    {"ann", {2026, 12, 14, 9, 20, 0, moscow}, 2, 3},    //  6: 4 → 3, a retake the same lesson
    {"bob", {2026, 12, 21, 23, 50, 0, moscow}, 1, 7},   //  7: 8 → 5
    {"eve", {2026, 12, 22, 0, 5, 0, moscow}, 2, 3},     //  8: 4 → 3, after midnight
    {"max", {2026, 12, 21, 23, 55, 0, farEast}, 3, 5},  //  9: 6 → 4, before midnight on its clock
    {"ann", {2026, 12, 31, 23, 55, 0, moscow}, 4, 6},   // 10: 7 → 4
    {"101", {2027, 1, 1, 0, 10, 0, moscow}, 5, 7},      // 11: 8 → 5
    {"bob", {2026, 12, 14, 9, 30, 0, moscow}, 3, 1},    // 12: 2 → 2, the slow clock
    {"eve", {2027, 1, 1, 0, 20, 0, moscow}, 1, 0},      // 13: 1 → 2
};

// Questions 2 to 1 + right answered with the key's option, the rest with the next option.
AnswerSheet sheetFor(const Sitting& s) {
    const AnswerKey key = keyFor(s.variant);
    AnswerSheet sheet;
    for (int question = firstBoxedQuestion; question <= questionCount; ++question) {
        const int option = key.optionFor(question);
        const bool right = question - firstBoxedQuestion < s.right;
        sheet.setTicked(AnswerSheet::checkNoFor(question, right ? option : option % optionsPerQuestion + 1),
                        true);
    }
    return sheet;
}

class ClassTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::storeAccounts(m_store, {{"ann", "a", false, "Белова", "Алёна"},
                                      {"bob", "b", false, "Волков", "Борис"},
                                      {"101", "c", false, "Гусев", "Иван"},
                                      {"eve", "d", false, "Дронова", "Ева"},
                                      {"max", "e", false, "Ершов", "Максим"},
                                      {"sam", "f", false, "Жуков", "Семён"}});
        const std::map<std::string, std::string> passwords{
            {"ann", "a"}, {"bob", "b"}, {"101", "c"}, {"eve", "d"}, {"max", "e"}};
        for (const Sitting& s : sittings) {
            FolderLabStore seat(
                m_store, [&s] { return (static_cast<float>(s.variant) - 0.5F) / variantCount; },
                HashCost::minimal(),
                [&s] {
                    return AttemptStamp{s.time, s.time.utcOffsetMinutes == farEast ? "ДАЛЬ" : "КАБ-1"};
                });
            const LoginOutcome in = seat.logIn(s.login, passwords.at(s.login), {});
            ASSERT_TRUE(in.openMenu) << s.login;
            const StartedAttempt attempt = seat.startAttempt(in.student);
            ASSERT_TRUE(attempt.drawn && attempt.drawn->number == s.variant) << s.login;
            ASSERT_TRUE(seat.finishAttempt(attempt, false, sheetFor(s), in.student).graded) << s.login;
        }
        ASSERT_TRUE(assignClass(m_store, {"ann", "bob", "101"}, "7А").changed);
        ASSERT_TRUE(assignClass(m_store, {"eve", "max"}, "7Б").changed);
        // itog.erm edited by hand: record 3's "4" made "5".
        std::vector<ResultRecord> results = readResults(m_store);
        ASSERT_EQ(results.size(), sittings.size());
        ASSERT_EQ(results[2].grade, "4");
        results[2].grade = "5";
        std::vector<StoreValue> values;
        for (const ResultRecord& r : results) {
            values.emplace_back(r.login);
            values.emplace_back(r.grade);
        }
        m_store.replaceFile(files::results, values);
    }

    // nullptr: every student.
    std::vector<CsvRow> table(Report report, const char* className) {
        return reportRows(report, readReportSnapshotWithStarts(m_store),
                          ReportOptions({}, false, className ? ClassFilter(className) : ClassFilter()));
    }

    test::TempStore m_temp;
    test::TempDir m_out;
    RecordStore& m_store = m_temp.store();
};

// The answers as the sheet gave them: right ones first, then wrong ones.
std::vector<std::string> marksOf(const CsvRow& row) {
    std::vector<std::string> marks;
    for (std::size_t column = 10; column < 17; ++column)
        marks.push_back(row[column].ends_with("✓") ? "✓" : "✗");
    return marks;
}

TEST_F(ClassTablesTest, TheResultsOfEachClassAreItsOwnInRecordOrder) {
    const std::vector<CsvRow> a = table(Report::Results, "7А");
    const std::vector<std::vector<std::string>> expectedA{
        // №, login, surname, name, class, grade, date, time, variant, score, remark
        {"1", "ann", "Белова", "Алёна", "7А", "5", "14.12.2026", "09:05", "1", "8", ""},
        {"2", "bob", "Волков", "Борис", "7А", "3", "14.12.2026", "09:07", "2", "5", ""},
        {"5", "101", "Гусев", "Иван", "7А", "4", "14.12.2026", "09:15", "5", "6", ""},
        {"6", "ann", "Белова", "Алёна", "7А", "3", "14.12.2026", "09:20", "2", "4", ""},
        {"7", "bob", "Волков", "Борис", "7А", "5", "21.12.2026", "23:50", "1", "8", ""},
        {"10", "ann", "Белова", "Алёна", "7А", "4", "31.12.2026", "23:55", "4", "7", ""},
        {"11", "101", "Гусев", "Иван", "7А", "5", "01.01.2027", "00:10", "5", "8", ""},
        {"12", "bob", "Волков", "Борис", "7А", "2", "14.12.2026", "09:30", "3", "2", ""},
    };
    ASSERT_EQ(a.size(), expectedA.size() + 1);
    for (std::size_t r = 0; r < expectedA.size(); ++r) {
        CsvRow shown(a[r + 1].begin(), a[r + 1].begin() + 10);
        shown.push_back(a[r + 1][17]);
        EXPECT_EQ(shown, expectedA[r]) << r;
        const int right = std::stoi(expectedA[r][9]) - 1;
        for (int q = 0; q < boxedQuestionCount; ++q)
            EXPECT_EQ(marksOf(a[r + 1])[static_cast<std::size_t>(q)], q < right ? "✓" : "✗") << r << " " << q;
    }

    const std::vector<CsvRow> b = table(Report::Results, "7Б");
    ASSERT_EQ(b.size(), 6U);
    const std::vector<std::vector<std::string>> expectedB{
        {"3", "eve", "Дронова", "Ева", "7Б", "5", "14.12.2026", "09:10", "3", "7",
         "оценка не совпадает с баллом: верно 7 из 8 — это «4»"},
        {"4", "max", "Ершов", "Максим", "7Б", "2", "14.12.2026", "09:12", "4", "3", ""},
        {"8", "eve", "Дронова", "Ева", "7Б", "3", "22.12.2026", "00:05", "2", "4", ""},
        {"9", "max", "Ершов", "Максим", "7Б", "4", "21.12.2026", "23:55", "3", "6", ""},
        {"13", "eve", "Дронова", "Ева", "7Б", "2", "01.01.2027", "00:20", "1", "1", ""},
    };
    for (std::size_t r = 0; r < expectedB.size(); ++r) {
        CsvRow shown(b[r + 1].begin(), b[r + 1].begin() + 10);
        shown.push_back(b[r + 1][17]);
        EXPECT_EQ(shown, expectedB[r]) << r;
    }
    // Everyone: the thirteen; sam has no results.
    EXPECT_EQ(table(Report::Results, nullptr).size(), sittings.size() + 1);
}

TEST_F(ClassTablesTest, TheSummaryTakesTheLatestByTime) {
    // bob's latest is 21.12 (5), not the slow computer's record 12 (2); means to one decimal.
    const std::vector<CsvRow> expectedA{
        {"Логин", "Фамилия", "Имя", "Класс", "Попыток", "Начато", "Последняя", "Лучшая", "Средняя",
         "Последняя попытка", "Замечание"},
        {"ann", "Белова", "Алёна", "7А", "3", "3", "4", "5", "4,0", "31.12.2026", ""},
        {"bob", "Волков", "Борис", "7А", "3", "3", "5", "5", "3,3", "21.12.2026", ""},
        {"101", "Гусев", "Иван", "7А", "2", "2", "5", "5", "4,5", "01.01.2027", ""},
    };
    EXPECT_EQ(table(Report::Summary, "7А"), expectedA);
    const std::vector<CsvRow> expectedB{
        expectedA[0],
        {"eve", "Дронова", "Ева", "7Б", "3", "3", "2", "5", "3,3", "01.01.2027",
         "оценок, не совпадающих с баллом: 1"},
        {"max", "Ершов", "Максим", "7Б", "2", "2", "4", "4", "3,0", "21.12.2026", ""},
    };
    EXPECT_EQ(table(Report::Summary, "7Б"), expectedB);
}

TEST_F(ClassTablesTest, TheJournalHasTheClassesLessonDays) {
    // The day's best grade; a day by the computer's own clock, so the lesson over midnight is
    // two days for 7Б and New Year's Eve and Day two for 7А. Means of every attempt's grade.
    const std::vector<CsvRow> expectedA{
        {"Класс", "Фамилия", "Имя", "Логин", "14.12.2026", "21.12.2026", "31.12.2026", "01.01.2027",
         "Попыток", "Средняя", "Последняя", "Замечание"},
        {"7А", "Белова", "Алёна", "ann", "5", "", "4", "", "3", "4,00", "4", ""},
        {"7А", "Волков", "Борис", "bob", "3", "5", "", "", "3", "3,33", "5", ""},
        {"7А", "Гусев", "Иван", "101", "4", "", "", "5", "2", "4,50", "5", ""},
    };
    EXPECT_EQ(table(Report::Journal, "7А"), expectedA);
    const std::vector<CsvRow> expectedB{
        {"Класс", "Фамилия", "Имя", "Логин", "14.12.2026", "21.12.2026", "22.12.2026", "01.01.2027",
         "Попыток", "Средняя", "Последняя", "Замечание"},
        {"7Б", "Дронова", "Ева", "eve", "5", "", "3", "2", "3", "3,33", "2",
         "оценка не совпадает с баллом: 14.12.2026"},
        {"7Б", "Ершов", "Максим", "max", "2", "4", "", "", "2", "3,00", "4", ""},
    };
    EXPECT_EQ(table(Report::Journal, "7Б"), expectedB);
    // Without a class: everyone with an account, sam too, with no attempts.
    const std::vector<CsvRow> all = table(Report::Journal, nullptr);
    ASSERT_EQ(all.size(), 7U);
    EXPECT_EQ(all[6][3], "sam");
    EXPECT_EQ(all[6][0], "");
}

// Scores 7А: 8 5 6 4 8 7 8 2 — n 8, Σ 48, mean 6; sorted 2 4 5 6 7 8 8 8, median (6 + 7)/2;
// Σ(x − 6)² = 34, SD √(34/7) = 2,204. Questions right (from question 2 on) 7 4 5 3 7 6 7 1:
// right per question 8 7 7 6 5 4 3, Σ p(n − p) = 0+7+7+12+15+16+15 = 72; totals Σ 40, Σ² 234,
// n·Σ² − Σ·Σ = 272; α = 7/6 · (1 − 72/272) = 0,858.
// Scores 7Б: 7 3 4 6 1 — mean 4,2, median 4, Σ(x − 4,2)² = 22,8, SD √5,7 = 2,387. Right
// 6 2 3 5 0: per question 4 4 3 2 2 1 0, Σ p(n − p) = 4+4+6+6+6+4+0 = 30; Σ 16, Σ² 74,
// 5·74 − 256 = 114; α = 7/6 · (1 − 30/114) = 0,860.
TEST_F(ClassTablesTest, TheItemsEndWithEachClassesStatistics) {
    struct Expected {
        const char* className;
        std::size_t attempts;
        std::vector<std::size_t> right;  // "все", questions 2 to 8
        std::vector<CsvRow> statistics;
    };
    const std::vector<Expected> cases{
        {"7А",
         8,
         {8, 7, 7, 6, 5, 4, 3},
         {{"Статистика теста", "Значение"},
          {"Попыток", "8"},
          {"Средний балл", "6,00"},
          {"Медиана балла", "6,50"},
          {"Стандартное отклонение балла", "2,20"},
          {"Альфа Кронбаха", "0,86"}}},
        {"7Б",
         5,
         {4, 4, 3, 2, 2, 1, 0},
         {{"Статистика теста", "Значение"},
          {"Попыток", "5"},
          {"Средний балл", "4,20"},
          {"Медиана балла", "4,00"},
          {"Стандартное отклонение балла", "2,39"},
          {"Альфа Кронбаха", "0,86"}}},
    };
    for (const Expected& c : cases) {
        const std::vector<CsvRow> rows = table(Report::Items, c.className);
        // Header, 6 × 7 questions, an empty row, the statistics.
        ASSERT_EQ(rows.size(), 1 + 6 * 7 + 1 + c.statistics.size()) << c.className;
        for (std::size_t q = 0; q < 7; ++q) {
            const CsvRow& all = rows[1 + 5 * 7 + q];
            EXPECT_EQ(all[0], "все");
            EXPECT_EQ(all[2], std::to_string(c.attempts)) << c.className << q;
            EXPECT_EQ(all[3], std::to_string(c.right[q])) << c.className << q;
            EXPECT_EQ(all[4], shareText(c.right[q], c.attempts));
            EXPECT_EQ(all[8], "0");  // every question answered, by one box
            EXPECT_EQ(all[9], "0");
            EXPECT_EQ(all[10], "");  // fewer than ten attempts
        }
        EXPECT_TRUE(rows[1 + 6 * 7].empty());
        EXPECT_EQ(std::vector<CsvRow>(rows.begin() + 2 + 6 * 7, rows.end()), c.statistics) << c.className;
    }
}

// Every report of each class written as a workbook holds the cells of its CSV; the names stay
// text ("101"), the grades are numbers and the dates dates.
TEST_F(ClassTablesTest, EachClassesWorkbookHasTheCellsOfItsCsv) {
    struct Case {
        Report report;
        int nameColumn;   // of the login, from 1
        int gradeColumn;  // a grade or a count
        const char* sheet;
    };
    for (const Case c :
         {Case{Report::Results, 2, 6, "Результаты"}, Case{Report::Summary, 1, 7, "Сводка"},
          Case{Report::Journal, 4, 9, "Журнал"}, Case{Report::Items, 0, 3, "Анализ заданий"}}) {
        const fs::path csv = m_out.path() / "table.csv";
        const fs::path xlsx = m_out.path() / "table.xlsx";
        const ReportOptions options({}, false, std::string("7А"));
        ASSERT_TRUE(exportReport(m_store, c.report, utf8Of(csv), options).ok);
        const ExportOutcome outcome = exportReport(m_store, c.report, utf8Of(xlsx), options);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_EQ(outcome.grades.total(), 8U);
        const std::optional<test::ReadBook> book = test::readBack(xlsx);
        if (!book) GTEST_SKIP() << "no Python here to read the workbook back";
        EXPECT_EQ(book->frozen, "A2");
        EXPECT_EQ(book->sheet, c.sheet);
        test::expectSameCellsAsCsv(*book, test::readCsv(test::fileBytes(csv)));
        EXPECT_EQ(book->cells.at({2, c.gradeColumn}).kind, "number") << static_cast<int>(c.report);
        if (c.nameColumn == 0) continue;
        bool digitsLogin = false;
        for (const auto& [at, cell] : book->cells) {
            if (at.second != c.nameColumn || at.first == 1) continue;
            EXPECT_EQ(cell.kind, "text") << cell.shown;
            digitsLogin = digitsLogin || cell.shown == "101";
        }
        EXPECT_TRUE(digitsLogin);
    }
}

TEST_F(ClassTablesTest, AnUnknownClassIsRefusedNamingTheClassesThereAre) {
    const fs::path csv = m_out.path() / "table.csv";
    const ExportOutcome outcome =
        exportReport(m_store, Report::Journal, utf8Of(csv), ReportOptions({}, false, std::string("10В")));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "Класса «10В» нет. Есть классы: 7А, 7Б.");
    EXPECT_FALSE(fs::exists(csv));
}

// A line of the attempt log damaged: the export tells it, as the window does.
TEST_F(ClassTablesTest, TheOutcomeCountsTheSkippedLogLinesAndTheContradictions) {
    {
        std::ofstream log(m_temp.directory() / attemptLogFile, std::ios::binary | std::ios::app);
        log << "2;broken line\r\n";
    }
    const fs::path csv = m_out.path() / "table.csv";
    const ExportOutcome outcome =
        exportReport(m_store, Report::Summary, utf8Of(csv), ReportOptions({}, false, std::string("7Б")));
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.detailsLeftOut, 1U);
    EXPECT_EQ(outcome.contradictions, 1U);
    EXPECT_EQ(outcome.rows, 2U);
    EXPECT_EQ(outcome.grades.total(), 5U);
}

}  // namespace
}  // namespace trigtest
