/*
 * Turns a report snapshot into the tables, figures and lookups that the teacher's window displays.
 * makeTeacherView first narrows the snapshot to one class if asked, and everything after that
 * reads the same narrowed snapshot, so tables and charts agree. Report rows come as UTF-8 cells
 * with the header in front; shown() feeds them to ShownTable::Builder, which stores each distinct
 * text once beside its sort key. The item table gets extra columns before it goes the same way.
 */
#include "ui/teacherView.h"

#include <QDate>

#include "quiz/VariantBank.h"
#include "report/journal.h"

namespace trigtest {

// The tests run from strict to loose, and the first that accepts the cell decides. "12" is a whole
// number and "5,12" becomes 5.12, while "31.12.2026" fails both number tests because of its second
// point and reaches the date test.
QVariant shownSortKey(const QString& cell) {
    bool ok = false;
    const qlonglong whole = cell.toLongLong(&ok);
    if (ok) return whole;
    QString decimal = cell;
    decimal.replace(QChar(0x2212), '-').replace(',', '.');
    const double number = decimal.toDouble(&ok);
    if (ok) return number;
    // The length is tested first, which keeps the two index reads within the text.
    if (cell.size() == 10 && cell[2] == '.' && cell[5] == '.') {
        const QDate date = QDate::fromString(cell, "dd.MM.yyyy");
        // 31.12.2026 is Julian day 2461406, so its key is 246140600000; a later day has a larger
        // key.
        if (date.isValid()) return static_cast<qlonglong>(date.toJulianDay()) * 100000;
    }
    return cell.toLower();
}

ShownTable::Builder::Builder(QStringList header) {
    // The width is read before the header is moved from on the next line.
    m_table.m_width = static_cast<std::size_t>(header.size());
    m_table.header = std::move(header);
}

void ShownTable::Builder::reserve(std::size_t rows) { m_table.m_cells.reserve(rows * m_table.m_width); }

std::uint32_t ShownTable::Builder::numberOf(const std::string& utf8) {
    const std::uint32_t number = m_known.numberOf(utf8);
    // A number equal to the count of texts stored means the text is new. m_texts must grow in step
    // with m_known, or the numbers already put in cells would point at other texts.
    if (number == m_table.m_texts.size()) {
        const QString text = QString::fromStdString(utf8);
        m_table.m_texts.push_back({text, shownSortKey(text)});
    }
    return number;
}

void ShownTable::Builder::addRow(const std::vector<std::string>& cells) {
    // Both branches of the choice below are const lvalues, so no cell is copied just to look up
    // its number.
    static const std::string empty;
    for (std::size_t column = 0; column < m_table.m_width; ++column)
        m_table.m_cells.push_back(numberOf(column < cells.size() ? cells[column] : empty));
}

void ShownTable::Builder::addRow(const QStringList& cells) {
    std::vector<std::string> utf8;
    utf8.reserve(static_cast<std::size_t>(cells.size()));
    // Texts are numbered by their UTF-8 bytes, so both addRow forms share one numbering.
    for (const QString& cell : cells) utf8.push_back(cell.toStdString());
    addRow(utf8);
}

ShownTable ShownTable::Builder::take() {
    // These numbers refer to the texts that leave with the table, so they are dropped with it.
    m_known = {};
    // A member is not moved implicitly on return; without std::move the whole table would be
    // copied.
    return std::move(m_table);
}

namespace {

ShownTable shown(const std::vector<CsvRow>& rows) {
    // The default table has width 0 and so counts no rows. Returning here also keeps rows[0] and
    // rows.size() - 1 below valid.
    if (rows.empty()) return {};
    QStringList header;
    for (const std::string& cell : rows[0]) header << QString::fromStdString(cell);
    ShownTable::Builder table(std::move(header));
    table.reserve(rows.size() - 1);
    for (std::size_t r = 1; r < rows.size(); ++r) table.addRow(rows[r]);
    return table.take();
}

}  // namespace

ReportSnapshot snapshotOfClass(const ReportSnapshot& snapshot, const std::optional<std::string>& className) {
    if (!className) return snapshot;
    const ClassList& classes = snapshot.classes;
    const auto inClass = [&](std::string_view login) { return classes.of(login) == *className; };
    ReportSnapshot shown;
    shown.classes = classes;
    shown.detailsLeftOut = snapshot.detailsLeftOut;
    for (const AccountRecord& account : snapshot.accounts)
        if (inClass(account.login)) shown.accounts.push_back(account);
    // Results are copied in their recorded order, which makeTeacherView passes on to each
    // student's list of attempts.
    for (std::size_t i = 0; i < snapshot.size(); ++i)
        if (inClass(snapshot.login(i))) shown.add(snapshot.login(i), snapshot.grade(i), snapshot.details(i));
    for (std::size_t i = 0; i < snapshot.unfinishedCount(); ++i)
        if (inClass(snapshot.unfinishedLogin(i)))
            shown.addUnfinished(snapshot.unfinishedLogin(i), snapshot.unfinished(i));
    return shown;
}

std::vector<CsvRow> shownItemRows(const std::vector<ItemStats>& items) {
    std::vector<CsvRow> rows{{"Вариант", "Вопрос", "Текст вопроса", "Верный ответ", "Попыток", "Верно",
                              "Доля верных", "Выбрали 1", "Выбрали 2", "Выбрали 3", "Без ответа", "Несколько",
                              "Индекс различения", "Почему нет индекса"}};
    const std::vector<CsvRow> counted = itemRows(items);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ItemStats& item = items[i];
        // A variant nobody took only lengthens the table; "все" stays to show the questions.
        if (item.variant != 0 && item.attempts == 0) continue;
        // The counted rows begin with their own header, so items[0] is found in counted[1].
        const CsvRow& cells = counted[i + 1];
        // The captions keep the spacing of the test window's layout; a cell wants single blanks.
        const QString caption = QString::fromStdString(questionCaption(item.question)).simplified();
        CsvRow row{cells[0], cells[1], caption.toStdString()};
        // Variants of the bank have one key; "все" mixes them with the generated ones.
        row.push_back(item.variant >= 1 && item.variant <= variantCount
                          ? std::to_string(keyFor(item.variant).optionFor(item.question))
                          : std::string());
        // The first two cells are in the row already; the others follow the two columns added
        // here, in the order of the header above.
        row.insert(row.end(), cells.begin() + 2, cells.end());
        std::string why;
        // The order of these tests matters: with 0 attempts and 0 right answers, "right ==
        // attempts" would hold too and say that everybody was right, so the shortage of attempts
        // is looked at first. The last reason is left for questions with both right and wrong
        // answers.
        if (!item.discrimination) {
            if (item.attempts < minimumForDiscrimination)
                why = "меньше " + std::to_string(minimumForDiscrimination) + " попыток";
            else if (item.right == item.attempts)
                why = "все ответили верно";
            else if (item.right == 0)
                why = "никто не ответил верно";
            else
                why = "на остальные вопросы все ответили одинаково";
        }
        row.push_back(why);
        rows.push_back(std::move(row));
    }
    return rows;
}

QString statisticsText(const TestStatistics& statistics) {
    QStringList parts;
    for (const CsvRow& row : statisticsRows(statistics)) {
        // The title and the warning are not figures, and a row without a second cell has no value
        // to show.
        if (row.size() < 2 || row[0] == "Статистика теста" || row[0] == "Предупреждение") continue;
        QString part = QString::fromStdString(row[0]) + ": ";
        // A figure without a value reads "нет", followed by the row's third cell in brackets if
        // that holds a reason.
        if (!row[1].empty())
            part += QString::fromStdString(row[1]);
        else
            part += "нет" +
                    (row.size() > 2 && !row[2].empty() ? " (" + QString::fromStdString(row[2]) + ")" : QString());
        parts << part;
    }
    return parts.join("; ") + ".";
}

TeacherView makeTeacherView(const ReportSnapshot& whole, const Period& period, bool withUnfinished,
                            const std::optional<std::string>& className) {
    TeacherView view;
    // Every class: the whole snapshot, not a copy of a hundred thousand results.
    if (className)
        view.shownSnapshot = std::make_shared<const ReportSnapshot>(snapshotOfClass(whole, className));
    // The view shares ownership of a class's snapshot, so it outlives this call; for all classes
    // the reference is to the caller's object and is used only until the return.
    const ReportSnapshot& snapshot = view.shownSnapshot ? *view.shownSnapshot : whole;
    view.results = shown(reportRows(Report::Results, snapshot, ReportOptions(period, withUnfinished)));
    view.summary = shown(reportRows(Report::Summary, snapshot, period));
    view.itemStats = itemAnalysis(snapshot, period);
    view.items = shown(shownItemRows(view.itemStats));
    view.journal = shown(journalRows(journalOf(snapshot, period, snapshot.classes, className)));
    view.statistics = testStatistics(snapshot, period);
    view.grades = countGrades(snapshot, period);
    view.unfinished = countUnfinished(snapshot, period);
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        const ResultDetails& details = snapshot.details(i);
        // Results without details have no time to place them in a period, so they are neither
        // counted in `detailed` nor listed as attempts.
        if (!details || !period.contains(details)) continue;
        ++view.detailed;
        const AttemptTime time = details.time();
        const QString when = QString::fromStdString(dateText(time) + " " + clockText(time));
        // The login is a view, so its length is passed along with its pointer. The grade is stored
        // as a digit character: '5' becomes 5, and a zero value stays 0.
        view.attemptsOf[QString::fromUtf8(snapshot.login(i).data(), static_cast<qsizetype>(snapshot.login(i).size()))]
            .push_back({when, details.score, details.grade == 0 ? 0 : details.grade - '0'});
    }
    for (const AccountRecord& account : snapshot.accounts) {
        const QString login = QString::fromStdString(account.login);
        // If a login occurs in several accounts, the first one gives the name. Trimming removes
        // the joining blank when surname or first name is empty.
        if (!view.nameOf.contains(login))
            view.nameOf.insert(login,
                               QString::fromStdString(account.surname + " " + account.firstName).trimmed());
    }
    return view;
}

}  // namespace trigtest
