#pragma once

// The rounding rules of the layout analysis, one named helper each. Stages compare
// measured lengths with fixed thresholds, so which way a half or a negative quotient
// goes decides which objects they find: every caller names the rule it needs.

#include <cstdint>

// a / b truncated toward zero (the plain integer division). b != 0.
inline int DivideTruncated(int a, int b) { return a / b; }

// floor(a / b): the quotient rounded toward minus infinity. b != 0.
inline std::int64_t DivideFloor(std::int64_t a, std::int64_t b) {
    std::int64_t quotient = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        quotient--;
    }
    return quotient;
}

// ceil(a / b): the quotient rounded toward plus infinity. b != 0.
inline std::int64_t DivideCeiling(std::int64_t a, std::int64_t b) {
    std::int64_t quotient = a / b;
    if ((a % b != 0) && ((a < 0) == (b < 0))) {
        quotient++;
    }
    return quotient;
}

// a / b rounded to the nearest integer with halves toward plus infinity:
// floor((a + trunc(b / 2)) / b) in 64 bits (3/2 -> 2, -3/2 -> -1, -1/2 -> 0). b > 0.
// This is how a fraction numerator/denominator becomes the nearest whole number.
inline int DivideRounded(std::int64_t a, int b) { return static_cast<int>(DivideFloor(a + b / 2, b)); }

// a / b rounded to the nearest integer with halves away from zero, 32-bit and
// truncating: (a + trunc(b / 2)) / b for a > 0, (a - trunc(b / 2)) / b otherwise
// (3/2 -> 2, -3/2 -> -2). b > 0.
inline int DivideRoundedAwayFromZero(int a, int b) { return a > 0 ? (a + b / 2) / b : (a - b / 2) / b; }

// True when part / whole >= numerator / denominator, compared without division as
// part x denominator >= whole x numerator in 64 bits: area shares such as
// "intersection x 10 >= area x 9" overflow 32 bits on large pages.
inline bool IsAtLeastFraction(std::int64_t part, std::int64_t whole, int numerator, int denominator) {
    return part * denominator >= whole * numerator;
}

// True when part / whole > numerator / denominator (64-bit products, as above).
inline bool IsAboveFraction(std::int64_t part, std::int64_t whole, int numerator, int denominator) {
    return part * denominator > whole * numerator;
}

// A length in typographic points at a resolution in dots per inch:
// points x dpi / 72, 32-bit, truncating toward zero (1 point at 71 dpi is 0 pixels).
inline int PointsToPixels(int points, int dpi) { return points * dpi / 72; }

// A fractional length of numerator / denominator points at a resolution:
// numerator x dpi / (denominator x 72), 32-bit, truncating toward zero.
inline int FractionOfPointsToPixels(int numerator, int denominator, int dpi) {
    return numerator * dpi / (denominator * 72);
}

// The number of halvings (integer division by 2) that bring n below 240:
// 0 for n < 240, 1 for 300, 2 for 600.
int ReductionLevel(int n);
