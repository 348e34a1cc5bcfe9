#include "report/csv.h"

namespace trigtest {

std::string csvField(std::string_view value) {
    std::string text(value);
    // A student types their own name: one that starts like a formula would run as one in the
    // teacher's spreadsheet. The apostrophe makes the spreadsheet show it as text.
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        text.insert(0, 1, '\'');
    if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string csvTable(const std::vector<CsvRow>& rows) {
    std::string table = "\xEF\xBB\xBF";
    for (const CsvRow& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) table += ';';
            table += csvField(row[i]);
        }
        table += "\r\n";
    }
    return table;
}

}  // namespace trigtest
