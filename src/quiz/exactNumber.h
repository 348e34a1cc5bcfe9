#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace trigtest {

// A fraction of 64-bit integers, always in lowest terms with a positive denominator. A result that
// does not fit throws std::overflow_error instead of wrapping; so does a numerator or denominator of
// INT64_MIN, kept out so that negation never overflows.
class Rational {
public:
    Rational() = default;
    Rational(std::int64_t integer);  // implicit: integers stand for themselves in the maths
    // Throws std::domain_error for a zero denominator.
    Rational(std::int64_t numerator, std::int64_t denominator);

    std::int64_t numerator() const { return m_numerator; }
    std::int64_t denominator() const { return m_denominator; }

    int sign() const { return m_numerator > 0 ? 1 : m_numerator < 0 ? -1 : 0; }
    bool isInteger() const { return m_denominator == 1; }
    Rational abs() const { return sign() < 0 ? -*this : *this; }
    std::int64_t floor() const;
    std::int64_t ceil() const;
    // For display and for tests; no decision of the maths rests on it.
    double toDouble() const;

    friend Rational operator+(const Rational& x, const Rational& y);
    friend Rational operator-(const Rational& x, const Rational& y);
    friend Rational operator*(const Rational& x, const Rational& y);
    // Throws std::domain_error for a zero divisor.
    friend Rational operator/(const Rational& x, const Rational& y);
    friend Rational operator-(const Rational& x);
    Rational& operator+=(const Rational& y) { return *this = *this + y; }
    Rational& operator-=(const Rational& y) { return *this = *this - y; }
    Rational& operator*=(const Rational& y) { return *this = *this * y; }
    Rational& operator/=(const Rational& y) { return *this = *this / y; }

    friend bool operator==(const Rational&, const Rational&) = default;
    friend std::strong_ordering operator<=>(const Rational& x, const Rational& y);

private:
    std::int64_t m_numerator = 0;
    std::int64_t m_denominator = 1;
};

// k standing for k·π: the program's arguments, periods and segment ends.
using PiMultiple = Rational;

// a + b·√r with r 2 or 3; a plain rational keeps b = 0 and r = 1. Enough for the sines, cosines and
// tangents of the multiples of π/6 and π/4 and for A·f + D built from them.
class Surd {
public:
    Surd() = default;
    Surd(const Rational& rational);  // implicit: a rational is a surd with no root part
    Surd(std::int64_t integer) : Surd(Rational(integer)) {}
    // r is 1, 2 or 3 (std::invalid_argument otherwise); b·√1 folds into a.
    Surd(const Rational& a, const Rational& b, int r);

    const Rational& rationalPart() const { return m_rational; }
    const Rational& rootCoefficient() const { return m_coefficient; }
    int radicand() const { return m_radicand; }
    bool isRational() const { return m_coefficient.sign() == 0; }

    int sign() const;
    double toDouble() const;  // display and tests only

    // Two different roots do not add up to one a + b·√r: std::domain_error.
    friend Surd operator+(const Surd& x, const Surd& y);
    friend Surd operator-(const Surd& x, const Surd& y);
    friend Surd operator-(const Surd& x);
    friend Surd operator*(const Surd& x, const Rational& factor);
    friend Surd operator*(const Rational& factor, const Surd& x) { return x * factor; }

    // The form is canonical, so equal numbers have equal parts.
    friend bool operator==(const Surd&, const Surd&) = default;
    // Exact, also between a √2 and a √3: decided on signs and squares of rationals.
    friend std::strong_ordering operator<=>(const Surd& x, const Surd& y);

private:
    Rational m_rational;
    Rational m_coefficient;
    int m_radicand = 1;
};

// The program's notation. Rationals: "0", "3", "-3", "1/2", "-5/6".
std::string toText(const Rational& value);
// Surds: the rational part, then the root part as numerator, "√r", "/" and denominator, with the
// sign between them: "√3/2", "-√2/2", "2√3", "3√2/4", "1+√3/2" (1 + √3/2), "-1/2-√2/2".
std::string toText(const Surd& value);
// Multiples of π: numerator, "П", then "/" and denominator; a numerator of ±1 is written as the sign
// alone: "0", "П", "-П", "2П", "П/6", "-5П/6", "3П/2".
std::string piMultipleText(const PiMultiple& k);

}  // namespace trigtest
