/*
 * Pins down two number conversions: leadingNumber reads a double from the start of a text and
 * gives 0 where there is none, and numberText writes a double with a blank where a minus would
 * stand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/leadingNumber.h"
#include "common/numberText.h"

namespace trigtest {
namespace {

struct LeadingCase {
    const char* text;
    double expected;
};

class LeadingNumberTest : public ::testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingNumberTest, ReadsTheLongestNumericPrefix) {
    EXPECT_DOUBLE_EQ(leadingNumber(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// Blanks, tabs and line feeds are skipped even between digits, so "\t1\n2 . 5" reads as 12.5,
// while a carriage return ends the reading and "\r5" gives 0. An exponent without digits is
// dropped: "1e+" is 1. A comma is no decimal point, so "2,5" is 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeadingNumberTest,
    ::testing::Values(LeadingCase{"3", 3}, LeadingCase{" 3", 3}, LeadingCase{"-3", -3}, LeadingCase{"+4", 4},
                      LeadingCase{"", 0}, LeadingCase{"abc", 0}, LeadingCase{"-", 0}, LeadingCase{".", 0},
                      LeadingCase{"2,5", 2}, LeadingCase{"2.5", 2.5}, LeadingCase{".5", 0.5},
                      LeadingCase{"1.", 1}, LeadingCase{"7x", 7}, LeadingCase{"1 2", 12},
                      LeadingCase{"\t1\n2 . 5", 12.5}, LeadingCase{"- 5", -5}, LeadingCase{"--5", 0},
                      LeadingCase{"1e3", 1000}, LeadingCase{"1E-2", 0.01}, LeadingCase{"1e", 1},
                      LeadingCase{"1e+", 1}, LeadingCase{"2e3x", 2000}, LeadingCase{"1e-400", 0},
                      LeadingCase{"\r5", 0}, LeadingCase{"П", 0}));

TEST(LeadingNumberTest, OverflowGivesAnInfinityOfItsSign) {
    EXPECT_EQ(leadingNumber("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(leadingNumber("-1e400"), -std::numeric_limits<double>::infinity());
}

TEST(NumberTextTest, BlankStandsForTheSignOfNonNegativeNumbers) {
    EXPECT_EQ(numberText(5), " 5");
    EXPECT_EQ(numberText(-3), "-3");
    EXPECT_EQ(numberText(0), " 0");
    // Negative zero compares equal to zero, so the sign has to come from a comparison, not from
    // the sign bit.
    EXPECT_EQ(numberText(-0.0), " 0");
    EXPECT_EQ(numberText(12), " 12");
    EXPECT_EQ(numberText(2.5), " 2.5");
}

}  // namespace
}  // namespace trigtest
