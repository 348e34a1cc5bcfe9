#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>

#include "quiz/VariantBank.h"
#include "quiz/exactNumber.h"
#include "quiz/trigFunction.h"

namespace trigtest {

// k·π as an option or an interval's end; a type of its own so that it never passes for a number.
struct PiTimes {
    PiMultiple k;

    friend bool operator==(const PiTimes&, const PiTimes&) = default;
};

// −∞ (sign < 0) or +∞, written "-00" and "+00".
struct Infinite {
    int sign = 1;

    friend bool operator==(const Infinite&, const Infinite&) = default;
};

struct IntervalEnd {
    std::variant<Surd, PiTimes, Infinite> value;
    bool closed = true;

    friend bool operator==(const IntervalEnd&, const IntervalEnd&) = default;
};

// "[a; b]", "(a; b)" and the mixed ones, ends as written: a reversed one ("[5П/6; -П]") is kept so,
// and holds nothing. A bracket at an infinite end is only a slip of notation ("[-00; +00]").
struct IntervalOption {
    IntervalEnd lo;
    IntervalEnd hi;

    friend bool operator==(const IntervalOption&, const IntervalOption&) = default;
};

// The options answered in words, each with its one text. What the engine takes them to say:
enum class Statement {
    DoesNotExist,              // "Несуществует": unbounded on the segment, or no such interval
    IncreasesBetweenPoles,     // increases on each interval of its domain
    NotIncreasesBetweenPoles,  // the negation of the one above
    DecreasesBetweenPoles,     // decreases on each interval of its domain
    NeverDecreases,            // decreases on no interval at all
    AlwaysIncreases,           // x1 < x2 gives f(x1) < f(x2) over the whole domain, across poles too
    AlwaysDecreases,
};

// The domain of a tangent, all x but pole + step·n over the integers n: "x ≠ П/6 + Пn/3", "x ≠ Пn/2".
struct ExcludedPoles {
    PiMultiple pole;
    PiMultiple step;

    friend bool operator==(const ExcludedPoles&, const ExcludedPoles&) = default;
};

using Option = std::variant<Surd, PiTimes, IntervalOption, Statement, ExcludedPoles>;

// In the program's notation: "-3", "1+√3/2", "2П/3", "[-П/6; 0]", "(-00; +00)", "Несуществует".
std::string optionText(const Option& option);
// The option as speech says it: "минус 3", "1 плюс √3/2", "2 пи на 3",
// "отрезок от минус пи на 6 до 0", "интервал от минус бесконечности до плюс бесконечности",
// "x не равно пи на 6 плюс пи n на 3".
std::string spokenOption(const Option& option);
// y = a·f(b·(x + c·π)) + d as speech says formulaText(): "y = 2 синус (x) плюс 1".
std::string spokenFormulaText(const TrigFunction& function);

// The segment questions 2 and 3 ask about, in multiples of π.
struct PiSegment {
    PiMultiple lo;
    PiMultiple hi;
};

struct QuizQuestion {
    std::optional<PiSegment> segment;  // questions 2 and 3 only
    std::array<Option, optionsPerQuestion> options;
};

// What the plot is asked to draw: y = a·f(b·(x + c)) + d with c in radians, as the plotter takes it.
struct PlotPreset {
    TrigKind kind = TrigKind::Sin;
    double a = 1;
    double b = 1;
    double c = 0;
    double d = 0;

    friend bool operator==(const PlotPreset&, const PlotPreset&) = default;
};

// One variant as values: its function and its questions 2 to 8, from which the 24 texts and the key
// follow. What the maths cannot give is carried as data, each documented where the variant is written.
struct QuizVariant {
    // The function the engine answers for.
    TrigFunction function;
    // Set when the variant's own shift is no rational multiple of π (variant 5's tg(3x + 2) =
    // tg(3(x + 2/3))): then function.c only stands in for it, at a nearby multiple of π, and may do so
    // only where no answer hangs on where the poles lie. The plot takes this one.
    std::optional<double> shiftInRadians{};
    // The formula as shown when it is not formulaText()'s.
    std::optional<std::string> formula{};
    // What a screen reader says for such a formula: a shown text carried as data has no value to be
    // spoken from. Required with formula (spokenTexts() throws std::logic_error without it).
    std::optional<std::string> spokenFormula{};
    std::array<QuizQuestion, boxedQuestionCount> questions{};  // questions 2 to 8
    // The keyed option (1 to 3) of a question whose options the engine finds none or several of true.
    std::array<std::optional<int>, boxedQuestionCount> keyAsData{};

    const QuizQuestion& question(int number) const;

    std::string formulaText() const;
    // The 24 texts in Variant's order.
    Variant texts() const;
    // What a screen reader says for each of the 24 texts, in the same order (read with field()),
    // worded from the values: the function, each segment and each option. The words are those
    // spokenForm() gives for the shown texts.
    Variant spokenTexts() const;

    // Whether the engine finds option 1 to 3 of question 2 to 8 true of the function.
    bool engineFinds(int question, int option) const;
    // For each question the one option the engine finds true; 0 where it finds none or several.
    AnswerKey engineKey() const;
    // The engine's key with the key carried as data in its place; std::logic_error for a question
    // left with no key by either.
    AnswerKey key() const;

    PlotPreset plotPreset() const;
};

}  // namespace trigtest
