#include "ui/teacherView.h"

#include <QDate>

namespace trigtest {

namespace {

// What a cell sorts by: a whole number, a decimal with a comma, a date "31.12.2026", or its text.
QVariant sortKeyOf(const QString& cell) {
    bool ok = false;
    const qlonglong whole = cell.toLongLong(&ok);
    if (ok) return whole;
    QString decimal = cell;
    decimal.replace(QChar(0x2212), '-').replace(',', '.');
    const double number = decimal.toDouble(&ok);
    if (ok) return number;
    if (cell.size() == 10 && cell[2] == '.' && cell[5] == '.') {
        const QDate date = QDate::fromString(cell, "dd.MM.yyyy");
        if (date.isValid()) return static_cast<qlonglong>(date.toJulianDay()) * 100000;
    }
    return cell.toLower();
}

ShownTable shown(const std::vector<CsvRow>& rows) {
    ShownTable table;
    if (rows.empty()) return table;
    for (const std::string& cell : rows[0]) table.header << QString::fromStdString(cell);
    table.rows.reserve(rows.size() - 1);
    table.sortKeys.reserve(rows.size() - 1);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        QStringList cells;
        cells.reserve(static_cast<qsizetype>(rows[r].size()));
        std::vector<QVariant> keys;
        keys.reserve(rows[r].size());
        for (const std::string& cell : rows[r]) {
            cells << QString::fromStdString(cell);
            keys.push_back(sortKeyOf(cells.back()));
        }
        table.rows.push_back(std::move(cells));
        table.sortKeys.push_back(std::move(keys));
    }
    return table;
}

}  // namespace

TeacherView makeTeacherView(const ReportSnapshot& snapshot, const Period& period) {
    TeacherView view;
    view.results = shown(reportRows(Report::Results, snapshot, period));
    view.summary = shown(reportRows(Report::Summary, snapshot, period));
    view.itemStats = itemAnalysis(snapshot, period);
    view.items = shown(itemRows(view.itemStats));
    view.grades = countGrades(snapshot, period);
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        const ResultDetails& details = snapshot.details(i);
        if (!details || !period.contains(details)) continue;
        ++view.detailed;
        const AttemptTime time = details.time();
        const QString when = QString::fromStdString(dateText(time) + " " + clockText(time));
        view.attemptsOf[QString::fromUtf8(snapshot.login(i).data(), static_cast<qsizetype>(snapshot.login(i).size()))]
            .push_back({when, details.score, details.grade == 0 ? 0 : details.grade - '0'});
    }
    for (const AccountRecord& account : snapshot.accounts) {
        const QString login = QString::fromStdString(account.login);
        if (!view.nameOf.contains(login))
            view.nameOf.insert(login,
                               QString::fromStdString(account.surname + " " + account.firstName).trimmed());
    }
    return view;
}

}  // namespace trigtest
