/*
 * Carries a table from the window's model into strings, and from there into a file or a printed
 * page. The first row is the header throughout: shownRows() puts it there, and htmlOfRows() relies
 * on it. Text is held as UTF-8 std::string between the steps and becomes QString again only for
 * HTML.
 */
#include "ui/shownTables.h"

#include <QAbstractItemModel>
#include <QStringList>

#include "report/xlsxTable.h"

namespace trigtest {

std::vector<CsvRow> shownRows(const QAbstractItemModel& model) {
    std::vector<CsvRow> rows;
    // One more than the model's rows, for the header.
    rows.reserve(static_cast<std::size_t>(model.rowCount()) + 1);
    CsvRow header;
    for (int column = 0; column < model.columnCount(); ++column)
        header.push_back(model.headerData(column, Qt::Horizontal).toString().toStdString());
    rows.push_back(std::move(header));
    for (int row = 0; row < model.rowCount(); ++row) {
        CsvRow cells;
        cells.reserve(static_cast<std::size_t>(model.columnCount()));
        for (int column = 0; column < model.columnCount(); ++column)
            cells.push_back(model.index(row, column).data().toString().toStdString());
        rows.push_back(std::move(cells));
    }
    return rows;
}

std::optional<std::string> tableFileBytes(const std::vector<CsvRow>& rows, const QString& path,
                                          const QString& sheetName, QString& error) {
    const std::string name = path.toStdString();
    if (isXlsxName(name)) {
        XlsxBook book = xlsxTable(rows, sheetName.toStdString());
        if (!book.ok) {
            error = QString::fromStdString(book.error);
            return std::nullopt;
        }
        // The bytes are a member of a local, so without std::move they would be copied into the
        // optional.
        return std::move(book.bytes);
    }
    // The window writes "−0,66" with the typographic minus; a spreadsheet reads only the ASCII one.
    static const std::string minus = "\u2212";
    // The caller's rows are const, so the minus signs are changed in a copy; the workbook above
    // gets its rows unchanged.
    std::vector<CsvRow> plain = rows;
    for (CsvRow& row : plain) {
        for (std::string& cell : row) {
            // A digit must follow the sign: "−0,66" becomes "-0,66", while a lone "−" or "−x"
            // stays. The size test comes first so that the byte after the sign exists when it is
            // read.
            if (cell.size() > minus.size() && cell.compare(0, minus.size(), minus) == 0 &&
                cell[minus.size()] >= '0' && cell[minus.size()] <= '9')
                cell.replace(0, minus.size(), "-");
        }
    }
    return csvTable(plain);
}

QString shownChoiceText(const QString& search, const QString& sortColumn, bool descending) {
    QStringList parts;
    if (!search.trimmed().isEmpty()) parts << "поиск «" + search.trimmed() + "»";
    if (sortColumn.isEmpty()) {
        parts << "в порядке записи";
    } else {
        parts << "по столбцу «" + sortColumn + "»" + (descending ? ", по убыванию" : ", по возрастанию");
    }
    return parts.join(", ");
}

QString htmlOfRows(const std::vector<CsvRow>& rows) {
    // front() below needs at least one row.
    if (rows.empty()) return {};
    QString html = "<table border='1' cellspacing='0' cellpadding='2' style='font-size:small; "
                   "border-collapse:collapse'><thead><tr>";
    // Cells may hold "<" or "&", which unescaped would be read as markup.
    for (const std::string& cell : rows.front()) html += "<th>" + QString::fromStdString(cell).toHtmlEscaped() + "</th>";
    html += "</tr></thead>";
    for (std::size_t row = 1; row < rows.size(); ++row) {
        html += "<tr>";
        for (const std::string& cell : rows[row]) html += "<td>" + QString::fromStdString(cell).toHtmlEscaped() + "</td>";
        html += "</tr>";
    }
    return html + "</table>";
}

}  // namespace trigtest
