#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trigtest {

using CsvRow = std::vector<std::string>;

// One field as it stands between the separators: in quotes, with its quotes doubled, when it
// holds a ";", a quote or a line break; otherwise unchanged. A value that starts like a
// formula ("=", "+", "-", "@", a tab or a carriage return) gets an apostrophe in front, except a
// negative number written whole: "-3", "-0,12" (ASCII minus, decimal comma).
std::string csvField(std::string_view value);
// The same, appended to out without a copy of its own: for tables of a hundred thousand rows.
void appendCsvField(std::string& out, std::string_view value);

// A whole table the way spreadsheets set to Russian open it without asking: UTF-8 with a
// byte-order mark, ";" between fields, CR LF after every row.
std::string csvTable(const std::vector<CsvRow>& rows);

}  // namespace trigtest
