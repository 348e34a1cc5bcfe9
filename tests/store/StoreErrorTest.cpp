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

// strerror would put the system's English into a Russian message box.
TEST(SystemReasonTest, NoErrorNumberGetsAnEnglishText) {
    for (int error = 1; error < 150; ++error) {
        const std::string text = systemReason(error);
        EXPECT_FALSE(text.empty()) << error;
        for (char c : text) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
                ADD_FAILURE() << error << ": " << text;
                break;
            }
        }
    }
}

}  // namespace
}  // namespace trigtest
