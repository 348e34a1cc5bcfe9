#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/quizShape.h"
#include "report/csv.h"
#include "store/storeRecords.h"

namespace trigtest {

// A grade line's grade: 2 to 5, or 0 for anything else (a damaged line).
inline int gradeValue(std::string_view grade) { return isGradeText(grade) ? grade[0] - '0' : 0; }

// How many results got each grade; a grade other than "2" to "5" (a damaged line) is "other".
struct GradeCounts {
    std::array<std::size_t, highestGrade - lowestGrade + 1> byGrade{};  // [0] counts the lowest grade
    std::size_t other = 0;

    std::size_t of(int grade) const { return byGrade[static_cast<std::size_t>(grade - lowestGrade)]; }
    std::size_t total() const {
        std::size_t sum = other;
        for (const std::size_t count : byGrade) sum += count;
        return sum;
    }
    // Counts `count` results with this grade line.
    void add(std::string_view grade, std::size_t count = 1) {
        if (const int value = gradeValue(grade)) {
            byGrade[static_cast<std::size_t>(value - lowestGrade)] += count;
        } else {
            other += count;
        }
    }
    bool operator==(const GradeCounts&) const = default;
};

GradeCounts countGrades(const std::vector<ResultRecord>& results);

// One student's results as both summaries count them.
struct StudentTally {
    std::string_view login;
    long long attempts = 0;
    std::string_view last;  // the grade of the last result, as recorded
    int best = 0;           // of the grades "2" to "5"
    long long sum = 0;
    long long graded = 0;   // results with a grade "2" to "5"
    std::size_t lastMarked = static_cast<std::size_t>(-1);  // the last result added as marked

    // Counts result i with its grade text, which the tally refers to.
    void add(std::string_view grade, std::size_t i, bool marked) {
        ++attempts;
        last = grade;
        if (const int value = gradeValue(grade)) {
            best = std::max(best, value);
            sum += value;
            ++graded;
        }
        if (marked) lastMarked = i;
    }
};

// "«5»: 12, «4»: 8, «3»: 3, «2»: 1", best grade first; other grades, if any, at the end.
std::string gradeCountsText(const GradeCounts& counts);

// Every result in the order recorded, under the header "№;Логин;Фамилия;Имя;Оценка". The
// names are those of the first account with the result's login, empty when there is none.
std::vector<CsvRow> resultRows(const std::vector<AccountRecord>& accounts,
                               const std::vector<ResultRecord>& results);

// One row per login with results, in the order of their first result, under the header
// "Логин;Фамилия;Имя;Попыток;Последняя;Лучшая;Средняя". Best and mean count the grades
// "2" to "5" only; the mean has one decimal and a decimal comma ("4,3").
std::vector<CsvRow> summaryRows(const std::vector<AccountRecord>& accounts,
                                const std::vector<ResultRecord>& results);

// sum / count rounded half up to one decimal, with a decimal comma; empty for no grades.
std::string meanText(long long sum, long long count);

}  // namespace trigtest
