#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <string>
#include <memory>
#include <optional>
#include <vector>

#include "report/exportReport.h"
#include "report/testStatistics.h"
#include "report/textNumbers.h"

namespace trigtest {

// One table as the window shows it: the header, and each cell's text and what it sorts by
// (numbers as numbers, dates by day). A year's results repeat their logins, names, grades and
// answers on every row: each distinct text is kept once, with its key, and a cell is its number.
class ShownTable {
public:
    QStringList header;

    std::size_t rowCount() const { return m_width == 0 ? 0 : m_cells.size() / m_width; }
    // The text and key of a cell within the header's columns.
    const QString& text(std::size_t row, int column) const { return m_texts[textNumber(row, column)].text; }
    const QVariant& sortKey(std::size_t row, int column) const { return m_texts[textNumber(row, column)].key; }
    // Equal texts have equal numbers, below textCount(): what is asked of a text (a search) is
    // asked once per text.
    std::uint32_t textNumber(std::size_t row, int column) const {
        return m_cells[row * m_width + static_cast<std::size_t>(column)];
    }
    std::size_t textCount() const { return m_texts.size(); }
    const QString& textAt(std::uint32_t number) const { return m_texts[number].text; }

    class Builder;

private:
    struct Text {
        QString text;
        QVariant key;
    };
    std::size_t m_width = 0;
    std::vector<Text> m_texts;
    std::vector<std::uint32_t> m_cells;  // row by row, m_width each
};

// Makes a table a row at a time. A row shorter than the header gets empty cells; cells past the
// header's columns are left out.
class ShownTable::Builder {
public:
    explicit Builder(QStringList header);
    void reserve(std::size_t rows);
    void addRow(const std::vector<std::string>& cells);  // UTF-8
    void addRow(const QStringList& cells);
    ShownTable take();

private:
    std::uint32_t numberOf(const std::string& utf8);
    ShownTable m_table;
    TextNumbers m_known;  // the texts' numbers in m_table
};

// What a cell of the text sorts by: a whole number, a decimal with a comma, a date
// "31.12.2026", or its text in lower case.
QVariant shownSortKey(const QString& cell);

// One attempt of a student, for the chart of their attempts over time.
struct StudentAttempt {
    QString when;  // "31.12.2026 09:05"
    int score = 0;
    int grade = 0;
};

// Everything the teacher's window shows for one period, made off the window thread from a
// snapshot: the three tables, and the numbers behind the charts.
struct TeacherView {
    ShownTable results;
    ShownTable summary;
    ShownTable items;
    ShownTable journal;
    TestStatistics statistics;
    // The snapshot of the class shown, what the report prints; none for every class (the whole).
    std::shared_ptr<const ReportSnapshot> shownSnapshot;
    GradeCounts grades;
    std::size_t detailed = 0;  // results of the period with details
    std::size_t unfinished = 0;  // attempts of the period begun and never finished
    std::vector<ItemStats> itemStats;
    // Per login: the attempts with details in the order recorded.
    QHash<QString, std::vector<StudentAttempt>> attemptsOf;
    QHash<QString, QString> nameOf;  // "Иванов Иван" by login
};

// withUnfinished: the results table with the attempts begun and never finished, and their state.
// className: only the students of that class, in every table and chart.
TeacherView makeTeacherView(const ReportSnapshot& snapshot, const Period& period,
                            bool withUnfinished = false,
                            const std::optional<std::string>& className = std::nullopt);

// The accounts, results and unfinished attempts of the class's students alone, the classes
// kept; a copy of the whole for nullopt.
ReportSnapshot snapshotOfClass(const ReportSnapshot& snapshot, const std::optional<std::string>& className);

// The item table as the window shows it: each question's text, the key's option of a variant of
// the bank, why an index is missing, and no rows for a variant nobody took.
std::vector<CsvRow> shownItemRows(const std::vector<ItemStats>& items);

// "Попыток: 12; средний балл: 5,12; …": the test's figures in one line, a missing one with
// its reason; the warning of a low α apart (alphaWarning).
QString statisticsText(const TestStatistics& statistics);

}  // namespace trigtest
