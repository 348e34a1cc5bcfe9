/*
 * Checks how single fields and whole tables are written as CSV, and that readCsv() gets the same
 * cells back. Two parameterized suites share one case type: values that must come back unchanged,
 * and values that gain an apostrophe so a spreadsheet takes them as text. The remaining tests fix
 * the bytes of a whole table: mark, separators, line ends and encoding.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csvReader.h"
#include "report/csv.h"
#include "support/StoreFixture.h"

namespace trigtest {
namespace {

struct FieldCase {
    const char* name;
    std::string value;
    // The exact field as it stands in the file, with any quotes and apostrophe.
    std::string written;
};

class CsvFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CsvFieldTest, QuotesOnlyWhatSpreadsheetsWouldMisread) {
    const FieldCase& c = GetParam();
    EXPECT_EQ(csvField(c.value), c.written);
    // The second cell shows that the value did not spill over its separator.
    EXPECT_EQ(test::readCsv(csvTable({{c.value, "x"}})), (std::vector<CsvRow>{{c.value, "x"}}));
}

// A semicolon, quote, CR or LF brings quotes around the field, and inner quotes are doubled: a
// lone quote becomes four. A comma needs none, as fields are split at semicolons.
INSTANTIATE_TEST_SUITE_P(
    Fields, CsvFieldTest,
    ::testing::Values(FieldCase{"Plain", "ivanov", "ivanov"}, FieldCase{"Cyrillic", "Иванов", "Иванов"},
                      FieldCase{"Spaces", " Анна  Мария ", " Анна  Мария "}, FieldCase{"Empty", "", ""},
                      FieldCase{"Comma", "4,3", "4,3"},
                      FieldCase{"Semicolon", "Иванов;Петров", "\"Иванов;Петров\""},
                      FieldCase{"Quote", "Анна \"Аня\"", "\"Анна \"\"Аня\"\"\""},
                      FieldCase{"OnlyAQuote", "\"", "\"\"\"\""}, FieldCase{"LineFeed", "a\nb", "\"a\nb\""},
                      FieldCase{"CarriageReturn", "a\rb", "\"a\rb\""},
                      FieldCase{"Everything", "; \"\r\n", "\"; \"\"\r\n\""},
                      FieldCase{"DashInside", "Щукина-Ёлкина", "Щукина-Ёлкина"},
                      // Negative numbers are numbers, not formulas.
                      FieldCase{"NegativeWhole", "-3", "-3"}, FieldCase{"NegativeDecimal", "-0,12", "-0,12"},
                      FieldCase{"NegativeLong", "-8172,5", "-8172,5"}),
    test::caseName);

class CsvFormulaTest : public ::testing::TestWithParam<FieldCase> {};

// A name typed at registration must never run as a formula in the teacher's spreadsheet.
TEST_P(CsvFormulaTest, StartsWithAnApostrophe) {
    const FieldCase& c = GetParam();
    EXPECT_EQ(csvField(c.value), c.written);
    // The apostrophe is part of the cell, so it is still there after reading back.
    EXPECT_EQ(test::readCsv(csvTable({{c.value, "x"}})), (std::vector<CsvRow>{{"'" + c.value, "x"}}));
}

// Only a minus with digits, and at most one comma with digits after it, passes as a number:
// "-0,12" stays bare but "-0.5" does not. The apostrophe goes inside the quotes, as "-1;2" shows.
INSTANTIATE_TEST_SUITE_P(
    Fields, CsvFormulaTest,
    ::testing::Values(FieldCase{"Formula", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
                      FieldCase{"Plus", "+7", "'+7"}, FieldCase{"MinusAlone", "-", "'-"},
                      FieldCase{"MinusThenFormula", "-1+A1", "'-1+A1"}, FieldCase{"MinusCell", "-A1", "'-A1"},
                      FieldCase{"DoubleMinus", "--1", "'--1"}, FieldCase{"NoDigitsAfterComma", "-1,", "'-1,"},
                      FieldCase{"NoDigitsBeforeComma", "-,5", "'-,5"},
                      FieldCase{"TwoCommas", "-1,2,3", "'-1,2,3"}, FieldCase{"MinusWithSpace", "-1 ", "'-1 "},
                      FieldCase{"PointNotComma", "-0.5", "'-0.5"},
                      FieldCase{"MinusInQuotes", "-1;2", "\"'-1;2\""},
                      FieldCase{"At", "@SUM(A1)", "'@SUM(A1)"}, FieldCase{"LeadingTab", "\tx", "'\tx"},
                      FieldCase{"LeadingReturn", "\r=1", "\"'\r=1\""}),
    test::caseName);

TEST(CsvTableTest, StartsWithTheByteOrderMarkAndEndsEveryRowWithCrLf) {
    EXPECT_EQ(csvTable({{"№", "Логин"}, {"1", "a;b"}}), "\xEF\xBB\xBF№;Логин\r\n1;\"a;b\"\r\n");
}

// Even an empty table carries the mark, which readCsv() insists on.
TEST(CsvTableTest, NoRowsIsTheByteOrderMarkAlone) { EXPECT_EQ(csvTable({}), "\xEF\xBB\xBF"); }

TEST(CsvTableTest, CyrillicReadsBackAsUtf8) {
    const std::vector<CsvRow> rows{
        {"Фамилия", "Имя"}, {"Щукина-Ёлкина", "Юлия \"Юля\"; староста"}, {"", "Ъ"}};
    // The mark takes the first three bytes, so the first letter of the header is at offset 3.
    const std::string bytes = csvTable(rows);
    // UTF-8, not the store's Windows-1251: "Ф" is D0 A4.
    EXPECT_EQ(bytes.substr(3, 2), "\xD0\xA4");
    EXPECT_EQ(test::readCsv(bytes), rows);
}

}  // namespace
}  // namespace trigtest
