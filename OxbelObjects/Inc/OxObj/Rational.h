// A fraction {numerator, denominator}, denominator positive and kept reduced.
// The conversion to int rounds to the nearest integer with halves up:
// floor((numerator + trunc(denominator / 2)) / denominator), so 3/2 gives 2
// and -3/2 gives -1.
#pragma once

#include <cstdint>
#include <numeric>

namespace OxObj {

// Raise ERR_DIVIDE_ZERO / ERR_RATIONAL_OVERFLOW (check errors).
void RationalDivideByZero();
void RationalOverflow();

struct rational {
    int numerator;
    int denominator;

    constexpr rational() : numerator(0), denominator(1) {}
    constexpr explicit rational(int value) : numerator(value), denominator(1) {}
    // The reduced fraction n / d; d = 0 raises ERR_DIVIDE_ZERO, a reduced value
    // beyond 32 bits raises ERR_RATIONAL_OVERFLOW (0/1 where it cannot throw).
    constexpr rational(std::int64_t n, std::int64_t d) : numerator(0), denominator(1) { Assign(n, d); }
    constexpr rational(int n, int d) : rational(static_cast<std::int64_t>(n), static_cast<std::int64_t>(d)) {}

    // Brings the fraction to lowest terms with a positive denominator.
    constexpr void Reduce() { Assign(numerator, denominator); }

    // Nearest integer, halves up.
    constexpr operator int() const {
        return static_cast<int>(FloorDivide(static_cast<std::int64_t>(numerator) + denominator / 2, denominator));
    }
    // Smallest integer not below the fraction.
    constexpr int Ceiling() const {
        return static_cast<int>(-FloorDivide(-static_cast<std::int64_t>(numerator), denominator));
    }
    // Largest integer not above the fraction.
    constexpr int Floor() const { return static_cast<int>(FloorDivide(numerator, denominator)); }

    constexpr rational operator-() const {
        return rational(-static_cast<std::int64_t>(numerator), static_cast<std::int64_t>(denominator));
    }

    // floor(a / b) for b > 0.
    static constexpr std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
        std::int64_t quotient = a / b;
        return (a % b != 0 && a < 0) ? quotient - 1 : quotient;
    }

private:
    constexpr void Assign(std::int64_t n, std::int64_t d) {
        if (d == 0) {
            numerator = 0;
            denominator = 1;
            RationalDivideByZero();
            return;
        }
        if (d < 0) {
            n = -n;
            d = -d;
        }
        // The greatest common divisor by halving (no division per step); of 0
        // and d it is d, so that 0 comes out as 0/1.
        const std::int64_t a = static_cast<std::int64_t>(
                std::gcd(static_cast<std::uint64_t>(n < 0 ? -n : n), static_cast<std::uint64_t>(d)));
        if (a > 1) {
            n /= a;
            d /= a;
        }
        if (n < INT32_MIN || n > INT32_MAX || d > INT32_MAX) {
            numerator = 0;
            denominator = 1;
            RationalOverflow();
            return;
        }
        numerator = static_cast<int>(n);
        denominator = static_cast<int>(d);
    }
};

// Comparisons by 64-bit cross products (exact, never overflowing).
constexpr int CompareRationals(const rational& a, const rational& b) {
    std::int64_t left = static_cast<std::int64_t>(a.numerator) * b.denominator;
    std::int64_t right = static_cast<std::int64_t>(b.numerator) * a.denominator;
    return left < right ? -1 : (left > right ? 1 : 0);
}
constexpr bool operator==(const rational& a, const rational& b) { return CompareRationals(a, b) == 0; }
constexpr bool operator!=(const rational& a, const rational& b) { return CompareRationals(a, b) != 0; }
constexpr bool operator<(const rational& a, const rational& b) { return CompareRationals(a, b) < 0; }
constexpr bool operator<=(const rational& a, const rational& b) { return CompareRationals(a, b) <= 0; }
constexpr bool operator>(const rational& a, const rational& b) { return CompareRationals(a, b) > 0; }
constexpr bool operator>=(const rational& a, const rational& b) { return CompareRationals(a, b) >= 0; }

// Exact comparisons with an integer (not through the rounding conversion).
constexpr bool operator==(const rational& a, int b) { return a == rational(b); }
constexpr bool operator!=(const rational& a, int b) { return a != rational(b); }
constexpr bool operator<(const rational& a, int b) { return a < rational(b); }
constexpr bool operator<=(const rational& a, int b) { return a <= rational(b); }
constexpr bool operator>(const rational& a, int b) { return a > rational(b); }
constexpr bool operator>=(const rational& a, int b) { return a >= rational(b); }
constexpr bool operator==(int a, const rational& b) { return rational(a) == b; }
constexpr bool operator!=(int a, const rational& b) { return rational(a) != b; }
constexpr bool operator<(int a, const rational& b) { return rational(a) < b; }
constexpr bool operator<=(int a, const rational& b) { return rational(a) <= b; }
constexpr bool operator>(int a, const rational& b) { return rational(a) > b; }
constexpr bool operator>=(int a, const rational& b) { return rational(a) >= b; }

} // namespace OxObj
