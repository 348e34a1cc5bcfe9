/*
 * Turns a variant held as exact values into its texts, its answer key and its plot settings. The
 * shown and the spoken texts take the same walk through the questions in textsOf() and differ only
 * in the functions that word a formula, a segment and an option. The key is worked out rather than
 * stored: engineFinds() puts one option to the check for its question, engineKey() keeps a
 * question's answer when exactly one option passes, and key() lays the key carried as data over
 * that. The checks compare exact multiples of π and surds, so no rounding can change an answer;
 * doubles appear only in plotPreset().
 */
#include "quiz/quizVariant.h"

#include <numbers>
#include <stdexcept>
#include <vector>

namespace trigtest {

namespace {

// Inherits the call operator of each lambda given, so that std::visit picks one by the type the
// variant holds. The template arguments are deduced from the braces, which for an aggregate like
// this needs C++20.
template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

// The switch has no default, so a compiler can warn when a new statement has no text. The throw is
// reached only by a value outside the enumerators.
std::string statementText(Statement statement) {
    switch (statement) {
        case Statement::DoesNotExist:
            return "Несуществует";
        case Statement::IncreasesBetweenPoles:
            return "Возрастает на отрезке значения";
        case Statement::NotIncreasesBetweenPoles:
            return "Не возрастает на отрезке значения";
        case Statement::DecreasesBetweenPoles:
            return "Убывает на отрезке значения";
        case Statement::NeverDecreases:
            return "Никогда не убывает";
        case Statement::AlwaysIncreases:
            return "Всегда возрастает";
        case Statement::AlwaysDecreases:
            return "Всегда убывает";
    }
    throw std::invalid_argument("no such statement");
}

// An infinite end is split by sign < 0 alone, as in isInfinite(), so a sign of 0 would read as
// "+00" in both.
std::string endText(const IntervalEnd& end) {
    return std::visit(Overloaded{[](const Surd& x) { return toText(x); },
                                 [](const PiTimes& x) { return piMultipleText(x.k); },
                                 [](const Infinite& x) { return std::string(x.sign < 0 ? "-00" : "+00"); }},
                      end.value);
}

std::string segmentText(const PiSegment& segment) {
    return "[" + piMultipleText(segment.lo) + "; " + piMultipleText(segment.hi) + "]";
}

// Only the side is compared, not the stored number: signs -1 and -5 are the same infinity here. A
// finite end gives false through the null pointer.
bool isInfinite(const IntervalEnd& end, int sign) {
    const auto* infinite = std::get_if<Infinite>(&end.value);
    return infinite && (infinite->sign < 0) == (sign < 0);
}

// The order of the ends counts, so "(+00; -00)" is not the whole line. The brackets are not looked
// at.
bool isWholeLine(const IntervalOption& interval) {
    return isInfinite(interval.lo, -1) && isInfinite(interval.hi, 1);
}

// An end as a point x = k·π; nullopt for ±∞ and for a number other than 0, which is no rational
// multiple of π and so cannot be placed exactly against the function's turning points and poles.
std::optional<PiMultiple> asPoint(const IntervalEnd& end) {
    if (const auto* pi = std::get_if<PiTimes>(&end.value)) return pi->k;
    // The number 0 is the point 0·π, so an interval such as "[0; П/2]" can be placed whichever of
    // the two types holds its zero.
    if (const auto* number = std::get_if<Surd>(&end.value); number && number->sign() == 0) return Rational(0);
    return std::nullopt;
}

// A value of the function against an interval's end: k·π is a number only for k = 0.
bool equalsValue(const std::variant<Surd, PiTimes, Infinite>& written, const Surd& value) {
    if (const auto* number = std::get_if<Surd>(&written)) return *number == value;
    if (const auto* pi = std::get_if<PiTimes>(&written)) return pi->k.sign() == 0 && value.sign() == 0;
    return false;
}

// Strictly monotone on the interval; on an unbounded one no function of the family is.
bool monotoneOn(const TrigFunction& f, const IntervalOption& interval, bool rising) {
    // Both ends must be placed before they are compared. A reversed interval or a single point
    // fails lo < hi, which is how "[5П/6; -П]" comes to hold nothing.
    const std::optional<PiMultiple> lo = asPoint(interval.lo);
    const std::optional<PiMultiple> hi = asPoint(interval.hi);
    if (!lo || !hi || !(*lo < *hi)) return false;
    // sin and cos are continuous: an open end changes nothing.
    const bool closed = interval.lo.closed && interval.hi.closed;
    // Only a tangent with at least one open end goes on from here; a closed interval needs no care
    // about which end may touch a pole.
    if (closed || f.kind != TrigKind::Tan) return rising ? f.increasesOn(*lo, *hi) : f.decreasesOn(*lo, *hi);
    // tg: within one interval between poles, an open end allowed on a pole.
    const std::optional<PeriodicInterval> family = rising ? f.increaseIntervals() : f.decreaseIntervals();
    if (!family) return false;
    // Finds the last pole at or before lo. With a family starting at -1/2 and period 1, lo = 3/4
    // gives (3/4 + 1/2) / 1 = 5/4, floor 1, so the pole is 1/2; lo = -1/2 gives floor 0 and the
    // pole is lo itself.
    const PiMultiple pole =
        family->start + Rational(((*lo - family->start) / family->period).floor()) * family->period;
    const PiMultiple nextPole = pole + family->period;
    // The floor above guarantees pole <= lo, so when pole < lo is false, lo lies on the pole and
    // must be open. With poles at -1/2 and 1/2, "(-П/2; П/2)" passes, "(-П/2; П/2]" fails, and an
    // interval reaching past 1/2 fails because it crosses a pole.
    return (pole < *lo || !interval.lo.closed) &&
           (*hi < nextPole || (*hi == nextPole && !interval.hi.closed));
}

// The intervals of increase (decrease) are whole intervals of the domain: from pole to pole.
bool monotoneBetweenPoles(const TrigFunction& f, bool rising) {
    // sin and cos are ruled out by their domain, so for them IncreasesBetweenPoles is false and
    // its negation true.
    const std::optional<PeriodicInterval> family = rising ? f.increaseIntervals() : f.decreaseIntervals();
    return family && !f.domain().allReals && family->end - family->start == family->period;
}

// One interval of increase (decrease) holds the whole domain.
bool monotoneEverywhere(const TrigFunction& f, bool rising) {
    // A tangent fails on its domain even when it rises on each interval: π/4 < 3π/4, yet tg falls
    // from 1 to -1 between these two points.
    const std::optional<PeriodicInterval> family = rising ? f.increaseIntervals() : f.decreaseIntervals();
    return family && f.domain().allReals && family->end - family->start >= family->period;
}

// What a statement says in questions 5 and 6; of the others only 2 and 3 take one, "Несуществует".
bool statementHolds(const TrigFunction& f, int question, Statement statement) {
    switch (statement) {
        case Statement::DoesNotExist:
            // The question number matters to this statement alone: 5 asks about increase, and any
            // other number is read as asking about decrease.
            return !(question == 5 ? f.increaseIntervals() : f.decreaseIntervals());
        case Statement::IncreasesBetweenPoles:
            return monotoneBetweenPoles(f, true);
        case Statement::NotIncreasesBetweenPoles:
            return !monotoneBetweenPoles(f, true);
        case Statement::DecreasesBetweenPoles:
            return monotoneBetweenPoles(f, false);
        // Weaker than AlwaysIncreases: a rising tangent has no interval of decrease and so meets
        // this one, though it does not increase across its poles.
        case Statement::NeverDecreases:
            return !f.decreaseIntervals();
        case Statement::AlwaysIncreases:
            return monotoneEverywhere(f, true);
        case Statement::AlwaysDecreases:
            return monotoneEverywhere(f, false);
    }
    return false;
}

bool extremeIs(const TrigFunction& f, const PiSegment& segment, bool greatest, const Option& option) {
    const std::optional<Surd> value =
        greatest ? f.greatest(segment.lo, segment.hi) : f.least(segment.lo, segment.hi);
    // This must come before the test for a missing value, which would turn "Несуществует" down
    // just where it can be true. A missing value alone is not enough either: the segment must also
    // contain a pole.
    if (const auto* statement = std::get_if<Statement>(&option))
        return *statement == Statement::DoesNotExist && !value && f.hasPoleIn(segment.lo, segment.hi);
    if (!value) return false;
    if (const auto* number = std::get_if<Surd>(&option)) return *number == *value;
    if (const auto* pi = std::get_if<PiTimes>(&option)) return pi->k.sign() == 0 && value->sign() == 0;
    return false;
}

// No function of the family has a bounded domain, nor one with a gap that is an interval. Two
// families of poles are the same when their steps are and one pole is the other's plus steps.
bool isDomain(const TrigFunction& f, const Option& option) {
    const Domain domain = f.domain();
    // The domain is tested first, so the division is reached only for a function that has poles.
    // With a pole at 1/6 and step 1/2, an option with pole 2/3 gives (2/3 - 1/6) / (1/2) = 1 and
    // is the same family; pole 1/3 gives 1/3 and is not.
    if (const auto* poles = std::get_if<ExcludedPoles>(&option))
        return !domain.allReals && poles->step == domain.step &&
               ((poles->pole - domain.pole) / domain.step).isInteger();
    const auto* interval = std::get_if<IntervalOption>(&option);
    return interval && isWholeLine(*interval) && domain.allReals;
}

// For y = 2 sin x + 1 the range is [-1; 3], so "[-1; 3]" holds while "(-1; 3)" and "[3; -1]" do
// not. The least and greatest values are read only when the range is bounded.
bool isRange(const TrigFunction& f, const Option& option) {
    const auto* interval = std::get_if<IntervalOption>(&option);
    if (!interval) return false;
    const Range range = f.range();
    if (range.allReals) return isWholeLine(*interval);
    // The range of sin and cos is closed.
    return interval->lo.closed && interval->hi.closed && equalsValue(interval->lo.value, range.least) &&
           equalsValue(interval->hi.value, range.greatest);
}

// Questions come in pairs that share a check: 2 asks for the greatest value and 3 for the least, 5
// for increase and 6 for decrease. An option of a type the question cannot use is simply false;
// only an unknown question number throws.
bool holds(const TrigFunction& f, int question, const QuizQuestion& asked, const Option& option) {
    switch (question) {
        case 2:
        case 3:
            return asked.segment && extremeIs(f, *asked.segment, question == 2, option);
        case 4: {
            // The match is exact, so a multiple of the period is not accepted as the period, and
            // neither is a plain number.
            const auto* pi = std::get_if<PiTimes>(&option);
            return pi && pi->k == f.period();
        }
        case 5:
        case 6:
            if (const auto* statement = std::get_if<Statement>(&option))
                return statementHolds(f, question, *statement);
            if (const auto* interval = std::get_if<IntervalOption>(&option))
                return monotoneOn(f, *interval, question == 5);
            return false;
        case 7:
            return isDomain(f, option);
        case 8:
            return isRange(f, option);
    }
    throw std::out_of_range("question number out of range");
}

// Speech says signs as words and π as "пи", "n пи на d"; the rest of a number as it is written.
std::string signWord(int sign) { return sign < 0 ? "минус" : "плюс"; }

std::string spokenRational(const Rational& value) {
    return (value.sign() < 0 ? signWord(-1) + " " : "") + toText(value.abs());
}

// The root is worded from its absolute coefficient and its sign is said apart. 1 - √3/2 becomes "1
// минус √3/2", and with no rational part -√3/2 becomes "минус √3/2".
std::string spokenSurd(const Surd& value) {
    if (value.isRational()) return spokenRational(value.rationalPart());
    const int rootSign = value.rootCoefficient().sign();
    const std::string root = toText(Surd(0, value.rootCoefficient().abs(), value.radicand()));
    if (value.rationalPart().sign() == 0) return (rootSign < 0 ? signWord(-1) + " " : "") + root;
    return spokenRational(value.rationalPart()) + " " + signWord(rootSign) + " " + root;
}

// A numerator of 1 is left unsaid: -2/3 gives "минус 2 пи на 3" and 1/6 gives "пи на 6". Zero
// returns early, as it would otherwise be said as "0 пи".
std::string spokenPi(const PiMultiple& k) {
    if (k.sign() == 0) return "0";
    const Rational magnitude = k.abs();
    std::string words = k.sign() < 0 ? signWord(-1) + " " : "";
    if (magnitude.numerator() != 1) words += std::to_string(magnitude.numerator()) + " ";
    words += "пи";
    if (!magnitude.isInteger()) words += " на " + std::to_string(magnitude.denominator());
    return words;
}

// An interval's ends are said "от ... до ...", so infinity is in the genitive.
std::string spokenEnd(const IntervalEnd& end) {
    return std::visit(Overloaded{[](const Surd& x) { return spokenSurd(x); },
                                 [](const PiTimes& x) { return spokenPi(x.k); },
                                 [](const Infinite& x) { return signWord(x.sign) + " бесконечности"; }},
                      end.value);
}

// Speech drops brackets, so the kind of interval is said instead.
std::string spokenInterval(const IntervalEnd& lo, const IntervalEnd& hi) {
    const char* kind = lo.closed && hi.closed     ? "отрезок"
                       : !lo.closed && !hi.closed ? "интервал"
                                                  : "полуинтервал";
    return std::string(kind) + " от " + spokenEnd(lo) + " до " + spokenEnd(hi);
}

// The step of the poles with its n: "Пn", "2Пn", "Пn/3" (words: "пи n", "2 пи n", "пи n на 3").
std::string stepText(const PiMultiple& step) {
    // A step is expected to be positive, since no sign is handled here: 2/3 gives "2Пn/3" and 1/3
    // gives "Пn/3". spokenStep() follows the same cases and must change with it.
    std::string text = step.numerator() == 1 ? "" : std::to_string(step.numerator());
    text += "Пn";
    if (!step.isInteger()) text += "/" + std::to_string(step.denominator());
    return text;
}

std::string spokenStep(const PiMultiple& step) {
    std::string words = step.numerator() == 1 ? "" : std::to_string(step.numerator()) + " ";
    words += "пи n";
    if (!step.isInteger()) words += " на " + std::to_string(step.denominator());
    return words;
}

// A pole at 0 is dropped together with its plus, leaving "x ≠ Пn/2" rather than a sum that starts
// with 0.
std::string excludedText(const ExcludedPoles& poles) {
    return "x ≠ " + (poles.pole.sign() == 0 ? "" : piMultipleText(poles.pole) + " + ") + stepText(poles.step);
}

std::string spokenExcluded(const ExcludedPoles& poles) {
    return "x не равно " + (poles.pole.sign() == 0 ? "" : spokenPi(poles.pole) + " плюс ") +
           spokenStep(poles.step);
}

// The ends keep IntervalEnd's default of closed, so a segment is always said as "отрезок".
std::string spokenSegment(const PiSegment& segment) {
    return spokenInterval({PiTimes{segment.lo}}, {PiTimes{segment.hi}});
}

std::string functionName(TrigKind kind) {
    switch (kind) {
        case TrigKind::Sin:
            return "синус";
        case TrigKind::Cos:
            return "косинус";
        case TrigKind::Tan:
            return "тангенс";
    }
    throw std::invalid_argument("no such function");
}

// As formulaText() writes the argument, with the shift's sign and π in words: "3(x минус пи на 4)/2".
std::string spokenArgument(const TrigFunction& f) {
    std::string variable = "x";
    if (f.c.sign() != 0) variable += " " + signWord(f.c.sign()) + " " + spokenPi(f.c.abs());
    // With b = 1 there is no factor to set apart, so the sum gets no brackets of its own;
    // spokenFormulaText() puts the whole argument in brackets anyway.
    if (f.b == 1) return variable;
    if (f.c.sign() != 0) variable = "(" + variable + ")";
    std::string words = f.b.numerator() == 1 ? "" : std::to_string(f.b.numerator());
    words += variable;
    if (!f.b.isInteger()) words += "/" + std::to_string(f.b.denominator());
    return words;
}

// The 24 texts in Variant's order, each made by the given words for a formula, a segment, an option.
template <typename Segment, typename Each>
Variant textsOf(const QuizVariant& model, std::string formula, Segment segment, Each option) {
    Variant view;
    const auto put = [&](int textNo, std::string text) {
        // Texts are numbered from 2, so text 2, the formula, goes to index 0. at() throws for a
        // number beyond the array instead of writing outside it.
        view.texts.at(static_cast<std::size_t>(textNo - 2)) = std::move(text);
    };
    put(2, std::move(formula));
    for (int number = firstBoxedQuestion; number <= questionCount; ++number) {
        const QuizQuestion& asked = model.question(number);
        // A text number of 0 means that the question shows no segment. Where there is one, its
        // absence has to throw before the dereference.
        if (const int textNo = Variant::intervalTextNo(number); textNo != 0) {
            if (!asked.segment) throw std::logic_error("question 2 and 3 need a segment");
            put(textNo, segment(*asked.segment));
        }
        for (int each = 1; each <= optionsPerQuestion; ++each)
            put(Variant::optionTextNo(number, each),
                option(asked.options.at(static_cast<std::size_t>(each - 1))));
    }
    return view;
}

}  // namespace

// Takes the same alternatives as optionText(): a type added to Option needs its wording in both.
std::string spokenOption(const Option& option) {
    return std::visit(Overloaded{[](const Surd& x) { return spokenSurd(x); },
                                 [](const PiTimes& x) { return spokenPi(x.k); },
                                 [](const IntervalOption& x) { return spokenInterval(x.lo, x.hi); },
                                 // Plain words, said as written.
                                 [](Statement x) { return statementText(x); },
                                 [](const ExcludedPoles& x) { return spokenExcluded(x); }},
                      option);
}

std::string spokenFormulaText(const TrigFunction& function) {
    // The wording works on the normalised function, as spokenArgument() has no words for a
    // negative b.
    const TrigFunction f = function.normalised();
    std::string words = "y = ";
    // A factor of 1 is left out and -1 leaves only its sign: y = -sin(x) + 1 is said as "y = минус
    // синус (x) плюс 1".
    if (f.a == -1)
        words += signWord(-1) + " ";
    else if (f.a != 1)
        words += spokenRational(f.a) + " ";
    words += functionName(f.kind) + " (" + spokenArgument(f) + ")";
    if (f.d.sign() != 0) words += " " + signWord(f.d.sign()) + " " + toText(f.d.abs());
    return words;
}

std::string optionText(const Option& option) {
    return std::visit(Overloaded{[](const Surd& x) { return toText(x); },
                                 [](const PiTimes& x) { return piMultipleText(x.k); },
                                 [](const IntervalOption& x) {
                                     return (x.lo.closed ? "[" : "(") + endText(x.lo) + "; " + endText(x.hi) +
                                            (x.hi.closed ? "]" : ")");
                                 },
                                 [](Statement x) { return statementText(x); },
                                 [](const ExcludedPoles& x) { return excludedText(x); }},
                      option);
}

const QuizQuestion& QuizVariant::question(int number) const {
    // The check has to precede the subtraction: a number below 2 would turn into a huge unsigned
    // index. Question 2 is at index 0 and question 8 at index 6.
    if (number < firstBoxedQuestion || number > questionCount)
        throw std::out_of_range("question number out of range");
    return questions[static_cast<std::size_t>(number - firstBoxedQuestion)];
}

std::string QuizVariant::formulaText() const { return formula ? *formula : function.formulaText(); }

Variant QuizVariant::texts() const { return textsOf(*this, formulaText(), segmentText, optionText); }

Variant QuizVariant::spokenTexts() const {
    // Without this check the next statement would dereference an empty optional, as the formula
    // alone decides that spokenFormula is used.
    if (formula && !spokenFormula) throw std::logic_error("a formula carried as data needs its spoken form");
    return textsOf(*this, formula ? *spokenFormula : spokenFormulaText(function), spokenSegment,
                   spokenOption);
}

// Both numbers are checked: question() throws for the first, and option 0 wraps to a huge index
// that at() rejects with std::out_of_range.
bool QuizVariant::engineFinds(int number, int option) const {
    const QuizQuestion& asked = question(number);
    return holds(function, number, asked, asked.options.at(static_cast<std::size_t>(option - 1)));
}

AnswerKey QuizVariant::engineKey() const {
    AnswerKey key{};
    for (int number = firstBoxedQuestion; number <= questionCount; ++number) {
        std::vector<int> found;
        for (int option = 1; option <= optionsPerQuestion; ++option)
            if (engineFinds(number, option)) found.push_back(option);
        // Two true options count for no more than none: if options 1 and 3 both pass, the entry is
        // 0 and key() needs the answer from keyAsData.
        key.options[static_cast<std::size_t>(number - firstBoxedQuestion)] =
            found.size() == 1 ? found.front() : 0;
    }
    return key;
}

AnswerKey QuizVariant::key() const {
    AnswerKey key = engineKey();
    for (std::size_t i = 0; i < key.options.size(); ++i) {
        // Data wins even where the engine found exactly one option. The range check comes after
        // it, so a 0 from the engine is accepted only once data has replaced it, and data outside
        // 1 to 3 is refused as well.
        if (keyAsData[i]) key.options[i] = *keyAsData[i];
        if (key.options[i] < 1 || key.options[i] > 3)
            throw std::logic_error("question " + std::to_string(i + 2) + " has no key");
    }
    return key;
}

PlotPreset QuizVariant::plotPreset() const {
    // function.c counts in multiples of π, so 1/4 becomes about 0.785 radians. A shift given in
    // radians is used as it is and must not be multiplied by π again.
    const double c = shiftInRadians ? *shiftInRadians : function.c.toDouble() * std::numbers::pi;
    return {function.kind, function.a.toDouble(), function.b.toDouble(), c, function.d.toDouble()};
}

}  // namespace trigtest
