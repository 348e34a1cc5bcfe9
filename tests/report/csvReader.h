#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "report/csv.h"

namespace trigtest::test {

// Reads a table back as a spreadsheet does: the byte-order mark first, then fields split at
// ";" outside quotes and rows at CR LF. Throws on anything a careful reader would reject.
inline std::vector<CsvRow> readCsv(std::string_view bytes) {
    const std::string_view bom = "\xEF\xBB\xBF";
    if (bytes.substr(0, bom.size()) != bom) throw std::runtime_error("no byte-order mark");
    bytes.remove_prefix(bom.size());
    std::vector<CsvRow> rows;
    CsvRow row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            if (!field.empty()) throw std::runtime_error("quote inside an unquoted field");
            quoted = true;
        } else if (c == ';') {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\r') {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '\n') throw std::runtime_error("CR without LF");
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
            ++i;
        } else if (c == '\n') {
            throw std::runtime_error("LF without CR");
        } else {
            field += c;
        }
    }
    if (quoted || !field.empty() || !row.empty()) throw std::runtime_error("last row not ended by CR LF");
    return rows;
}

}  // namespace trigtest::test
