/*
 * Turns table text into typed spreadsheet cells, and whole tables and reports into workbooks, and
 * checks the result. Two parameterized suites call xlsxCellOf and isXlsxName directly. The other
 * tests build a workbook through xlsxTable or exportReport, and most of them read it back with
 * readBack, a separate Python reader, then compare its cells with the CSV of the same rows.
 * Without Python these tests skip at the point of reading, so checks that need no reader stand
 * before that point or in tests of their own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/utf8Path.h"
#include "csvReader.h"
#include "report/csv.h"
#include "report/exportReport.h"
#include "report/xlsxTable.h"
#include "support/ChildProcess.h"
#include "support/StoreFixture.h"
#include "support/TempDir.h"
#include "support/TempStore.h"
#include "support/smallClass.h"
#include "support/testSystem.h"
#include "xlsxReadBack.h"

namespace trigtest {
namespace {

namespace fs = std::filesystem;
using Kind = XlsxCell::Kind;
using test::expectSameCellsAsCsv;
using test::readBack;
using test::ReadBook;

// The expected cell is compared as a whole, so a member left out of its initializer is also
// checked: it must have its default value.
struct CellCase {
    const char* name;
    const char* text;
    XlsxCell expected;
};

class XlsxCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(XlsxCellTest, ReadsTheTablesOwnForms) { EXPECT_EQ(xlsxCellOf(GetParam().text), GetParam().expected); }

// Shared by the cases that must stay text. It sets only the kind, so a half-read number or date
// left in the other members would fail the comparison.
const XlsxCell text{.kind = Kind::Text};

// The cases come in pairs around a limit. "12,50" is 12.5 with two decimals, and only the decimals
// keep its last zero. Spreadsheets keep 15 significant digits, so a number of sixteen would be
// altered and stays text. 2028 is a leap year and 2027 is not, so the same 29.02 is a date in one
// and text in the other. "0" and "00:00" differ from an empty cell by their kind alone.
INSTANTIATE_TEST_SUITE_P(
    Cells, XlsxCellTest,
    ::testing::Values(
        CellCase{"Empty", "", {}}, CellCase{"Integer", "42", {.kind = Kind::Number, .number = 42}},
        CellCase{"Zero", "0", {.kind = Kind::Number}},
        CellCase{"Decimal", "0,83", {.kind = Kind::Number, .number = 0.83, .decimals = 2}},
        CellCase{"TrailingZeroKept", "12,50", {.kind = Kind::Number, .number = 12.5, .decimals = 2}},
        CellCase{"UnicodeMinus",
                 "\xE2\x88\x92"
                 "0,12",
                 {.kind = Kind::Number, .number = -0.12, .decimals = 2}},
        CellCase{"HyphenMinus", "-3", {.kind = Kind::Number, .number = -3}},
        CellCase{"FifteenDigits", "123456789012345", {.kind = Kind::Number, .number = 123456789012345.0}},
        CellCase{"SixteenDigitsStayText", "1234567890123456", text},
        CellCase{"LeadingZeroStaysText", "007", text}, CellCase{"PointIsNotOurComma", "0.5", text},
        CellCase{"TwoCommas", "1,2,3", text}, CellCase{"NoWholePart", ",5", text},
        CellCase{"NoFraction", "5,", text}, CellCase{"MinusAlone", "\xE2\x88\x92", text},
        CellCase{"Exponent", "1e5", text}, CellCase{"PlusSign", "+5", text},
        CellCase{"Formula", "=1+2", text}, CellCase{"Name", "Иванов", text},
        CellCase{"Date", "31.12.2026", {.kind = Kind::Date, .year = 2026, .month = 12, .day = 31}},
        CellCase{"LeapDay", "29.02.2028", {.kind = Kind::Date, .year = 2028, .month = 2, .day = 29}},
        CellCase{"NoLeapDay", "29.02.2027", text}, CellCase{"Day32", "32.01.2026", text},
        CellCase{"Month13", "01.13.2026", text}, CellCase{"ShortYear", "31.12.26", text},
        CellCase{"Time", "14:05", {.kind = Kind::Time, .hour = 14, .minute = 5}},
        CellCase{"Midnight", "00:00", {.kind = Kind::Time}}, CellCase{"Hour24", "24:00", text},
        CellCase{"Minute60", "12:60", text},
        CellCase{"DateTime",
                 "01.03.2027 09:30",
                 {.kind = Kind::DateTime, .year = 2027, .month = 3, .day = 1, .hour = 9, .minute = 30}},
        CellCase{"DateTimeWithABadTime", "01.03.2027 25:30", text}),
    test::caseName);

struct NameCase {
    const char* name;
    const char* file;
    bool xlsx;
};

class XlsxNameTest : public ::testing::TestWithParam<NameCase> {};

// Letter case does not matter but the place does: "r.xlsx.csv" holds the ending in its middle and
// is no workbook, and neither is the "-" of standard output.
TEST_P(XlsxNameTest, TellsAWorkbookByItsEnding) { EXPECT_EQ(isXlsxName(GetParam().file), GetParam().xlsx); }

INSTANTIATE_TEST_SUITE_P(Names, XlsxNameTest,
                         ::testing::Values(NameCase{"Lower", "итоги.xlsx", true},
                                           NameCase{"Upper", "R.XLSX", true},
                                           NameCase{"Mixed", "r.XlSx", true}, NameCase{"Csv", "r.csv", false},
                                           NameCase{"OldExcel", "r.xls", false},
                                           NameCase{"XlsxInside", "r.xlsx.csv", false},
                                           NameCase{"StandardOutput", "-", false}),
                         test::caseName);

// Must stay above sampleTable, which copies it: objects at namespace scope in one file are
// initialized in the order they are written.
const std::string longNote(120, 'x');

// The first row is the heading, so the row numbered "1" is row 2 of the sheet. The tests below
// name cells by row and column and widths by letter, so a row or column added in the middle shifts
// them. Several columns mix kinds on purpose: "29.02.2027" stands under real dates and "24:00"
// under real times, and an empty field must give no cell at all.
const std::vector<CsvRow> sampleTable{
    {"№", "Логин", "Средняя", "Разница", "Дата", "Время", "Последняя попытка", "Заметка"},
    {"1", "007", "0,83",
     "\xE2\x88\x92"
     "0,12",
     "31.12.2026", "14:05", "31.12.2026 14:05", "=1+2"},
    {"2", "ivanov", "4,50", "-3", "01.03.2027", "00:00", "", "+7 (900) 000-00-00"},
    {"3", "petrova", "", "-0,5", "29.02.2027", "23:59", "01.01.2026 09:30", "Анна \"Аня\"; 5"},
    {"10", "@sidorov", "5", "0", "", "24:00", "", longNote},
};

class XlsxTableTest : public ::testing::Test {
protected:
    // Uses EXPECT because ASSERT returns without a value and this function has to return a path.
    // After a failure it therefore goes on and writes whatever bytes the book has. The file name
    // is fixed, so a test can keep one saved table at a time.
    fs::path save(const std::vector<CsvRow>& rows, const std::string& sheet = "Таблица") {
        const XlsxBook book = xlsxTable(rows, sheet);
        EXPECT_TRUE(book.ok) << book.error;
        const fs::path file = m_out.path() / "table.xlsx";
        test::writeBytes(file, book.bytes);
        return file;
    }

    // Belongs to the fixture, so the saved file is still there when readBack opens it after save
    // has returned.
    test::TempDir m_out;
};

TEST_F(XlsxTableTest, NumbersDatesAndTimesAreValuesTextStaysText) {
    const std::optional<ReadBook> book = readBack(save(sampleTable, "Сводка"));
    // The save has already run, so even without Python this test has checked that xlsxTable
    // succeeds.
    if (!book) GTEST_SKIP() << "no Python here to read the workbook back";
    EXPECT_EQ(book->sheet, "Сводка");
    EXPECT_EQ(book->frozen, "A2");
    // ReadBook starts this count at -1, so a reader that reported no count would fail here too.
    EXPECT_EQ(book->formulas, 0);

    // Keys are row and column from 1: {2, 4} is the "0,12" with the Unicode minus, a number, while
    // {4, 5} is "29.02.2027" and {5, 6} is "24:00", both text because no such day or time exists.
    const std::map<std::pair<int, int>, std::string> kinds{
        {{2, 1}, "number"}, {{2, 2}, "text"},   {{2, 3}, "number"},   {{2, 4}, "number"},
        {{2, 5}, "date"},   {{2, 6}, "time"},   {{2, 7}, "datetime"}, {{2, 8}, "text"},
        {{3, 3}, "number"}, {{3, 4}, "number"}, {{3, 6}, "time"},     {{3, 8}, "text"},
        {{4, 4}, "number"}, {{4, 5}, "text"},   {{4, 7}, "datetime"}, {{5, 2}, "text"},
        {{5, 4}, "number"}, {{5, 6}, "text"},
    };
    for (const auto& [place, kind] : kinds) {
        // Stops the test at a missing cell, since at() on the next line would throw.
        ASSERT_TRUE(book->cells.contains(place)) << place.first << "," << place.second;
        EXPECT_EQ(book->cells.at(place).kind, kind) << place.first << "," << place.second;
    }
    for (const auto& [place, cell] : book->cells) {
        // Checks both directions: each heading cell is bold and no cell below it is.
        EXPECT_EQ(cell.bold, place.first == 1) << place.first << "," << place.second;
        if (place.first == 1) {
            EXPECT_EQ(cell.kind, "text") << "heading " << place.second;
        }
    }
    // The kinds are settled above; this compares what is shown, cell by cell, and also fails if
    // the book has a cell that the CSV leaves empty.
    expectSameCellsAsCsv(*book, test::readCsv(csvTable(sampleTable)));
}

TEST_F(XlsxTableTest, ColumnsAreAsWideAsTheirLongestCell) {
    const std::optional<ReadBook> book = readBack(save(sampleTable));
    if (!book) GTEST_SKIP() << "no Python here to read the workbook back";
    // "Последняя попытка" is 17 letters, "31.12.2026 14:05" 16; "№" is the heading of numbers
    // no longer than "10"; the note's 120 letters get a wide column, not one of 120.
    EXPECT_GE(book->widths.at("G"), 17.0);
    // The upper bound catches a width counted in bytes: the 17 characters of "Последняя попытка"
    // take 33 bytes in UTF-8.
    EXPECT_LT(book->widths.at("G"), 21.0);
    EXPECT_GE(book->widths.at("A"), 2.0);
    EXPECT_LT(book->widths.at("A"), book->widths.at("G"));
    EXPECT_GE(book->widths.at("H"), 60.0);
    EXPECT_LE(book->widths.at("H"), 82.0);
}

TEST_F(XlsxTableTest, AHeadingAloneIsStillAFrozenBoldRow) {
    const std::optional<ReadBook> book = readBack(save({{"Логин", "Оценка"}}));
    if (!book) GTEST_SKIP() << "no Python here to read the workbook back";
    // The pane is frozen at A2 even though no row 2 was written.
    EXPECT_EQ(book->frozen, "A2");
    ASSERT_EQ(book->cells.size(), 2u);
    EXPECT_TRUE(book->cells.at({1, 2}).bold);
    EXPECT_EQ(book->cells.at({1, 2}).shown, "Оценка");
}

// A login, a name or a class of digits is still a name: "101" and "007" sort and read as the
// others do, and nothing sums them; the grade beside them is a number.
TEST_F(XlsxTableTest, ColumnsOfNamesStayTextWhenAllDigits) {
    // Taken alone, "101" or "10" would read as a number, as "42" does in the cell cases, so the
    // column has to decide. The "10" in column 5 is the only filled cell under its heading, so its
    // kind cannot come from a text neighbour.
    const std::optional<ReadBook> book =
        readBack(save({{"№", "Логин", "Фамилия", "Имя", "Класс", "Компьютер", "Оценка"},
                       {"1", "101", "2024", "7", "10", "0012", "5"},
                       {"2", "ann", "Белова", "Алёна", "", "", "4"}}));
    if (!book) GTEST_SKIP() << "no Python here to read the workbook back";
    EXPECT_EQ(book->cells.at({2, 1}).kind, "number");
    // Columns 2 to 6 run from the login to the computer; row 2 has nothing but digits in them.
    for (int column = 2; column <= 6; ++column) {
        EXPECT_EQ(book->cells.at({2, column}).kind, "text") << column;
    }
    EXPECT_EQ(book->cells.at({2, 2}).shown, "101");
    EXPECT_EQ(book->cells.at({2, 6}).shown, "0012");
    EXPECT_EQ(book->cells.at({2, 7}).kind, "number");
    EXPECT_EQ(book->cells.at({3, 7}).kind, "number");
}

// The workbook is a zip whose names stand in the clear: this much is checked on every system,
// with the scratch folder in a temporary folder of a Cyrillic name, which is left empty.
TEST_F(XlsxTableTest, IsMadeInAPrivateScratchFolderThatGoesAgain) {
    const fs::path temporary = m_out.path() / pathFromUtf8("временная папка");
    fs::create_directory(temporary);
#ifdef _WIN32
    // The variable that the system's own lookup of the temporary folder reads first, here and in
    // the other branch.
    const char* variable = "TMP";
#else
    const char* variable = "TMPDIR";
#endif
    const char* before = std::getenv(variable);
    // Copied before the variable is set, because a change of the environment may invalidate the
    // pointer from getenv. An unset variable is kept apart from an empty one, so that it can be
    // put back as it was.
    const std::optional<std::string> old = before ? std::optional<std::string>(before) : std::nullopt;
    test::setEnvironment(variable, utf8Of(temporary));
    const XlsxBook book = xlsxTable(sampleTable);
    // Put back before the first ASSERT, which would return early and leave later tests with a
    // temporary folder that goes away with this fixture.
    test::setEnvironment(variable, old);

    ASSERT_TRUE(book.ok) << book.error;
    // The signature that opens the first entry of a zip file. Entry names are not compressed, so
    // the sheet's path can be searched for in the raw bytes.
    EXPECT_TRUE(book.bytes.starts_with("PK\x03\x04"));
    EXPECT_NE(book.bytes.find("xl/worksheets/sheet1.xml"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(temporary));
}

TEST_F(XlsxTableTest, AnUnmakeableScratchFolderIsAReasonNotAFile) {
    // Never created, so a scratch folder inside it has no parent and cannot be made.
    const fs::path missing = m_out.path() / "нет";
#ifdef _WIN32
    const char* variable = "TMP";
#else
    const char* variable = "TMPDIR";
#endif
    const char* before = std::getenv(variable);
    const std::optional<std::string> old = before ? std::optional<std::string>(before) : std::nullopt;
    test::setEnvironment(variable, utf8Of(missing));
    const XlsxBook book = xlsxTable(sampleTable);
    test::setEnvironment(variable, old);

    // The failure comes back in the book itself: not ok, no bytes that a caller could write by
    // mistake, and a reason in words.
    EXPECT_FALSE(book.ok);
    EXPECT_TRUE(book.bytes.empty());
    EXPECT_TRUE(book.error.starts_with("не удалось")) << book.error;
}

// The store and the output have separate folders because exportReport refuses a target inside the
// store's own folder. m_store refers into m_temp, so m_temp must be declared before it.
class XlsxExportTest : public ::testing::Test {
protected:
    test::TempStore m_temp;
    test::TempDir m_out;
    RecordStore& m_store = m_temp.store();
};

struct ExportCase {
    const char* name;
    Report report;
    // Only the address is kept here; the text is read when the test runs.
    const std::string* csv;
    std::size_t rows;
    const char* sheet;
    int gradeColumn;  // from 1, as a spreadsheet counts
};

// The base fixture is already a Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class XlsxExportReportTest : public XlsxExportTest, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(XlsxExportReportTest, AnXlsxNameGetsAWorkbookOfTheCsvsCells) {
    test::writeSmallClass(m_store);
    // The capital ending shows that the export picks the format by the same rule as isXlsxName.
    const fs::path file = m_out.path() / "итоги.XLSX";

    const ExportOutcome outcome = exportReport(m_store, GetParam().report, utf8Of(file));

    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.rows, GetParam().rows);
    // Five grades for both reports, although the summary has only three rows: the tally does not
    // follow the row count.
    EXPECT_EQ(outcome.grades.total(), 5u);
    EXPECT_TRUE(test::fileBytes(file).starts_with("PK\x03\x04"));
    const std::optional<ReadBook> book = readBack(file);
    if (!book) GTEST_SKIP() << "no Python here to read the workbook back";
    EXPECT_EQ(book->sheet, GetParam().sheet);
    EXPECT_EQ(book->frozen, "A2");
    expectSameCellsAsCsv(*book, test::readCsv(*GetParam().csv));
    // The grades are numbers a teacher can average.
    EXPECT_EQ(book->cells.at({2, GetParam().gradeColumn}).kind, "number");
}

INSTANTIATE_TEST_SUITE_P(
    Reports, XlsxExportReportTest,
    ::testing::Values(ExportCase{"Results", Report::Results, &test::smallClassResultsCsv, 5, "Результаты", 6},
                      ExportCase{"Summary", Report::Summary, &test::smallClassSummaryCsv, 3, "Сводка", 7}),
    test::caseName);

TEST_F(XlsxExportTest, AWorkbookIntoTheStoreFolderIsRefusedAsACsvIs) {
    test::writeSmallClass(m_store);
    const fs::path file = m_temp.directory() / "results.xlsx";

    const ExportOutcome outcome = exportReport(m_store, Report::Results, utf8Of(file));

    EXPECT_FALSE(outcome.ok);
    // Only the part that names the reason is compared, and the file must not have been created
    // before the refusal.
    EXPECT_NE(outcome.error.find("в папку с файлами программы"), std::string::npos) << outcome.error;
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(XlsxExportTest, AFolderInPlaceOfTheWorkbookIsRefused) {
    test::writeSmallClass(m_store);
    const fs::path folder = m_out.path() / "r.xlsx";
    fs::create_directory(folder);

    const ExportOutcome outcome = exportReport(m_store, Report::Summary, utf8Of(folder));

    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error,
              "Не удалось записать файл «" + utf8Of(folder) + "»: на этом месте находится папка.");
    // The refusal must not leave a partly written file inside the folder either.
    EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
}  // namespace trigtest
