#pragma once

#include <optional>
#include <string>

#include "quiz/exactNumber.h"

namespace trigtest {

// The quiz's own kinds: the plot's FunctionKind is out of reach, quiz does not link plot.
enum class TrigKind { Sin, Cos, Tan };

// sin, cos and tg of the angle t·π, exactly, for t a multiple of 1/6 or 1/4; nullopt for any other
// angle (their values are not of the form a + b·√r) and, for tg, at its poles.
std::optional<Surd> exactSin(const PiMultiple& t);
std::optional<Surd> exactCos(const PiMultiple& t);
std::optional<Surd> exactTan(const PiMultiple& t);

// The family [start + n·period; end + n·period] over all integers n, in multiples of π. The base
// interval is the one whose midpoint lies in (−period/2; period/2]. For tg the ends are its poles
// and not part of the interval (open).
struct PeriodicInterval {
    PiMultiple start;
    PiMultiple end;
    PiMultiple period;
    bool open = false;
};

// All reals, or all but pole + n·step over the integers n, with the base pole in [0; step).
struct Domain {
    bool allReals = true;
    PiMultiple pole;
    PiMultiple step;
};

// [least; greatest], or (−∞; +∞) when allReals.
struct Range {
    bool allReals = false;
    Rational least;
    Rational greatest;
};

// y = a·f(b·(x + c·π)) + d. a must not be 0 nor b 0 (std::invalid_argument from every query). A
// negative b is taken as its normalised() form. Every x, segment end and period is a multiple of π.
struct TrigFunction {
    TrigKind kind = TrigKind::Sin;
    Rational a = 1;
    Rational b = 1;
    PiMultiple c;
    Rational d;

    // The same function with b > 0: f(−|b|·u) is −f(|b|·u) for sin and tg, f(|b|·u) for cos, so a
    // changes sign for sin and tg; c and d stay.
    TrigFunction normalised() const;

    // y at x = k·π; nullopt at a pole and where the angle is not a multiple of π/6 or π/4.
    std::optional<Surd> value(const PiMultiple& k) const;
    // The least period: 2π/b for sin and cos, π/b for tg.
    PiMultiple period() const;
    // Whether a pole of tg lies in the closed segment [lo·π; hi·π] (never for sin and cos).
    bool hasPoleIn(const PiMultiple& lo, const PiMultiple& hi) const;

    // The greatest and least value on the closed segment [lo·π; hi·π], lo ≤ hi (std::invalid_argument
    // otherwise). nullopt when the function is unbounded there (a pole in it: "Несуществует"), or
    // when the answer lies at an end whose value is not in the table, or takes comparing both ends
    // (the segment not monotone) and one is not; hasPoleIn tells them apart.
    std::optional<Surd> greatest(const PiMultiple& lo, const PiMultiple& hi) const;
    std::optional<Surd> least(const PiMultiple& lo, const PiMultiple& hi) const;

    // Strictly increasing (decreasing) on the whole closed segment; false for lo ≥ hi and for a
    // segment that holds or touches a pole, where the function is not defined.
    bool increasesOn(const PiMultiple& lo, const PiMultiple& hi) const;
    bool decreasesOn(const PiMultiple& lo, const PiMultiple& hi) const;
    // The maximal intervals of increase (decrease); nullopt when there are none (tg decreases
    // nowhere for a > 0 and increases nowhere for a < 0).
    std::optional<PeriodicInterval> increaseIntervals() const;
    std::optional<PeriodicInterval> decreaseIntervals() const;

    Domain domain() const;
    Range range() const;

    // "y = " a, f, its argument, then d: "y = 2sin(x)+1", "y = -2sin(2x)", "y = cos(2(x + П/3))-1",
    // "y = 1/2tg(3(x - П/6))+2". An a of 1 (−1) is left out (written "-"), a d of 0 left out; the
    // argument is written like a multiple of π with x or (x ± c) for П: "x/2", "3(x - П/4)/2".
    // Written from the normalised() form.
    std::string formulaText() const;
};

}  // namespace trigtest
