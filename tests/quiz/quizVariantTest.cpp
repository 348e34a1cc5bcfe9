/*
 * Pins the quiz variants to fixed texts and answer keys, then checks the parts they are derived
 * from. Variant numbers start at 1, text numbers and question numbers at 2, so the table lookups
 * subtract accordingly. For each variant the model's texts and key, the bank's copies and the
 * engine's own findings are compared with the golden tables. Plot presets are then checked
 * numerically against the exact functions, and single options are checked both for their notation
 * and for the engine's verdict on them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "quiz/VariantBank.h"
#include "quiz/exactNumber.h"
#include "quiz/quizVariant.h"
#include "quiz/trigFunction.h"

namespace trigtest {
namespace {

constexpr double pi = std::numbers::pi;

// ---- What the student has always been shown and graded by, kept here as it stood before the
// variants became values.

const std::array<std::array<const char*, 24>, variantCount> goldenTexts = {{
    {{
        "y = 2sin(x)+1",
        "[0; 11П/6]",
        "1",
        "2",
        "3",
        "[-П/3; 11П/6]",
        "-1",
        "-2",
        "-3",
        "П",
        "2П",
        "3П",
        "[П/6; П/3]",
        "[-3П/2; -П]",
        "[П; 7П/6]",
        "[11П/6; 2П]",
        "[-П/6; 0]",
        "[П; 3П/2]",
        "[-1; 0]",
        "[-3; 0]",
        "(-00; +00)",
        "[-1; 1]",
        "[-1; 3]",
        "[0; 3]",
    }},
    {{
        "y = cos(2x)+2",
        "[-11П/6; -П/6]",
        "3",
        "2",
        "1",
        "[0; 4П/3]",
        "3",
        "2",
        "1",
        "П",
        "2П",
        "3П",
        "[-4П/3; 2П]",
        "[-4П/3; -7П/6]",
        "[-5П/6; -П/2]",
        "[П; 7П/6]",
        "[П/2; П]",
        "[-11П/6; -П]",
        "[-1; 0]",
        "[-3; 0]",
        "(-00; +00)",
        "[-1; 1]",
        "[1; 3]",
        "[0; 3]",
    }},
    {{
        "y= - 2sin(2x)",
        "[5П/3; 2П]",
        "3",
        "2",
        "1",
        "[П/6; 5П/6]",
        "-3",
        "-2",
        "-1",
        "П",
        "2П",
        "3П",
        "[5П/6; -П]",
        "[7П/6; 3П/2]",
        "[-5П/3; -4П/3]",
        "[0; П/2]",
        "[3П/2; 5П/3]",
        "[-П; -5П/6]",
        "(-00; +00)",
        "[-3; 0]",
        "[-1; 0]",
        "[-1; 4]",
        "[-2; 2]",
        "[0; 4]",
    }},
    {{
        "y= - 4cos(3x)",
        "[0; 2П/3]",
        "4",
        "2",
        "5",
        "[-П/6; 0]",
        "-3",
        "-4",
        "-5",
        "2П",
        "2П/3",
        "3П",
        "[5П/6; П]",
        "[7П/6; 3П/2]",
        "[-5П/3; -4П/3]",
        "[0; П/6]",
        "[3П/2; 5П/3]",
        "[-П; -5П/6]",
        "(-00; +00)",
        "[-3; 0]",
        "[-1; 0]",
        "[-1; 4]",
        "[0; 4]",
        "[-4; 4]",
    }},
    {{
        "y= tg(3x+2)",
        "[-П/6; П/6]",
        "Несуществует",
        "5",
        "4",
        "[-П/6; П/6]",
        "4",
        "5",
        "Несуществует",
        "2П",
        "П/3",
        "3П",
        "Не возрастает на отрезке значения",
        "Возрастает на отрезке значения",
        "Всегда убывает",
        "Никогда не убывает",
        "Убывает на отрезке значения",
        "Всегда возрастает",
        "(-00; +00)",
        "[7П/6; 2П]",
        "[-П/6; П/6]",
        "[-00; +00]",
        "[-5; -5]",
        "[-4; -4]",
    }},
}};

// Each row holds the option numbers, 1 to 3, for questions 2 to 8 in order. In variant 1 the first
// entry is 3: on [0; 11П/6] the function 2sin(x)+1 peaks at П/2 with the value 3, which is the
// third option.
const std::array<std::array<int, 7>, variantCount> goldenKeys = {{
    {3, 1, 2, 1, 3, 3, 2},
    {1, 3, 1, 2, 1, 3, 2},
    {2, 2, 1, 3, 3, 1, 2},
    {1, 2, 2, 1, 3, 1, 3},
    {1, 3, 2, 2, 1, 3, 1},
}};

// Carried as data where the maths would not give it: the formulas of variants 3 and 4 (their
// spacing) and 5 (its shift is no multiple of π), and the key of variant 5's question 7, whose
// options hold no domain of tg.
const std::vector<int> formulaAsData = {3, 4, 5};
struct KeyedQuestion {
    int variant;
    int question;
};
const std::vector<KeyedQuestion> keyAsData = {{5, 7}};

bool formulaCarried(int number) { return std::ranges::find(formulaAsData, number) != formulaAsData.end(); }
bool keyCarried(int number, int question) {
    return std::ranges::any_of(
        keyAsData, [&](const KeyedQuestion& k) { return k.variant == number && k.question == question; });
}

// Takes the variant number counted from 1. A number of 0 turns into a huge index, which at()
// answers with an exception instead of reading outside the table.
const std::array<const char*, 24>& goldenTextsOf(int number) {
    return goldenTexts.at(static_cast<std::size_t>(number - 1));
}
const std::array<int, 7>& goldenKeyOf(int number) {
    return goldenKeys.at(static_cast<std::size_t>(number - 1));
}

class FixedModelTest : public ::testing::TestWithParam<int> {};

TEST_P(FixedModelTest, DerivesTodaysTextsByteForByte) {
    const int number = GetParam();
    const Variant derived = variantModel(number).texts();
    // Text 2 is the formula at index 0 and text 25 the last option at index 23, so the loop covers
    // the whole golden row.
    for (int textNo = 2; textNo <= 25; ++textNo)
        EXPECT_EQ(derived.field(textNo), goldenTextsOf(number).at(static_cast<std::size_t>(textNo - 2)))
            << "Text" << textNo;
    EXPECT_EQ(variant(number).texts, derived.texts) << "the bank shows the model's texts";
}

// The model's key and the one keyFor gives out are both held to the table, so the two cannot drift
// apart unnoticed.
TEST_P(FixedModelTest, KeyIsTodays) {
    const int number = GetParam();
    EXPECT_EQ(variantModel(number).key().options, goldenKeyOf(number));
    EXPECT_EQ(keyFor(number).options, goldenKeyOf(number));
}

// A key entry may be carried as data only where the engine fails to single out an option. For
// variant 5, question 7, the engine must give 0 and the carried value must be 3; for every other
// question the engine must reach the golden option and the carried slot must be empty. An entry
// that became derivable would therefore fail here until it is removed from both the model and the
// list above.
TEST_P(FixedModelTest, EngineFindsTodaysKeySaveWhereItIsCarried) {
    const int number = GetParam();
    const QuizVariant& model = variantModel(number);
    const AnswerKey engine = model.engineKey();
    for (int question = 2; question <= questionCount; ++question) {
        SCOPED_TRACE("question " + std::to_string(question));
        const std::optional<int>& carried = model.keyAsData.at(static_cast<std::size_t>(question - 2));
        const int golden = goldenKeyOf(number).at(static_cast<std::size_t>(question - 2));
        if (keyCarried(number, question)) {
            EXPECT_EQ(engine.optionFor(question), 0) << "the maths finds no single true option";
            EXPECT_EQ(carried, golden);
        } else {
            EXPECT_EQ(engine.optionFor(question), golden);
            EXPECT_FALSE(carried) << "carried although the engine finds it";
        }
    }
}

// Works in both directions: a variant in the list must have its own formula and a derived text
// that differs from the golden one, and a variant outside it must have neither. A carried formula
// identical to the derived one is thus an error too.
TEST_P(FixedModelTest, FormulaIsCarriedOnlyWhereTheDerivedOneDiffers) {
    const int number = GetParam();
    const QuizVariant& model = variantModel(number);
    const std::string derived = model.function.formulaText();
    EXPECT_EQ(model.formula.has_value(), formulaCarried(number));
    EXPECT_EQ(derived != goldenTextsOf(number).front(), formulaCarried(number)) << derived;
}

// Range leaves out its upper bound, hence the + 1 to include the last variant.
INSTANTIATE_TEST_SUITE_P(Variants, FixedModelTest, ::testing::Range(1, variantCount + 1),
                         [](const auto& testCase) { return "variant" + std::to_string(testCase.param); });

// Works on a copy and empties its carried answers. Question 7 then has neither an engine answer
// nor a carried one, and key() has to throw instead of handing out a key with a gap.
TEST(FixedModel, AKeyNeitherFoundNorCarriedIsRefused) {
    QuizVariant model = variantModel(5);
    model.keyAsData = {};
    EXPECT_THROW(model.key(), std::logic_error);
}

// Variant 5's function only stands in for tg(3x + 2): wherever its poles are put, the engine finds
// the same options true.
TEST(FixedModel, VariantFivesAnswersHangOnNoShift) {
    const QuizVariant& five = variantModel(5);
    QuizVariant shifted = five;
    // The shift c is counted in multiples of π, and j/24 runs from -1/2 to 11/24. With b = 3 the
    // period is π/3, or 8/24, so the loop crosses three whole periods in steps of an eighth of
    // one.
    for (int j = -12; j < 12; ++j) {
        shifted.function.c = Rational(j, 24);
        SCOPED_TRACE("c = " + piMultipleText(shifted.function.c));
        for (int question = 2; question <= questionCount; ++question)
            for (int option = 1; option <= 3; ++option)
                EXPECT_EQ(shifted.engineFinds(question, option), five.engineFinds(question, option))
                    << "question " << question << ", option " << option;
    }
}

// ---- The plot's preset.

double presetValue(const PlotPreset& p, double x) {
    // The shift is added before multiplying by b, so variant 5 needs c = 2/3 to give 3(x + 2/3) =
    // 3x + 2.
    const double t = p.b * (x + p.c);
    const double f = p.kind == TrigKind::Sin   ? std::sin(t)
                     : p.kind == TrigKind::Cos ? std::cos(t)
                                               : std::tan(t);
    return p.a * f + p.d;
}

TEST(PlotPreset, IsEachVariantsFunctionWithItsShiftInRadians) {
    // The fields after the kind are a, b, c and d of a·f(b(x + c)) + d, with c in radians here,
    // unlike the multiples of π in TrigFunction.
    const std::array<PlotPreset, variantCount> expected = {{
        {TrigKind::Sin, 2, 1, 0, 1},
        {TrigKind::Cos, 1, 2, 0, 2},
        {TrigKind::Sin, -2, 2, 0, 0},
        {TrigKind::Cos, -4, 3, 0, 0},
        {TrigKind::Tan, 1, 3, 2.0 / 3.0, 0},
    }};
    for (int number = 1; number <= variantCount; ++number)
        EXPECT_EQ(variantModel(number).plotPreset(), expected.at(static_cast<std::size_t>(number - 1)))
            << "variant " << number;
    const PlotPreset five = variantModel(5).plotPreset();
    // A second check on variant 5, against the formula the student reads. The points give tg the
    // arguments -1, 2.3 and 3.5, all clear of its poles.
    for (double x : {-1.0, 0.1, 0.5})
        EXPECT_NEAR(presetValue(five, x), std::tan(3 * x + 2), 1e-9) << "y= tg(3x+2) at " << x;
}

TEST(PlotPreset, DrawsTheExactFunction) {
    // The two functions use fractions, negative factors and non-zero shifts together, so a swapped
    // or dropped parameter shows. For the first at x = 0: cos(-2 · π/6) = 1/2, halved and lowered
    // by 1 gives -3/4.
    for (const TrigFunction& f : {TrigFunction{TrigKind::Cos, {1, 2}, -2, {1, 6}, -1},
                                  TrigFunction{TrigKind::Tan, -3, {1, 2}, {-3, 4}, 2}}) {
        SCOPED_TRACE(f.formulaText());
        const PlotPreset preset = QuizVariant{.function = f}.plotPreset();
        for (int j = -12; j <= 12; ++j) {
            // Steps of a sixth of π from -2π to 2π.
            const Rational k(j, 6);
            // Points for which value gives no exact result are passed over, so only the others are
            // compared.
            if (const std::optional<Surd> exact = f.value(k)) {
                // The exact function takes k in multiples of π and the preset takes radians, hence
                // the factor pi on one side only.
                EXPECT_NEAR(presetValue(preset, k.toDouble() * pi), exact->toDouble(), 1e-9) << toText(k);
            }
        }
    }
}

// ---- Options: their texts and what the engine finds of them.

IntervalEnd piEnd(const Rational& k, bool closed = true) { return {PiTimes{k}, closed}; }
IntervalEnd numberEnd(const Surd& x, bool closed = true) { return {x, closed}; }
// Open by default, unlike the two helpers above, as infinity is normally written with a round
// bracket; closed = true is for the square-bracket spelling [-00; +00].
IntervalEnd infinite(int sign, bool closed = false) { return {Infinite{sign}, closed}; }
// The ends are kept in the order given, not sorted, so that reversed intervals such as [5П/6; -П]
// can be built for the tests.
Option interval(IntervalEnd lo, IntervalEnd hi) { return IntervalOption{lo, hi}; }

struct OptionTextCase {
    Option option;
    const char* text;
};

// GoogleTest finds this overload by argument lookup and prints the readable text for a failing
// case instead of its raw bytes.
void PrintTo(const OptionTextCase& c, std::ostream* os) { *os << c.text; }

class OptionTextTest : public ::testing::TestWithParam<OptionTextCase> {};

TEST_P(OptionTextTest, IsWrittenInTheProgramsNotation) {
    EXPECT_EQ(optionText(GetParam().option), GetParam().text);
}

// Surd(0, 1/2, 3) stands for 0 + (1/2)√3, written √3/2. The rows fix that infinity is written as
// 00, that each bracket follows its own end's closed flag, and that reversed ends are printed as
// they stand.
INSTANTIATE_TEST_SUITE_P(
    Options, OptionTextTest,
    ::testing::Values(
        OptionTextCase{Surd(Rational(-5, 6)), "-5/6"}, OptionTextCase{Surd(0, Rational(1, 2), 3), "√3/2"},
        OptionTextCase{PiTimes{0}, "0"}, OptionTextCase{PiTimes{-1}, "-П"},
        OptionTextCase{PiTimes{Rational(2, 3)}, "2П/3"},
        OptionTextCase{interval(piEnd(Rational(-1, 6)), piEnd(0)), "[-П/6; 0]"},
        OptionTextCase{interval(piEnd(Rational(5, 6)), piEnd(-1)), "[5П/6; -П]"},
        OptionTextCase{interval(piEnd(Rational(1, 6), false), piEnd(Rational(1, 3))), "(П/6; П/3]"},
        OptionTextCase{interval(numberEnd(Rational(-1, 2)), numberEnd(Surd(0, Rational(1, 2), 3), false)),
                       "[-1/2; √3/2)"},
        OptionTextCase{interval(numberEnd(0), infinite(1)), "[0; +00)"},
        OptionTextCase{interval(infinite(-1), infinite(1)), "(-00; +00)"},
        OptionTextCase{interval(infinite(-1, true), infinite(1, true)), "[-00; +00]"},
        OptionTextCase{Statement::DoesNotExist, "Несуществует"},
        OptionTextCase{Statement::IncreasesBetweenPoles, "Возрастает на отрезке значения"},
        OptionTextCase{Statement::NotIncreasesBetweenPoles, "Не возрастает на отрезке значения"},
        OptionTextCase{Statement::DecreasesBetweenPoles, "Убывает на отрезке значения"},
        OptionTextCase{Statement::NeverDecreases, "Никогда не убывает"},
        OptionTextCase{Statement::AlwaysIncreases, "Всегда возрастает"},
        OptionTextCase{Statement::AlwaysDecreases, "Всегда убывает"}),
    [](const auto& testCase) { return "case" + std::to_string(testCase.index); });

// Plain functions whose answers can be worked out by hand. The tangents have period π and poles at
// π/2 plus multiples of π; between poles the first only rises, and the second, with factor -1,
// only falls.
const TrigFunction sine{TrigKind::Sin, 1, 1, 0, 0};
const TrigFunction tangent{TrigKind::Tan, 1, 1, 0, 0};
const TrigFunction fallingTangent{TrigKind::Tan, -1, 1, 0, 0};

struct JudgedCase {
    TrigFunction f;
    int question;
    Option option;
    bool found;
    // Left empty for the other questions, which are judged without a segment.
    std::optional<PiSegment> segment = std::nullopt;  // questions 2 and 3
};

void PrintTo(const JudgedCase& c, std::ostream* os) {
    *os << c.f.formulaText() << ", question " << c.question << ": " << optionText(c.option);
}

class EngineJudgesOptionTest : public ::testing::TestWithParam<JudgedCase> {};

TEST_P(EngineJudgesOptionTest, FindsItTrueOrNot) {
    const JudgedCase& c = GetParam();
    QuizVariant model{.function = c.f};
    // Every question first gets a segment and three filler options, so the model is completely
    // filled in whichever question is asked.
    for (QuizQuestion& question : model.questions) question = {PiSegment{0, 1}, {Surd(7), Surd(7), Surd(7)}};
    // Replaces only the question under test and puts the option being judged in slot 1, the slot
    // engineFinds is asked about. Question 2 sits at index 0.
    model.questions.at(static_cast<std::size_t>(c.question - 2)) = {c.segment, {c.option, Surd(7), Surd(7)}};
    EXPECT_EQ(model.engineFinds(c.question, 1), c.found);
}

// On [0; π] sine has greatest value 1 and least value 0, while tg meets its pole at π/2 and has
// neither, so "does not exist" is true there. For growth of tg, (-π/2; π/2) is accepted, a square
// bracket at either pole is not, and (0; π) fails because the pole lies inside. Reversed ends are
// refused for monotonicity and for the range. For 2sin(x)+1 only the closed [-1; 3] is the range:
// opening either end drops a value that is reached.
INSTANTIATE_TEST_SUITE_P(
    Options, EngineJudgesOptionTest,
    ::testing::Values(
        // Greatest and least on the segment; a multiple of π is a number only when 0.
        JudgedCase{sine, 2, Surd(1), true, PiSegment{0, 1}},
        JudgedCase{sine, 2, PiTimes{1}, false, PiSegment{0, 1}},
        JudgedCase{sine, 3, PiTimes{0}, true, PiSegment{0, 1}},
        JudgedCase{sine, 2, Statement::DoesNotExist, false, PiSegment{0, 1}},
        JudgedCase{tangent, 2, Statement::DoesNotExist, true, PiSegment{0, 1}},
        JudgedCase{tangent, 3, Surd(0), false, PiSegment{0, 1}},
        JudgedCase{tangent, 2, Statement::IncreasesBetweenPoles, false, PiSegment{0, 1}},
        // The period.
        JudgedCase{TrigFunction{TrigKind::Tan, 1, 3, 0, 0}, 4, PiTimes{Rational(1, 3)}, true},
        JudgedCase{TrigFunction{TrigKind::Tan, 1, 3, 0, 0}, 4, Surd(Rational(1, 3)), false},
        JudgedCase{TrigFunction{TrigKind::Sin, 1, Rational(1, 2), 0, 0}, 4, PiTimes{4}, true},
        JudgedCase{sine, 4, Statement::DoesNotExist, false},
        // Intervals of increase and decrease: open ends change nothing for sin, and let tg reach a pole.
        JudgedCase{sine, 5, interval(piEnd(Rational(-1, 2), false), piEnd(Rational(1, 2), false)), true},
        JudgedCase{sine, 5, interval(numberEnd(0), piEnd(Rational(1, 2))), true},
        JudgedCase{sine, 6, interval(piEnd(Rational(1, 2)), piEnd(Rational(-1, 2))), false},
        JudgedCase{sine, 5, interval(infinite(-1), piEnd(Rational(-1, 2))), false},
        JudgedCase{tangent, 5, interval(piEnd(Rational(-1, 2), false), piEnd(Rational(1, 2), false)), true},
        JudgedCase{tangent, 5, interval(piEnd(Rational(-1, 2)), piEnd(Rational(1, 2), false)), false},
        JudgedCase{tangent, 5, interval(piEnd(Rational(-1, 2), false), piEnd(Rational(1, 2))), false},
        JudgedCase{tangent, 5, interval(piEnd(Rational(1, 2), false), piEnd(1)), true},
        JudgedCase{tangent, 5, interval(piEnd(0, false), piEnd(1, false)), false},
        JudgedCase{tangent, 5, interval(piEnd(Rational(-1, 3)), piEnd(Rational(1, 3))), true},
        JudgedCase{tangent, 5, interval(infinite(-1), infinite(1)), false},
        JudgedCase{fallingTangent, 5, interval(piEnd(Rational(-1, 2), false), piEnd(Rational(1, 2), false)),
                   false},
        JudgedCase{fallingTangent, 6, interval(piEnd(Rational(-1, 2), false), piEnd(Rational(1, 2), false)),
                   true},
        // In words.
        JudgedCase{fallingTangent, 5, Statement::DoesNotExist, true},
        JudgedCase{tangent, 5, Statement::DoesNotExist, false},
        JudgedCase{sine, 6, Statement::DoesNotExist, false},
        JudgedCase{sine, 5, Statement::IncreasesBetweenPoles, false},
        JudgedCase{sine, 5, Statement::NotIncreasesBetweenPoles, true},
        JudgedCase{sine, 6, Statement::NeverDecreases, false},
        JudgedCase{tangent, 5, Statement::IncreasesBetweenPoles, true},
        JudgedCase{tangent, 6, Statement::NeverDecreases, true},
        JudgedCase{tangent, 5, Statement::AlwaysIncreases, false},
        JudgedCase{fallingTangent, 6, Statement::DecreasesBetweenPoles, true},
        JudgedCase{fallingTangent, 6, Statement::NeverDecreases, false},
        // The domain: the whole line, its brackets a slip when square.
        JudgedCase{sine, 7, interval(infinite(-1), infinite(1)), true},
        JudgedCase{sine, 7, interval(infinite(-1, true), infinite(1, true)), true},
        JudgedCase{sine, 7, interval(infinite(-1), numberEnd(0)), false},
        JudgedCase{tangent, 7, interval(infinite(-1), infinite(1)), false},
        JudgedCase{sine, 7, Statement::DoesNotExist, false},
        // The range: closed for sin and cos, the whole line for tg.
        JudgedCase{TrigFunction{TrigKind::Sin, 2, 1, 0, 1}, 8, interval(numberEnd(-1), numberEnd(3)), true},
        JudgedCase{TrigFunction{TrigKind::Sin, 2, 1, 0, 1}, 8, interval(numberEnd(-1, false), numberEnd(3)),
                   false},
        JudgedCase{TrigFunction{TrigKind::Sin, 2, 1, 0, 1}, 8, interval(numberEnd(-1), numberEnd(3, false)),
                   false},
        JudgedCase{TrigFunction{TrigKind::Sin, 2, 1, 0, 1}, 8, interval(numberEnd(3), numberEnd(-1)), false},
        JudgedCase{TrigFunction{TrigKind::Sin, 1, 1, 0, 1}, 8, interval(piEnd(0), numberEnd(2)), true},
        JudgedCase{sine, 8, interval(infinite(-1), infinite(1)), false},
        JudgedCase{tangent, 8, interval(infinite(-1, true), infinite(1, true)), true},
        JudgedCase{tangent, 8, interval(numberEnd(-1), numberEnd(1)), false}),
    [](const auto& testCase) { return "case" + std::to_string(testCase.index); });

}  // namespace
}  // namespace trigtest
