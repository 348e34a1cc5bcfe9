#include "report/csv.h"

namespace trigtest {

std::string csvField(std::string_view value) {
    if (value.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(value);
    std::string quoted = "\"";
    for (const char c : value) {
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
