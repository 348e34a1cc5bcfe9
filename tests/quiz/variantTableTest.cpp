/*
 * Checks the table of test variants against the sources it is filled from: the header row is
 * compared as one joined string, then every data row is compared cell by cell with variant(number)
 * and keyFor(number). Rows come from a fresh variantTableRows() call in each test, so no state is
 * shared between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quiz/VariantBank.h"
#include "quiz/variantTable.h"

namespace trigtest {
namespace {

TEST(VariantTable, HeaderNamesEveryColumnInTheWindowsOrder) {
    const std::vector<std::vector<std::string>> rows = variantTableRows();
    ASSERT_FALSE(rows.empty());
    std::string header;
    for (const std::string& name : rows.front()) header += (header.empty() ? "" : ";") + name;
    EXPECT_EQ(header,
              "Вариант;Формула;Отрезок 2;2.1;2.2;2.3;Отрезок 3;3.1;3.2;3.3;4.1;4.2;4.3;5.1;5.2;5.3;6.1;6.2;6.3;"
              "7.1;7.2;7.3;8.1;8.2;8.3;Ключ");
}

class VariantTableRow : public testing::TestWithParam<int> {};

// Each column is found by its header name, so a text put under the wrong heading fails.
TEST_P(VariantTableRow, HoldsTheVariantsTextsAndKey) {
    const int number = GetParam();
    const std::vector<std::vector<std::string>> rows = variantTableRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(variantCount) + 1);
    const std::vector<std::string>& header = rows.front();
    // Row 0 is the header, so variant n sits at index n; the size check above keeps the last one
    // in range.
    const std::vector<std::string>& row = rows.at(static_cast<std::size_t>(number));
    ASSERT_EQ(row.size(), header.size());
    const auto column = [&](const std::string& name) -> const std::string& {
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (header[i] == name) return row[i];
        }
        ADD_FAILURE() << "no column " << name;
        // The lambda returns a reference, so the fallback must outlive the call. The failure is
        // only recorded, and the remaining columns are still compared.
        static const std::string none;
        return none;
    };

    const Variant& texts = variant(number);
    EXPECT_EQ(column("Вариант"), std::to_string(number));
    EXPECT_EQ(column("Формула"), texts.field(2));
    std::string key;
    for (int question = 2; question <= questionCount; ++question) {
        const std::string q = std::to_string(question);
        // Zero means the question has no interval text, and then no such column is looked up.
        if (const int interval = Variant::intervalTextNo(question)) {
            EXPECT_EQ(column("Отрезок " + q), texts.field(interval)) << q;
        }
        for (int option = 1; option <= 3; ++option)
            EXPECT_EQ(column(q + "." + std::to_string(option)),
                      texts.field(Variant::optionTextNo(question, option)))
                << q << "." << option;
        key += std::to_string(keyFor(number).optionFor(question));
    }
    EXPECT_EQ(column("Ключ"), key);
    // Questions 2 to 8 give one digit each, hence seven.
    EXPECT_EQ(key.size(), 7u);
}

INSTANTIATE_TEST_SUITE_P(FixedVariants, VariantTableRow, testing::Range(1, variantCount + 1));

}  // namespace
}  // namespace trigtest
