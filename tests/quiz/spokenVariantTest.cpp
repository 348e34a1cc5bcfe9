/*
 * Compares two routes to the same spoken Russian words: one words a question from its exact
 * values, the other derives the words from the written text with spokenForm. The first test does
 * so for texts 2 to 25 of each variant, and the parameterised suites do it for option values and
 * formulas built here. Agreement alone would not show that the words are right, so a few tests
 * also pin them as literals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/spokenForm.h"
#include "quiz/VariantBank.h"
#include "quiz/exactNumber.h"
#include "quiz/quizVariant.h"
#include "quiz/trigFunction.h"

namespace trigtest {
namespace {

// Nothing the student hears changes: the words worded from the values are those spokenForm gives
// for the texts shown.
TEST(SpokenVariant, EveryTextOfEveryVariantIsSpokenAsItsShownText) {
    for (int n = 1; n <= variantCount; ++n) {
        const Variant spoken = variantModel(n).spokenTexts();
        for (int textNo = 2; textNo <= 25; ++textNo) {
            const std::string& shown = variant(n).field(textNo);
            EXPECT_EQ(spoken.field(textNo), spokenForm(shown))
                << "variant " << n << ", text " << textNo << ": " << shown;
        }
    }
}

TEST(SpokenVariant, AFormulaShownAsDataNeedsItsSpokenForm) {
    // A copy, so taking its spoken formula away leaves variant 3 as it is for the other tests.
    QuizVariant model = variantModel(3);
    model.spokenFormula.reset();
    EXPECT_THROW(model.spokenTexts(), std::logic_error);
}

// The words themselves, as a reader is meant to say them.
TEST(SpokenVariant, SaysSignsPiInfinityAndTheKindOfInterval) {
    // The inner braces make the fraction -5/6, so the value is -5π/6: the sign becomes a word and
    // the fraction bar is said as «на».
    EXPECT_EQ(spokenOption(PiTimes{{-5, 6}}), "минус 5 пи на 6");
    EXPECT_EQ(spokenOption(Surd(0, {1, 2}, 3)), "√3/2");
    // The flag of an end says whether the end belongs to the interval. With both false the words
    // are «интервал», and with one true, as in the next check, «полуинтервал».
    EXPECT_EQ(spokenOption(IntervalOption{{Infinite{-1}, false}, {Infinite{1}, false}}),
              "интервал от минус бесконечности до плюс бесконечности");
    EXPECT_EQ(spokenOption(IntervalOption{{Surd(-1), true}, {PiTimes{1}, false}}),
              "полуинтервал от минус 1 до пи");
    // Here a is 1 and goes unspoken, while b = 2 stands outside the bracket that holds x and its
    // shift.
    EXPECT_EQ(spokenFormulaText({TrigKind::Cos, 1, 2, {1, 3}, -1}),
              "y = косинус (2(x плюс пи на 3)) минус 1");
}

// Gives the nested braces in the table a type to become. An end written with one value, as in
// surdEnds, takes its flag from IntervalEnd's default.
Option interval(IntervalEnd lo, IntervalEnd hi) { return IntervalOption{lo, hi}; }

struct SpokenOptionCase {
    const char* name;
    Option option;
};

class SpokenOptionTest : public testing::TestWithParam<SpokenOptionCase> {};

// Values none of the five variants holds, spoken as spokenForm speaks their texts.
TEST_P(SpokenOptionTest, IsSpokenAsItsText) {
    const Option& option = GetParam().option;
    EXPECT_EQ(spokenOption(option), spokenForm(optionText(option))) << optionText(option);
}

// The last row guards the route through the text: -100 and 1/100 contain the digits 00, which the
// notation also uses for infinity in -00 and +00.
const std::vector<SpokenOptionCase> optionCases = {
    {"negativeFractionOfPi", PiTimes{{-5, 6}}},
    {"minusPi", PiTimes{-1}},
    {"wholeMultipleOfPi", PiTimes{2}},
    {"piOverTwo", PiTimes{{1, 2}}},
    {"rootOverTwo", Surd(0, {1, 2}, 3)},
    {"negativeRoot", Surd(0, {-1, 2}, 2)},
    {"rootTimesWhole", Surd(0, 2, 3)},
    {"oneAndRoot", Surd(1, {1, 2}, 3)},
    {"negativeFractionLessRoot", Surd({-1, 2}, {-1, 2}, 2)},
    {"negativeFraction", Surd({-5, 6})},
    {"fromMinusInfinityOpen", interval({Infinite{-1}, false}, {PiTimes{{1, 3}}, true})},
    {"toPlusInfinityOpen", interval({Surd(-3), true}, {Infinite{1}, false})},
    {"openOnBothEnds", interval({PiTimes{{-1, 6}}, false}, {PiTimes{{1, 6}}, false})},
    {"surdEnds", interval({Surd(0, {-1, 2}, 3)}, {Surd(1, {1, 2}, 2)})},
    {"hundredIsNoInfinity", interval({Surd(-100)}, {Surd({1, 100})})},
};

// The names become parts of test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Values, SpokenOptionTest, testing::ValuesIn(optionCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

class SpokenFormulaTest : public testing::TestWithParam<TrigFunction> {};

// Formulas worded from the function as spokenForm speaks formulaText().
TEST_P(SpokenFormulaTest, IsSpokenAsItsText) {
    const TrigFunction& f = GetParam();
    EXPECT_EQ(spokenFormulaText(f), spokenForm(f.formulaText())) << f.formulaText();
}

// The rows include a coefficient of -1, a fractional b and shifts both ways. The last has b = -2,
// which formulaText writes with a positive b: 2sin(-2(x + 5П/6))+1 becomes -2sin(2(x + 5П/6))+1,
// and the spoken formula must follow that form.
INSTANTIATE_TEST_SUITE_P(Functions, SpokenFormulaTest,
                         testing::Values(TrigFunction{TrigKind::Sin, -1, 1, 0, 0},
                                         TrigFunction{TrigKind::Cos, {1, 2}, {3, 2}, {-1, 4}, {-1, 2}},
                                         TrigFunction{TrigKind::Tan, 3, 2, {2, 3}, 2},
                                         TrigFunction{TrigKind::Tan, 1, {1, 2}, 1, -5},
                                         TrigFunction{TrigKind::Sin, 2, -2, {5, 6}, 1}));

}  // namespace
}  // namespace trigtest
