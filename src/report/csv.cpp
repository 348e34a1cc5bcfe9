#include "report/csv.h"

namespace trigtest {

namespace {

// "-3", "-0,12": a negative number as the tables write it, which a spreadsheet reads as the
// number and never runs.
bool isNegativeNumber(std::string_view value) {
    if (value.size() < 2 || value.front() != '-') return false;
    std::size_t i = 1;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i;
        return i > from;
    };
    if (!digits()) return false;
    if (i < value.size() && value[i] == ',') {
        ++i;
        if (!digits()) return false;
    }
    return i == value.size();
}

}  // namespace

std::string csvField(std::string_view value) {
    std::string text;
    appendCsvField(text, value);
    return text;
}

void appendCsvField(std::string& out, std::string_view value) {
    // A student types their own name: one that starts like a formula would run as one in the
    // teacher's spreadsheet. The apostrophe makes the spreadsheet show it as text. A negative
    // number stays a number.
    const char first = value.empty() ? '\0' : value.front();
    const bool formula = first == '=' || first == '+' || (first == '-' && !isNegativeNumber(value)) ||
                         first == '@' || first == '\t' || first == '\r';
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
