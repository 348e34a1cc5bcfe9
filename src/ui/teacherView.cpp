#include "ui/teacherView.h"

#include <QDate>

namespace trigtest {

QVariant shownSortKey(const QString& cell) {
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

ShownTable::Builder::Builder(QStringList header) {
    m_table.m_width = static_cast<std::size_t>(header.size());
    m_table.header = std::move(header);
}

void ShownTable::Builder::reserve(std::size_t rows) { m_table.m_cells.reserve(rows * m_table.m_width); }

std::uint32_t ShownTable::Builder::numberOf(const std::string& utf8) {
    const std::uint32_t number = m_known.numberOf(utf8);
    if (number == m_table.m_texts.size()) {
        const QString text = QString::fromStdString(utf8);
        m_table.m_texts.push_back({text, shownSortKey(text)});
    }
    return number;
}

void ShownTable::Builder::addRow(const std::vector<std::string>& cells) {
    static const std::string empty;
    for (std::size_t column = 0; column < m_table.m_width; ++column)
        m_table.m_cells.push_back(numberOf(column < cells.size() ? cells[column] : empty));
}

void ShownTable::Builder::addRow(const QStringList& cells) {
    std::vector<std::string> utf8;
    utf8.reserve(static_cast<std::size_t>(cells.size()));
    for (const QString& cell : cells) utf8.push_back(cell.toStdString());
    addRow(utf8);
}

ShownTable ShownTable::Builder::take() {
    m_known = {};
    return std::move(m_table);
}

namespace {

ShownTable shown(const std::vector<CsvRow>& rows) {
    if (rows.empty()) return {};
    QStringList header;
    for (const std::string& cell : rows[0]) header << QString::fromStdString(cell);
    ShownTable::Builder table(std::move(header));
    table.reserve(rows.size() - 1);
    for (std::size_t r = 1; r < rows.size(); ++r) table.addRow(rows[r]);
    return table.take();
}

}  // namespace

TeacherView makeTeacherView(const ReportSnapshot& snapshot, const Period& period, bool withUnfinished) {
    TeacherView view;
    view.results = shown(reportRows(Report::Results, snapshot, ReportOptions(period, withUnfinished)));
    view.summary = shown(reportRows(Report::Summary, snapshot, period));
    view.itemStats = itemAnalysis(snapshot, period);
    view.items = shown(itemRows(view.itemStats));
    view.grades = countGrades(snapshot, period);
    view.unfinished = countUnfinished(snapshot, period);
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
