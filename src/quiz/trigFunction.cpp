#include "quiz/trigFunction.h"

#include <array>
#include <stdexcept>

namespace trigtest {

namespace {

// x − n·m for the integer n that puts it in [0; m), m > 0.
Rational reduceModulo(const Rational& x, const Rational& m) { return x - Rational((x / m).floor()) * m; }

// A function, not a constant: the engine may be called while other files' statics are made.
Rational half() { return {1, 2}; }

Surd root(const Rational& coefficient, int r) { return Surd(0, coefficient, r); }

}  // namespace

std::optional<Surd> exactSin(const PiMultiple& t) {
    const Rational turn = reduceModulo(t, 2);
    if (const Rational sixths = turn * 6; sixths.isInteger()) {
        // sin(jπ/6), j = 0 to 11.
        static const std::array<Surd, 12> table = {
            0, half(),  root(half(), 3),  1,  root(half(), 3),  half(),
            0, -half(), root(-half(), 3), -1, root(-half(), 3), -half(),
        };
        return table[static_cast<std::size_t>(sixths.numerator())];
    }
    if (const Rational quarters = turn * 4; quarters.isInteger()) {
        // Only the odd quarters are left: π/4, 3π/4, 5π/4, 7π/4.
        return root(quarters.numerator() < 4 ? half() : -half(), 2);
    }
    return std::nullopt;
}

std::optional<Surd> exactCos(const PiMultiple& t) { return exactSin(t + half()); }

std::optional<Surd> exactTan(const PiMultiple& t) {
    const Rational turn = reduceModulo(t, 1);
    if (const Rational sixths = turn * 6; sixths.isInteger()) {
        const Rational third(1, 3);
        // tg(jπ/6), j = 0 to 5; j = 3 is the pole.
        static const std::array<std::optional<Surd>, 6> table = {
            Surd(0), root(third, 3), root(1, 3), std::nullopt, root(-1, 3), root(-third, 3),
        };
        return table[static_cast<std::size_t>(sixths.numerator())];
    }
    if (const Rational quarters = turn * 4; quarters.isInteger())
        return Surd(quarters.numerator() == 1 ? 1 : -1);
    return std::nullopt;
}

namespace {

// The angle of f, in multiples of π, at x = k·π: b·(k + c).
Rational angleAt(const TrigFunction& f, const PiMultiple& k) { return f.b * (k + f.c); }
PiMultiple pointAt(const TrigFunction& f, const Rational& angle) { return angle / f.b - f.c; }

// Whether some s + n·m, n an integer, lies in [lo; hi].
bool meets(const Rational& s, const Rational& m, const Rational& lo, const Rational& hi) {
    const Rational first = s + Rational(((lo - s) / m).ceil()) * m;
    return first <= hi;
}

// Where a·f(angle) takes its greatest value, modulo 2, for sin and cos.
Rational peakAngle(const TrigFunction& f) {
    const Rational top = f.kind == TrigKind::Sin ? half() : Rational(0);
    return f.a.sign() > 0 ? top : top + 1;
}

// The intervals, in angles, on which a·f(angle) increases (rising) or decreases: start, length and
// period. Those of tg are open; tg with a > 0 never decreases.
struct AngleFamily {
    Rational start;
    Rational length;
    Rational period;
    bool open;
};

std::optional<AngleFamily> angleFamily(const TrigFunction& f, bool rising) {
    if (f.kind == TrigKind::Tan) {
        if (rising != (f.a.sign() > 0)) return std::nullopt;
        return AngleFamily{-half(), 1, 1, true};
    }
    // a·f rises from its trough, one turn before the peak, to its peak.
    const Rational peak = peakAngle(f);
    return AngleFamily{rising ? peak - 1 : peak, 1, 2, false};
}

bool monotoneOn(const TrigFunction& given, const PiMultiple& lo, const PiMultiple& hi, bool rising) {
    if (!(lo < hi)) return false;
    const TrigFunction f = given.normalised();
    const std::optional<AngleFamily> family = angleFamily(f, rising);
    if (!family) return false;
    const Rational from = angleAt(f, lo);
    const Rational to = angleAt(f, hi);
    // The interval of the family that starts at or before the segment.
    const Rational start =
        family->start + Rational(((from - family->start) / family->period).floor()) * family->period;
    const Rational end = start + family->length;
    if (family->open) return start < from && to < end;
    return to <= end;
}

std::optional<PeriodicInterval> intervals(const TrigFunction& given, bool rising) {
    const TrigFunction f = given.normalised();
    const std::optional<AngleFamily> family = angleFamily(f, rising);
    if (!family) return std::nullopt;
    const PiMultiple period = family->period / f.b;
    PiMultiple start = pointAt(f, family->start);
    PiMultiple end = pointAt(f, family->start + family->length);
    const Rational middle = (start + end) / 2;
    const Rational shift = Rational(((middle - period / 2) / period).ceil()) * period;
    start -= shift;
    end -= shift;
    return PeriodicInterval{start, end, period, family->open};
}

std::optional<Surd> extreme(const TrigFunction& given, const PiMultiple& lo, const PiMultiple& hi,
                            bool greatest) {
    if (hi < lo) throw std::invalid_argument("the segment's ends are reversed");
    const TrigFunction f = given.normalised();
    if (f.hasPoleIn(lo, hi)) return std::nullopt;
    // The peak (trough) of the whole curve, if the segment holds one.
    if (f.kind != TrigKind::Tan) {
        const Rational target = greatest ? peakAngle(f) : peakAngle(f) + 1;
        if (meets(target, 2, angleAt(f, lo), angleAt(f, hi)))
            return greatest ? f.d + f.a.abs() : f.d - f.a.abs();
    }
    // Else an end: on a monotone stretch the one it is known to be, so the other's value is not needed.
    if (lo == hi || monotoneOn(f, lo, hi, true)) return f.value(greatest ? hi : lo);
    if (monotoneOn(f, lo, hi, false)) return f.value(greatest ? lo : hi);
    const std::optional<Surd> left = f.value(lo);
    const std::optional<Surd> right = f.value(hi);
    if (!left || !right) return std::nullopt;
    return greatest == (*left < *right) ? right : left;
}

// The argument as a multiple of its variable: "x", "2x", "x/2", "3(x + П/4)/2".
std::string argumentText(const TrigFunction& f) {
    std::string variable = "x";
    if (f.c.sign() != 0)
        variable += f.c.sign() > 0 ? " + " + piMultipleText(f.c) : " - " + piMultipleText(-f.c);
    if (f.b == 1) return variable;
    if (f.c.sign() != 0) variable = "(" + variable + ")";
    std::string text = f.b.numerator() == 1 ? "" : std::to_string(f.b.numerator());
    text += variable;
    if (!f.b.isInteger()) text += "/" + std::to_string(f.b.denominator());
    return text;
}

}  // namespace

TrigFunction TrigFunction::normalised() const {
    if (a.sign() == 0) throw std::invalid_argument("a must not be 0");
    if (b.sign() == 0) throw std::invalid_argument("b must not be 0");
    if (b.sign() > 0) return *this;
    TrigFunction f = *this;
    f.b = -b;
    if (kind != TrigKind::Cos) f.a = -a;
    return f;
}

std::optional<Surd> TrigFunction::value(const PiMultiple& k) const {
    const TrigFunction f = normalised();
    const Rational angle = angleAt(f, k);
    const std::optional<Surd> base = f.kind == TrigKind::Sin   ? exactSin(angle)
                                     : f.kind == TrigKind::Cos ? exactCos(angle)
                                                               : exactTan(angle);
    if (!base) return std::nullopt;
    return *base * f.a + f.d;
}

PiMultiple TrigFunction::period() const {
    const TrigFunction f = normalised();
    return Rational(f.kind == TrigKind::Tan ? 1 : 2) / f.b;
}

bool TrigFunction::hasPoleIn(const PiMultiple& lo, const PiMultiple& hi) const {
    const TrigFunction f = normalised();
    if (f.kind != TrigKind::Tan || hi < lo) return false;
    return meets(half(), 1, angleAt(f, lo), angleAt(f, hi));
}

std::optional<Surd> TrigFunction::greatest(const PiMultiple& lo, const PiMultiple& hi) const {
    return extreme(*this, lo, hi, true);
}

std::optional<Surd> TrigFunction::least(const PiMultiple& lo, const PiMultiple& hi) const {
    return extreme(*this, lo, hi, false);
}

bool TrigFunction::increasesOn(const PiMultiple& lo, const PiMultiple& hi) const {
    return monotoneOn(*this, lo, hi, true);
}

bool TrigFunction::decreasesOn(const PiMultiple& lo, const PiMultiple& hi) const {
    return monotoneOn(*this, lo, hi, false);
}

std::optional<PeriodicInterval> TrigFunction::increaseIntervals() const { return intervals(*this, true); }

std::optional<PeriodicInterval> TrigFunction::decreaseIntervals() const { return intervals(*this, false); }

Domain TrigFunction::domain() const {
    const TrigFunction f = normalised();
    if (f.kind != TrigKind::Tan) return {};
    const PiMultiple step = period();
    return {false, reduceModulo(pointAt(f, half()), step), step};
}

Range TrigFunction::range() const {
    const TrigFunction f = normalised();
    if (f.kind == TrigKind::Tan) return {true, 0, 0};
    return {false, f.d - f.a.abs(), f.d + f.a.abs()};
}

std::string TrigFunction::formulaText() const {
    const TrigFunction f = normalised();
    std::string text = "y = ";
    if (f.a == -1)
        text += "-";
    else if (f.a != 1)
        text += toText(f.a);
    text += f.kind == TrigKind::Sin ? "sin" : f.kind == TrigKind::Cos ? "cos" : "tg";
    text += "(" + argumentText(f) + ")";
    if (f.d.sign() > 0) text += "+";
    if (f.d.sign() != 0) text += toText(f.d);
    return text;
}

}  // namespace trigtest
