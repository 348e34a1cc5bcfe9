/*
 * Checks generated quiz variants against independent floating-point calculations, against results
 * worked out by hand and against a stored digest. Curve turns a variant's function into doubles,
 * and oracleFinds uses it to judge one option at a time; its verdict must agree with the exact
 * engine's key for right and wrong options alike. The block tests do this for a wide spread of
 * identities, while the other tests cover spoken texts, repeatability, the identity range and the
 * table for printing. The last part tests the tangent's domain on its own, first as text and then
 * as an answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/spokenForm.h"
#include "quiz/VariantBank.h"
#include "quiz/generatedVariant.h"
#include "quiz/quizVariant.h"
#include "quiz/variantTable.h"

namespace trigtest {
namespace {

constexpr double pi = std::numbers::pi;

// ---- An oracle of its own: the function sampled in doubles, with none of the engine's exact maths.

struct Curve {
    TrigKind kind;
    double a;
    double b;
    double c;  // radians
    double d;

    // The shift lies inside the scale: cos((x + π/2)/2) has b = 1/2 and c = π/2, not π/4.
    double angle(double x) const { return b * (x + c); }
    bool tangent() const { return kind == TrigKind::Tan; }
    // Whether a pole lies between x = lo and x = hi, an end counting as inside when it is closed.
    bool poleIn(double lo, double hi, bool loClosed = true, bool hiClosed = true) const {
        // Works on angles, where the poles sit at π/2 + kπ whatever the scale and shift. It needs
        // b > 0, so that from is not greater than to.
        if (!tangent()) return false;
        const double from = angle(lo);
        const double to = angle(hi);
        const double eps = 1e-9;
        // The small amount taken off before ceil keeps a pole that falls on lo from being skipped
        // through rounding; the eps in the condition does the same for hi.
        for (double k = std::ceil((from - pi / 2) / pi - 1e-6); pi / 2 + k * pi <= to + eps; ++k) {
            const double pole = pi / 2 + k * pi;
            const bool atLo = std::abs(pole - from) < eps;
            const bool atHi = std::abs(pole - to) < eps;
            // A pole within eps of an end counts by that end's bracket. For tan x, [0; π/2]
            // contains a pole and [0; π/2) does not.
            if (atLo ? loClosed : atHi ? hiClosed : pole > from && pole < to) return true;
        }
        return false;
    }
    double y(double x) const {
        const double t = angle(x);
        const double f = kind == TrigKind::Sin   ? std::sin(t)
                         : kind == TrigKind::Cos ? std::cos(t)
                                                 : std::tan(t);
        return a * f + d;
    }
};

Curve curveOf(const QuizVariant& model) {
    // The model keeps the shift as a multiple of π, so it alone is multiplied here; the other
    // values are plain numbers.
    const TrigFunction& f = model.function;
    return {f.kind, f.a.toDouble(), f.b.toDouble(), f.c.toDouble() * pi, f.d.toDouble()};
}

// The greatest (sign 1) or least (sign −1) value on [lo; hi]: sampled, then the best sample's
// neighbourhood narrowed by golden sections.
double extremeOn(const Curve& curve, double lo, double hi, int sign) {
    // Multiplying by sign turns the search for a minimum into one for a maximum. The interval must
    // be free of poles, which the callers make sure of before they get here.
    const int samples = 240;
    int best = 0;
    const auto at = [&](double x) { return sign * curve.y(x); };
    const auto point = [&](int i) { return lo + (hi - lo) * i / samples; };
    for (int i = 1; i <= samples; ++i)
        if (at(point(i)) > at(point(best))) best = i;
    // The true extreme lies within one step of the best sample. The clamps keep the bracket inside
    // the interval when an end sample is best.
    double left = point(std::max(best - 1, 0));
    double right = point(std::min(best + 1, samples));
    // Each step keeps about 0.618 of the bracket, so 60 steps shrink it to roughly 3e-13 of its
    // width.
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    for (int step = 0; step < 60; ++step) {
        const double m1 = right - ratio * (right - left);
        const double m2 = left + ratio * (right - left);
        if (at(m1) < at(m2))
            left = m1;
        else
            right = m2;
    }
    // The ends are compared once more because the extreme of a monotone stretch sits exactly on
    // one of them. The outer sign undoes the one inside at.
    return sign * std::max({at(lo), at(hi), at((left + right) / 2)});
}

bool near(double x, double y) { return std::abs(x - y) < 1e-6; }

// The flag is set for an unbounded end but not cleared for a bounded one, so a caller starts it at
// false and passes it for both ends.
double endValue(const IntervalEnd& end, bool& infinite) {
    if (const auto* number = std::get_if<Surd>(&end.value)) return number->toDouble();
    if (const auto* times = std::get_if<PiTimes>(&end.value)) return times->k.toDouble() * pi;
    infinite = true;
    return std::get<Infinite>(end.value).sign < 0 ? -20 : 20;
}

// Strictly monotone on the interval, sampled; an unbounded one is tried over [−20; 20].
bool monotoneOn(const Curve& curve, const IntervalOption& interval, int direction) {
    bool infinite = false;
    const double lo = endValue(interval.lo, infinite);
    const double hi = endValue(interval.hi, infinite);
    if (!(lo < hi)) return false;
    // Open ends may touch a pole, as in (-π/2; π/2) for tan x. An unbounded interval skips this
    // check; there a pole shows up as a jump the wrong way between two samples.
    if (!infinite && curve.poleIn(lo, hi, interval.lo.closed, interval.hi.closed)) return false;
    const int samples = infinite ? 4000 : 400;
    // At an open end the function may have a pole, where rounding decides the sign of a huge
    // value, so sampling starts slightly inside.
    const double inset = 1e-7 * (hi - lo);
    const double from = interval.lo.closed ? lo : lo + inset;
    const double to = interval.hi.closed ? hi : hi - inset;
    double previous = curve.y(from);
    for (int i = 1; i <= samples; ++i) {
        const double value = curve.y(from + (to - from) * i / samples);
        // Equal neighbours fail too, since the function has to be strictly monotone.
        if ((value - previous) * direction <= 0) return false;
        previous = value;
    }
    return true;
}

// Whether the function rises (direction 1) or falls somewhere in its domain.
bool monotoneSomewhere(const Curve& curve, int direction) {
    // The span from -2π to 2π is one full period of sine and cosine at the smallest scale, 1/2, so
    // a rise or fall cannot be missed for lying outside it.
    const int samples = 2000;
    const double step = 4 * pi / samples;
    for (int i = 0; i < samples; ++i) {
        const double x = -2 * pi + step * i;
        // Across a pole a rising tangent drops from large positive to large negative values, which
        // would pass for falling.
        if (curve.poleIn(x, x + step)) continue;
        if ((curve.y(x + step) - curve.y(x)) * direction > 0) return true;
    }
    return false;
}

// x1 < x2 gives f(x1) < f(x2) (direction 1) over the whole domain, across poles too.
bool monotoneEverywhere(const Curve& curve, int direction) {
    // Poles are deliberately not skipped here: tan x rises on each branch but drops from one to
    // the next, so it does not count as always increasing.
    const int samples = 2000;
    double previous = curve.y(-2 * pi);
    for (int i = 1; i <= samples; ++i) {
        const double value = curve.y(-2 * pi + 4 * pi * i / samples);
        if ((value - previous) * direction <= 0) return false;
        previous = value;
    }
    return true;
}

bool isPeriod(const Curve& curve, double period) {
    int compared = 0;
    for (int i = 0; i < 24; ++i) {
        const double x = -2.9 + 0.37 * i;
        // Near a pole a tiny rounding error in x changes y a lot, so points close to one, before
        // or after the shift by the period, are not compared. Very large values are passed over
        // for the same reason.
        if (curve.poleIn(x - 1e-3, x + 1e-3) || curve.poleIn(x + period - 1e-3, x + period + 1e-3)) continue;
        const double y = curve.y(x);
        if (std::abs(y) > 1e3) continue;
        if (std::abs(curve.y(x + period) - y) > 1e-7 * (1 + std::abs(y))) return false;
        ++compared;
    }
    // At least 11 of the 24 points must have been compared, so that skipping cannot make a period
    // out of too little evidence.
    return compared > 10;
}

bool wholeLine(const IntervalOption& interval) {
    const auto* lo = std::get_if<Infinite>(&interval.lo.value);
    const auto* hi = std::get_if<Infinite>(&interval.hi.value);
    return lo && hi && lo->sign < 0 && hi->sign > 0;
}

// What the oracle finds of one option; a kind of option it does not know fails the test.
bool oracleFinds(const QuizVariant& model, int question, const Option& option) {
    const Curve curve = curveOf(model);
    // At most one of these pointers is set, since an option holds one kind of value.
    const auto* number = std::get_if<Surd>(&option);
    const auto* times = std::get_if<PiTimes>(&option);
    const auto* interval = std::get_if<IntervalOption>(&option);
    const auto* statement = std::get_if<Statement>(&option);
    const auto* poles = std::get_if<ExcludedPoles>(&option);
    switch (question) {
        case 2:
        case 3: {
            const PiSegment& segment = *model.question(question).segment;
            const double lo = segment.lo.toDouble() * pi;
            const double hi = segment.hi.toDouble() * pi;
            // With a pole in the segment the function is unbounded there, so "does not exist" is
            // the one right answer. Without a pole both extremes exist, and any statement is
            // wrong.
            if (curve.poleIn(lo, hi)) return statement && *statement == Statement::DoesNotExist;
            if (statement) return false;
            EXPECT_TRUE(number) << optionText(option);
            return number && near(number->toDouble(), extremeOn(curve, lo, hi, question == 2 ? 1 : -1));
        }
        case 4: {
            EXPECT_TRUE(times) << optionText(option);
            if (!times || times->k.sign() <= 0) return false;
            const double period = times->k.toDouble() * pi;
            // For cos(x/2) the option 8П is a period, but its half, 4П, is one too, so 8П is
            // refused; 4П passes because none of its fractions is a period.
            if (!isPeriod(curve, period)) return false;
            // Every period is a multiple of the least one.
            for (int m = 2; m <= 12; ++m)
                if (isPeriod(curve, period / m)) return false;
            return true;
        }
        case 5:
        case 6: {
            const int direction = question == 5 ? 1 : -1;
            if (interval) return monotoneOn(curve, *interval, direction);
            EXPECT_TRUE(statement) << optionText(option);
            if (!statement) return false;
            switch (*statement) {
                case Statement::DoesNotExist:
                    // Right when the function does not rise, or for question 6 does not fall,
                    // anywhere in its domain.
                    return !monotoneSomewhere(curve, direction);
                case Statement::AlwaysIncreases:
                    return monotoneEverywhere(curve, 1);
                case Statement::AlwaysDecreases:
                    return monotoneEverywhere(curve, -1);
                default:
                    ADD_FAILURE() << "the oracle does not judge " << optionText(option);
                    return false;
            }
        }
        case 7: {
            // A tangent of the family has several poles within 20 of zero, so finding none there
            // means the domain is the whole line.
            const bool everywhere = !curve.poleIn(-20, 20);
            if (interval) return everywhere && wholeLine(*interval);
            EXPECT_TRUE(poles) << optionText(option);
            if (!poles || everywhere) return false;
            // The named pole is one, and the step is the distance between neighbouring poles.
            const double pole = poles->pole.toDouble() * pi;
            const double step = poles->step.toDouble() * pi;
            // For tan 3x with π/6 + πn/3 there are poles at π/6 and π/2 and none between. A
            // doubled step would have a pole in the gap, and a halved one would end where there is
            // none.
            return curve.poleIn(pole - 1e-9, pole + 1e-9) && !curve.poleIn(pole + 1e-6, pole + step - 1e-6) &&
                   curve.poleIn(pole + step - 1e-9, pole + step + 1e-9);
        }
        case 8: {
            EXPECT_TRUE(interval) << optionText(option);
            if (!interval) return false;
            // A tangent takes every real value, so its range is the whole line whatever a and d
            // are.
            if (curve.tangent()) return wholeLine(*interval);
            bool infinite = false;
            const double lo = endValue(interval->lo, infinite);
            const double hi = endValue(interval->hi, infinite);
            // One period from 0 holds both extremes, and a sine or cosine reaches them, so both
            // brackets must be closed: (-4; -2) is wrong where [-4; -2] is right.
            const double period = 2 * pi / curve.b;
            return !infinite && interval->lo.closed && interval->hi.closed &&
                   near(lo, extremeOn(curve, 0, period, -1)) && near(hi, extremeOn(curve, 0, period, 1));
        }
    }
    // Each case above returns, so this is reached for a number outside 2 to 8.
    ADD_FAILURE() << "no question " << question;
    return false;
}

// A spread over the whole range, 100,000 identities in ten blocks that ctest can run side by side.
constexpr int blocks = 10;
constexpr int perBlock = 10000;
// The last index, 99,999, lies 899,991 past the first identity; a larger stride or block must
// still stay within the generated range, or generatedVariant throws.
constexpr int stride = 9;
int identityAt(int index) { return firstGeneratedIdentity + stride * index; }

// A multiple of π/6 in [−2π; 2π], as every end the student is shown.
bool onTheGrid(const PiMultiple& k) { return (k * 6).isInteger() && k.abs() <= 2; }

// Fails when a generated function or interval leaves the set of simple values. The amplitude may
// be negative and is compared by its absolute value; the scale has to be positive, as the oracle
// relies on.
void expectInTheFamily(const QuizVariant& model) {
    const TrigFunction& f = model.function;
    const std::set<Rational> amplitudes{{1, 2}, 1, 2, 3, 4};
    const std::set<Rational> scales{{1, 2}, 1, 2, 3};
    EXPECT_TRUE(amplitudes.contains(f.a.abs()));
    EXPECT_TRUE(scales.contains(f.b));
    // The shift counts in units of π: a multiple of π/6, at most π either way.
    EXPECT_TRUE((f.c * 6).isInteger() && f.c.abs() <= 1) << toText(f.c);
    EXPECT_TRUE(f.d.isInteger() && f.d.abs() <= 3) << toText(f.d);
    for (int question = firstBoxedQuestion; question <= questionCount; ++question) {
        if (const auto& segment = model.question(question).segment) {
            EXPECT_TRUE(onTheGrid(segment->lo) && onTheGrid(segment->hi) && segment->lo < segment->hi);
        }
        for (const Option& option : model.question(question).options) {
            const auto* interval = std::get_if<IntervalOption>(&option);
            if (!interval) continue;
            for (const IntervalEnd* end : {&interval->lo, &interval->hi}) {
                // Interval ends that are plain numbers or infinite, as in the ranges of question
                // 8, are not bound to the grid.
                if (const auto* times = std::get_if<PiTimes>(&end->value)) {
                    EXPECT_TRUE(onTheGrid(times->k)) << optionText(option);
                }
            }
        }
    }
}

class GeneratedBlock : public testing::TestWithParam<int> {};

TEST_P(GeneratedBlock, TheOracleAgreesWithTheKeyAndEveryTextIsSpokenAndPlotted) {
    // Counts, for each question, how often the right answer stands in each of the three places.
    // The tolerance of 300 used at the end is more than six standard deviations, and the
    // identities are fixed, so the outcome does not vary between runs.
    std::array<std::array<int, optionsPerQuestion>, boxedQuestionCount> places{};
    for (int index = GetParam() * perBlock; index < (GetParam() + 1) * perBlock; ++index) {
        const int identity = identityAt(index);
        const QuizVariant model = generatedVariant(identity);
        SCOPED_TRACE("identity " + std::to_string(identity) + ": " + model.formulaText());
        // No formula or key is supplied as data, so the texts and answers judged below have to
        // follow from the function and the options.
        ASSERT_FALSE(model.formula || model.spokenFormula);
        for (const auto& data : model.keyAsData) ASSERT_FALSE(data);
        expectInTheFamily(model);
        const AnswerKey key = model.key();
        const Variant texts = model.texts();
        const Variant spoken = model.spokenTexts();
        for (int question = firstBoxedQuestion; question <= questionCount; ++question) {
            std::set<std::string> distinct;
            for (int option = 1; option <= optionsPerQuestion; ++option) {
                const Option& offered =
                    model.question(question).options.at(static_cast<std::size_t>(option - 1));
                distinct.insert(texts.field(Variant::optionTextNo(question, option)));
                // Compares in both directions: the oracle must accept the key's option and refuse
                // the other two, so a second right option fails as well as a wrong key.
                ASSERT_EQ(oracleFinds(model, question, offered), option == key.optionFor(question))
                    << "question " << question << ", option " << option << ": " << optionText(offered);
            }
            ASSERT_EQ(distinct.size(), 3u) << "question " << question;
            ++places[static_cast<std::size_t>(question - firstBoxedQuestion)]
                    [static_cast<std::size_t>(key.optionFor(question) - 1)];
        }
        // The 24 texts are the formula, the two segments of questions 2 and 3 and three options
        // for each of seven questions.
        for (int textNo = 2; textNo <= 25; ++textNo) ASSERT_FALSE(spoken.field(textNo).empty()) << textNo;
        const PlotPreset plot = model.plotPreset();
        const Curve curve = curveOf(model);
        // An exact comparison of doubles: the preset must come from the same conversions as
        // curveOf, with the shift in radians.
        ASSERT_EQ(plot, (PlotPreset{curve.kind, curve.a, curve.b, curve.c, curve.d}));
    }
    // Each place a third of the time: 3,333 of 10,000, the standard deviation about 47.
    for (int question = firstBoxedQuestion; question <= questionCount; ++question)
        for (int place = 0; place < optionsPerQuestion; ++place)
            EXPECT_NEAR(places[static_cast<std::size_t>(question - firstBoxedQuestion)]
                              [static_cast<std::size_t>(place)],
                        perBlock / 3.0, 300)
                << "question " << question << ", option " << place + 1;
}

// Range leaves out its upper end, so the parameters are 0 to 9, and each block is a test that can
// be run by itself.
INSTANTIATE_TEST_SUITE_P(Identities, GeneratedBlock, testing::Range(0, blocks));

// The words are those spokenForm gives for the shown texts, but for the tangent's domain, whose
// "≠" and "Пn" only the values can word.
TEST(GeneratedVariant, EveryTextIsSpokenAsItsShownTextButTheTangentsDomain) {
    for (int identity = firstGeneratedIdentity; identity < firstGeneratedIdentity + 2000; ++identity) {
        const QuizVariant model = generatedVariant(identity);
        const Variant shown = model.texts();
        const Variant spoken = model.spokenTexts();
        EXPECT_EQ(spoken.field(2), spokenForm(shown.field(2))) << identity;
        for (int question = firstBoxedQuestion; question <= questionCount; ++question) {
            // intervalTextNo gives 0 for a question without a segment, and the condition then
            // skips it.
            if (const int textNo = Variant::intervalTextNo(question)) {
                EXPECT_EQ(spoken.field(textNo), spokenForm(shown.field(textNo))) << identity;
            }
            for (int option = 1; option <= optionsPerQuestion; ++option) {
                const Option& offered =
                    model.question(question).options.at(static_cast<std::size_t>(option - 1));
                const int textNo = Variant::optionTextNo(question, option);
                if (std::holds_alternative<ExcludedPoles>(offered)) {
                    EXPECT_TRUE(spoken.field(textNo).starts_with("x не равно ")) << spoken.field(textNo);
                } else {
                    EXPECT_EQ(spoken.field(textNo), spokenForm(shown.field(textNo)))
                        << identity << ": " << shown.field(textNo);
                }
            }
        }
    }
}

// ---- The same bytes on every build: a digest of the texts, spoken texts and keys.

std::uint64_t fnv1a(std::uint64_t hash, const std::string& bytes) {
    // The bytes are read as unsigned because a signed char would extend the sign of Cyrillic bytes
    // into the upper bits and give other digests on some platforms. The separator 0xFF occurs in
    // no UTF-8 text.
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    // A separator, so that "ab" + "c" and "a" + "bc" differ.
    hash ^= 0xFF;
    return hash * 0x100000001b3ULL;
}

TEST(GeneratedVariant, TheFirstThousandAreTheSameBytesOnEveryBuild) {
    // The order of feeding is part of the digest: shown and spoken text by number, then the key.
    // Any change to a wording, the order of options or the generator's choices changes the result,
    // without telling which it was.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (int identity = firstGeneratedIdentity; identity < firstGeneratedIdentity + 1000; ++identity) {
        const QuizVariant model = generatedVariant(identity);
        const Variant texts = model.texts();
        const Variant spoken = model.spokenTexts();
        for (int textNo = 2; textNo <= 25; ++textNo) {
            hash = fnv1a(hash, texts.field(textNo));
            hash = fnv1a(hash, spoken.field(textNo));
        }
        std::string key;
        for (const int option : model.key().options) key += std::to_string(option);
        hash = fnv1a(hash, key);
    }
    EXPECT_EQ(hash, 0xa7590cd36523aedULL);
}

// One variant in full, each answer worked out by hand: y = cos((x + π/2)/2) − 3.
TEST(GeneratedVariant, TheFirstIdentityReadsAsWorkedOutByHand) {
    // Entry i is text i + 2: the formula first, then for each question its segment, if it has one,
    // and its three options.
    const std::array<const char*, 24> expected = {
        "y = cos((x + П/2)/2)-3",
        // cos falls on [0; 7П/6]: the angle goes from П/4 to 5П/6.
        "[0; 7П/6]",
        "-3-√3/2",
        "-3+√2/2",
        "-2",
        // cos rises on [-7П/6; -5П/6]: the angle goes from -П/3 to -П/6.
        "[-7П/6; -5П/6]",
        "-5/2",
        "-3+√3/2",
        "-4",
        "2П",
        "4П",
        "8П",
        // Rises for x in [-5П/2; -П/2] + 4Пn, falls on [-П/2; 3П/2].
        "[-3П/2; 0]",
        "[-3П/2; П/2]",
        "[3П/2; 2П]",
        "[-2П/3; -П/3]",
        "[-П/2; 3П/2]",
        "[3П/2; 2П]",
        "x ≠ П/2 + 2Пn",
        "[-4; -2]",
        "(-00; +00)",
        "[-1; 1]",
        "[-4; -2]",
        "(-4; -2)",
    };
    const QuizVariant model = generatedVariant(firstGeneratedIdentity);
    const Variant texts = model.texts();
    for (int textNo = 2; textNo <= 25; ++textNo)
        EXPECT_EQ(texts.field(textNo), expected.at(static_cast<std::size_t>(textNo - 2))) << textNo;
    // Question 2 takes cos π/4 at the left end, giving -3+√2/2; question 3 takes cos(-П/3) = 1/2,
    // giving -5/2. The period is 2П divided by 1/2, which is 4П, and the range is -3 ± 1.
    EXPECT_EQ(model.key().options, (std::array<int, boxedQuestionCount>{2, 1, 2, 3, 2, 3, 2}));
}

TEST(GeneratedVariant, TheSameIdentityMakesTheSameVariantAndOthersDiffer) {
    EXPECT_EQ(generatedVariant(654321).texts().texts, generatedVariant(654321).texts().texts);
    EXPECT_NE(generatedVariant(654321).texts().texts, generatedVariant(654322).texts().texts);
}

TEST(GeneratedVariant, OnlyGeneratedIdentitiesHaveOne) {
    // Small numbers are refused here even where they name a fixed variant, and a negative number
    // is not taken by its absolute value.
    for (const int number :
         {0, 1, 5, firstGeneratedIdentity - 1, lastGeneratedIdentity + 1, -firstGeneratedIdentity})
        EXPECT_THROW(generatedVariant(number), std::out_of_range) << number;
    EXPECT_NO_THROW(generatedVariant(firstGeneratedIdentity));
    EXPECT_NO_THROW(generatedVariant(lastGeneratedIdentity));
}

// The bank answers for generated identities with the generator's own.
TEST(GeneratedVariant, TheBankKeysAGeneratedIdentityAsTheGeneratorDoes) {
    const QuizVariant model = generatedVariant(271828);
    EXPECT_EQ(anyVariantModel(271828).texts().texts, model.texts().texts);
    EXPECT_EQ(keyFor(271828).options, model.key().options);
}

// ---- The table for printing.

TEST(GeneratedVariantTable, RowsAreNumberedByIdentityWithTheirTextsAndKey) {
    // The last three identities are used, so the end of the range is shown to be included.
    const std::vector<std::vector<std::string>> rows =
        generatedVariantTableRows(lastGeneratedIdentity - 2, 3);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.front(), variantTableRows().front());
    for (int i = 0; i < 3; ++i) {
        const int identity = lastGeneratedIdentity - 2 + i;
        const std::vector<std::string>& row = rows.at(static_cast<std::size_t>(i + 1));
        const QuizVariant model = generatedVariant(identity);
        ASSERT_EQ(row.size(), rows.front().size());
        EXPECT_EQ(row.front(), std::to_string(identity));
        // Column 0 holds the identity and text n stands in column n - 1, so the 24 texts fill
        // columns 1 to 24 and the key, its seven digits joined, comes last.
        for (int textNo = 2; textNo <= 25; ++textNo)
            EXPECT_EQ(row.at(static_cast<std::size_t>(textNo - 1)), model.texts().field(textNo));
        std::string key;
        for (const int option : model.key().options) key += std::to_string(option);
        EXPECT_EQ(row.back(), key);
    }
    // A count of zero is allowed and leaves the heading row alone.
    EXPECT_EQ(generatedVariantTableRows(firstGeneratedIdentity, 0).size(), 1u);
}

TEST(GeneratedVariantTable, IdentitiesLeavingTheRangeAreRefused) {
    EXPECT_THROW(generatedVariantTableRows(firstGeneratedIdentity - 1, 2), std::out_of_range);
    EXPECT_THROW(generatedVariantTableRows(lastGeneratedIdentity, 2), std::out_of_range);
    EXPECT_THROW(generatedVariantTableRows(firstGeneratedIdentity, -1), std::out_of_range);
    EXPECT_THROW(generatedVariantTableRows(1, 5), std::out_of_range);
    // Adding this count to the first identity would overflow an int, so the range check must not
    // depend on that sum.
    EXPECT_THROW(generatedVariantTableRows(lastGeneratedIdentity, 2147483647), std::out_of_range);
}

// ---- The domain of a tangent as an option.

struct PolesCase {
    const char* name;
    // Pole and step are both multiples of π: {{1, 6}, {1, 3}} stands for π/6 + πn/3.
    ExcludedPoles poles;
    const char* text;
    const char* spoken;
};

void PrintTo(const PolesCase& testCase, std::ostream* out) { *out << testCase.text; }

class ExcludedPolesText : public testing::TestWithParam<PolesCase> {};

TEST_P(ExcludedPolesText, IsWrittenAndSpokenWithItsStep) {
    EXPECT_EQ(optionText(GetParam().poles), GetParam().text);
    EXPECT_EQ(spokenOption(GetParam().poles), GetParam().spoken);
}

// The cases cover the parts that are left out or joined: a pole of zero vanishes with its plus
// sign, a step of 1 is written Пn, and the denominator of the step follows the n, as in Пn/3.
INSTANTIATE_TEST_SUITE_P(
    Poles, ExcludedPolesText,
    testing::Values(
        PolesCase{"thirds", {{1, 6}, {1, 3}}, "x ≠ П/6 + Пn/3", "x не равно пи на 6 плюс пи n на 3"},
        PolesCase{"zeroPoleLeftOut", {0, {1, 3}}, "x ≠ Пn/3", "x не равно пи n на 3"},
        PolesCase{"wholeStep", {{1, 2}, 1}, "x ≠ П/2 + Пn", "x не равно пи на 2 плюс пи n"},
        PolesCase{"twoPi", {{2, 3}, 2}, "x ≠ 2П/3 + 2Пn", "x не равно 2 пи на 3 плюс 2 пи n"},
        PolesCase{"halves", {{5, 12}, {1, 2}}, "x ≠ 5П/12 + Пn/2", "x не равно 5 пи на 12 плюс пи n на 2"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct DomainCase {
    const char* name;
    TrigFunction function;
    ExcludedPoles poles;
    bool isDomain;
};

void PrintTo(const DomainCase& testCase, std::ostream* out) {
    *out << testCase.function.formulaText() << ", " << optionText(testCase.poles);
}

class ExcludedPolesDomain : public testing::TestWithParam<DomainCase> {};

TEST_P(ExcludedPolesDomain, IsTheDomainWhenStepAndPolesAgree) {
    QuizVariant model;
    model.function = GetParam().function;
    // The questions are stored from number 2 on, so index 5 is question 7, and options.at(0) is
    // its option 1, the pair engineFinds is asked about. Nothing else in the model is filled in.
    model.questions.at(5).options.at(0) = GetParam().poles;
    EXPECT_EQ(model.engineFinds(7, 1), GetParam().isDomain);
}

// For tan 3x the poles solve 3x = π/2 + πk, giving π/6 + πn/3. With the shift, 2(x + π/6) = π/2
// gives x = π/4 - π/6 = π/12, so π/4 is refused. Any pole of the family may be named, as -2π/3 is
// for tan(x + π/6), whose nearest is π/3.
INSTANTIATE_TEST_SUITE_P(
    Functions, ExcludedPolesDomain,
    testing::Values(DomainCase{"itsOwnPoles", {TrigKind::Tan, 1, 3, 0, 0}, {{1, 6}, {1, 3}}, true},
                    // Another pole of the same family, a step on.
                    DomainCase{"aPoleAStepOn", {TrigKind::Tan, -2, 3, 0, 1}, {{1, 2}, {1, 3}}, true},
                    DomainCase{"aNegativePole", {TrigKind::Tan, 1, 1, {1, 6}, 0}, {{-2, 3}, 1}, true},
                    DomainCase{"theUnscaledStep", {TrigKind::Tan, 1, 3, 0, 0}, {{1, 6}, 1}, false},
                    DomainCase{"twiceTheStep", {TrigKind::Tan, 1, 3, 0, 0}, {{1, 6}, {2, 3}}, false},
                    DomainCase{"theZerosForThePoles", {TrigKind::Tan, 1, 3, 0, 0}, {0, {1, 3}}, false},
                    DomainCase{"theShiftLeftOut", {TrigKind::Tan, 1, 2, {1, 6}, 0}, {{1, 4}, {1, 2}}, false},
                    DomainCase{"theShiftTakenIn", {TrigKind::Tan, 1, 2, {1, 6}, 0}, {{1, 12}, {1, 2}}, true},
                    DomainCase{"aSineHasNoPoles", {TrigKind::Sin, 1, 1, 0, 0}, {{1, 2}, 1}, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace trigtest
