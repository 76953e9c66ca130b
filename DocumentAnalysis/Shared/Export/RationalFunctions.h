#pragma once

// Arithmetic on fractions of the layout analysis. Tuning fractions and lengths in
// points are fractions; every product below is a signed 64-bit product, so no
// comparison overflows, and every result is reduced.

#include <cstdint>

#include "OxObj/Rational.h"

// Divides a 64-bit pair by its greatest common divisor (the sign stays with the numerator
// when the denominator is positive).
void ReduceFraction(std::int64_t& numerator, std::int64_t& denominator);

// The fraction numerator / denominator reduced; when it still does not fit 32 bits,
// both terms are halved until they do, keeping the ratio as closely as 32 bits allow.
// denominator != 0.
OxObj::rational SafeMakeRational(std::int64_t numerator, std::int64_t denominator);

// a/b + c/d, reduced.
OxObj::rational RationalSum(const OxObj::rational& x, const OxObj::rational& y);
// a/b - c/d, reduced.
OxObj::rational RationalDifference(const OxObj::rational& x, const OxObj::rational& y);
// (a c) / (b d), reduced.
OxObj::rational RationalProduct(const OxObj::rational& x, const OxObj::rational& y);
// (a n) / b, reduced.
OxObj::rational RationalTimesInt(const OxObj::rational& x, int n);
// (n b - a) / b, reduced.
OxObj::rational IntMinusRational(int n, const OxObj::rational& x);

// a d compared with c b.
bool RationalLess(const OxObj::rational& x, const OxObj::rational& y);
bool RationalLessOrEqual(const OxObj::rational& x, const OxObj::rational& y);
bool RationalGreater(const OxObj::rational& x, const OxObj::rational& y);
bool RationalGreaterOrEqual(const OxObj::rational& x, const OxObj::rational& y);

// n b compared with a.
bool IntLessThanRational(int n, const OxObj::rational& x);
bool IntGreaterThanRational(int n, const OxObj::rational& x);
bool IntGreaterOrEqualRational(int n, const OxObj::rational& x);

// a compared with b n.
bool RationalGreaterOrEqualInt(const OxObj::rational& x, int n);
bool RationalGreaterThanInt(const OxObj::rational& x, int n);

// x when x > y, else y (ties give y).
OxObj::rational RationalMax(const OxObj::rational& x, const OxObj::rational& y);
// x when x < y, else y (ties give y).
OxObj::rational MinRational(const OxObj::rational& x, const OxObj::rational& y);

// The smallest integer not below x.
int RationalCeiling(const OxObj::rational& x);

// A fractional length in points at a resolution: numerator x dpi / (denominator x 72),
// 32-bit, truncating toward zero.
int FractionOfPointsToPixels(const OxObj::rational& points, int dpi);
