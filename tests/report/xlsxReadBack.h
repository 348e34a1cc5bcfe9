#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/utf8Path.h"
#include "report/csv.h"
#include "support/ChildProcess.h"

namespace trigtest::test {

namespace fs = std::filesystem;

// A sheet as the reader of tests/report/readXlsx.py (openpyxl) sees it.
struct ReadCell {
    std::string kind;  // number, date, time, datetime or text
    std::string shown;
    bool bold = false;
};
struct ReadBook {
    std::string sheet;
    std::string frozen;
    int formulas = -1;
    std::map<std::string, double> widths;           // by column letter
    std::map<std::pair<int, int>, ReadCell> cells;  // by row and column, from 1
};

// Empty where there is no Python to run the reader (a cross-built test program).
inline std::optional<ReadBook> readBack(const fs::path& file) {
#ifdef TRIGTEST_PYTHON3
    ChildProcess reader(TRIGTEST_PYTHON3, {TRIGTEST_XLSX_READER, utf8Of(file)});
    reader.closeInput();
    std::string out;
    while (const std::optional<char> c = reader.receive()) out += *c;
    const int status = reader.wait();
    if (status != 0) throw std::runtime_error("readXlsx.py ended with " + std::to_string(status));
    ReadBook book;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        std::string field;
        while (std::getline(parts, field, '\t')) fields.push_back(field);
        if (fields.at(0) == "sheet") book.sheet = fields.at(1);
        if (fields.at(0) == "frozen") book.frozen = fields.at(1);
        if (fields.at(0) == "formulas") book.formulas = std::stoi(fields.at(1));
        if (fields.at(0) == "width") book.widths[fields.at(1)] = std::stod(fields.at(2));
        if (fields.at(0) == "cell") {
            book.cells[{std::stoi(fields.at(1)), std::stoi(fields.at(2))}] =
                ReadCell{fields.at(3), fields.at(4), fields.at(5) == "bold"};
        }
    }
    return book;
#else
    (void)file;
    return std::nullopt;
#endif
}

// A CSV field as the cell it stands for: without the apostrophe that keeps a formula-like text
// from running, and with a number's minus the one a spreadsheet shows.
inline std::string cellOfCsv(const std::string& field, const std::string& kind) {
    std::string cell = field.starts_with('\'') ? field.substr(1) : field;
    const std::string unicodeMinus = "\xE2\x88\x92";
    if (kind == "number" && cell.starts_with(unicodeMinus)) cell = "-" + cell.substr(unicodeMinus.size());
    return cell;
}

// Every non-empty cell of the CSV of `rows` is in the book, shown the same; and nothing else.
inline void expectSameCellsAsCsv(const ReadBook& book, const std::vector<CsvRow>& csvRows) {
    std::size_t filled = 0;
    for (std::size_t r = 0; r < csvRows.size(); ++r) {
        for (std::size_t c = 0; c < csvRows[r].size(); ++c) {
            if (csvRows[r][c].empty()) continue;
            ++filled;
            const auto found = book.cells.find({static_cast<int>(r + 1), static_cast<int>(c + 1)});
            if (found == book.cells.end()) {
                ADD_FAILURE() << "no cell at row " << r + 1 << ", column " << c + 1 << ": " << csvRows[r][c];
                continue;
            }
            EXPECT_EQ(found->second.shown, cellOfCsv(csvRows[r][c], found->second.kind))
                << "row " << r + 1 << ", column " << c + 1;
        }
    }
    EXPECT_EQ(book.cells.size(), filled);
}

}  // namespace trigtest::test
