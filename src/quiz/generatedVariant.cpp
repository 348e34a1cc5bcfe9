#include "quiz/generatedVariant.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace trigtest {

namespace {

// SplitMix64 and rejection sampling, integers only: the same identity must draw the same variant
// on every compiler and system, which no std:: distribution promises.
class Draw {
public:
    explicit Draw(int identity) : m_state(0x7472696774657374ULL ^ static_cast<std::uint64_t>(identity)) {}

    // Uniform in [0; n), n > 0.
    int below(int n) {
        const auto bound = static_cast<std::uint64_t>(n);
        const std::uint64_t limit =
            std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % bound;
        std::uint64_t x = next();
        while (x >= limit) x = next();
        return static_cast<int>(x % bound);
    }
    // Uniform in [lo; hi].
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool oneIn(int n) { return below(n) == 0; }

    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items.at(static_cast<std::size_t>(below(static_cast<int>(items.size()))));
    }
    template <typename T>
    void shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[static_cast<std::size_t>(below(static_cast<int>(i)))]);
    }

private:
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    std::uint64_t m_state;
};

// Every x the variant names is a multiple of π/6 in [−2π; 2π]: sixths from −12 to 12.
constexpr int gridSteps = 6;
constexpr int gridEnd = 12;

Rational grid(int sixths) { return {sixths, gridSteps}; }
Rational gridDown(const Rational& x) { return grid(static_cast<int>((x * gridSteps).floor())); }
Rational gridUp(const Rational& x) { return grid(static_cast<int>((x * gridSteps).ceil())); }
const Rational& lowest() {
    static const Rational value = grid(-gridEnd);
    return value;
}
const Rational& highest() {
    static const Rational value = grid(gridEnd);
    return value;
}

Option numeric(const Surd& value) { return value; }
Option piInterval(const Rational& lo, const Rational& hi, bool open = false) {
    return IntervalOption{{PiTimes{lo}, !open}, {PiTimes{hi}, !open}};
}
Option numberSegment(const Rational& lo, const Rational& hi) {
    return IntervalOption{{Surd(lo)}, {Surd(hi)}};
}
Option wholeLine() { return IntervalOption{{Infinite{-1}, false}, {Infinite{1}, false}}; }

Rational reduced(const Rational& x, const Rational& m) { return x - Rational((x / m).floor()) * m; }

// The poles of tg in the form the option writes them: the base pole in [0; step).
Option poles(const TrigFunction& f) {
    const Domain domain = f.domain();
    return ExcludedPoles{domain.pole, domain.step};
}

struct Piece {
    Rational lo;
    Rational hi;
};

// The pieces of the family's intervals that lie in [−2π; 2π], shrunk to the grid; the ends of an
// open family (tg's poles) are left out.
std::vector<Piece> piecesInside(const PeriodicInterval& family) {
    std::vector<Piece> pieces;
    const Rational step(1, gridSteps);
    const std::int64_t first = ((lowest() - family.end) / family.period).floor();
    const std::int64_t last = ((highest() - family.start) / family.period).ceil();
    for (std::int64_t n = first; n <= last; ++n) {
        const Rational start = family.start + Rational(n) * family.period;
        const Rational end = family.end + Rational(n) * family.period;
        Rational lo = gridUp(std::max(start, lowest()));
        Rational hi = gridDown(std::min(end, highest()));
        if (family.open && lo == start) lo += step;
        if (family.open && hi == end) hi -= step;
        if (lo < hi) pieces.push_back({lo, hi});
    }
    return pieces;
}

// The whole open intervals between two poles that lie in [−2π; 2π] with both poles on the grid.
std::vector<Piece> openIntervalsInside(const PeriodicInterval& family) {
    std::vector<Piece> pieces;
    if (!family.open || gridDown(family.start) != family.start || gridDown(family.end) != family.end)
        return pieces;
    const std::int64_t first = ((lowest() - family.start) / family.period).ceil();
    for (std::int64_t n = first;; ++n) {
        const Rational start = family.start + Rational(n) * family.period;
        const Rational end = family.end + Rational(n) * family.period;
        if (end > highest()) break;
        pieces.push_back({start, end});
    }
    return pieces;
}

// A whole piece or, as often, a part of it at least π/6 long.
std::optional<Option> drawnInterval(Draw& draw, const std::vector<Piece>& pieces) {
    if (pieces.empty()) return std::nullopt;
    const Piece& piece = draw.pick(pieces);
    if (draw.oneIn(2)) return piInterval(piece.lo, piece.hi);
    const int length = static_cast<int>(((piece.hi - piece.lo) * gridSteps).floor());
    const int from = draw.below(length);
    const int to = draw.between(from + 1, length);
    return piInterval(piece.lo + grid(from), piece.lo + grid(to));
}

// An interval of increase (rising) or decrease of f, drawn; nullopt when it has none in [−2π; 2π].
std::optional<Option> monotoneInterval(Draw& draw, const TrigFunction& f, bool rising) {
    const std::optional<PeriodicInterval> family = rising ? f.increaseIntervals() : f.decreaseIntervals();
    if (!family) return std::nullopt;
    const std::vector<Piece> open = openIntervalsInside(*family);
    if (!open.empty() && draw.oneIn(2)) {
        const Piece& piece = draw.pick(open);
        return piInterval(piece.lo, piece.hi, true);
    }
    return drawnInterval(draw, piecesInside(*family));
}

// A segment about a point where f turns or has a pole, holding it.
std::optional<Option> across(Draw& draw, const PeriodicInterval& family) {
    std::vector<Rational> points;
    const std::int64_t first = ((lowest() - family.end) / family.period).floor();
    const std::int64_t last = ((highest() - family.start) / family.period).ceil();
    for (std::int64_t n = first; n <= last; ++n) {
        const Rational end = family.end + Rational(n) * family.period;
        if (lowest() < end && end < highest()) points.push_back(end);
    }
    if (points.empty()) return std::nullopt;
    const Rational& point = draw.pick(points);
    const Rational lo = std::max(gridDown(point) - grid(draw.below(2)), lowest());
    const Rational hi = std::min(gridUp(point) + grid(draw.below(2)), highest());
    if (!(lo < point && point < hi)) return std::nullopt;
    return piInterval(lo, hi);
}

// The function with one of a student's slips in it.
TrigFunction withShift(TrigFunction f, const Rational& c) {
    f.c = c;
    return f;
}
TrigFunction withScale(TrigFunction f, const Rational& b) {
    f.b = b;
    return f;
}
TrigFunction withSign(TrigFunction f) {
    f.a = -f.a;
    return f;
}

class Builder {
public:
    Builder(Draw& draw, const TrigFunction& f) : m_draw(draw) { m_model.function = f; }

    const TrigFunction& f() const { return m_model.function; }

    // Puts the right option at a drawn place among two wrong ones that the engine finds false, each
    // text differing from the others; false when fewer than two such wrong ones are offered or the
    // engine does not find the right one true.
    bool ask(int number, std::optional<PiSegment> segment, const Option& right,
             std::vector<std::optional<Option>> wrong) {
        QuizQuestion& asked = m_model.questions[static_cast<std::size_t>(number - firstBoxedQuestion)];
        asked.segment = segment;
        std::vector<Option> chosen;
        std::vector<std::string> texts{optionText(right)};
        m_draw.shuffle(wrong);
        for (const std::optional<Option>& option : wrong) {
            if (!option || chosen.size() == 2) continue;
            std::string text = optionText(*option);
            if (std::find(texts.begin(), texts.end(), text) != texts.end()) continue;
            asked.options[0] = *option;
            if (m_model.engineFinds(number, 1)) continue;
            chosen.push_back(*option);
            texts.push_back(std::move(text));
        }
        if (chosen.size() != 2) return false;
        const int place = m_draw.below(optionsPerQuestion);
        std::size_t next = 0;
        for (int i = 0; i < optionsPerQuestion; ++i)
            asked.options[static_cast<std::size_t>(i)] = i == place ? right : chosen[next++];
        m_key.options[static_cast<std::size_t>(number - firstBoxedQuestion)] = place + 1;
        return m_model.engineFinds(number, place + 1);
    }

    Draw& draw() { return m_draw; }
    const QuizVariant& model() const { return m_model; }
    const AnswerKey& intended() const { return m_key; }

private:
    Draw& m_draw;
    QuizVariant m_model;
    AnswerKey m_key{};
};

// Questions 2 and 3: the greatest (least) value on a segment whose ends are in the table.
bool askExtreme(Builder& builder, int number) {
    const TrigFunction& f = builder.f();
    Draw& draw = builder.draw();
    const bool greatest = number == 2;
    const bool tangent = f.kind == TrigKind::Tan;
    // One tangent segment in three holds a pole.
    const bool wantPole = tangent && draw.oneIn(3);
    for (int tries = 0; tries < 60; ++tries) {
        const int from = draw.between(-gridEnd, gridEnd - 1);
        const int to = draw.between(from + 1, std::min(gridEnd, from + (tangent ? 6 : 12)));
        const PiSegment segment{grid(from), grid(to)};
        if (f.hasPoleIn(segment.lo, segment.hi) != wantPole) continue;
        const std::optional<Surd> lo = f.value(segment.lo);
        const std::optional<Surd> hi = f.value(segment.hi);
        if (!lo || !hi) continue;
        const TrigFunction unit = f.normalised();
        const Surd top = unit.d + unit.a.abs();
        const Surd bottom = unit.d - unit.a.abs();
        if (wantPole) {
            // The ends' values are what a student who misses the pole answers.
            return builder.ask(
                number, segment, Statement::DoesNotExist,
                {numeric(*lo), numeric(*hi), numeric(greatest ? top : bottom), numeric(unit.d)});
        }
        const std::optional<Surd> answer =
            greatest ? f.greatest(segment.lo, segment.hi) : f.least(segment.lo, segment.hi);
        const std::optional<Surd> other =
            greatest ? f.least(segment.lo, segment.hi) : f.greatest(segment.lo, segment.hi);
        if (!answer || !other) continue;
        std::vector<std::optional<Option>> wrong{numeric(*lo), numeric(*hi), numeric(*other),
                                                 numeric(*answer - Surd(unit.d))};
        if (tangent)
            wrong.push_back(Statement::DoesNotExist);
        else
            wrong.push_back(numeric(greatest ? top : bottom));
        if (builder.ask(number, segment, numeric(*answer), std::move(wrong))) return true;
    }
    return false;
}

// Question 4: the least period.
bool askPeriod(Builder& builder) {
    const TrigFunction f = builder.f().normalised();
    const Rational unscaled = f.kind == TrigKind::Tan ? 1 : 2;
    const Rational otherKind = f.kind == TrigKind::Tan ? 2 : 1;
    return builder.ask(4, std::nullopt, PiTimes{f.period()},
                       {PiTimes{unscaled}, PiTimes{unscaled * f.b}, PiTimes{otherKind / f.b},
                        PiTimes{f.period() * 2}, PiTimes{f.period() / 2}});
}

// Questions 5 and 6: an interval of increase (decrease), or the statement that there is none.
bool askMonotone(Builder& builder, int number) {
    const TrigFunction& f = builder.f();
    Draw& draw = builder.draw();
    const bool rising = number == 5;
    const std::optional<Option> right = monotoneInterval(draw, f, rising);
    const std::optional<PeriodicInterval> opposite = rising ? f.decreaseIntervals() : f.increaseIntervals();
    const std::optional<PeriodicInterval> own = rising ? f.increaseIntervals() : f.decreaseIntervals();
    std::vector<std::optional<Option>> wrong{
        // The interval of the other kind, or one worked out with the shift left out, its sign
        // turned, the scale left out, A's sign left out.
        monotoneInterval(draw, f, !rising),
        monotoneInterval(draw, withShift(f, 0), rising),
        monotoneInterval(draw, withShift(f, -f.c), rising),
        monotoneInterval(draw, withScale(f, 1), rising),
        monotoneInterval(draw, withSign(f), rising),
    };
    if (f.kind == TrigKind::Tan) {
        // Across a pole, and "it always rises" for one that forgets the poles.
        const std::optional<PeriodicInterval> any = own ? own : opposite;
        if (any) wrong.push_back(across(draw, *any));
        wrong.push_back(rising ? Statement::AlwaysIncreases : Statement::AlwaysDecreases);
        if (!right) return builder.ask(number, std::nullopt, Statement::DoesNotExist, std::move(wrong));
        wrong.push_back(Statement::DoesNotExist);
    } else {
        // Across the turning point at the end of an interval.
        wrong.push_back(across(draw, *own));
        wrong.push_back(across(draw, *opposite));
    }
    if (!right) return false;
    return builder.ask(number, std::nullopt, *right, std::move(wrong));
}

// Question 7: the domain.
bool askDomain(Builder& builder) {
    const TrigFunction f = builder.f().normalised();
    const TrigFunction tangent{TrigKind::Tan, f.a, f.b, f.c, f.d};
    const Range range = TrigFunction{TrigKind::Sin, f.a, f.b, f.c, f.d}.range();
    if (f.kind != TrigKind::Tan) {
        // The range for the domain, sin's own values, one period, tg's domain.
        return builder.ask(7, std::nullopt, wholeLine(),
                           {numberSegment(range.least, range.greatest), numberSegment(-1, 1),
                            piInterval(0, std::min(f.period(), highest())), poles(tangent)});
    }
    // The poles of the unshifted, the oppositely shifted or the unscaled tangent, its zeros, or
    // no poles at all.
    const Domain domain = f.domain();
    return builder.ask(
        7, std::nullopt, poles(f),
        {wholeLine(), poles(withShift(f, 0)), poles(withShift(f, -f.c)), poles(withScale(f, 1)),
         ExcludedPoles{reduced(domain.pole + domain.step / 2, domain.step), domain.step}});
}

// Question 8: the range.
bool askRange(Builder& builder) {
    const TrigFunction f = builder.f().normalised();
    const Rational size = f.a.abs();
    const std::optional<Option> closedBand = numberSegment(f.d - size, f.d + size);
    const std::vector<std::optional<Option>> slips{
        numberSegment(-size, size),                                            // D left out
        numberSegment(f.d - 1, f.d + 1),                                       // A left out
        numberSegment(-1, 1),                                                  // the unscaled function's
        IntervalOption{{Surd(f.d - size), false}, {Surd(f.d + size), false}},  // its ends left out
    };
    if (f.kind == TrigKind::Tan) {
        std::vector<std::optional<Option>> wrong = slips;
        wrong.push_back(closedBand);
        return builder.ask(8, std::nullopt, wholeLine(), std::move(wrong));
    }
    std::vector<std::optional<Option>> wrong = slips;
    wrong.push_back(wholeLine());
    return builder.ask(8, std::nullopt, *closedBand, std::move(wrong));
}

const std::vector<Rational>& amplitudes() {
    static const std::vector<Rational> values{{1, 2}, 1, 2, 3, 4};
    return values;
}
const std::vector<Rational>& scales() {
    static const std::vector<Rational> values{{1, 2}, 1, 2, 3};
    return values;
}

std::optional<QuizVariant> tryVariant(Draw& draw) {
    static const std::vector<TrigKind> kinds{TrigKind::Sin, TrigKind::Cos, TrigKind::Tan};
    TrigFunction f;
    f.kind = draw.pick(kinds);
    f.a = draw.pick(amplitudes()) * (draw.oneIn(2) ? 1 : -1);
    f.b = draw.pick(scales());
    f.c = grid(draw.between(-gridSteps, gridSteps));
    f.d = draw.between(-3, 3);
    Builder builder(draw, f);
    const auto tried = [](auto&& ask) {
        for (int tries = 0; tries < 8; ++tries)
            if (ask()) return true;
        return false;
    };
    const bool built =
        tried([&] { return askExtreme(builder, 2); }) && tried([&] { return askExtreme(builder, 3); }) &&
        tried([&] { return askPeriod(builder); }) && tried([&] { return askMonotone(builder, 5); }) &&
        tried([&] { return askMonotone(builder, 6); }) && tried([&] { return askDomain(builder); }) &&
        tried([&] { return askRange(builder); });
    if (!built) return std::nullopt;
    // The engine's key, question by question, is the one the options were placed by.
    if (builder.model().engineKey().options != builder.intended().options) return std::nullopt;
    return builder.model();
}

}  // namespace

QuizVariant generatedVariant(int identity) {
    if (!isGeneratedIdentity(identity)) throw std::out_of_range("no generated variant has this identity");
    Draw draw(identity);
    for (int tries = 0; tries < 1000; ++tries) {
        if (std::optional<QuizVariant> model = tryVariant(draw)) return *std::move(model);
    }
    throw std::logic_error("no variant could be drawn for this identity");
}

}  // namespace trigtest
