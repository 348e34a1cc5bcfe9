#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/csv.h"

namespace trigtest {

// Whether a file name asks for an Excel workbook: it ends ".xlsx", in any case.
bool isXlsxName(std::string_view name);

// What a table's text cell is in a workbook. The tables write numbers the Russian way ("0,83",
// "−0,12" with either minus), dates as "31.12.2026", times as "14:05" and both as
// "31.12.2026 14:05"; anything else, or a number a spreadsheet would change (a leading zero,
// more digits than a double keeps), stays text.
struct XlsxCell {
    enum class Kind { Empty, Text, Number, Date, Time, DateTime };
    Kind kind = Kind::Empty;
    double number = 0;  // Number
    int decimals = 0;   // Number: digits after the comma, shown as written
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;  // Date, Time, DateTime

    bool operator==(const XlsxCell&) const = default;
};
XlsxCell xlsxCellOf(std::string_view text);

struct XlsxBook {
    bool ok = false;
    std::string bytes;  // the .xlsx file's content, when ok
    std::string error;  // Russian, when !ok
};

// The rows as one sheet of a workbook, header first: the header bold and frozen above the
// scrolling rows, every column as wide as its longest cell, each cell as xlsxCellOf reads it
// (a text is always a text, never a formula), except in the columns headed as names ("Логин",
// "Фамилия", "Имя", "Класс", "Компьютер"...), which are text throughout. Made in a private folder of its own
// in the system's temporary folder, which is gone again afterwards; the caller saves the bytes.
XlsxBook xlsxTable(const std::vector<CsvRow>& rows, const std::string& sheetName = "Таблица");

}  // namespace trigtest
