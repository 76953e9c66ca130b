#pragma once

// The fixed-point quality that rates every hypothesis of the layout analysis, on a
// scale from impossible (0) to certain (1024); -1024 marks a quality not computed yet.
// All operations are integer arithmetic with a few double divisions, and the rounding
// of each is part of its result, since stages compare qualities with fixed levels.

#include "OxObj/Array.h"
#include "OxObj/Rational.h"

template <class T>
class CQualityRange;

// A quality with the weight it carries in a mean (typically an object's area).
struct CWeightedQuality {
    int quality;
    int weight;
};

class CQuality {
public:
    static constexpr int Minimum = 0;
    static constexpr int Maximum = 1024;
    static constexpr int Unset = -1024;

    // A quality not computed yet.
    constexpr CQuality() : value(Unset) {}
    constexpr CQuality(int value) : value(value) {}
    constexpr operator int() const { return value; }

    bool IsSet() const { return value != Unset; }
    bool IsInBounds() const { return value >= Minimum && value <= Maximum; }

    // The fixed level k/1024 of the scale: minimum + ((maximum - minimum) x k >> 10).
    static CQuality Level(int k);

    // The quality of the ratio a / b: floor(1024 x a / b). Internal error unless
    // a >= 0 and b > 0, and unless a <= b.
    static CQuality FromRatio(int a, int b);
    static CQuality FromRatio(double a, double b);
    // The quality of the ratio of two fractions x / y (0 <= x / y <= 1). Internal
    // error when x < 0, y <= 0 or x / y > 1.
    static CQuality FromRationalRatio(const OxObj::rational& x, const OxObj::rational& y);

    // The value between low and high that this quality selects, rounded half up:
    // low + (((high - low) x q + 512) >> 10). Internal error when low > high or the
    // quality is unset.
    int Interpolate(int low, int high) const;
    static int Interpolate(int low, int high, CQuality q) { return q.Interpolate(low, high); }

    // Combination of two independent evidences: q1 + q2 - (q1 x q2 >> 10); unset when
    // either is unset. Image objects combine their qualities this way when one absorbs another.
    static CQuality CombineIndependent(CQuality q1, CQuality q2);
    // The product of two qualities: (q1 x q2) >> 10 with a 64-bit product, floored.
    static CQuality Product(int q1, int q2);

    // Weighted arithmetic mean of two qualities: floor((q1 w1 + q2 w2) / (w1 + w2)).
    // Internal error for negative weights, two zero weights, unset or out-of-bounds qualities.
    static CQuality Combine(CQuality q1, int w1, CQuality q2, int w2);
    // Weighted geometric mean of two qualities through the fixed-point logarithm; the
    // minimum when either quality is 0. Checks as for Combine.
    static CQuality CombineGeometric(CQuality q1, int w1, CQuality q2, int w2);
    // Weighted arithmetic mean of parallel arrays of values and weights, truncated
    // toward zero. Internal error for different lengths or a zero weight sum.
    static int CombineArrays(const OxObj::CArray<int>& values, const OxObj::CArray<int>& weights);
    // Weighted arithmetic mean of a pair list; pairs of weight 0 are skipped. Internal
    // error for a quality out of bounds or when no pair is kept.
    static CQuality WeightedMean(const OxObj::CArray<CWeightedQuality>& pairs);
    // Weighted geometric mean of a pair list; pairs of weight 0 are skipped and a kept
    // quality of 0 gives the minimum at once. Checks as for WeightedMean.
    static CQuality WeightedGeometricMean(const OxObj::CArray<CWeightedQuality>& pairs);

    // The falling quality of x over an integer range (maximum at or below its low,
    // minimum at or above its high).
    static CQuality DecreasingInRange(int x, const CQualityRange<int>& range);

private:
    int value;
};

// Appends the pair (quality, weight) to the array.
void AddWeightedQuality(OxObj::CArray<CWeightedQuality>& pairs, CQuality quality, int weight);

// A range [low, high] of integers or fractions that turns a measured value into a
// rising or falling quality. Internal error at construction when low > high.
template <class T>
class CQualityRange {
public:
    CQualityRange(const T& low, const T& high);

    const T& Low() const { return low; }
    const T& High() const { return high; }

    // The minimum at or below low, the maximum at or above high, otherwise the
    // quality of (value - low) / (high - low). Low is tested first, so a range with
    // low = high gives the minimum at value = low.
    CQuality RisingQuality(const T& value) const;
    CQuality GetRisingQuality(const T& value) const { return RisingQuality(value); }
    // The maximum at or below low, the minimum at or above high, otherwise the
    // quality of (high - value) / (high - low).
    CQuality FallingQuality(const T& value) const;

    // Integer ranges: both bounds become bound x numerator / denominator, truncated
    // toward zero. Internal error for numerator < 0 or denominator <= 0.
    void Scale(int numerator, int denominator);

private:
    T low;
    T high;

    CQuality FallingRatio(const T& value) const;
};

// The rising quality of an integer value over a range.
CQuality RisingQualityOfValue(int value, const CQualityRange<int>& range);

// A quality that is the minimum outside (a, d), rises linearly on (a, b), is the
// maximum on [b, c] and falls linearly on (c, d); points of integers or fractions.
// Internal error at construction unless a <= b <= c <= d.
template <class T>
class CQualityTrapezoid {
public:
    CQualityTrapezoid(const T& a, const T& b, const T& c, const T& d);

    CQuality GetQuality(const T& x) const;

    // Rational trapezoids: every point is multiplied by p and divided by q.
    // Internal error when p < 0 or q <= 0.
    void Scale(const OxObj::rational& p, const OxObj::rational& q);

    const T& A() const { return a; }
    const T& B() const { return b; }
    const T& C() const { return c; }
    const T& D() const { return d; }

private:
    T a;
    T b;
    T c;
    T d;
};

template <>
void CQualityRange<int>::Scale(int numerator, int denominator);
template <>
void CQualityTrapezoid<OxObj::rational>::Scale(const OxObj::rational& p, const OxObj::rational& q);

extern template class CQualityRange<int>;
extern template class CQualityRange<OxObj::rational>;
extern template class CQualityTrapezoid<int>;
extern template class CQualityTrapezoid<OxObj::rational>;
