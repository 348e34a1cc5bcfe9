#include "quiz/VariantBank.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>

#include "quiz/generatedVariant.h"
#include "quiz/quizVariant.h"

namespace trigtest {

namespace {

const std::array<std::string, questionCount> captions = {
    "1. Постройте график функции ",
    "2. Найдите наибольшее значение  этой  функции на отрезке",
    "3. Найдите наименьшее значение этой  функции на отрезке",
    "4. Какой период  у  этой  функции",
    "5. Какой из промежутков является промежутком    возрастания  функции",
    "6. Какой из промежутков является промежутком    убывания  функции",
    "7. Укажите отрезок который является  областью  определения  функции",
    "8. Укажите отрезок который является  областью  значения  функции",
};

Option number(std::int64_t n) { return Surd(n); }
Option pi(const Rational& k) { return PiTimes{k}; }
// [lo·π; hi·π]
Option piSegment(const Rational& lo, const Rational& hi) {
    return IntervalOption{{PiTimes{lo}}, {PiTimes{hi}}};
}
// [lo; hi]
Option numberSegment(const Rational& lo, const Rational& hi) {
    return IntervalOption{{Surd(lo)}, {Surd(hi)}};
}
// (-00; +00)
Option wholeLine() { return IntervalOption{{Infinite{-1}, false}, {Infinite{1}, false}}; }

QuizQuestion onSegment(PiSegment segment, Option first, Option second, Option third) {
    return {segment, {std::move(first), std::move(second), std::move(third)}};
}
QuizQuestion offering(Option first, Option second, Option third) {
    return {std::nullopt, {std::move(first), std::move(second), std::move(third)}};
}

// The five variants as written. Carried as data, where the engine's own would differ from what the
// variant has always shown: the formulas of variants 3 to 5 (and so what speech says for them, in
// words kept as they have always been heard) and the key of variant 5's question 7.
// Built on first use: another file's static may ask for a variant before this file's are made.
const std::array<QuizVariant, variantCount>& models() {
    static const std::array<QuizVariant, variantCount> bank = {{
        {
            .function = {TrigKind::Sin, 2, 1, 0, 1},
            .questions = {{
                onSegment({0, {11, 6}}, number(1), number(2), number(3)),
                onSegment({{-1, 3}, {11, 6}}, number(-1), number(-2), number(-3)),
                offering(pi(1), pi(2), pi(3)),
                offering(piSegment({1, 6}, {1, 3}), piSegment({-3, 2}, -1), piSegment(1, {7, 6})),
                offering(piSegment({11, 6}, 2), piSegment({-1, 6}, 0), piSegment(1, {3, 2})),
                offering(numberSegment(-1, 0), numberSegment(-3, 0), wholeLine()),
                offering(numberSegment(-1, 1), numberSegment(-1, 3), numberSegment(0, 3)),
            }},
        },
        {
            .function = {TrigKind::Cos, 1, 2, 0, 2},
            .questions = {{
                onSegment({{-11, 6}, {-1, 6}}, number(3), number(2), number(1)),
                onSegment({0, {4, 3}}, number(3), number(2), number(1)),
                offering(pi(1), pi(2), pi(3)),
                offering(piSegment({-4, 3}, 2), piSegment({-4, 3}, {-7, 6}), piSegment({-5, 6}, {-1, 2})),
                offering(piSegment(1, {7, 6}), piSegment({1, 2}, 1), piSegment({-11, 6}, -1)),
                offering(numberSegment(-1, 0), numberSegment(-3, 0), wholeLine()),
                offering(numberSegment(-1, 1), numberSegment(1, 3), numberSegment(0, 3)),
            }},
        },
        {
            .function = {TrigKind::Sin, -2, 2, 0, 0},
            .formula = "y= - 2sin(2x)",  // the variant's own spacing
            .spokenFormula = "y= минус 2 синус (2x)",
            .questions = {{
                onSegment({{5, 3}, 2}, number(3), number(2), number(1)),
                onSegment({{1, 6}, {5, 6}}, number(-3), number(-2), number(-1)),
                offering(pi(1), pi(2), pi(3)),
                // The first is written backwards and so is no interval: only the third is one of increase.
                offering(piSegment({5, 6}, -1), piSegment({7, 6}, {3, 2}), piSegment({-5, 3}, {-4, 3})),
                offering(piSegment(0, {1, 2}), piSegment({3, 2}, {5, 3}), piSegment(-1, {-5, 6})),
                offering(wholeLine(), numberSegment(-3, 0), numberSegment(-1, 0)),
                // [-2; 2], the range of -2sin(2x); the old text offered no right answer.
                offering(numberSegment(-1, 4), numberSegment(-2, 2), numberSegment(0, 4)),
            }},
        },
        {
            .function = {TrigKind::Cos, -4, 3, 0, 0},
            .formula = "y= - 4cos(3x)",  // spaced like variant 3's
            .spokenFormula = "y= минус 4 косинус (3x)",
            .questions = {{
                onSegment({0, {2, 3}}, number(4), number(2), number(5)),
                onSegment({{-1, 6}, 0}, number(-3), number(-4), number(-5)),
                offering(pi(2), pi({2, 3}), pi(3)),
                offering(piSegment({5, 6}, 1), piSegment({7, 6}, {3, 2}), piSegment({-5, 3}, {-4, 3})),
                offering(piSegment(0, {1, 6}), piSegment({3, 2}, {5, 3}), piSegment(-1, {-5, 6})),
                offering(wholeLine(), numberSegment(-3, 0), numberSegment(-1, 0)),
                offering(numberSegment(-1, 4), numberSegment(0, 4), numberSegment(-4, 4)),
            }},
        },
        {
            // tg(3x + 2) = tg(3(x + 2/3)): a shift of 2/3 is no rational multiple of π. It stands in
            // at π/4; no answer here hangs on where the poles lie, only on the period π/3 and on the
            // poles being there: each segment asked about is a period long and closed, so holds one.
            .function = {TrigKind::Tan, 1, 3, {1, 4}, 0},
            .shiftInRadians = 2.0 / 3.0,
            .formula = "y= tg(3x+2)",
            .spokenFormula = "y= тангенс (3x плюс 2)",
            .questions = {{
                onSegment({{-1, 6}, {1, 6}}, Statement::DoesNotExist, number(5), number(4)),
                onSegment({{-1, 6}, {1, 6}}, number(4), number(5), Statement::DoesNotExist),
                offering(pi(2), pi({1, 3}), pi(3)),
                offering(Statement::NotIncreasesBetweenPoles, Statement::IncreasesBetweenPoles,
                         Statement::AlwaysDecreases),
                offering(Statement::NeverDecreases, Statement::DecreasesBetweenPoles,
                         Statement::AlwaysIncreases),
                offering(wholeLine(), piSegment({7, 6}, 2), piSegment({-1, 6}, {1, 6})),
                // The whole line in square brackets, as the variant has always written it.
                offering(IntervalOption{{Infinite{-1}, true}, {Infinite{1}, true}}, numberSegment(-5, -5),
                         numberSegment(-4, -4)),
            }},
            // Question 7: the poles are left out of the domain, so none of the three is it, and each
            // segment holds a pole; the key has always marked [-П/6; П/6].
            .keyAsData = {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 3,
                          std::nullopt},
        },
    }};
    return bank;
}

}  // namespace

const std::string& questionCaption(int question) {
    if (question < 1 || question > questionCount) throw std::out_of_range("question number out of range");
    return captions[static_cast<std::size_t>(question - 1)];
}

const QuizVariant& variantModel(int number) {
    if (number < 1 || number > variantCount) throw std::out_of_range("variant number out of range");
    return models()[static_cast<std::size_t>(number - 1)];
}

const Variant& variant(int number) {
    static const std::array<Variant, variantCount> views = [] {
        std::array<Variant, variantCount> derived;
        for (int n = 1; n <= variantCount; ++n)
            derived[static_cast<std::size_t>(n - 1)] = variantModel(n).texts();
        return derived;
    }();
    if (number < 1 || number > variantCount) throw std::out_of_range("variant number out of range");
    return views[static_cast<std::size_t>(number - 1)];
}

QuizVariant anyVariantModel(int number) {
    if (isGeneratedIdentity(number)) return generatedVariant(number);
    return variantModel(number);
}

bool isVariantNumber(long long number) {
    return (number >= 1 && number <= variantCount) || isGeneratedIdentity(number);
}

AnswerKey keyFor(double number) {
    // Compared as doubles first: a NaN or a huge number must not be cast.
    if (number >= firstGeneratedIdentity && number <= lastGeneratedIdentity && number == std::floor(number))
        return generatedVariant(static_cast<int>(number)).key();
    static const std::array<AnswerKey, variantCount> keys = [] {
        std::array<AnswerKey, variantCount> derived;
        for (int n = 1; n <= variantCount; ++n)
            derived[static_cast<std::size_t>(n - 1)] = variantModel(n).key();
        return derived;
    }();
    for (int n = 2; n <= variantCount; ++n) {
        if (number == n) return keys[static_cast<std::size_t>(n - 1)];
    }
    return keys[0];
}

bool isCorrect(const AnswerKey& key, int question, const AnswerSheet& sheet) {
    const int right = key.optionFor(question);
    for (int option = 1; option <= optionsPerQuestion; ++option) {
        if (sheet.ticked(AnswerSheet::checkNoFor(question, option)) != (option == right)) return false;
    }
    return true;
}

}  // namespace trigtest
