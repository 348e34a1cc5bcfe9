#include "report/csv.h"

namespace trigtest {

std::string csvField(std::string_view value) {
    std::string text;
    appendCsvField(text, value);
    return text;
}

void appendCsvField(std::string& out, std::string_view value) {
    // A student types their own name: one that starts like a formula would run as one in the
    // teacher's spreadsheet. The apostrophe makes the spreadsheet show it as text.
    const char first = value.empty() ? '\0' : value.front();
    const bool formula = first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
    bool plain = true;
    for (const char c : value) {
        if (c == ';' || c == '"' || c == '\r' || c == '\n') {
            plain = false;
            break;
        }
    }
    if (plain) {
        if (formula) out += '\'';
        out += value;
        return;
    }
    out += '"';
    if (formula) out += '\'';
    for (const char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string csvTable(const std::vector<CsvRow>& rows) {
    std::string table = "\xEF\xBB\xBF";
    for (const CsvRow& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) table += ';';
            appendCsvField(table, row[i]);
        }
        table += "\r\n";
    }
    return table;
}

}  // namespace trigtest
