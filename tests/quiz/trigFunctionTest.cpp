/*
 * Checks the exact arithmetic behind the quiz: rationals, surds a + b·√r, and functions a·f(b(x +
 * c)) + d whose angles are rational multiples of π. A small reader turns the program's notation
 * back into values, which serves to test the printed texts and to let the engine judge the option
 * texts of the fixed variants against their keys. Tables of cases pin arithmetic, order and
 * notation. At the end the same functions are computed in doubles, straight from the formula and
 * without the engine's logic, and the two results are compared over many functions and segments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "quiz/VariantBank.h"
#include "quiz/exactNumber.h"
#include "quiz/trigFunction.h"

namespace trigtest {

// These two stand outside the unnamed namespace, beside the types they print, so that GoogleTest's
// lookup by argument type finds them.
void PrintTo(const Rational& value, std::ostream* os) { *os << toText(value); }
void PrintTo(const Surd& value, std::ostream* os) { *os << toText(value); }

namespace {

constexpr double pi = std::numbers::pi;
constexpr std::int64_t maxInt = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t minInt = std::numeric_limits<std::int64_t>::min();

// ---- A reader of the program's notation, for the option texts and the engine's own texts.

std::optional<std::int64_t> readDigits(std::string_view& text) {
    // Takes the digits off the front of text and returns their value. When there is no digit, or
    // the number does not fit 64 bits, it returns nullopt and leaves text as it was.
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts a minus of its own, so the first character is checked as well; otherwise
    // "--3" would pass, its first sign taken by readSign. Empty text is already an error, so
    // front() is not reached for it.
    if (error != std::errc() || !(text.front() >= '0' && text.front() <= '9')) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// Removes a leading minus from the caller's text and reports whether there was one. A plus is left
// in place.
bool readSign(std::string_view& text) {
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    return negative;
}

std::invalid_argument unreadable(std::string_view text) {
    return std::invalid_argument("unreadable: " + std::string(text));
}

// [-]numerator[/denominator].
Rational readRational(std::string_view text) {
    // Kept for the error message, because text shrinks while it is read.
    const std::string_view original = text;
    const bool negative = readSign(text);
    const std::optional<std::int64_t> numerator = text.empty() ? std::nullopt : readDigits(text);
    std::optional<std::int64_t> denominator = 1;
    if (text.starts_with('/')) {
        text.remove_prefix(1);
        denominator = text.empty() ? std::nullopt : readDigits(text);
    }
    // Text left over is an error too, so "3/4x" is refused and not read as 3/4.
    if (!numerator || !denominator || !text.empty() || *denominator == 0) throw unreadable(original);
    // The digits give at most maxInt, so negating the numerator cannot overflow.
    return Rational(negative ? -*numerator : *numerator, *denominator);
}

// [-][numerator]symbol[/denominator], the numerator 1 when left out.
std::optional<Rational> readSymbolMultiple(std::string_view text, std::string_view symbol) {
    // For "-5П/6" the sign goes first, then 5, the symbol and /6, which gives -5/6. For "-√3/2"
    // with the symbol "√3" no digit comes first, so the numerator stays 1 and the result is -1/2.
    const bool negative = readSign(text);
    std::int64_t numerator = 1;
    if (!text.empty() && text.front() >= '0' && text.front() <= '9') numerator = *readDigits(text);
    // A different symbol gives nullopt and not an exception, since readSurd tries one root after
    // another.
    if (!text.starts_with(symbol)) return std::nullopt;
    // size() counts bytes, so a symbol encoded in several bytes is removed whole.
    text.remove_prefix(symbol.size());
    std::int64_t denominator = 1;
    if (text.starts_with('/')) {
        text.remove_prefix(1);
        const std::optional<std::int64_t> read = text.empty() ? std::nullopt : readDigits(text);
        if (!read || *read == 0) return std::nullopt;
        denominator = *read;
    }
    // Anything behind the denominator means that the text is not a single term of this symbol.
    if (!text.empty()) return std::nullopt;
    return Rational(negative ? -numerator : numerator, denominator);
}

PiMultiple readPiMultiple(std::string_view text) {
    // Zero is written without П, so the general form would not match it.
    if (text == "0") return 0;
    const std::optional<Rational> k = readSymbolMultiple(text, "П");
    if (!k) throw unreadable(text);
    return *k;
}

// A rational, a root term "b√r/q", or a rational followed by a signed root term.
Surd readSurd(std::string_view text) {
    const std::size_t rootAt = text.find("√");
    if (rootAt == text.npos) return readRational(text);
    // Looks for the last sign before the root, which separates the two parts. In "-1/2-√2/2" it is
    // at 4, giving "-1/2" and "-√2/2". In "-√3/2" it is at 0, so it belongs to the root term and
    // there is no rational part.
    const std::size_t split = text.find_last_of("+-", rootAt);
    const bool hasRational = split != text.npos && split > 0;
    const Rational rational = hasRational ? readRational(text.substr(0, split)) : Rational(0);
    std::string_view term = hasRational ? text.substr(split) : text;
    // readSymbolMultiple knows only the minus, so the plus that joins the two parts is dropped
    // first.
    if (term.starts_with('+')) term.remove_prefix(1);
    // The reader knows the roots of 2 and 3; a text with another root ends in the exception below.
    for (int r : {2, 3}) {
        if (const auto coefficient = readSymbolMultiple(term, "√" + std::to_string(r)))
            return Surd(rational, *coefficient, r);
    }
    throw unreadable(text);
}

// "[a; b]", or "(-00; +00)" for the whole line (nullopt); so is "[-00; +00]", a slip of notation in
// variant 5.
template <typename Read>
auto readSegment(std::string_view text, Read read)
    -> std::optional<std::pair<decltype(read(text)), decltype(read(text))>> {
    if (text == "(-00; +00)" || text == "[-00; +00]") return std::nullopt;
    const std::size_t separator = text.find("; ");
    if (!text.starts_with('[') || !text.ends_with(']') || separator == text.npos) throw unreadable(text);
    // The first part lies between the bracket and the separator, the second between the separator
    // and the closing bracket. In "[-1; 3]", of size 7, the separator is at 3: the first part has
    // 3 - 1 = 2 characters, the second starts at 5 and has 7 - 3 - 3 = 1.
    return std::pair{read(text.substr(1, separator - 1)),
                     read(text.substr(separator + 2, text.size() - separator - 3))};
}

// ---- Rational.

struct NormalisedCase {
    std::int64_t numerator;
    std::int64_t denominator;
    std::int64_t expectedNumerator;
    std::int64_t expectedDenominator;
};

void PrintTo(const NormalisedCase& c, std::ostream* os) { *os << c.numerator << "/" << c.denominator; }

class RationalNormalisedTest : public ::testing::TestWithParam<NormalisedCase> {};

TEST_P(RationalNormalisedTest, IsInLowestTermsWithAPositiveDenominator) {
    const Rational value(GetParam().numerator, GetParam().denominator);
    EXPECT_EQ(value.numerator(), GetParam().expectedNumerator);
    EXPECT_EQ(value.denominator(), GetParam().expectedDenominator);
}

// The sign moves to the numerator and zero becomes 0/1. The rows with minInt matter most: its
// absolute value does not fit 64 bits, so the fraction must be reduced without negating it first.
// minInt/-4 is 2^61 and fits.
INSTANTIATE_TEST_SUITE_P(
    Fractions, RationalNormalisedTest,
    ::testing::Values(NormalisedCase{2, 4, 1, 2}, NormalisedCase{-2, -4, 1, 2}, NormalisedCase{3, -6, -1, 2},
                      NormalisedCase{0, -5, 0, 1}, NormalisedCase{6, 3, 2, 1}, NormalisedCase{-7, 1, -7, 1},
                      NormalisedCase{maxInt, maxInt, 1, 1}, NormalisedCase{minInt, 2, minInt / 2, 1},
                      NormalisedCase{minInt, -4, -(minInt / 4), 1}, NormalisedCase{-maxInt, -1, maxInt, 1}));

struct ArithmeticCase {
    const char* name;
    // A function and not a value, so that an overflow is thrown inside the test and not while the
    // table is built.
    std::function<Rational()> compute;
    Rational expected;  // unused when refused
    bool overflows = false;
};

void PrintTo(const ArithmeticCase& c, std::ostream* os) { *os << c.name; }

class RationalArithmeticTest : public ::testing::TestWithParam<ArithmeticCase> {};

// A row marked as overflowing must throw; a result that had wrapped around or been rounded would
// fail it.
TEST_P(RationalArithmeticTest, IsExactOrRefused) {
    if (GetParam().overflows) {
        EXPECT_THROW(GetParam().compute(), std::overflow_error);
    } else {
        EXPECT_EQ(GetParam().compute(), GetParam().expected);
    }
}

const Rational big(maxInt);

// A result is refused only when it does not fit after reduction. 1/max times 1/2 cannot be
// reduced, since max is odd, and its denominator is too large. minInt alone is refused although it
// fits 64 bits, which keeps the numerators symmetric about zero, so that negation cannot overflow.
INSTANTIATE_TEST_SUITE_P(
    Operations, RationalArithmeticTest,
    ::testing::Values(
        ArithmeticCase{"1/6+1/3", [] { return Rational(1, 6) + Rational(1, 3); }, Rational(1, 2)},
        ArithmeticCase{"1/2-1/2", [] { return Rational(1, 2) - Rational(1, 2); }, Rational(0)},
        ArithmeticCase{"-2/3*9/4", [] { return Rational(-2, 3) * Rational(9, 4); }, Rational(-3, 2)},
        ArithmeticCase{"(1/2)/(-1/4)", [] { return Rational(1, 2) / Rational(-1, 4); }, Rational(-2)},
        ArithmeticCase{"-(max)", [] { return -big; }, Rational(-maxInt)},
        // Exact in between although the intermediate products do not fit 64 bits.
        ArithmeticCase{"(max/2)*2", [] { return Rational(maxInt, 2) * Rational(2); }, big},
        ArithmeticCase{"max/3*3/max", [] { return Rational(maxInt, 3) * Rational(3, maxInt); }, Rational(1)},
        ArithmeticCase{"1/max+1/max", [] { return Rational(1, maxInt) + Rational(1, maxInt); },
                       Rational(2, maxInt)},
        ArithmeticCase{"max-1+1", [] { return Rational(maxInt - 1) + Rational(1); }, big},
        ArithmeticCase{"max+1", [] { return big + Rational(1); }, 0, true},
        ArithmeticCase{"-max-1", [] { return -big - Rational(1); }, 0, true},
        ArithmeticCase{"max*2", [] { return big * Rational(2); }, 0, true},
        ArithmeticCase{"1/max*1/2", [] { return Rational(1, maxInt) * Rational(1, 2); }, 0, true},
        ArithmeticCase{"1/max+1/(max-1)", [] { return Rational(1, maxInt) + Rational(1, maxInt - 1); }, 0,
                       true},
        ArithmeticCase{"max/(1/2)", [] { return big / Rational(1, 2); }, 0, true},
        ArithmeticCase{"min", [] { return Rational(minInt); }, 0, true},
        ArithmeticCase{"1/min", [] { return Rational(1, minInt); }, 0, true}),
    [](const auto& testCase) { return "case" + std::to_string(testCase.index); });

// Division by zero is a domain_error, apart from the overflow_error of results that are too large.
TEST(Rational, RefusesZeroDenominatorsAndDivisors) {
    EXPECT_THROW(Rational(1, 0), std::domain_error);
    EXPECT_THROW(Rational(1) / Rational(0), std::domain_error);
}

TEST(Rational, FloorAndCeilRoundTowardTheirSides) {
    // The negative halves tell the most: integer division cuts -7/2 to -3, which is the ceiling,
    // so floor must go one lower. Whole numbers stay as they are on both sides.
    EXPECT_EQ(Rational(7, 2).floor(), 3);
    EXPECT_EQ(Rational(7, 2).ceil(), 4);
    EXPECT_EQ(Rational(-7, 2).floor(), -4);
    EXPECT_EQ(Rational(-7, 2).ceil(), -3);
    EXPECT_EQ(Rational(-3).floor(), -3);
    EXPECT_EQ(Rational(-3).ceil(), -3);
}

// ---- Order of rationals and surds, exact also where doubles cannot tell.

struct OrderCase {
    // Both sides are surds, and a plain rational converts to one without a root part.
    Surd x;
    Surd y;
    std::strong_ordering expected;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << toText(c.x) << " vs " << toText(c.y); }

class OrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderTest, ComparesExactly) {
    const auto& [x, y, expected] = GetParam();
    EXPECT_TRUE((x <=> y) == expected);
    // Swapping the operands must mirror the answer: less becomes greater, and equal stays.
    const std::strong_ordering reversed = expected == 0  ? expected
                                          : expected < 0 ? std::strong_ordering::greater
                                                         : std::strong_ordering::less;
    EXPECT_TRUE((y <=> x) == reversed);
    // Equality and order are separate operators, so they are checked for agreement.
    EXPECT_EQ(x == y, expected == 0);
    // The difference, where it is one a + b·√r and fits; the order never needs it.
    std::optional<Surd> difference;
    // A difference that overflows is skipped, because the comparison itself must work without it.
    try {
        // Subtraction within two different roots is refused with a domain_error, which the catch
        // below does not take, so such pairs are kept away from it.
        if (x.isRational() || y.isRational() || x.radicand() == y.radicand()) difference = x - y;
    } catch (const std::overflow_error&) {
    }
    if (difference) {
        EXPECT_TRUE((*difference <=> Surd(0)) == expected) << "the difference has the same sign";
    }
}

Surd surd(Rational a, Rational b, int r) { return Surd(a, b, r); }
const auto less = std::strong_ordering::less;
const auto equal = std::strong_ordering::equal;
const auto greater = std::strong_ordering::greater;

// Two rationals whose cross products do not fit 64 bits.
const Rational nearOneA(maxInt - 2, maxInt - 1);
// The two are 1 - 1/(max - 1) and 1 - 1/max. They differ by about 1.2e-38, and as doubles both
// round to 1, so only exact comparison puts the first below the second.
const Rational nearOneB(maxInt - 1, maxInt);

INSTANTIATE_TEST_SUITE_P(
    Pairs, OrderTest,
    ::testing::Values(
        OrderCase{Rational(1, 3), Rational(1, 2), less}, OrderCase{Rational(-1, 2), Rational(-1, 3), less},
        OrderCase{Rational(2, 4), Rational(1, 2), equal}, OrderCase{nearOneA, nearOneB, less},
        OrderCase{Rational(-maxInt, maxInt - 1), Rational(-1), less},
        // 1 + √2/2 ≈ 1.7071068
        OrderCase{surd(1, Rational(1, 2), 2), Rational(17, 10), greater},
        OrderCase{surd(1, Rational(1, 2), 2), Rational(1707107, 1000000), less},
        OrderCase{surd(1, Rational(1, 2), 2), Rational(1707106, 1000000), greater},
        // Opposite signs of the two parts: the larger square decides.
        OrderCase{surd(Rational(3, 2), -1, 2), Rational(0), greater},
        OrderCase{surd(Rational(7, 5), -1, 2), Rational(0), less},
        OrderCase{surd(Rational(17, 12), -1, 2), Rational(0), greater},
        OrderCase{surd(Rational(-17, 12), 1, 2), Rational(0), less},
        OrderCase{surd(0, Rational(1, 2), 3), surd(0, Rational(3, 5), 2), greater},  // √3/2 vs 3√2/5
        OrderCase{surd(0, Rational(-1, 3), 3), surd(0, Rational(-1, 2), 3), greater},
        // √2 against √3 − 0.3178 ≈ 1.4142508 and √3 − 0.32 ≈ 1.4120508.
        OrderCase{surd(0, 1, 2), surd(Rational(-3178, 10000), 1, 3), less},
        OrderCase{surd(0, 1, 2), surd(Rational(-8, 25), 1, 3), greater},
        OrderCase{surd(1, Rational(1, 2), 2), surd(0, 1, 3), less},                    // 1.7071 vs 1.7321
        OrderCase{surd(1, Rational(1, 2), 3), surd(0, Rational(13, 10), 2), greater},  // 1.8660 vs 1.8385
        OrderCase{surd(Rational(-1, 2), Rational(-1, 2), 2), surd(Rational(1, 2), -1, 3), greater},
        // The same number written two ways is equal.
        OrderCase{surd(1, Rational(2, 4), 2), surd(Rational(2, 2), Rational(1, 2), 2), equal},
        OrderCase{surd(2, 3, 1), Rational(5), equal}, OrderCase{surd(2, 0, 3), Rational(2), equal}),
    [](const auto& testCase) { return "case" + std::to_string(testCase.index); });

TEST(Surd, AddsAndScalesWithinOneRoot) {
    // Here x is 1 + √3/2. Adding 1/2 - √3/2 cancels the root and leaves 3/2.
    const Surd x = surd(1, Rational(1, 2), 3);
    EXPECT_EQ(x + surd(Rational(1, 2), Rational(-1, 2), 3), Surd(Rational(3, 2)));
    // When the root cancels, the sum must count as rational, so that it can then be added to a
    // surd with a different root.
    EXPECT_TRUE((x + surd(0, Rational(-1, 2), 3)).isRational());
    EXPECT_EQ(x * Rational(-2), surd(-2, -1, 3));
    EXPECT_EQ(x + Rational(1), surd(2, Rational(1, 2), 3));
    // A rational has no root of its own, so it can be added to a surd with any permitted one.
    EXPECT_EQ(Surd(Rational(1, 2)) + surd(0, 1, 2), surd(Rational(1, 2), 1, 2));
    // A sum with both √3 and √2 cannot be written as a single a + b·√r, so it is refused and not
    // approximated.
    EXPECT_THROW(x + surd(0, 1, 2), std::domain_error);
    EXPECT_THROW(surd(0, 1, 5), std::invalid_argument);
    EXPECT_THROW(surd(0, 1, 4), std::invalid_argument) << "√4 is no root this family meets";
}

// ---- Texts.

struct TextCase {
    Surd value;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.text; }

class SurdTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(SurdTextTest, IsWrittenInTheProgramsNotationAndReadsBack) {
    EXPECT_EQ(toText(GetParam().value), GetParam().text);
    // Reading the text back shows that it still stands for the same value, and tests the reader
    // itself before the option texts rely on it.
    EXPECT_EQ(readSurd(toText(GetParam().value)), GetParam().value);
}

// The numerator 1 is left out before a root, as in √2/2, and a zero rational part is dropped. When
// both parts are present the root term brings its own sign, as in 3-2√3/3.
INSTANTIATE_TEST_SUITE_P(Values, SurdTextTest,
                         ::testing::Values(TextCase{Rational(1), "1"}, TextCase{Rational(-3), "-3"},
                                           TextCase{Rational(0), "0"}, TextCase{Rational(1, 2), "1/2"},
                                           TextCase{Rational(-5, 6), "-5/6"},
                                           TextCase{surd(0, Rational(-1, 2), 3), "-√3/2"},
                                           TextCase{surd(0, Rational(1, 2), 2), "√2/2"},
                                           TextCase{surd(0, 1, 3), "√3"}, TextCase{surd(0, -1, 3), "-√3"},
                                           TextCase{surd(0, 2, 3), "2√3"},
                                           TextCase{surd(0, Rational(3, 4), 2), "3√2/4"},
                                           TextCase{surd(1, Rational(1, 2), 3), "1+√3/2"},
                                           TextCase{surd(Rational(-1, 2), Rational(-1, 2), 2), "-1/2-√2/2"},
                                           TextCase{surd(3, Rational(-2, 3), 3), "3-2√3/3"}),
                         [](const auto& testCase) { return "case" + std::to_string(testCase.index); });

struct PiTextCase {
    PiMultiple k;
    const char* text;
};

void PrintTo(const PiTextCase& c, std::ostream* os) { *os << c.text; }

class PiTextTest : public ::testing::TestWithParam<PiTextCase> {};

TEST_P(PiTextTest, IsWrittenInTheProgramsNotationAndReadsBack) {
    EXPECT_EQ(piMultipleText(GetParam().k), GetParam().text);
    // The round trip also shows that the reader takes the forms without digits, П and -П, as 1 and
    // -1.
    EXPECT_EQ(readPiMultiple(piMultipleText(GetParam().k)), GetParam().k);
}

// The same rules as for roots: 1 is not written before П, the denominator comes behind it, and
// zero has no П.
INSTANTIATE_TEST_SUITE_P(Values, PiTextTest,
                         ::testing::Values(PiTextCase{0, "0"}, PiTextCase{1, "П"}, PiTextCase{-1, "-П"},
                                           PiTextCase{2, "2П"}, PiTextCase{Rational(1, 6), "П/6"},
                                           PiTextCase{Rational(-5, 6), "-5П/6"},
                                           PiTextCase{Rational(11, 6), "11П/6"},
                                           PiTextCase{Rational(3, 2), "3П/2"},
                                           PiTextCase{Rational(-1, 3), "-П/3"}),
                         [](const auto& testCase) { return "case" + std::to_string(testCase.index); });

// ---- The table of sines, cosines and tangents.

bool inTable(const Rational& t) { return (t * 6).isInteger() || (t * 4).isInteger(); }

TEST(ExactTrig, MatchesTheLibraryOnEveryTwelfthOfPiAndKnowsNoOthers) {
    // Twelfths are the finest step that meets both sixths and quarters, and they also fall between
    // them. The range -48 to 48 spans -4π to 4π, so negative angles and several turns are covered.
    for (int j = -48; j <= 48; ++j) {
        const Rational t(j, 12);
        SCOPED_TRACE("angle " + piMultipleText(t));
        const double angle = j * pi / 12;
        const auto sine = exactSin(t);
        const auto cosine = exactCos(t);
        const auto tangent = exactTan(t);
        // Outside the table the three functions must give no value at all and not an
        // approximation.
        if (!inTable(t)) {
            EXPECT_FALSE(sine || cosine || tangent);
            continue;
        }
        ASSERT_TRUE(sine && cosine);
        EXPECT_NEAR(sine->toDouble(), std::sin(angle), 1e-12);
        EXPECT_NEAR(cosine->toDouble(), std::cos(angle), 1e-12);
        // True at odd multiples of π/2, where the cosine is zero. The comparison with zero works
        // for negative j as well: for j = -6 the remainder is -1.
        if (j % 6 == 0 && (j / 6) % 2 != 0) {
            EXPECT_FALSE(tangent) << "a pole of tg";
        } else {
            ASSERT_TRUE(tangent);
            EXPECT_NEAR(tangent->toDouble(), std::tan(angle), 1e-12);
        }
    }
    // Fifths and eighths never occur among the twelfths above, so they are tried here.
    EXPECT_FALSE(exactSin(Rational(1, 5)));
    EXPECT_FALSE(exactCos(Rational(-1, 8)));
}

// ---- The function.

TrigFunction trig(TrigKind kind, Rational a, Rational b, PiMultiple c, Rational d) {
    // Names the parameter types, so the tables can pass whole numbers and fractions side by side.
    return {kind, a, b, c, d};
}

struct NormalCase {
    TrigFunction given;
    TrigFunction expected;
};

void PrintTo(const NormalCase& c, std::ostream* os) { *os << c.given.formulaText(); }

class NormalisedTest : public ::testing::TestWithParam<NormalCase> {};

TEST_P(NormalisedTest, KeepsTheFunctionWithAPositiveB) {
    const TrigFunction& given = GetParam().given;
    // A negative b is turned positive by moving its sign. sin and tg are odd, so a changes sign:
    // 2sin(-2u) is -2sin(2u). cos is even, so a stays. The shift c sits inside the bracket with x
    // and is not touched.
    const TrigFunction normal = given.normalised();
    EXPECT_EQ(normal.kind, GetParam().expected.kind);
    EXPECT_EQ(normal.a, GetParam().expected.a);
    EXPECT_EQ(normal.b, GetParam().expected.b);
    EXPECT_EQ(normal.c, GetParam().expected.c);
    EXPECT_EQ(normal.d, GetParam().expected.d);
    // The same values, read straight from the formula with the negative b.
    for (int j = -24; j <= 24; ++j) {
        const Rational k(j, 6);
        const double angle = given.b.toDouble() * (k + given.c).toDouble() * pi;
        const double f = given.kind == TrigKind::Sin   ? std::sin(angle)
                         : given.kind == TrigKind::Cos ? std::cos(angle)
                                                       : std::tan(angle);
        // There is no value at a pole or at an angle outside the table, and such points are passed
        // over.
        if (const auto value = given.value(k)) {
            EXPECT_NEAR(value->toDouble(), given.a.toDouble() * f + given.d.toDouble(), 1e-9) << toText(k);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    NegativeB, NormalisedTest,
    ::testing::Values(NormalCase{trig(TrigKind::Sin, 2, -2, Rational(1, 6), 1),
                                 trig(TrigKind::Sin, -2, 2, Rational(1, 6), 1)},
                      NormalCase{trig(TrigKind::Cos, 3, Rational(-1, 2), Rational(-1, 3), 0),
                                 trig(TrigKind::Cos, 3, Rational(1, 2), Rational(-1, 3), 0)},
                      NormalCase{trig(TrigKind::Tan, -1, -3, Rational(1, 4), -2),
                                 trig(TrigKind::Tan, 1, 3, Rational(1, 4), -2)},
                      NormalCase{trig(TrigKind::Sin, 1, 1, 0, 0), trig(TrigKind::Sin, 1, 1, 0, 0)}),
    [](const auto& testCase) { return "case" + std::to_string(testCase.index); });

// With a or b equal to zero the function would be constant, so it would have no least period and
// no intervals of monotonicity.
TEST(TrigFunction, RefusesAZeroCoefficientAndReversedSegments) {
    EXPECT_THROW(trig(TrigKind::Sin, 0, 1, 0, 0).period(), std::invalid_argument);
    EXPECT_THROW(trig(TrigKind::Cos, 1, 0, 0, 0).value(0), std::invalid_argument);
    const TrigFunction sine = trig(TrigKind::Sin, 1, 1, 0, 0);
    // greatest and least throw for reversed ends, while increasesOn, further down, just answers
    // false for them.
    EXPECT_THROW(sine.greatest(1, 0), std::invalid_argument);
    EXPECT_THROW(sine.least(1, 0), std::invalid_argument);
    // At the single point π/6 the sine is 1/2, so that is also its greatest value there. The next
    // check shows that the function does not count as increasing on one point.
    EXPECT_EQ(sine.greatest(Rational(1, 6), Rational(1, 6)), Surd(Rational(1, 2))) << "a single point";
    EXPECT_FALSE(sine.increasesOn(Rational(1, 6), Rational(1, 6)));
    EXPECT_FALSE(sine.increasesOn(Rational(1, 3), Rational(-1, 3))) << "written backwards";
}

struct FormulaCase {
    TrigFunction f;
    const char* text;
};

void PrintTo(const FormulaCase& c, std::ostream* os) { *os << c.text; }

class FormulaTextTest : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(FormulaTextTest, FollowsTheRule) { EXPECT_EQ(GetParam().f.formulaText(), GetParam().text); }

// A factor of 1 is left out and -1 leaves only its sign. Without a shift there is no inner
// bracket: cos(2x). The denominator of b comes last: 3/2 with the shift 1/4 gives 3(x + П/4)/2. A
// negative b is written in its positive form, so sin(-2x) becomes -sin(2x).
INSTANTIATE_TEST_SUITE_P(
    Formulas, FormulaTextTest,
    ::testing::Values(
        FormulaCase{trig(TrigKind::Sin, 2, 1, 0, 1), "y = 2sin(x)+1"},
        FormulaCase{trig(TrigKind::Cos, 1, 2, 0, 2), "y = cos(2x)+2"},
        FormulaCase{trig(TrigKind::Sin, -2, 2, 0, 0), "y = -2sin(2x)"},
        FormulaCase{trig(TrigKind::Cos, -4, 3, 0, 0), "y = -4cos(3x)"},
        FormulaCase{trig(TrigKind::Cos, 1, 2, Rational(1, 3), -1), "y = cos(2(x + П/3))-1"},
        FormulaCase{trig(TrigKind::Tan, Rational(1, 2), 3, Rational(-1, 6), 2), "y = 1/2tg(3(x - П/6))+2"},
        FormulaCase{trig(TrigKind::Sin, -1, Rational(1, 2), 0, Rational(-1, 2)), "y = -sin(x/2)-1/2"},
        FormulaCase{trig(TrigKind::Tan, 1, 1, -1, 0), "y = tg(x - П)"},
        FormulaCase{trig(TrigKind::Cos, 3, Rational(3, 2), Rational(1, 4), 0), "y = 3cos(3(x + П/4)/2)"},
        FormulaCase{trig(TrigKind::Sin, 1, -2, 0, 0), "y = -sin(2x)"}),
    [](const auto& testCase) { return "case" + std::to_string(testCase.index); });

// ---- The fixed variants.

// What the engine says of one option text of question 2 to 8.
bool optionIsTrue(const TrigFunction& f, int number, int question, const std::string& text) {
    // Each question asks the engine for something else: 2 and 3 the greatest and least value on a
    // segment, 4 the period, 5 and 6 where the function rises and falls, 7 the domain, 8 the
    // range.
    switch (question) {
        case 2:
        case 3: {
            // In questions 2 and 3 the segment is in the question's own text and the option holds
            // only the value, which is why the variant number is passed in.
            const auto segment =
                readSegment(variant(number).field(Variant::intervalTextNo(question)), readPiMultiple);
            // value() throws if the text gives the whole line, for which these questions have no
            // ends to use.
            const auto [lo, hi] = segment.value();
            const std::optional<Surd> value = question == 2 ? f.greatest(lo, hi) : f.least(lo, hi);
            // A missing value alone does not prove this answer, because the engine also gives none
            // when an end is outside the table. A pole inside the segment has to be there too.
            if (text == "Несуществует") return !value && f.hasPoleIn(lo, hi);
            return value && *value == readSurd(text);
        }
        case 4:
            return f.period() == readPiMultiple(text);
        case 5:
        case 6: {
            // Here the option itself is the segment, and the engine says whether the function is
            // monotone on it.
            const auto [lo, hi] = readSegment(text, readPiMultiple).value();
            return question == 5 ? f.increasesOn(lo, hi) : f.decreasesOn(lo, hi);
        }
        case 7:
            // No function of the family has a bounded domain, so no bounded segment is one.
            return !readSegment(text, [](std::string_view end) { return std::string(end); }) &&
                   f.domain().allReals;
        case 8: {
            const auto segment = readSegment(text, readRational);
            const Range range = f.range();
            // The whole line is right only when the range has no bounds, as for tg.
            if (!segment) return range.allReals;
            // Both ends must match exactly. For 2sin(x)+1 the range is 1 - 2 to 1 + 2, so [-1; 3]
            // is the true option.
            return !range.allReals && range.least == segment->first && range.greatest == segment->second;
        }
    }
    throw std::out_of_range("no such question");
}

struct FixedVariant {
    int number;
    TrigFunction f;
};

void PrintTo(const FixedVariant& c, std::ostream* os) { *os << "variant " << c.number; }

class FixedVariantTest : public ::testing::TestWithParam<FixedVariant> {};

TEST_P(FixedVariantTest, EngineFindsExactlyTheKeyedOption) {
    const auto& [number, f] = GetParam();
    const AnswerKey key = keyFor(number);
    for (int question = 2; question <= questionCount; ++question) {
        // Collects every option the engine finds true. Comparing the list with the single keyed
        // option then catches a wrong key and also a second right answer.
        std::vector<int> trueOptions;
        std::string offered;
        for (int option = 1; option <= 3; ++option) {
            const std::string& text = variant(number).field(Variant::optionTextNo(question, option));
            offered += " " + std::to_string(option) + ") " + text;
            if (optionIsTrue(f, number, question, text)) trueOptions.push_back(option);
        }
        // The message lists the texts offered, since the option numbers alone would not show what
        // was judged.
        EXPECT_EQ(trueOptions, std::vector<int>{key.optionFor(question)})
            << "question " << question << ":" << offered;
    }
}

// Variant 5, tg(3x + 2), is shifted by 2/3, no rational multiple of π: it is not of this family.
INSTANTIATE_TEST_SUITE_P(Variants, FixedVariantTest,
                         ::testing::Values(FixedVariant{1, trig(TrigKind::Sin, 2, 1, 0, 1)},
                                           FixedVariant{2, trig(TrigKind::Cos, 1, 2, 0, 2)},
                                           FixedVariant{3, trig(TrigKind::Sin, -2, 2, 0, 0)},
                                           FixedVariant{4, trig(TrigKind::Cos, -4, 3, 0, 0)}),
                         [](const auto& testCase) {
                             return "variant" + std::to_string(testCase.param.number);
                         });

// Whether the function is monotone across its whole domain at once.
bool monotoneEverywhere(const TrigFunction& f, bool rising) {
    // The interval would have to be at least a period long, so that its repeats cover the line. In
    // this family sin and cos rise for half a period and tg has poles in its domain, so the answer
    // comes out false for each of them.
    const auto family = rising ? f.increaseIntervals() : f.decreaseIntervals();
    return family && f.domain().allReals && family->end - family->start >= family->period;
}

// Monotone on each interval of the domain: between every two neighbouring poles.
bool monotoneBetweenPoles(const TrigFunction& f, bool rising) {
    // Open intervals as long as the period reach from one pole to the next, which is the case for
    // tg. For sin and cos an interval is half a period and closed, so this is false.
    const auto family = rising ? f.increaseIntervals() : f.decreaseIntervals();
    return family && family->open && family->end - family->start == family->period;
}

// Variant 5's questions 2 to 4 and 8 hang only on the period π/3 and the poles, not on where the
// poles are; questions 5 and 6 answer in words. Checked on tg(3(x + c)) for shifts c all round.
TEST(FixedVariantFive, AnswersOfTheKeyHoldForEveryShift) {
    const Variant& five = variant(5);
    const AnswerKey key = keyFor(5);
    // The shifts run from -π to just under π in steps of π/12. The poles are π/3 apart, four
    // steps, so they take four different places relative to the fixed segments.
    for (int j = -12; j < 12; ++j) {
        const TrigFunction f = trig(TrigKind::Tan, 1, 3, Rational(j, 12), 0);
        SCOPED_TRACE(f.formulaText());
        // Ties each wording of questions 5 and 6 to a fact about f. The rows on falling rely on
        // the engine giving no family of decrease for a rising tg.
        const std::vector<std::pair<std::string, bool>> words = {
            {"Возрастает на отрезке значения", monotoneBetweenPoles(f, true)},
            {"Не возрастает на отрезке значения", !monotoneBetweenPoles(f, true)},
            {"Убывает на отрезке значения", monotoneBetweenPoles(f, false)},
            {"Никогда не убывает", !f.decreaseIntervals()},
            {"Всегда возрастает", monotoneEverywhere(f, true)},
            {"Всегда убывает", monotoneEverywhere(f, false)},
        };
        for (int question = 2; question <= questionCount; ++question) {
            for (int option = 1; option <= 3; ++option) {
                const std::string& text = five.field(Variant::optionTextNo(question, option));
                bool holds = false;
                if (question == 5 || question == 6) {
                    const auto word = std::ranges::find(words, text, &std::pair<std::string, bool>::first);
                    // A wording that is not in the list stops the test, so that a changed option
                    // text is not passed over in silence.
                    ASSERT_NE(word, words.end()) << text;
                    holds = word->second;
                } else {
                    holds = optionIsTrue(f, 5, question, text);
                }
                // The domain leaves out the poles, so none of the three segments offered is the
                // domain; the key marks one anyway.
                const bool keyed = question != 7 && option == key.optionFor(question);
                // Compares each option by itself, so a true option that is not keyed fails just as
                // a keyed one that is false.
                EXPECT_EQ(holds, keyed) << "question " << question << ": " << text;
            }
        }
    }
}

// ---- An oracle in doubles: the family sampled.

struct Sampled {
    TrigKind kind;
    double a, b, c, d;  // c in radians

    // Taken from the formula as written, without normalising or tables, so that it stays
    // independent of the engine it checks.
    double angle(double x) const { return b * (x + c); }
    double value(double x) const {
        const double t = angle(x);
        const double f = kind == TrigKind::Sin   ? std::sin(t)
                         : kind == TrigKind::Cos ? std::cos(t)
                                                 : std::tan(t);
        return a * f + d;
    }
    // Zero exactly at the poles of tg.
    double denominator(double x) const { return kind == TrigKind::Tan ? std::cos(angle(x)) : 1.0; }
};

// The engine keeps the shift as a multiple of π, so it is multiplied by π here; the other
// coefficients are plain numbers.
Sampled sampled(const TrigFunction& f) {
    return {f.kind, f.a.toDouble(), f.b.toDouble(), f.c.toDouble() * pi, f.d.toDouble()};
}

// The values on a grid of [from, to], ends included, and whether a pole lies in it.
struct Samples {
    std::vector<double> values;
    bool pole = false;
};

Samples sample(const Sampled& g, double from, double to, int count) {
    Samples s;
    s.values.reserve(static_cast<std::size_t>(count) + 1);
    // Starts with the first point's own denominator, so that the first comparison of signs cannot
    // report a pole.
    double lastDenominator = g.denominator(from);
    for (int i = 0; i <= count; ++i) {
        // The last point is set to the end itself, since the formula could miss it by a rounding
        // error.
        const double x = i == count ? to : from + (to - from) * i / count;
        const double denominator = g.denominator(x);
        // A pole shows either as a point that falls on it or as a change of the cosine's sign
        // between neighbours. The grid must be finer than the distance between poles, or two
        // changes could cancel out. For sin and cos the denominator is always 1.
        if (std::abs(denominator) < 1e-9 || (denominator > 0) != (lastDenominator > 0)) s.pole = true;
        lastDenominator = denominator;
        // Values beside or on a pole may be huge and mean nothing, so callers look at the pole
        // flag before they use them.
        s.values.push_back(g.value(x));
    }
    return s;
}

// Strictly monotone, allowing rounding noise where the curve is flat at an end.
bool risingSamples(const std::vector<double>& values, bool rising) {
    // For a falling curve the differences are turned round, so one test serves both directions.
    const double sign = rising ? 1 : -1;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (sign * (values[i] - values[i - 1]) < -1e-12) return false;
    // The values must also have gained from first to last; a level row passes the loop above but
    // is not monotone in the sense meant here.
    return sign * (values.back() - values.front()) > 0;
}

// The turning points of sin and cos inside [from, to], computed from the formula.
std::vector<double> turningPoints(const Sampled& g, double from, double to) {
    std::vector<double> points;
    // tg has no turning points, so its extremes on a segment without poles are at the ends.
    if (g.kind == TrigKind::Tan) return points;
    // sin turns where its angle is π/2 plus a multiple of π, cos where it is a multiple of π.
    const double offset = g.kind == TrigKind::Sin ? pi / 2 : 0;
    // The angle grows with x only for a positive b, so a negative one would leave lo above hi and
    // find no points. The callers use positive b.
    const double lo = g.angle(from);
    const double hi = g.angle(to);
    // The margin of 1e-9 keeps a turning point that lies exactly on an end from being lost to
    // rounding. The clamp below then brings it back inside the segment.
    for (double n = std::ceil((lo - offset) / pi - 1e-9); n <= std::floor((hi - offset) / pi + 1e-9); ++n)
        points.push_back(std::clamp((offset + n * pi) / g.b - g.c, from, to));
    return points;
}

// The least period among the multiples of π/6 up to 4π.
std::optional<int> sampledPeriodInSixths(const Sampled& g) {
    // Goes upward, so the first step that holds is the least period. The frequencies used give
    // periods from π/3, for tg with b = 3, to 4π, for sin and cos with b = 1/2, and each is a
    // multiple of π/6.
    for (int j = 1; j <= 24; ++j) {
        const double period = j * pi / 6;
        bool holds = true;
        for (int m = 0; m < 16 && holds; ++m) {
            // Sixteen points from 0.1 in steps of 0.37, which do not fall into step with the
            // multiples of π/6.
            const double x = 0.1 + 0.37 * m;
            // Beside a pole a tiny error in x becomes a large one in the value, so points close to
            // one are left out.
            if (std::abs(g.denominator(x)) < 1e-3 || std::abs(g.denominator(x + period)) < 1e-3) continue;
            const double value = g.value(x);
            holds = std::abs(g.value(x + period) - value) <= 1e-9 * (1 + std::abs(value));
        }
        if (holds) return j;
    }
    return std::nullopt;
}

// Limits the output: with this many functions a single mistake in the engine could report
// thousands of failures.
class Failures {
public:
    template <typename Message>
    void check(bool ok, const TrigFunction& f, const Rational& lo, const Rational& hi, Message message) {
        // A check that holds returns before the counter is touched. After 20 reports further
        // failures are only counted, since the test has failed by then. The message is a callable,
        // so its text is built only when it is printed.
        if (ok || ++m_count > 20) return;
        ADD_FAILURE() << f.formulaText() << " on [" << piMultipleText(lo) << "; " << piMultipleText(hi)
                      << "]: " << message();
    }

private:
    int m_count = 0;
};

TEST(TrigFunctionOracle, AgreesWithSamplingOnRandomFunctionsOfTheFamily) {
    constexpr int functions = 100000;
    constexpr int samplesPerSegment = 400;
    // A fixed seed, so that a repeated run draws the same functions and a failure can be found
    // again.
    std::mt19937_64 random(20240917);
    const auto pick = [&](int count) {
        return static_cast<int>(random() % static_cast<std::uint64_t>(count));
    };
    const std::array<Rational, 5> magnitudes = {Rational(1, 2), 1, 2, 3, 4};
    const std::array<Rational, 4> frequencies = {Rational(1, 2), 1, 2, 3};
    Failures failures;
    int tableMisses = 0;
    int poles = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int n = 0; n < functions; ++n) {
        const TrigKind kind =
            std::array{TrigKind::Sin, TrigKind::Cos, TrigKind::Tan}[static_cast<std::size_t>(pick(3))];
        const Rational a = magnitudes[static_cast<std::size_t>(pick(5))] * (pick(2) == 0 ? 1 : -1);
        // The shift is drawn from -π to π in sixths and d from -3 to 3. The frequencies are
        // positive, as turningPoints needs.
        const TrigFunction f = trig(kind, a, frequencies[static_cast<std::size_t>(pick(4))],
                                    Rational(pick(13) - 6, 6), pick(7) - 3);
        int i = pick(25) - 12;
        int k = pick(24) - 12;
        // Steps over i, so the two ends are never equal: k is drawn from 24 numbers, and those
        // from i upward move up by one. With i = 3 a drawn 3 becomes 4.
        if (k >= i) ++k;
        // Puts the ends in order, because greatest and least refuse a reversed segment.
        if (k < i) std::swap(i, k);
        const Rational lo(i, 6);
        const Rational hi(k, 6);
        const Sampled g = sampled(f);
        const double from = i * pi / 6;
        const double to = k * pi / 6;
        // The table is asked about the angle b(x + c), not about x. With b = 1/2 and c = 0 the end
        // π/6 gives π/12, which is outside it.
        const auto offTable = [&](const Rational& x) { return !inTable(f.b * (x + f.c)); };

        // The value at an end.
        const std::optional<Surd> valueAtLo = f.value(lo);
        const bool poleAtLo = std::abs(g.denominator(from)) < 1e-9;
        // The engine must have a value exactly when the end is neither a pole nor off the table,
        // so a needless refusal fails as well.
        failures.check(valueAtLo.has_value() == !(poleAtLo || offTable(lo)), f, lo, hi,
                       [&] { return "value or none"; });
        if (valueAtLo)
            failures.check(std::abs(valueAtLo->toDouble() - g.value(from)) < 1e-9, f, lo, hi,
                           [&] { return "value " + toText(*valueAtLo); });

        // Greatest and least: the samples with the ends and the turning points.
        Samples s = sample(g, from, to, samplesPerSegment);
        // The longest segment is 4π, and 400 steps make the grid about 0.031 wide, well below the
        // closest distance between poles, π/3.
        failures.check(f.hasPoleIn(lo, hi) == s.pole, f, lo, hi, [&] { return "pole"; });
        const std::optional<Surd> greatest = f.greatest(lo, hi);
        const std::optional<Surd> least = f.least(lo, hi);
        if (s.pole) {
            ++poles;
            // Beside a pole tg grows without bound both ways, so there is neither a greatest nor a
            // least value.
            failures.check(!greatest && !least, f, lo, hi, [&] { return "bounded across a pole"; });
        } else {
            std::vector<double> candidates = s.values;
            // The grid can pass beside a peak and come out slightly too low, so the exact turning
            // points are added to the candidates.
            for (double x : turningPoints(g, from, to)) candidates.push_back(g.value(x));
            const bool monotone = risingSamples(s.values, true) || risingSamples(s.values, false);
            const double top = std::ranges::max(candidates);
            const double bottom = std::ranges::min(candidates);
            // sin and cos stay within |a| of d. For tg there is no such bound, and infinity makes
            // the comparison with it below hold.
            const double swing =
                g.kind == TrigKind::Tan ? std::numeric_limits<double>::infinity() : std::abs(g.a);
            for (const auto& [engine, sampledValue, curveBound, name] :
                 {std::tuple{greatest, top, g.d + swing, "greatest"},
                  std::tuple{least, bottom, g.d - swing, "least"}}) {
                if (engine) {
                    // The tolerance grows with the value, because tg may be large close to a pole.
                    failures.check(
                        std::abs(engine->toDouble() - sampledValue) < 1e-9 * (1 + std::abs(sampledValue)), f,
                        lo, hi, [&] { return std::string(name) + " " + toText(*engine); });
                    continue;
                }
                // Left open only when the answer is at an end not in the table, or when it takes both
                // ends to tell and one is not: so never with the curve's own peak or trough inside.
                ++tableMisses;
                const bool atLo = std::abs(g.value(from) - sampledValue) < 1e-9;
                const bool atHi = std::abs(g.value(to) - sampledValue) < 1e-9;
                // For sin(x/2) on [0; П/6] the greatest value is sin(π/12) at the right end. That
                // angle is not in the table, so the engine may leave the greatest open, while the
                // least, 0 at the left end, must be found.
                const bool open = (atLo && offTable(lo)) || (atHi && offTable(hi)) ||
                                  (!monotone && (offTable(lo) || offTable(hi)));
                // A peak or trough inside is d ± |a| and needs no table, so leaving it open counts
                // as a failure.
                failures.check(open && std::abs(sampledValue - curveBound) > 1e-9, f, lo, hi,
                               [&] { return std::string(name) + " left open"; });
            }
        }

        // Monotone on the closed segment.
        const bool rises = !s.pole && risingSamples(s.values, true);
        const bool falls = !s.pole && risingSamples(s.values, false);
        failures.check(f.increasesOn(lo, hi) == rises, f, lo, hi, [&] { return "increasesOn"; });
        failures.check(f.decreasesOn(lo, hi) == falls, f, lo, hi, [&] { return "decreasesOn"; });

        // The least period.
        const std::optional<int> sixths = sampledPeriodInSixths(g);
        // Finding no period in the samples counts as a failure too, and the stored number is read
        // only when there is one.
        failures.check(sixths && f.period() == Rational(*sixths, 6), f, lo, hi,
                       [&] { return "period " + piMultipleText(f.period()); });

        // The range: what a period's samples and turning points reach; tg's values beside a pole
        // found from the formula.
        const Range range = f.range();
        if (kind == TrigKind::Tan) {
            // tg has a pole where b(x + c) = π/2, so x = π/2/b - c.
            const double pole = pi / 2 / g.b - g.c;
            const double left = g.value(pole - 1e-7);
            const double right = g.value(pole + 1e-7);
            // Just 1e-7 away from the pole the value differs from d by about |a|/(b·1e-7). The
            // smallest case, a = 1/2 and b = 3, gives about 1.7e6, well over the 1e5 asked for.
            // One side must go up and the other down.
            const bool bothWays = std::max(left, right) > g.d + 1e5 && std::min(left, right) < g.d - 1e5;
            failures.check(range.allReals && bothWays, f, lo, hi, [&] { return "range of tg"; });
        } else {
            const double period = f.period().toDouble() * pi;
            // One period contains each value the curve takes, so a segment from 0 is enough, and
            // the turning points supply the exact bounds.
            std::vector<double> reached = sample(g, 0, period, 100).values;
            for (double x : turningPoints(g, 0, period)) reached.push_back(g.value(x));
            failures.check(
                !range.allReals && std::abs(range.least.toDouble() - std::ranges::min(reached)) < 1e-9 &&
                    std::abs(range.greatest.toDouble() - std::ranges::max(reached)) < 1e-9,
                f, lo, hi,
                [&] { return "range [" + toText(range.least) + "; " + toText(range.greatest) + "]"; });
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // For information only: nothing is checked here, but the counts show how often poles and gaps
    // in the table were really met.
    std::printf("oracle: %d functions, %d segments with a pole, %d extremes left open by the table, %.1f s\n",
                functions, poles, tableMisses, seconds);
}

// Every function of the family up to d: its intervals of monotonicity are maximal and its domain's
// poles are where the sampled denominator vanishes.
TEST(TrigFunctionOracle, FamiliesOfIntervalsAndPolesMatchSampling) {
    for (TrigKind kind : {TrigKind::Sin, TrigKind::Cos, TrigKind::Tan}) {
        // Both signs of a are needed, since a negative one swaps rising and falling. With d fixed
        // at 1 there are 3 × 10 × 4 × 13 = 1560 functions.
        for (Rational a : {Rational(-4), Rational(-3), Rational(-2), Rational(-1), Rational(-1, 2),
                           Rational(1, 2), Rational(1), Rational(2), Rational(3), Rational(4)}) {
            for (Rational b : {Rational(1, 2), Rational(1), Rational(2), Rational(3)}) {
                for (int j = -6; j <= 6; ++j) {
                    const TrigFunction f = trig(kind, a, b, Rational(j, 6), 1);
                    SCOPED_TRACE(f.formulaText());
                    const Sampled g = sampled(f);
                    const PiMultiple period = f.period();
                    for (bool rising : {true, false}) {
                        const auto family = rising ? f.increaseIntervals() : f.decreaseIntervals();
                        // tg with a positive a only rises between its poles, and with a negative a
                        // only falls. The other family does not exist and must be reported as
                        // missing.
                        if (kind == TrigKind::Tan && rising != (a.sign() > 0)) {
                            EXPECT_FALSE(family);
                            continue;
                        }
                        ASSERT_TRUE(family);
                        EXPECT_EQ(family->period, period);
                        EXPECT_EQ(family->open, kind == TrigKind::Tan);
                        const Rational middle = (family->start + family->end) / 2;
                        // The intervals repeat with the period, so one of them is fixed as the
                        // base: its middle lies above -T/2 and at most at T/2. For sin(x), with
                        // period 2 in units of π, the falling interval from 1/2 to 3/2 has its
                        // middle at 1 and is just included.
                        EXPECT_TRUE(-period / 2 < middle && middle <= period / 2) << "base interval";
                        const double s = family->start.toDouble() * pi;
                        const double e = family->end.toDouble() * pi;
                        const double T = period.toDouble() * pi;
                        if (kind == TrigKind::Tan) {
                            EXPECT_EQ(family->end - family->start, period);
                            EXPECT_LT(std::abs(g.denominator(s)), 1e-9);
                            EXPECT_LT(std::abs(g.denominator(e)), 1e-9);
                            // Stays a thousandth of the period away from both ends, which are
                            // poles.
                            const Samples inside = sample(g, s + T / 1000, e - T / 1000, 400);
                            EXPECT_FALSE(inside.pole);
                            EXPECT_TRUE(risingSamples(inside.values, rising));
                        } else {
                            // sin and cos rise for half a period and fall for the other half, and
                            // the ends belong to the interval.
                            EXPECT_EQ(family->end - family->start, period / 2);
                            EXPECT_TRUE(risingSamples(sample(g, s, e, 400).values, rising));
                            // Starting T/24 earlier takes in a stretch beyond the turning point
                            // where the curve runs the other way, so the samples must fail. The
                            // next check does the same at the other end. Together they show that
                            // the interval cannot be made longer.
                            EXPECT_FALSE(risingSamples(sample(g, s - T / 24, e, 400).values, rising))
                                << "maximal";
                            EXPECT_FALSE(risingSamples(sample(g, s, e + T / 24, 400).values, rising))
                                << "maximal";
                        }
                    }
                    const Domain domain = f.domain();
                    if (kind != TrigKind::Tan) {
                        EXPECT_TRUE(domain.allReals);
                        continue;
                    }
                    ASSERT_FALSE(domain.allReals);
                    EXPECT_EQ(domain.step, period);
                    // Of the endlessly many poles the domain names the first that is not negative,
                    // so each function has one representation.
                    EXPECT_TRUE(0 <= domain.pole && domain.pole < domain.step);
                    const double p = domain.pole.toDouble() * pi;
                    const double q = domain.step.toDouble() * pi;
                    EXPECT_LT(std::abs(g.denominator(p)), 1e-9);
                    EXPECT_LT(std::abs(g.denominator(p + q)), 1e-9);
                    // With poles at both ends and none between them, the step is the full distance
                    // between neighbours and not a multiple of it.
                    EXPECT_FALSE(sample(g, p + q / 1000, p + q - q / 1000, 400).pole) << "no pole between";
                }
            }
        }
    }
}

}  // namespace
}  // namespace trigtest
