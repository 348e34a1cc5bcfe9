/*
 * Exact arithmetic on fractions and on numbers with one √2 or √3 part, and their text forms.
 * Rational arithmetic works in 128 bits and passes through reduce, which sets lowest terms and
 * checks the range; Surd does its sums on Rational parts. Both types keep one form per value,
 * which their memberwise equality relies on. Ordering never uses floating point: fractions are
 * cross-multiplied, and surds are decided by signs and squares.
 */
#include "quiz/exactNumber.h"

#include <limits>
#include <numbers>
#include <stdexcept>

namespace trigtest {

namespace {

// Products of two 64-bit values and sums of two such products fit, so every operation is exact
// before the one check of the reduced result.
__extension__ typedef __int128 Wide;

// The same bound is applied to the magnitude on both sides of zero, which is what shuts out
// INT64_MIN.
constexpr Wide largest = std::numeric_limits<std::int64_t>::max();

Wide wideAbs(Wide value) { return value < 0 ? -value : value; }

// Euclid's algorithm on magnitudes, so the result is never negative: 12 and -18 go through (18,
// 12), (12, 6) and (6, 0) to give 6.
Wide wideGcd(Wide x, Wide y) {
    x = wideAbs(x);
    y = wideAbs(y);
    while (y != 0) {
        const Wide rest = x % y;
        x = y;
        y = rest;
    }
    return x;
}

// The numerator and denominator in lowest terms; throws when either is outside ±(2^63 - 1).
struct Reduced {
    std::int64_t numerator;
    std::int64_t denominator;
};

Reduced reduce(Wide numerator, Wide denominator) {
    if (denominator == 0) throw std::domain_error("division by zero");
    // The sign moves to the numerator, so 3/-6 becomes -3/6 and then -1/2. Comparison and floor
    // rely on the positive denominator.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // Zero becomes 0/1 whatever its denominator was, so that all zeros compare equal.
    const Wide divisor = numerator == 0 ? denominator : wideGcd(numerator, denominator);
    numerator /= divisor;
    denominator /= divisor;
    // Checked only after reduction, so a large intermediate fraction whose factors cancel is still
    // accepted.
    if (wideAbs(numerator) > largest || denominator > largest)
        throw std::overflow_error("rational number out of range");
    return {static_cast<std::int64_t>(numerator), static_cast<std::int64_t>(denominator)};
}

Rational fromWide(Wide numerator, Wide denominator) {
    const Reduced reduced = reduce(numerator, denominator);
    return {reduced.numerator, reduced.denominator};
}

}  // namespace

Rational::Rational(std::int64_t integer) : Rational(integer, 1) {}

Rational::Rational(std::int64_t numerator, std::int64_t denominator) {
    const Reduced reduced = reduce(numerator, denominator);
    m_numerator = reduced.numerator;
    m_denominator = reduced.denominator;
}

std::int64_t Rational::floor() const {
    std::int64_t quotient = m_numerator / m_denominator;
    // Integer division cuts towards zero, so a negative fraction needs one step down: -7/2 gives
    // -3 with a remainder, then -4.
    if (m_numerator % m_denominator != 0 && m_numerator < 0) --quotient;
    return quotient;
}

std::int64_t Rational::ceil() const {
    std::int64_t quotient = m_numerator / m_denominator;
    // The mirror case: 7/2 gives 3, then 4, while -7/2 is already rounded up to -3.
    if (m_numerator % m_denominator != 0 && m_numerator > 0) ++quotient;
    return quotient;
}

double Rational::toDouble() const {
    return static_cast<double>(m_numerator) / static_cast<double>(m_denominator);
}

Rational operator+(const Rational& x, const Rational& y) {
    // One factor of each product is widened before multiplying; otherwise the product would be
    // formed in 64 bits and could overflow.
    return fromWide(Wide(x.m_numerator) * y.m_denominator + Wide(y.m_numerator) * x.m_denominator,
                    Wide(x.m_denominator) * y.m_denominator);
}

Rational operator-(const Rational& x, const Rational& y) { return x + (-y); }

Rational operator*(const Rational& x, const Rational& y) {
    return fromWide(Wide(x.m_numerator) * y.m_numerator, Wide(x.m_denominator) * y.m_denominator);
}

Rational operator/(const Rational& x, const Rational& y) {
    if (y.m_numerator == 0) throw std::domain_error("division by zero");
    // A negative divisor puts a negative value in the denominator here, and reduce turns the signs
    // round.
    return fromWide(Wide(x.m_numerator) * y.m_denominator, Wide(x.m_denominator) * y.m_numerator);
}

Rational operator-(const Rational& x) {
    // The parts are set directly, as a change of sign keeps lowest terms and the stored range
    // leaves room for it.
    Rational negated;
    negated.m_numerator = -x.m_numerator;
    negated.m_denominator = x.m_denominator;
    return negated;
}

std::strong_ordering operator<=>(const Rational& x, const Rational& y) {
    // Cross-multiplying keeps the order because both denominators are positive: 1/2 against 2/3
    // compares 3 with 4. Nothing is narrowed back to 64 bits, so this cannot throw.
    return Wide(x.m_numerator) * y.m_denominator <=> Wide(y.m_numerator) * x.m_denominator;
}

namespace {

int signOf(const Rational& value) { return value.sign(); }

// The sign of a + b·√r, r not a square: when a and b differ in sign the larger square wins.
int surdSign(const Rational& a, const Rational& b, int r) {
    const int aSign = signOf(a);
    const int bSign = signOf(b);
    if (bSign == 0) return aSign;
    if (aSign == 0 || aSign == bSign) return bSign;
    // For 3 - 2√2 the squares give 9 - 8 = 1, so the sign of 3 wins; for 1 - √2 they give 1 - 2 =
    // -1, so the root's minus wins. The squares are Rationals and can throw std::overflow_error.
    const int squares = signOf(a * a - b * b * Rational(r));
    return squares > 0 ? aSign : squares < 0 ? bSign : 0;
}

// The sign of p + q·√2 + s·√3: as above, with u = p + q·√2 against s·√3, whose squares differ by
// p² + 2q² − 3s² + 2pq·√2.
int mixedSign(const Rational& p, const Rational& q, const Rational& s) {
    const int uSign = surdSign(p, q, 2);
    const int sSign = signOf(s);
    if (sSign == 0) return uSign;
    if (uSign == 0 || uSign == sSign) return sSign;
    // For 1 + √2 - √3 the difference of squares is 1 + 2 - 3 + 2√2 = 2√2, which is positive, so
    // the sign of 1 + √2 wins.
    const int squares = surdSign(p * p + Rational(2) * q * q - Rational(3) * s * s, Rational(2) * p * q, 2);
    return squares > 0 ? uSign : squares < 0 ? sSign : 0;
}

std::strong_ordering orderOfSign(int sign) {
    return sign > 0   ? std::strong_ordering::greater
           : sign < 0 ? std::strong_ordering::less
                      : std::strong_ordering::equal;
}

}  // namespace

Surd::Surd(const Rational& rational) : m_rational(rational) {}

Surd::Surd(const Rational& a, const Rational& b, int r) : m_rational(a), m_coefficient(b), m_radicand(r) {
    if (r != 1 && r != 2 && r != 3) throw std::invalid_argument("only √2 and √3 are supported");
    if (r == 1) {
        m_rational += m_coefficient;
        m_coefficient = 0;
    }
    // A root part that has vanished, as in √2 - √2, gives up its radicand too; otherwise the
    // result would not equal the plain rational of the same value.
    if (m_coefficient.sign() == 0) m_radicand = 1;
}

int Surd::sign() const { return surdSign(m_rational, m_coefficient, m_radicand); }

double Surd::toDouble() const {
    const double root = m_radicand == 2 ? std::numbers::sqrt2 : m_radicand == 3 ? std::numbers::sqrt3 : 1.0;
    return m_rational.toDouble() + m_coefficient.toDouble() * root;
}

Surd operator+(const Surd& x, const Surd& y) {
    // A rational x has radicand 1, so the root part must come from y; if y is rational as well,
    // the sum stays rational.
    if (x.isRational()) return Surd(x.m_rational + y.m_rational, y.m_coefficient, y.m_radicand);
    if (y.isRational() || x.m_radicand == y.m_radicand)
        return Surd(x.m_rational + y.m_rational, x.m_coefficient + y.m_coefficient, x.m_radicand);
    throw std::domain_error("√2 and √3 do not add up to one root");
}

Surd operator-(const Surd& x, const Surd& y) { return x + (-y); }

Surd operator-(const Surd& x) { return Surd(-x.m_rational, -x.m_coefficient, x.m_radicand); }

Surd operator*(const Surd& x, const Rational& factor) {
    return Surd(x.m_rational * factor, x.m_coefficient * factor, x.m_radicand);
}

std::strong_ordering operator<=>(const Surd& x, const Surd& y) {
    // Without a difference where one part alone decides, so that comparing never overflows there.
    if (x.m_radicand == y.m_radicand) {
        if (x.m_coefficient == y.m_coefficient) return x.m_rational <=> y.m_rational;
        if (x.m_rational == y.m_rational) return x.m_coefficient <=> y.m_coefficient;
    }
    const Rational p = x.m_rational - y.m_rational;
    if (x.isRational() || y.isRational() || x.m_radicand == y.m_radicand) {
        // A rational side has coefficient 0, so the difference of the coefficients belongs to the
        // other side's root.
        const int r = x.isRational() ? y.m_radicand : x.m_radicand;
        return orderOfSign(surdSign(p, x.m_coefficient - y.m_coefficient, r));
    }
    // One √2 and one √3.
    const Rational& twos = x.m_radicand == 2 ? x.m_coefficient : -y.m_coefficient;
    // A root that belongs to y enters x - y with its sign turned. The conditional then yields a
    // temporary, which the reference keeps alive until the function returns.
    const Rational& threes = x.m_radicand == 3 ? x.m_coefficient : -y.m_coefficient;
    return orderOfSign(mixedSign(p, twos, threes));
}

std::string toText(const Rational& value) {
    std::string text = std::to_string(value.numerator());
    if (!value.isInteger()) text += "/" + std::to_string(value.denominator());
    return text;
}

namespace {

// The numerator before the symbol, the denominator after it; a numerator of ±1 shows its sign only.
std::string symbolMultipleText(const Rational& value, const std::string& symbol) {
    std::string text = value.sign() < 0 ? "-" : "";
    // The sign is already written, so the rest works on the magnitude and one test covers both 1
    // and -1.
    const Rational magnitude = value.abs();
    if (magnitude.numerator() != 1) text += std::to_string(magnitude.numerator());
    text += symbol;
    if (!magnitude.isInteger()) text += "/" + std::to_string(magnitude.denominator());
    return text;
}

}  // namespace

std::string toText(const Surd& value) {
    // Rationals leave first, since a zero coefficient would otherwise be written out as a multiple
    // of √1.
    if (value.isRational()) return toText(value.rationalPart());
    const std::string root =
        symbolMultipleText(value.rootCoefficient(), "√" + std::to_string(value.radicand()));
    if (value.rationalPart().sign() == 0) return root;
    // Only a positive root part needs a sign added; a negative one brings its own minus.
    return toText(value.rationalPart()) + (value.rootCoefficient().sign() > 0 ? "+" : "") + root;
}

std::string piMultipleText(const PiMultiple& k) {
    // Zero is handled apart, because the shared helper would write the symbol after it.
    if (k.sign() == 0) return "0";
    return symbolMultipleText(k, "П");
}

}  // namespace trigtest
