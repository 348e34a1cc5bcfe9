/*
 * Builds the class journal in two steps: journalOf turns accounts, classes and detailed results
 * into one row per student with a grade per day, and journalRows lays these out as CSV cells. The
 * days are gathered from the attempts of the listed students, so a day without such an attempt
 * gets no column. Order matters in journalOf: attempts are sorted by time before days, last grades
 * and remarks are taken from them, and rows are sorted by name only after all counting by row
 * index is done.
 */
#include "report/journal.h"

#include <algorithm>
#include <map>

#include "report/testStatistics.h"

namespace trigtest {

namespace {

constexpr long long minutesPerDay = 24 * 60;

// Rounds down rather than toward zero, so negative minutes fall in the right day: minutes -1 and
// -1440 both give day -1, and -1441 gives -2.
long long dayOf(long long localMinute) {
    return localMinute >= 0 ? localMinute / minutesPerDay : -((-localMinute - 1) / minutesPerDay) - 1;
}

// Names sorted as the journal lists them: ё as е, case aside for the Cyrillic and Latin letters.
std::string sortKey(std::string_view text) {
    std::string key;
    key.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            key += static_cast<char>(c + 32);
            continue;
        }
        // Lead bytes 0xD0 and 0xD1 cover U+0400 to U+047F, both cases of ё included: Ё (D0 81)
        // becomes D0 B5, the bytes of е. A lead byte with nothing after it is copied as it is.
        if ((c == 0xD0 || c == 0xD1) && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            char32_t letter = static_cast<char32_t>(((c & 0x1F) << 6) | (next & 0x3F));
            if (letter == U'Ё' || letter == U'ё') letter = U'е';
            if (letter >= U'А' && letter <= U'Я') letter += 0x20;
            // Kept in order as two bytes.
            key += static_cast<char>(0xC0 | (letter >> 6));
            key += static_cast<char>(0x80 | (letter & 0x3F));
            ++i;
            continue;
        }
        key += static_cast<char>(c);
    }
    return key;
}

}  // namespace

Journal journalOf(const DetailedResults& data, const Period& period, const ClassList& classes,
                  const std::optional<std::string>& className) {
    Journal journal;
    std::map<std::string, std::size_t, std::less<>> rowOf;
    // Rows come from the accounts, so a student with no attempts still gets one and a login
    // without an account gets none. Of accounts sharing a login the first wins.
    for (const AccountRecord& account : data.accounts) {
        const std::string_view inClass = classes.of(account.login);
        if (className && inClass != *className) continue;
        if (rowOf.contains(account.login)) continue;
        rowOf.emplace(account.login, journal.rows.size());
        journal.rows.push_back(
            {std::string(inClass), account.surname, account.firstName, account.login, {}, 0, {}, 0, {}});
    }
    // SIZE_MAX marks a student with no row, being of another class or without an account; their
    // attempts are skipped below.
    std::vector<std::size_t> rowOfStudent(data.students(), SIZE_MAX);
    for (std::uint32_t s = 0; s < data.students(); ++s) {
        if (const auto found = rowOf.find(data.loginOf(s)); found != rowOf.end())
            rowOfStudent[s] = found->second;
    }

    struct Attempt {
        std::size_t row;
        long long minute;
        char grade;
        bool contradicted;
    };
    std::vector<Attempt> attempts;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const ResultDetails& details = data.details(i);
        const std::size_t row = rowOfStudent[data.student(i)];
        if (row == SIZE_MAX || !details || !period.contains(details)) continue;
        const std::string_view grade = data.grade(i);
        // Past this check grade[0] is a digit that can be compared and summed; a result with any
        // other grade does not count as an attempt here.
        if (!isGradeText(grade)) continue;
        attempts.push_back({row, details.localMinute, grade[0], gradeContradictsScore(data, i)});
    }
    // By time, so "last" is the latest whatever order the records came in.
    std::stable_sort(attempts.begin(), attempts.end(),
                     [](const Attempt& a, const Attempt& b) { return a.minute < b.minute; });
    // Sorted attempts put equal days side by side, so unique leaves each day once, in the
    // ascending order the binary search below needs.
    for (const Attempt& a : attempts) journal.days.push_back(dayOf(a.minute));
    journal.days.erase(std::unique(journal.days.begin(), journal.days.end()), journal.days.end());

    std::vector<long long> gradeSums(journal.rows.size(), 0);
    for (JournalRow& row : journal.rows) row.grades.assign(journal.days.size(), 0);
    for (const Attempt& a : attempts) {
        JournalRow& row = journal.rows[a.row];
        const auto day = static_cast<std::size_t>(
            std::lower_bound(journal.days.begin(), journal.days.end(), dayOf(a.minute)) -
            journal.days.begin());
        // The empty mark 0 is below any digit, so the first attempt of a day replaces it.
        row.grades[day] = std::max(row.grades[day], a.grade);
        ++row.attempts;
        // The mean takes in every attempt, not the day's best: 3 and 5 on one day show 5 in the
        // cell and give a mean of 4.
        gradeSums[a.row] += a.grade - '0';
        row.last = a.grade;
        const long long date = dayOf(a.minute);
        // Attempts come in time order, so comparing with the last day kept is enough to list each
        // date once.
        if (a.contradicted && (row.contradictedDays.empty() || row.contradictedDays.back() != date))
            row.contradictedDays.push_back(date);
    }
    for (std::size_t r = 0; r < journal.rows.size(); ++r) {
        JournalRow& row = journal.rows[r];
        if (row.attempts > 0)
            row.mean = static_cast<double>(gradeSums[r]) / static_cast<double>(row.attempts);
    }

    std::vector<std::size_t> order(journal.rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<std::string> keys;
    keys.reserve(journal.rows.size());
    // The separator sorts below letters, so a surname goes before a longer one that begins with
    // it; equal names fall back to the login.
    for (const JournalRow& row : journal.rows)
        keys.push_back(sortKey(row.surname) + '\x01' + sortKey(row.firstName) + '\x01' + row.login);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<JournalRow> sorted;
    sorted.reserve(order.size());
    for (const std::size_t i : order) sorted.push_back(std::move(journal.rows[i]));
    journal.rows = std::move(sorted);
    return journal;
}

std::vector<CsvRow> journalRows(const Journal& journal) {
    CsvRow heading{"Класс", "Фамилия", "Имя", "Логин"};
    for (const long long day : journal.days) heading.push_back(dateText(minuteTime(day * minutesPerDay)));
    heading.insert(heading.end(), {"Попыток", "Средняя", "Последняя", "Замечание"});
    std::vector<CsvRow> rows{std::move(heading)};
    rows.reserve(journal.rows.size() + 1);
    for (const JournalRow& row : journal.rows) {
        CsvRow cells{row.className, row.surname, row.firstName, row.login};
        // A day without an attempt still gets its empty cell, or the later columns would slip from
        // under their headings.
        for (const char grade : row.grades) cells.push_back(grade ? std::string(1, grade) : std::string());
        cells.push_back(std::to_string(row.attempts));
        cells.push_back(row.mean ? hundredthsText(*row.mean) : std::string());
        cells.push_back(row.last ? std::string(1, row.last) : std::string());
        std::string remark;
        for (const long long day : row.contradictedDays) {
            remark += remark.empty() ? "оценка не совпадает с баллом: " : ", ";
            remark += dateText(minuteTime(day * minutesPerDay));
        }
        cells.push_back(std::move(remark));
        rows.push_back(std::move(cells));
    }
    return rows;
}

}  // namespace trigtest
