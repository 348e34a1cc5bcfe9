#include <gtest/gtest.h>

#include <string>

#include "store/StoreError.h"
#include "support/systemReasons.h"

namespace trigtest {
namespace {

class SystemReasonTest : public ::testing::TestWithParam<test::SystemReasonCase> {};

TEST_P(SystemReasonTest, SaysWhatHappenedInRussian) {
    EXPECT_EQ(systemReason(GetParam().error), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Errors, SystemReasonTest, ::testing::ValuesIn(test::systemReasonCases()),
                         [](const auto& row) { return std::string(row.param.name); });

bool hasLatinLetter(const std::string& text) {
    for (char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return false;
}

// The errors the store's, the export's and the start's calls can meet are told in Russian: the
// system's own text follows its language, and English in a Russian box is little help.
TEST(SystemReasonTest, EveryErrorTheProgramMeetsIsRussian) {
    for (int error : test::errorsTheProgramMeets()) {
        const std::string text = systemReason(error);
        EXPECT_FALSE(text.empty()) << error;
        EXPECT_FALSE(hasLatinLetter(text)) << error << ": " << text;
    }
}

// Any other number gets the system's own text, or says it is unknown: never a bare number.
TEST(SystemReasonTest, NoErrorNumberIsShownBare) {
    for (int error = 1; error < 150; ++error) {
        const std::string text = systemReason(error);
        EXPECT_FALSE(text.empty()) << error;
        EXPECT_EQ(text.find("системная ошибка " + std::to_string(error)), std::string::npos) << text;
        EXPECT_NE(text, std::to_string(error));
    }
}

}  // namespace
}  // namespace trigtest
