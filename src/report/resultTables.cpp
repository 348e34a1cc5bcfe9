/*
 * Turns accounts and results into the rows of two tables, one line per result and one per student,
 * and formats grade counts and means as text. Both tables look names up through accountsByLogin;
 * the summary first folds the results into one StudentTally per login. The maps and tallies point
 * into the caller's vectors, so they are used only within the call that builds them.
 */
#include "report/resultTables.h"

#include <string_view>
#include <unordered_map>

namespace trigtest {

namespace {

// Logins to the first account holding each; later duplicates never win, as at login.
std::unordered_map<std::string, const AccountRecord*> accountsByLogin(
    const std::vector<AccountRecord>& accounts) {
    // The pointers refer to elements of accounts, so the vector must not change or go away while
    // the map is in use.
    std::unordered_map<std::string, const AccountRecord*> byLogin;
    for (const AccountRecord& account : accounts) byLogin.try_emplace(account.login, &account);
    return byLogin;
}

// Per login, in the order of its first result. The tally refers to the results' strings.
std::vector<StudentTally> tallyStudents(const std::vector<ResultRecord>& results) {
    std::vector<StudentTally> students;
    std::unordered_map<std::string_view, std::size_t> indexOf;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const ResultRecord& result = results[i];
        // students.size() is the index a new login is about to get; for a known login try_emplace
        // ignores it and returns the stored index.
        const auto [it, fresh] = indexOf.try_emplace(result.login, students.size());
        if (fresh) students.emplace_back().login = result.login;
        students[it->second].add(result.grade, i, false);
    }
    return students;
}

}  // namespace

GradeCounts countGrades(const std::vector<ResultRecord>& results) {
    GradeCounts counts;
    for (const ResultRecord& result : results) counts.add(result.grade);
    return counts;
}

std::string gradeCountsText(const GradeCounts& counts) {
    std::string text;
    for (int grade = highestGrade; grade >= lowestGrade; --grade) {
        if (!text.empty()) text += ", ";
        text += "«" + std::to_string(grade) + "»: " + std::to_string(counts.of(grade));
    }
    if (counts.other > 0) text += ", другие: " + std::to_string(counts.other);
    return text;
}

std::vector<CsvRow> resultRows(const std::vector<AccountRecord>& accounts,
                               const std::vector<ResultRecord>& results) {
    const auto byLogin = accountsByLogin(accounts);
    std::vector<CsvRow> rows{{"№", "Логин", "Фамилия", "Имя", "Оценка"}};
    rows.reserve(results.size() + 1);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const ResultRecord& result = results[i];
        const auto found = byLogin.find(result.login);
        const AccountRecord* account = found == byLogin.end() ? nullptr : found->second;
        // A result without an account keeps its row with empty names. Its number is its place in
        // results, counted from 1.
        rows.push_back({std::to_string(i + 1), result.login, account ? account->surname : "",
                        account ? account->firstName : "", result.grade});
    }
    return rows;
}

std::vector<CsvRow> summaryRows(const std::vector<AccountRecord>& accounts,
                                const std::vector<ResultRecord>& results) {
    const std::vector<StudentTally> students = tallyStudents(results);
    const auto byLogin = accountsByLogin(accounts);
    std::vector<CsvRow> rows{{"Логин", "Фамилия", "Имя", "Попыток", "Последняя", "Лучшая", "Средняя"}};
    rows.reserve(students.size() + 1);
    for (const StudentTally& student : students) {
        const auto found = byLogin.find(std::string(student.login));
        const AccountRecord* account = found == byLogin.end() ? nullptr : found->second;
        // Attempts and the last grade take in damaged grades too, best and mean do not: after "5"
        // and then "x" the row shows 2 attempts, last x, best 5 and mean 5,0.
        rows.push_back({std::string(student.login), account ? account->surname : "",
                        account ? account->firstName : "", std::to_string(student.attempts),
                        std::string(student.last), student.graded > 0 ? std::to_string(student.best) : "",
                        meanText(student.sum, student.graded)});
    }
    return rows;
}

// Adding count before dividing by 2 * count supplies the half that rounds up: 17 / 4 gives (340 +
// 4) / 8 = 43 tenths, and 5 / 1 gives 50, written "5,0". The zero check must come first because
// count is the divisor.
std::string meanText(long long sum, long long count) {
    if (count <= 0) return {};
    // Whole tenths, rounded half up, without floating point: 13 / 3 is 4,3; 17 / 4 is 4,3.
    const long long tenths = (sum * 20 + count) / (2 * count);
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

}  // namespace trigtest
