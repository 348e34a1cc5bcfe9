#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/quizShape.h"
#include "report/csv.h"
#include "report/resultTables.h"
#include "report/textNumbers.h"
#include "store/attemptLog.h"
#include "store/classList.h"
#include "store/storeRecords.h"

namespace trigtest {

// One result's details as the tables show and count them, in 24 bytes: a hundred thousand of
// them are read for every table. The clock is read from localMinute rather than kept twice.
// A result without details has variant 0.
struct ResultDetails {
    long long localMinute = 0;  // AttemptTime::localMinutes()
    std::uint32_t boxes = 0;    // bit 3·(q−2) + o−1: option o of question q ticked
    std::uint32_t variant = 0;  // 1 to variantCount, or a generated identity (six digits)
    std::uint16_t year = 0;
    std::uint8_t month = 0, day = 0;
    std::uint8_t right = 0;  // bit q−2: question q answered right
    std::uint8_t score = 0;  // lowestScore to highestScore
    char grade = 0;          // '2' to '5'

    explicit operator bool() const { return variant != 0; }
    bool ticked(int question, int option) const {
        return (boxes >> ((question - firstBoxedQuestion) * optionsPerQuestion + option - 1) & 1U) != 0;
    }
    bool isRight(int question) const { return (right >> (question - firstBoxedQuestion) & 1U) != 0; }
    int hour() const { return static_cast<int>(minuteOfDay() / 60); }
    int minute() const { return static_cast<int>(minuteOfDay() % 60); }
    // The date and the clock to the minute (seconds and offset 0).
    AttemptTime time() const;

    static ResultDetails of(const AttemptView& view);
    static ResultDetails of(const AttemptRecord& record);
    // An attempt begun and not finished: its time and variant, nothing answered.
    static ResultDetails started(const AttemptTime& time, std::uint32_t variant);

private:
    long long minuteOfDay() const { return (localMinute % 1440 + 1440) % 1440; }
};
static_assert(sizeof(ResultDetails) <= 24);

// Attempts made between two moments of the local clock, both included, to the minute. A bound
// left out leaves that side open. Results without details lie outside any limited period.
struct Period {
    std::optional<long long> from;  // AttemptTime::localMinutes()
    std::optional<long long> to;

    bool limited() const { return from || to; }
    bool contains(const ResultDetails& details) const {
        if (!limited()) return true;
        if (!details) return false;
        return (!from || details.localMinute >= *from) && (!to || details.localMinute <= *to);
    }
};

// The minute AttemptTime::localMinutes() counts, as a date and time (seconds and offset 0).
AttemptTime minuteTime(long long localMinutes);

// "2026-12-31" or "2026-12-31T08:30". A date alone is its first minute as a start and its
// last as an end. nullopt for anything else.
std::optional<long long> periodBound(std::string_view text, bool isEnd);

// Accounts, results in the order recorded and the details the attempt log has for each. Made
// for a hundred thousand results: a result is two numbers and its details, each login and
// each grade text is kept once, and the tables go by a student's number instead of looking
// the login up again.
class DetailedResults {
public:
    std::vector<AccountRecord> accounts;
    std::size_t detailsLeftOut = 0;  // log lines that fit no result
    // The students' classes; a store that keeps none has every student in no class.
    ClassList classes;

    std::size_t size() const { return m_results.size(); }
    std::string_view login(std::size_t i) const { return m_logins[m_results[i].student]; }
    std::string_view grade(std::size_t i) const { return m_grades[m_results[i].grade]; }
    const ResultDetails& details(std::size_t i) const { return m_details[i]; }
    // Result i's student: the logins numbered from 0 in the order first met, results and
    // unfinished attempts alike.
    std::uint32_t student(std::size_t i) const { return m_results[i].student; }
    std::size_t students() const { return m_logins.size(); }
    std::string_view loginOf(std::uint32_t student) const { return m_logins[student]; }
    // The same for the grade texts, numbered in the order they first appear.
    std::uint32_t gradeNumber(std::size_t i) const { return m_results[i].grade; }
    std::string_view gradeText(std::uint32_t number) const { return m_grades[number]; }
    std::size_t gradeTexts() const { return m_grades.size(); }

    void reserve(std::size_t results);
    void add(std::string_view login, std::string_view grade, const ResultDetails& details = {});
    void setDetails(std::size_t i, const ResultDetails& details) { m_details[i] = details; }
    void removeLast();

    // Attempts begun and never finished, in the order added: their time and variant, nothing
    // answered (ResultDetails::started). Their logins are numbered with the results' ones.
    void addUnfinished(std::string_view login, const ResultDetails& started);
    std::size_t unfinishedCount() const { return m_unfinished.size(); }
    std::string_view unfinishedLogin(std::size_t i) const { return m_logins[m_unfinishedStudents[i]]; }
    const ResultDetails& unfinished(std::size_t i) const { return m_unfinished[i]; }
    std::uint32_t unfinishedStudent(std::size_t i) const { return m_unfinishedStudents[i]; }

private:
    struct Result {
        std::uint32_t student;
        std::uint32_t grade;
    };
    TextNumbers m_logins;
    TextNumbers m_grades;
    std::vector<Result> m_results;
    std::vector<ResultDetails> m_details;
    std::vector<std::uint32_t> m_unfinishedStudents;
    std::vector<ResultDetails> m_unfinished;
};

// The students a table covers: those of one class (DetailedResults::classes), or every student
// when there is no class name.
using ClassFilter = std::optional<std::string>;

// Which student numbers a class filter keeps, worked out once per table.
class StudentScope {
public:
    StudentScope(const DetailedResults& data, const ClassFilter& className);
    bool contains(std::uint32_t student) const { return m_all || m_in[student] != 0; }

private:
    bool m_all = true;
    std::vector<char> m_in;  // by student number, unless m_all
};

// Whether result i's grade, as recorded, is not the one its recorded score gives: a grade line
// edited by hand ("5" beside 3 right). A result without details has no score to contradict.
bool gradeContradictsScore(const DetailedResults& data, std::size_t i);
// The mark the tables put in their "Замечание" column for such a result.
std::string contradictionText(const ResultDetails& details);

// How many results of the period got each grade.
GradeCounts countGrades(const DetailedResults& data, const Period& period, const ClassFilter& className = {});
// How many attempts were begun in the period and never finished.
std::size_t countUnfinished(const DetailedResults& data, const Period& period,
                            const ClassFilter& className = {});

// The results of the period in the order recorded: "№;Логин;Фамилия;Имя;Класс;Оценка", then
// "Дата;Время;Вариант;Верно", "Задание 2" to "Задание 8" and "Замечание". A question's cell lists
// the options ticked and a mark: "2 ✓", "1,3 ✗", "— ✗" when none was ticked. The variant is its
// number, or a generated variant's six-digit identity. "Замечание" holds contradictionText when
// the grade is not the one its score gives, so the grade itself stays a number.
// withUnfinished adds a last column "Состояние" ("завершена" / "не завершена") and a row for
// each attempt of the period begun and never finished: no number, grade, score or answers; its
// start's date and time, its variant. They stand among the results in the order of time, after
// the results of their own minute (a result without details has no time and keeps its place).
std::vector<CsvRow> detailedResultRows(const DetailedResults& data, const Period& period,
                                       bool withUnfinished = false, const ClassFilter& className = {});

// The same table as CSV bytes, exactly csvTable(detailedResultRows(...)), written straight from
// the records: a hundred thousand rows without a string of their own per cell. `rows` gets the
// number of rows below the header.
// Its memory is that of the rows it writes: each row's room is reckoned from its own student and
// grade, never from the longest of them.
std::string detailedResultsCsv(const DetailedResults& data, const Period& period, std::size_t& rows,
                               bool withUnfinished = false, const ClassFilter& className = {});

// One row per student of the period: today's summary columns with "Класс" after the names and
// "Начато" after "Попыток" (the attempts begun in the period: its results and the attempts begun
// and never finished), then "Последняя попытка" and "Замечание". "Последняя" and "Последняя
// попытка" are the grade and the date of the latest result by time, whatever order the records
// came in (a computer with a slow clock records late); a student with no result with details has
// the last one recorded as "Последняя" and no date. "Замечание" counts the grades that are not
// the ones their scores give. Students with results come in the order of their first one, then
// those who only began attempts, in the order of time.
std::vector<CsvRow> detailedSummaryRows(const DetailedResults& data, const Period& period,
                                        const ClassFilter& className = {});

// How one question went in the attempts of one variant (variant 0: all of them).
struct ItemStats {
    int variant = 0;
    int question = 0;  // 2 to 8
    std::size_t attempts = 0;
    std::size_t right = 0;
    std::array<std::size_t, optionsPerQuestion> chose{};  // attempts that ticked option 1, 2, 3
    std::size_t none = 0;                                 // nothing ticked
    std::size_t several = 0;                              // more than one ticked
    // Correlation of right/wrong with the number right among the other six questions;
    // nullopt below minimumForDiscrimination attempts or when either side never varies.
    std::optional<double> discrimination;
};
inline constexpr std::size_t minimumForDiscrimination = 10;

// Variants 1 to 5, questions 2 to 8 each, then all attempts together, generated variants too.
std::vector<ItemStats> itemAnalysis(const DetailedResults& data, const Period& period,
                                    const ClassFilter& className = {});

// Under "Вариант;Вопрос;Попыток;Верно;Доля верных;Выбрали 1;Выбрали 2;Выбрали 3;Без ответа;
// Несколько;Индекс различения"; "все" for all variants, shares as "0,83", an index as "0,41"
// or "-0,12".
std::vector<CsvRow> itemRows(const std::vector<ItemStats>& items);

// "0,83": hundredths, rounded half up; empty for no attempts.
std::string shareText(std::size_t part, std::size_t whole);
std::string indexText(double index);

// "31.12.2026" and "14:05".
std::string dateText(const AttemptTime& time);
std::string clockText(const AttemptTime& time);

}  // namespace trigtest
