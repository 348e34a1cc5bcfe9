#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "quiz/VariantBank.h"
#include "quiz/quizVariant.h"
#include "quiz/testAttempt.h"

namespace trigtest {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double infinity = std::numeric_limits<double>::infinity();

// The function of a variant; the denominator is zero exactly at its poles.
struct Graph {
    const char* formula;  // field 2 of the variant
    double (*value)(double);
    double (*denominator)(double);
};

double noPoles(double) { return 1; }

const std::array<Graph, variantCount> graphs = {{
    {"y = 2sin(x)+1", [](double x) { return 2 * std::sin(x) + 1; }, noPoles},
    {"y = cos(2x)+2", [](double x) { return std::cos(2 * x) + 2; }, noPoles},
    {"y= - 2sin(2x)", [](double x) { return -2 * std::sin(2 * x); }, noPoles},
    {"y= - 4cos(3x)", [](double x) { return -4 * std::cos(3 * x); }, noPoles},
    {"y= tg(3x+2)", [](double x) { return std::tan(3 * x + 2); },
     [](double x) { return std::cos(3 * x + 2); }},
}};

const Graph& graphOf(int number) { return graphs.at(static_cast<std::size_t>(number - 1)); }

// Fine enough that the sampled extremes of these functions are off by far less than valueTolerance.
constexpr double step = 1e-4;
constexpr double valueTolerance = 1e-3;
// Covers at least two periods of every variant's function.
constexpr double windowFrom = -2 * pi;
constexpr double windowTo = 2 * pi;

// The values on a grid of [from, to], endpoints included, cut into the runs between poles. Runs
// of a single point, beside a pole at an end, are dropped unless asked for.
std::vector<std::vector<double>> piecesOn(const Graph& graph, double from, double to,
                                          bool keepSinglePoints = false) {
    const long count = std::max(1L, std::lround(std::ceil((to - from) / step)));
    std::vector<std::vector<double>> pieces(1);
    double lastDenominator = graph.denominator(from);
    for (long i = 0; i <= count; ++i) {
        const double x = from + (to - from) * static_cast<double>(i) / static_cast<double>(count);
        const double denominator = graph.denominator(x);
        if (denominator == 0 || (denominator > 0) != (lastDenominator > 0)) {
            if (!pieces.back().empty()) pieces.emplace_back();
        }
        if (denominator != 0) pieces.back().push_back(graph.value(x));
        lastDenominator = denominator;
    }
    std::erase_if(pieces, [&](const auto& piece) { return piece.size() < (keepSinglePoints ? 1u : 2u); });
    return pieces;
}

// The values on [from, to]; nullopt when a pole lies in it.
std::optional<std::vector<double>> valuesOn(const Graph& graph, double from, double to) {
    auto pieces = piecesOn(graph, from, to, true);
    if (pieces.size() != 1) return std::nullopt;
    return std::move(pieces.front());
}

// Strictly monotone, allowing only rounding noise on the flat ends of a hump.
bool increasing(const std::vector<double>& values) {
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] - values[i - 1] < -1e-12) return false;
    return values.back() > values.front();
}

bool decreasing(std::vector<double> values) {
    for (double& value : values) value = -value;
    return increasing(values);
}

bool near(double value, double expected) { return std::abs(value - expected) < valueTolerance; }

bool isPeriod(const Graph& graph, double period) {
    for (double x = 0; x < 2 * pi; x += 1e-3) {
        // Close to a pole the values are too steep to compare.
        if (std::abs(graph.denominator(x)) < 1e-2 || std::abs(graph.denominator(x + period)) < 1e-2) continue;
        const double value = graph.value(x);
        if (std::abs(graph.value(x + period) - value) > 1e-6 * (1 + std::abs(value))) return false;
    }
    return true;
}

// Any period is a whole multiple of the least one, so only its whole fractions need checking.
bool isLeastPeriod(const Graph& graph, double period) {
    if (!(period > 0) || !isPeriod(graph, period)) return false;
    for (int n = 2; n <= 12; ++n)
        if (isPeriod(graph, period / n)) return false;
    return true;
}

// Number texts: "2", "-3", "П", "2П/3", "-11П/6", and "00" for infinity.
double readNumber(std::string_view text) {
    const std::string_view original = text;
    double sign = 1;
    if (text.starts_with('-') || text.starts_with('+')) {
        if (text.front() == '-') sign = -1;
        text.remove_prefix(1);
    }
    if (text == "00") return sign * infinity;
    const auto readInteger = [&]() -> std::optional<int> {
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc()) return std::nullopt;
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        return value;
    };
    const std::optional<int> written = readInteger();
    const bool timesPi = text.starts_with("П");
    if (timesPi) text.remove_prefix(std::string_view("П").size());
    std::optional<int> denominator = 1;
    if (text.starts_with('/')) {
        text.remove_prefix(1);
        denominator = readInteger();
    }
    if (!text.empty() || (!written && !timesPi) || !denominator || *denominator == 0)
        throw std::invalid_argument("not a number: " + std::string(original));
    const int coefficient = written.value_or(1);
    return sign * coefficient * (timesPi ? pi : 1.0) / *denominator;
}

struct Interval {
    double from;
    double to;
    bool wholeLine() const { return from == -infinity && to == infinity; }
};

// "[a; b]" or "(-00; +00)". "[-00; +00]" is taken as the whole line too: a bracket at infinity
// is only a slip of notation.
Interval readInterval(std::string_view text) {
    const std::size_t separator = text.find("; ");
    if (text.size() < 4 || !(text.front() == '[' || text.front() == '(') ||
        !(text.back() == ']' || text.back() == ')') || separator == text.npos)
        throw std::invalid_argument("not an interval: " + std::string(text));
    return {readNumber(text.substr(1, separator - 1)),
            readNumber(text.substr(separator + 2, text.size() - separator - 3))};
}

// A segment written backwards ("[5П/6; -П]") is no interval, so nothing holds on it.
bool increasesOn(const Graph& graph, const Interval& interval) {
    if (!(interval.from < interval.to)) return false;
    const auto values = valuesOn(graph, interval.from, interval.to);
    return values && increasing(*values);
}

bool decreasesOn(const Graph& graph, const Interval& interval) {
    if (!(interval.from < interval.to)) return false;
    const auto values = valuesOn(graph, interval.from, interval.to);
    return values && decreasing(*values);
}

// The greatest or least value on the interval; none when a pole lies in it (the function runs
// off to infinity there).
std::optional<double> extreme(const Graph& graph, const Interval& interval, bool greatest) {
    const auto values = valuesOn(graph, interval.from, interval.to);
    if (!values) return std::nullopt;
    return greatest ? std::ranges::max(*values) : std::ranges::min(*values);
}

// The domain is the whole line when no pole is met; a bounded segment is the domain only if the
// function is defined on all of it and nowhere beside it.
bool isDomain(const Graph& graph, const Interval& interval) {
    if (interval.wholeLine()) return valuesOn(graph, windowFrom, windowTo).has_value();
    if (!std::isfinite(interval.from) || !std::isfinite(interval.to) || interval.from > interval.to)
        return false;
    if (!valuesOn(graph, interval.from, interval.to)) return false;
    return piecesOn(graph, interval.from - 1, interval.from - step).empty() &&
           piecesOn(graph, interval.to + step, interval.to + 1).empty();
}

// A continuous periodic function takes exactly the values between its least and greatest. One
// with poles is continuous between them and runs off to +∞ and −∞ there, so it takes every value.
bool isRange(const Graph& graph, const Interval& interval) {
    const auto pieces = piecesOn(graph, windowFrom, windowTo);
    double least = infinity;
    double greatest = -infinity;
    for (const auto& piece : pieces) {
        least = std::min(least, std::ranges::min(piece));
        greatest = std::max(greatest, std::ranges::max(piece));
    }
    if (pieces.size() > 1) return interval.wholeLine() && least < -1e3 && greatest > 1e3;
    return near(least, interval.from) && near(greatest, interval.to);
}

// Variant 5 answers questions 5 and 6 in words. What each says, with the statement decided on the
// runs between poles: tg(3x + 2) increases on each of them, but not across a pole, where it falls
// from +∞ to −∞.
using Pieces = std::vector<std::vector<double>>;
bool increasesOnEachPiece(const Pieces& pieces) { return std::ranges::all_of(pieces, increasing); }
bool decreasesOnEachPiece(const Pieces& pieces) { return std::ranges::all_of(pieces, decreasing); }
bool fallsSomewhere(const Pieces& pieces) {
    return std::ranges::any_of(pieces, [](const auto& piece) {
        return std::ranges::adjacent_find(piece, [](double a, double b) { return b - a < -1e-12; }) !=
               piece.end();
    });
}
Pieces joined(const Pieces& pieces) {
    Pieces whole(1);
    for (const auto& piece : pieces) whole.front().insert(whole.front().end(), piece.begin(), piece.end());
    return whole;
}
const std::map<std::string, bool (*)(const Pieces&), std::less<>> wordOptions = {
    // increases on each interval of its domain
    {"Возрастает на отрезке значения", increasesOnEachPiece},
    {"Не возрастает на отрезке значения", [](const Pieces& p) { return !increasesOnEachPiece(p); }},
    // decreases on each interval of its domain
    {"Убывает на отрезке значения", decreasesOnEachPiece},
    // decreases on no interval of its domain
    {"Никогда не убывает", [](const Pieces& p) { return !fallsSomewhere(p); }},
    // x1 < x2 gives f(x1) < f(x2) over the whole domain at once, across poles too
    {"Всегда возрастает", [](const Pieces& p) { return increasesOnEachPiece(joined(p)); }},
    {"Всегда убывает", [](const Pieces& p) { return decreasesOnEachPiece(joined(p)); }},
};

// Fields 4 to 25: three options per question, except that questions 2 and 3 first name their
// interval (fields 3 and 7).
int optionField(int question, int option) {
    if (question == 2) return 3 + option;
    if (question == 3) return 7 + option;
    return 3 * question - 2 + option;
}

bool optionIsTrue(int number, int question, const std::string& text) {
    const Graph& graph = graphOf(number);
    switch (question) {
        case 2:
        case 3: {
            const Interval interval = readInterval(variant(number).field(question == 2 ? 3 : 7));
            const auto value = extreme(graph, interval, question == 2);
            if (text == "Несуществует") return !value;  // "does not exist"
            return value && near(*value, readNumber(text));
        }
        case 4:
            return isLeastPeriod(graph, readNumber(text));
        case 5:
        case 6:
            if (const auto word = wordOptions.find(text); word != wordOptions.end())
                return word->second(piecesOn(graph, windowFrom, windowTo));
            return question == 5 ? increasesOn(graph, readInterval(text))
                                 : decreasesOn(graph, readInterval(text));
        case 7:
            return isDomain(graph, readInterval(text));
        case 8:
            return isRange(graph, readInterval(text));
    }
    throw std::out_of_range("no such question");
}

std::vector<int> trueOptions(int number, int question) {
    std::vector<int> options;
    for (int option = 1; option <= 3; ++option)
        if (optionIsTrue(number, question, variant(number).field(optionField(question, option))))
            options.push_back(option);
    return options;
}

struct KnownContent {
    int variant;
    int question;
    int keyedOption;
};

// Content that offers no true option; the key marks one of them anyway.
const std::vector<KnownContent> withoutTrueOption = {
    // tg(3x + 2) has poles, so its domain is not the whole line, and each offered segment holds one;
    // the key marks [-П/6; П/6].
    {5, 7, 3},
};

const KnownContent* knownWithoutTrueOption(int number, int question) {
    for (const KnownContent& known : withoutTrueOption)
        if (known.variant == number && known.question == question) return &known;
    return nullptr;
}

// The key the maths gives: each question's only true option (0 when there is not exactly one),
// or for known content without one, the option the key marks.
const AnswerKey& trueKey(int number) {
    static std::array<std::optional<AnswerKey>, variantCount> keys;
    std::optional<AnswerKey>& key = keys.at(static_cast<std::size_t>(number - 1));
    if (!key) {
        key.emplace();
        for (int question = 2; question <= questionCount; ++question) {
            const std::vector<int> options = trueOptions(number, question);
            int& entry = key->options[static_cast<std::size_t>(question - 2)];
            entry = options.size() == 1 ? options.front() : 0;
            if (const KnownContent* known = knownWithoutTrueOption(number, question))
                entry = known->keyedOption;
        }
    }
    return *key;
}

class VariantMathsTest : public ::testing::TestWithParam<int> {};

TEST_P(VariantMathsTest, FormulaIsTheFunctionEvaluated) {
    EXPECT_EQ(variant(GetParam()).field(2), graphOf(GetParam()).formula);
}

TEST_P(VariantMathsTest, KeyMarksTheOnlyTrueOption) {
    const int number = GetParam();
    const AnswerKey key = keyFor(number);
    for (int question = 2; question <= questionCount; ++question) {
        std::string offered;
        for (int option = 1; option <= 3; ++option)
            offered +=
                " " + std::to_string(option) + ") " + variant(number).field(optionField(question, option));
        SCOPED_TRACE("variant " + std::to_string(number) + ", question " + std::to_string(question) + ":" +
                     offered);
        const std::vector<int> options = trueOptions(number, question);
        if (const KnownContent* known = knownWithoutTrueOption(number, question)) {
            EXPECT_EQ(options, std::vector<int>{}) << "known to offer no true option";
            EXPECT_EQ(key.optionFor(question), known->keyedOption);
        } else {
            EXPECT_EQ(options, std::vector<int>{key.optionFor(question)});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, VariantMathsTest, ::testing::Range(1, variantCount + 1),
                         [](const auto& testCase) { return "variant" + std::to_string(testCase.param); });

struct NumberCase {
    const char* text;
    double value;
};

class ReadNumberTest : public ::testing::TestWithParam<NumberCase> {};

// The maths above is only as good as its reading of the option texts.
TEST_P(ReadNumberTest, ReadsTheOptionText) {
    EXPECT_DOUBLE_EQ(readNumber(GetParam().text), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, ReadNumberTest,
                         ::testing::Values(NumberCase{"1", 1}, NumberCase{"-3", -3}, NumberCase{"П", pi},
                                           NumberCase{"2П", 2 * pi}, NumberCase{"2П/3", 2 * pi / 3},
                                           NumberCase{"П/3", pi / 3}, NumberCase{"-П/6", -pi / 6},
                                           NumberCase{"-11П/6", -11 * pi / 6}, NumberCase{"+00", infinity},
                                           NumberCase{"-00", -infinity}));

TEST(ReadOptionText, RefusesWhatItCannotRead) {
    for (const char* text : {"", "x", "2x", "П/", "1/0", "-", "Несуществует"})
        EXPECT_THROW(readNumber(text), std::invalid_argument) << text;
    for (const char* text : {"[0, 1]", "0; 1", "[0; 1", "[]"})
        EXPECT_THROW(readInterval(text), std::invalid_argument) << text;
    const Interval whole = readInterval("(-00; +00)");
    EXPECT_TRUE(whole.wholeLine());
    const Interval backwards = readInterval("[5П/6; -П]");
    EXPECT_DOUBLE_EQ(backwards.from, 5 * pi / 6);
    EXPECT_DOUBLE_EQ(backwards.to, -pi);
}

AnswerSheet keySheet(const AnswerKey& key) {
    AnswerSheet sheet;
    for (int question = 2; question <= 8; ++question) {
        sheet.setTicked(AnswerSheet::checkNoFor(question, key.optionFor(question)), true);
    }
    return sheet;
}

class AnswerKeyTest : public ::testing::TestWithParam<int> {};

TEST_P(AnswerKeyTest, AllKeyBoxesScoreEight) {
    const Score score = scoreAnswers(GetParam(), keySheet(trueKey(GetParam())));
    EXPECT_EQ(score.score, 8);
    EXPECT_EQ(score.errors, "");
}

TEST_P(AnswerKeyTest, EachWrongMissingOrExtraTickCostsExactlyThatQuestion) {
    const int number = GetParam();
    const AnswerKey& key = trueKey(number);
    for (int question = 2; question <= 8; ++question) {
        const int right = key.optionFor(question);
        const std::string expectedErrors = std::to_string(question) + ",";
        const int rightBox = AnswerSheet::checkNoFor(question, right);
        for (int option = 1; option <= 3; ++option) {
            if (option == right) continue;
            const int otherBox = AnswerSheet::checkNoFor(question, option);
            SCOPED_TRACE("question " + std::to_string(question) + ", option " + std::to_string(option));

            AnswerSheet wrong = keySheet(key);
            wrong.setTicked(rightBox, false);
            wrong.setTicked(otherBox, true);
            AnswerSheet extra = keySheet(key);
            extra.setTicked(otherBox, true);
            for (const AnswerSheet& sheet : {wrong, extra}) {
                const Score score = scoreAnswers(number, sheet);
                EXPECT_EQ(score.score, 7);
                EXPECT_EQ(score.errors, expectedErrors);
            }
        }
        AnswerSheet none = keySheet(key);
        none.setTicked(rightBox, false);
        const Score score = scoreAnswers(number, none);
        EXPECT_EQ(score.score, 7);
        EXPECT_EQ(score.errors, expectedErrors);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, AnswerKeyTest, ::testing::Range(1, variantCount + 1),
                         [](const auto& testCase) { return "variant" + std::to_string(testCase.param); });

TEST(AnswerKey, VariantOneKeyBoxesAreTheNamedChecks) {
    AnswerSheet sheet;
    for (int box : {3, 4, 8, 10, 15, 18, 20}) sheet.setTicked(box, true);
    EXPECT_EQ(scoreAnswers(1, sheet).score, 8);
}

TEST(AnswerKey, ErrorsListWrongQuestionsInOrder) {
    AnswerSheet sheet = keySheet(trueKey(1));
    sheet.setTicked(AnswerSheet::checkNoFor(3, 1), false);
    sheet.setTicked(AnswerSheet::checkNoFor(6, 1), true);
    const Score score = scoreAnswers(1, sheet);
    EXPECT_EQ(score.score, 6);
    EXPECT_EQ(score.errors, "3,6,");

    const Score blank = scoreAnswers(1, AnswerSheet{});
    EXPECT_EQ(blank.score, 1);
    EXPECT_EQ(blank.errors, "2,3,4,5,6,7,8,");
}

struct KeyForCase {
    double number;
    int keyOf;
};

void PrintTo(const KeyForCase& c, std::ostream* os) { *os << c.number << " -> key of " << c.keyOf; }

class KeyForTest : public ::testing::TestWithParam<KeyForCase> {};

TEST_P(KeyForTest, GivesTheKeyOfItsVariant) {
    const auto& expected = trueKey(GetParam().keyOf).options;
    EXPECT_EQ(keyFor(GetParam().number).options, expected) << "keyFor(" << GetParam().number << ")";
}

INSTANTIATE_TEST_SUITE_P(Numbers, KeyForTest,
                         ::testing::Values(KeyForCase{1, 1}, KeyForCase{2, 2}, KeyForCase{3, 3},
                                           KeyForCase{4, 4}, KeyForCase{5, 5}, KeyForCase{7, 1},
                                           KeyForCase{2.5, 1}, KeyForCase{0, 1}, KeyForCase{-1, 1},
                                           KeyForCase{-3, 1}, KeyForCase{4.999, 1}));

struct TextCase {
    int variant;
    int field;
    std::string text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << "variant " << c.variant << ", Text" << c.field; }

class VariantTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(VariantTextTest, StandsInItsField) {
    EXPECT_EQ(variant(GetParam().variant).field(GetParam().field), GetParam().text);
}

// Corners of the table and the entries most easily shifted by one.
INSTANTIATE_TEST_SUITE_P(Texts, VariantTextTest,
                         ::testing::Values(TextCase{1, 2, "y = 2sin(x)+1"}, TextCase{1, 25, "[0; 3]"},
                                           TextCase{5, 2, "y= tg(3x+2)"}, TextCase{5, 25, "[-4; -4]"},
                                           TextCase{5, 4, "Несуществует"},
                                           TextCase{5, 14, "Не возрастает на отрезке значения"},
                                           TextCase{4, 12, "2П/3"}, TextCase{3, 14, "[5П/6; -П]"},
                                           TextCase{3, 16, "[-5П/3; -4П/3]"}, TextCase{3, 23, "[-1; 4]"},
                                           TextCase{3, 24, "[-2; 2]"}, TextCase{3, 25, "[0; 4]"},
                                           TextCase{2, 3, "[-11П/6; -П/6]"}, TextCase{4, 21, "[-3; 0]"}));

TEST(VariantBank, EveryFieldOfEveryVariantHoldsText) {
    for (int number = 1; number <= 5; ++number) {
        for (int field = 2; field <= 25; ++field) {
            EXPECT_FALSE(variant(number).field(field).empty()) << "variant " << number << ", Text" << field;
        }
    }
}

TEST(VariantBank, CaptionsKeepTheirBlanks) {
    EXPECT_EQ(questionCaption(1), "1. Постройте график функции ");
    EXPECT_EQ(questionCaption(1).back(), ' ');
    EXPECT_EQ(questionCaption(5), "5. Какой из промежутков является промежутком    возрастания  функции");
    EXPECT_EQ(questionCaption(8), "8. Укажите отрезок который является  областью  значения  функции");
    for (int question = 1; question <= 8; ++question) {
        EXPECT_EQ(questionCaption(question).substr(0, 2), std::to_string(question) + ".");
    }
}

TEST(VariantBank, RefusesNumbersOutsideOneToFive) {
    EXPECT_THROW(variant(0), std::out_of_range);
    EXPECT_THROW(variant(6), std::out_of_range);
    EXPECT_THROW(questionCaption(0), std::out_of_range);
    EXPECT_THROW(questionCaption(9), std::out_of_range);
}

struct DrawCase {
    float r;
    int number;
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.r << " -> " << c.number; }

class DrawVariantTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawVariantTest, MapsTheUniformValueToAVariant) {
    const DrawnVariant drawn = drawVariant([r = GetParam().r] { return r; });
    EXPECT_EQ(drawn.number, GetParam().number) << "r = " << GetParam().r;
    EXPECT_EQ(drawn.texts.texts, variant(GetParam().number).texts);
    EXPECT_EQ(drawn.spoken.texts, variantModel(GetParam().number).spokenTexts().texts);
}

// Out-of-range values (a broken source) are clamped rather than indexing past the bank.
INSTANTIATE_TEST_SUITE_P(Sources, DrawVariantTest,
                         ::testing::Values(DrawCase{0.0f, 1}, DrawCase{0.199999f, 1}, DrawCase{0.2f, 2},
                                           DrawCase{0.4f, 3}, DrawCase{0.6f, 4}, DrawCase{0.799999f, 4},
                                           DrawCase{0.8f, 5}, DrawCase{0.999999f, 5}, DrawCase{1.0f, 5},
                                           DrawCase{-0.5f, 1}, DrawCase{7.0f, 5}));

TEST(DrawVariant, TimeOfDaySourceStaysBelowOne) {
    for (int i = 0; i < 1000; ++i) {
        const float r = timeOfDayUniform();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
}

}  // namespace
}  // namespace trigtest
