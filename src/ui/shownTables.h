#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "report/csv.h"

class QAbstractItemModel;

namespace trigtest {

// A table as the window shows it, header first: the rows the search left, in the order sorted.
std::vector<CsvRow> shownRows(const QAbstractItemModel& model);

// The bytes of a table's file: an Excel workbook when the name ends ".xlsx", else CSV (its
// negative numbers with the ASCII minus, as the exports write them). Nullopt with `error` set
// (Russian) when the workbook cannot be made.
std::optional<std::string> tableFileBytes(const std::vector<CsvRow>& rows, const QString& path,
                                          const QString& sheetName, QString& error);

// What the teacher sees of a table, in words: "поиск «петр», по столбцу «Верно», по убыванию";
// a column of -1 is the order recorded.
QString shownChoiceText(const QString& search, const QString& sortColumn, bool descending);

// The rows as an HTML table for the printed report, the header repeated on every page.
QString htmlOfRows(const std::vector<CsvRow>& rows);

}  // namespace trigtest
