/*
 * Checks how spokenForm puts the signs shown in the window into Russian words, and which texts it
 * must leave as they are. Two tables give exact pairs, one of real texts and one of borderline
 * ones; a sweep over the variants and the plot's tick labels then makes sure that no sign slips
 * through unspoken.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/spokenForm.h"
#include "plot/GraphPlotter.h"
#include "quiz/VariantBank.h"

namespace trigtest {
namespace {

struct SpokenCase {
    const char* shown;
    const char* spoken;
};

class SpokenFormTest : public ::testing::TestWithParam<SpokenCase> {};

// Brackets choose the noun: square, round and mixed pairs each have their own, while "[1; 2; 3]"
// has three parts and stays untouched. A letter or function name is replaced only where it stands
// by itself, so "СП" and "sinus" are kept.
TEST_P(SpokenFormTest, SaysWhatTheWindowShows) {
    EXPECT_EQ(spokenForm(GetParam().shown), GetParam().spoken) << '"' << GetParam().shown << '"';
}

// Texts as the variants and the plot's ticks show them.
INSTANTIATE_TEST_SUITE_P(
    VariantTexts, SpokenFormTest,
    ::testing::Values(SpokenCase{"П", "пи"}, SpokenCase{"2П", "2 пи"}, SpokenCase{"2П/3", "2 пи на 3"},
                      SpokenCase{"П/3", "пи на 3"}, SpokenCase{"5П/6", "5 пи на 6"},
                      SpokenCase{"-11П/6", "минус 11 пи на 6"}, SpokenCase{"-П", "минус пи"},
                      SpokenCase{"3", "3"}, SpokenCase{"-2", "минус 2"}, SpokenCase{" 5", "5"},
                      SpokenCase{"[0; 11П/6]", "отрезок от 0 до 11 пи на 6"},
                      SpokenCase{"[-11П/6; -П/6]", "отрезок от минус 11 пи на 6 до минус пи на 6"},
                      SpokenCase{"[5П/6; -П]", "отрезок от 5 пи на 6 до минус пи"},
                      SpokenCase{"[-1; 3]", "отрезок от минус 1 до 3"},
                      SpokenCase{"[-5; -5]", "отрезок от минус 5 до минус 5"},
                      SpokenCase{"(-00; +00)", "интервал от минус бесконечности до плюс бесконечности"},
                      SpokenCase{"[-00; +00]", "отрезок от минус бесконечности до плюс бесконечности"},
                      SpokenCase{"y = 2sin(x)+1", "y = 2 синус (x) плюс 1"},
                      SpokenCase{"y = cos(2x)+2", "y = косинус (2x) плюс 2"},
                      SpokenCase{"y= - 4cos(3x)", "y= минус 4 косинус (3x)"},
                      SpokenCase{"y= tg(3x+2)", "y= тангенс (3x плюс 2)"},
                      SpokenCase{"Несуществует", "Несуществует"},
                      SpokenCase{"Не возрастает на отрезке значения", "Не возрастает на отрезке значения"}));

// Texts the variants do not hold, where a careless rule would go wrong.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, SpokenFormTest,
    ::testing::Values(SpokenCase{"", ""}, SpokenCase{"100", "100"}, SpokenCase{"0.005", "0.005"},
                      SpokenCase{"-00", "минус бесконечность"},
                      SpokenCase{"[0; П)", "полуинтервал от 0 до пи"}, SpokenCase{"[1; 2; 3]", "[1; 2; 3]"},
                      SpokenCase{"П/", "пи /"}, SpokenCase{"ctg(x)", "ctg(x)"},
                      SpokenCase{"1. Постройте график функции ", "1. Постройте график функции"},
                      SpokenCase{"СП", "СП"}, SpokenCase{"xП", "xП"}, SpokenCase{"sinus", "sinus"}));

// Covers what the tables cannot list one by one, by looking for leftovers instead of comparing
// exact wording.
TEST(SpokenFormTest, NoShownTextKeepsTheLetterOrAnInfinityAsDigits) {
    std::vector<std::string> shown;
    for (int number = 1; number <= variantCount; ++number)
        for (int textNo = 2; textNo <= 25; ++textNo) shown.push_back(variant(number).field(textNo));
    // Tick labels on both sides of zero, so negative multiples are tried as well.
    for (int k = -13; k <= 13; ++k) shown.emplace_back(xTickLabel(k));
    for (const std::string& text : shown) {
        const std::string spoken = spokenForm(text);
        // spokenForm keeps this letter inside a word such as "СП", so the check also relies on no
        // variant holding such a word.
        EXPECT_EQ(spoken.find("П"), std::string::npos) << text;
        // The window writes infinity as two zeros. A number like 100 would trip this check as
        // well, although spokenForm rightly keeps it; a variant with such a number would need a
        // finer test.
        EXPECT_EQ(spoken.find("00"), std::string::npos) << text;
        EXPECT_EQ(spoken.find('-'), std::string::npos) << text;
        // Works both ways: an empty field stays silent, and a text that is shown never turns into
        // silence.
        EXPECT_EQ(spoken.empty(), text.empty()) << text;
    }
}

}  // namespace
}  // namespace trigtest
