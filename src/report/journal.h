#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/csv.h"
#include "report/teacherTables.h"
#include "store/classList.h"

namespace trigtest {

// The class journal as a teacher keeps it: students down, the lesson days of the period across.
// A day's cell is the best grade of that day: after each result the program itself invites the
// student to take the test again, so a retake within the lesson is a chance to do better, not a
// second mark. A day is the date of the attempt on the computer's own clock, as in the other
// tables; attempts without details have no day and are left out.
struct JournalRow {
    std::string className;
    std::string surname;
    std::string firstName;
    std::string login;
    std::vector<char> grades;  // one per day; 0 for no attempt that day
    std::size_t attempts = 0;
    std::optional<double> mean;  // of the attempts' grades
    char last = 0;               // the latest attempt's grade by time
    // Days with a grade that is not the one its score gives (gradeContradictsScore).
    std::vector<long long> contradictedDays;
};

struct Journal {
    std::vector<long long> days;  // AttemptTime::localMinutes() / minutes of a day
    std::vector<JournalRow> rows;
};

// The students of the class (all students when className is nullopt), in the order of their
// names, each with the period's attempts.
Journal journalOf(const DetailedResults& data, const Period& period, const ClassList& classes,
                  const std::optional<std::string>& className);

// "Класс;Фамилия;Имя;Логин", a "31.12.2026" column per day, then "Попыток;Средняя;Последняя" and
// "Замечание", which names the days whose grade contradicts its score.
std::vector<CsvRow> journalRows(const Journal& journal);

}  // namespace trigtest
