#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/journal.h"

namespace trigtest {
namespace {

ResultDetails at(int day, int hour, int minute, int score) {
    AttemptRecord record;
    record.time = {2026, 12, day, hour, minute, 0, 180};
    record.variant = 2;
    record.score = score;
    record.grade = std::string(1, gradeSymbol(gradeOfScore(score)));
    return ResultDetails::of(record);
}

// Four students, two classes; results recorded out of time order (a PC with a slow clock).
class JournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        data.accounts = {{"ann", "", "Ёлкина", "Анна"},
                         {"bob", "", "Егоров", "Борис"},
                         {"eve", "", "Жукова", "Ева"},
                         {"max", "", "Андреев", "Максим"}};
        add("ann", 14, 9, 5, 3);
        add("ann", 14, 9, 20, 8);  // a retake in the same lesson: the better grade stands
        add("bob", 21, 10, 0, 6);
        add("ann", 21, 9, 0, 4);
        add("bob", 14, 9, 10, 2);  // recorded last, taken first
        add("eve", 21, 9, 30, 8);
        add("ghost", 21, 9, 30, 8);  // a result whose account is gone
        data.add("ann", "4");        // from before the details were kept: no day
        classes.classOf = {{"ann", "7А"}, {"bob", "7А"}, {"eve", "7Б"}};
    }
    void add(const std::string& login, int day, int hour, int minute, int score) {
        const ResultDetails details = at(day, hour, minute, score);
        data.add(login, std::string(1, details.grade), details);
    }

    DetailedResults data;
    ClassList classes;
};

TEST_F(JournalTest, OneRowPerStudentOfTheClassAndOneColumnPerLessonDay) {
    const std::vector<CsvRow> rows = journalRows(journalOf(data, {}, classes, std::string("7А")));
    const std::vector<CsvRow> expected{
        {"Класс", "Фамилия", "Имя", "Логин", "14.12.2026", "21.12.2026", "Попыток", "Средняя", "Последняя",
         "Замечание"},
        // Егоров before Ёлкина: ё sorts as е, then the next letters decide.
        {"7А", "Егоров", "Борис", "bob", "2", "4", "2", "3,00", "4", ""},
        {"7А", "Ёлкина", "Анна", "ann", "5", "3", "3", "3,33", "3", ""},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(JournalTest, WithoutAClassEveryStudentIsListedAttemptsOrNot) {
    const Journal journal = journalOf(data, {}, classes, std::nullopt);
    ASSERT_EQ(journal.rows.size(), 4U);
    EXPECT_EQ(journal.rows[0].login, "max");
    EXPECT_EQ(journal.rows[0].attempts, 0U);
    EXPECT_FALSE(journal.rows[0].mean);
    EXPECT_EQ(journalRows(journal)[1], (CsvRow{"", "Андреев", "Максим", "max", "", "", "0", "", "", ""}));
    EXPECT_EQ(journal.rows[3].className, "7Б");
}

TEST_F(JournalTest, ThePeriodChoosesTheDays) {
    const Period lastLesson{periodBound("2026-12-21", false), periodBound("2026-12-21", true)};
    const Journal journal = journalOf(data, lastLesson, classes, std::string("7А"));
    ASSERT_EQ(journal.days.size(), 1U);
    EXPECT_EQ(journalRows(journal)[1], (CsvRow{"7А", "Егоров", "Борис", "bob", "4", "1", "4,00", "4", ""}));
    EXPECT_TRUE(journalOf(data, lastLesson, classes, std::string("10В")).rows.empty());
}

// itog.erm edited by hand: Ева's second "5" of the 21st stands beside 3 right. The cell keeps the
// grades as recorded, a number still, and "Замечание" names the day.
TEST_F(JournalTest, AGradeThatContradictsItsScoreIsMarkedWithItsDay) {
    data.add("eve", "5", at(21, 10, 0, 3));
    const std::vector<CsvRow> rows = journalRows(journalOf(data, {}, classes, std::string("7Б")));
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[1], (CsvRow{"7Б", "Жукова", "Ева", "eve", "5", "2", "5,00", "5",
                               "оценка не совпадает с баллом: 21.12.2026"}));
}

}  // namespace
}  // namespace trigtest
