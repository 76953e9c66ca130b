#include "UnSup/Quality.h"

#include <type_traits>

#include "UnSup/FixedNumber.h"
#include "OxObj/Exception.h"
#include "Export/RationalFunctions.h"

namespace {

const int scaleShift = 10;

// Minimum + ((maximum - minimum) x k >> 10) with a 64-bit product.
int LevelOfScale(long long k) {
    const long long range = CQuality::Maximum - CQuality::Minimum;
    return static_cast<int>(CQuality::Minimum + ((range * k) >> scaleShift));
}

// The two-pair checks of the weighted means; false (after the internal error) when
// the arguments cannot be combined.
bool AreCombinable(CQuality q1, int w1, CQuality q2, int w2) {
    if (w1 < 0 || w2 < 0) {
        OX_INTERNAL_ERROR();
        return false;
    }
    if (w1 == 0 && w2 == 0) {
        OX_INTERNAL_ERROR();
        return false;
    }
    if (!q1.IsSet() || !q2.IsSet()) {
        OX_INTERNAL_ERROR();
        return false;
    }
    if (!q1.IsInBounds() || !q2.IsInBounds()) {
        OX_INTERNAL_ERROR();
        return false;
    }
    return true;
}

// The integer part (toward zero) of ((v1 w1 + v2 w2) / 1024) / (w1 + w2) x 1024 in doubles.
int TwoPairMean(int v1, int w1, int v2, int w2) {
    const double sum = (static_cast<double>(v1) * w1 + static_cast<double>(v2) * w2) / CQuality::Maximum;
    const double weight = static_cast<double>(w1) + w2;
    if (weight == 0) {
        OX_INTERNAL_ERROR();
        return CQuality::Minimum;
    }
    return static_cast<int>(sum / weight * CQuality::Maximum);
}

// The level of a / b for integer or double operands: the minimum for a < 0 or
// b <= 0, the maximum for a > b, each after an internal error.
template <class T>
int LevelOfRatio(T a, T b) {
    if (a < 0 || b <= 0) {
        OX_INTERNAL_ERROR();
        return CQuality::Minimum;
    }
    if (a > b) {
        OX_INTERNAL_ERROR();
        return CQuality::Maximum;
    }
    const double ratio = static_cast<double>(a) / b;
    return LevelOfScale(static_cast<long long>(ratio * CQuality::Maximum));
}

// The weighted mean of the pairs of weight other than 0, arithmetic or (through
// the fixed-point logarithm) geometric. An internal error and the minimum for a
// quality out of bounds or when no pair is kept; a kept quality of 0 makes the
// geometric mean the minimum at once.
CQuality MeanOfKeptPairs(const OxObj::CArray<CWeightedQuality>& pairs, bool geometric) {
    OxObj::CArray<int> values;
    OxObj::CArray<int> weights;
    for (int i = 0; i < pairs.Size(); i++) {
        const CQuality quality = pairs[i].quality;
        if (!quality.IsInBounds()) {
            OX_INTERNAL_ERROR();
            return CQuality::Minimum;
        }
        if (pairs[i].weight == 0) {
            continue;
        }
        if (geometric && quality == CQuality::Minimum) {
            return CQuality::Minimum;
        }
        values.Add(geometric ? CFixedNumber::Log2(quality) : static_cast<int>(quality));
        weights.Add(pairs[i].weight);
    }
    if (values.Size() == 0) {
        OX_INTERNAL_ERROR();
        return CQuality::Minimum;
    }
    const int mean = CQuality::CombineArrays(values, weights);
    return geometric ? CFixedNumber::Exp2(mean) : mean;
}

} // namespace

CQuality CQuality::Level(int k) { return LevelOfScale(k); }

CQuality CQuality::FromRatio(int a, int b) { return LevelOfRatio(a, b); }

CQuality CQuality::FromRatio(double a, double b) { return LevelOfRatio(a, b); }

CQuality CQuality::FromRationalRatio(const OxObj::rational& x, const OxObj::rational& y) {
    if (x.numerator < 0 || y.numerator <= 0) {
        OX_INTERNAL_ERROR();
        return Minimum;
    }
    // x / y = (a d) / (c b) for x = a / b and y = c / d.
    const long long numerator = static_cast<long long>(x.numerator) * y.denominator;
    const long long denominator = static_cast<long long>(y.numerator) * x.denominator;
    if (numerator > denominator) {
        OX_INTERNAL_ERROR();
        return Maximum;
    }
    const OxObj::rational ratio = SafeMakeRational(numerator, denominator);
    const double value = static_cast<double>(ratio.numerator) / ratio.denominator;
    return LevelOfScale(static_cast<long long>(value * Maximum));
}

int CQuality::Interpolate(int low, int high) const {
    if (low > high) {
        OX_INTERNAL_ERROR();
        return low;
    }
    if (!IsSet()) {
        OX_INTERNAL_ERROR();
        return low;
    }
    const int halfStep = 1 << (scaleShift - 1);
    return low + (((high - low) * value + halfStep) >> scaleShift);
}

CQuality CQuality::CombineIndependent(CQuality q1, CQuality q2) {
    if (!q1.IsSet() || !q2.IsSet()) {
        return Unset;
    }
    return q1.value + q2.value - Product(q1.value, q2.value);
}

CQuality CQuality::Product(int q1, int q2) { return static_cast<int>((static_cast<long long>(q1) * q2) >> scaleShift); }

CQuality CQuality::Combine(CQuality q1, int w1, CQuality q2, int w2) {
    if (!AreCombinable(q1, w1, q2, w2)) {
        return Minimum;
    }
    return TwoPairMean(q1, w1, q2, w2);
}

CQuality CQuality::CombineGeometric(CQuality q1, int w1, CQuality q2, int w2) {
    if (!AreCombinable(q1, w1, q2, w2)) {
        return Minimum;
    }
    if (q1 == Minimum || q2 == Minimum) {
        return Minimum;
    }
    const int meanLog = TwoPairMean(CFixedNumber::Log2(q1), w1, CFixedNumber::Log2(q2), w2);
    return CFixedNumber::Exp2(meanLog);
}

int CQuality::CombineArrays(const OxObj::CArray<int>& values, const OxObj::CArray<int>& weights) {
    if (values.Size() != weights.Size()) {
        OX_INTERNAL_ERROR();
        return Minimum;
    }
    double sum = 0;
    double weight = 0;
    for (int i = 0; i < values.Size(); i++) {
        sum += static_cast<double>(values[i]) * weights[i] / Maximum;
        weight += weights[i];
    }
    if (weight == 0) {
        OX_INTERNAL_ERROR();
        return Minimum;
    }
    return static_cast<int>(sum / weight * Maximum);
}

CQuality CQuality::WeightedMean(const OxObj::CArray<CWeightedQuality>& pairs) { return MeanOfKeptPairs(pairs, false); }

CQuality CQuality::WeightedGeometricMean(const OxObj::CArray<CWeightedQuality>& pairs) {
    return MeanOfKeptPairs(pairs, true);
}

CQuality CQuality::DecreasingInRange(int x, const CQualityRange<int>& range) { return range.FallingQuality(x); }

void AddWeightedQuality(OxObj::CArray<CWeightedQuality>& pairs, CQuality quality, int weight) {
    pairs.Add(CWeightedQuality{quality, weight});
}

// ---------------------------------------------------------------------------
// Ranges and trapezoids

namespace {

// The arithmetic that ranges and trapezoids need, for integer and rational points.
struct CIntegerPoints {
    static bool Less(int a, int b) { return a < b; }
    static bool LessOrEqual(int a, int b) { return a <= b; }
    static CQuality Ratio(int from, int value, int to) {
        // (value - from) / (to - from)
        return CQuality::FromRatio(value - from, to - from);
    }
};

struct CRationalPoints {
    static bool Less(const OxObj::rational& a, const OxObj::rational& b) { return RationalLess(a, b); }
    static bool LessOrEqual(const OxObj::rational& a, const OxObj::rational& b) { return RationalLessOrEqual(a, b); }
    static CQuality Ratio(const OxObj::rational& from, const OxObj::rational& value, const OxObj::rational& to) {
        return CQuality::FromRationalRatio(RationalDifference(value, from), RationalDifference(to, from));
    }
};

template <class T>
struct CPointsOf;
template <>
struct CPointsOf<int> : CIntegerPoints {};
template <>
struct CPointsOf<OxObj::rational> : CRationalPoints {};

} // namespace

template <class T>
CQualityRange<T>::CQualityRange(const T& low, const T& high) : low(low), high(high) {
    if (CPointsOf<T>::Less(high, low)) {
        OX_INTERNAL_ERROR();
        this->high = low;
    }
}

template <class T>
CQuality CQualityRange<T>::RisingQuality(const T& value) const {
    if (CPointsOf<T>::LessOrEqual(value, low)) {
        return CQuality::Minimum;
    }
    if (CPointsOf<T>::LessOrEqual(high, value)) {
        return CQuality::Maximum;
    }
    return CPointsOf<T>::Ratio(low, value, high);
}

template <class T>
CQuality CQualityRange<T>::FallingQuality(const T& value) const {
    if (CPointsOf<T>::LessOrEqual(value, low)) {
        return CQuality::Maximum;
    }
    if (CPointsOf<T>::LessOrEqual(high, value)) {
        return CQuality::Minimum;
    }
    return FallingRatio(value);
}

template <class T>
CQuality CQualityRange<T>::FallingRatio(const T& value) const {
    // (high - value) / (high - low)
    if constexpr (std::is_same_v<T, int>) {
        return CQuality::FromRatio(high - value, high - low);
    } else {
        return CQuality::FromRationalRatio(RationalDifference(high, value), RationalDifference(high, low));
    }
}

template <>
void CQualityRange<int>::Scale(int numerator, int denominator) {
    if (numerator < 0 || denominator <= 0) {
        OX_INTERNAL_ERROR();
        return;
    }
    low = static_cast<int>(static_cast<long long>(low) * numerator / denominator);
    high = static_cast<int>(static_cast<long long>(high) * numerator / denominator);
}

CQuality RisingQualityOfValue(int value, const CQualityRange<int>& range) { return range.RisingQuality(value); }

template <class T>
CQualityTrapezoid<T>::CQualityTrapezoid(const T& a, const T& b, const T& c, const T& d) : a(a), b(b), c(c), d(d) {
    if (CPointsOf<T>::Less(b, a) || CPointsOf<T>::Less(c, b) || CPointsOf<T>::Less(d, c)) {
        OX_INTERNAL_ERROR();
        this->b = this->c = this->d = a;
    }
}

template <class T>
CQuality CQualityTrapezoid<T>::GetQuality(const T& x) const {
    if (CPointsOf<T>::LessOrEqual(x, a)) {
        return CQuality::Minimum;
    }
    if (CPointsOf<T>::Less(x, b)) {
        return CPointsOf<T>::Ratio(a, x, b);
    }
    if (CPointsOf<T>::LessOrEqual(x, c)) {
        return CQuality::Maximum;
    }
    if (CPointsOf<T>::Less(x, d)) {
        // (d - x) / (d - c)
        if constexpr (std::is_same_v<T, int>) {
            return CQuality::FromRatio(d - x, d - c);
        } else {
            return CQuality::FromRationalRatio(RationalDifference(d, x), RationalDifference(d, c));
        }
    }
    return CQuality::Minimum;
}

template <>
void CQualityTrapezoid<OxObj::rational>::Scale(const OxObj::rational& p, const OxObj::rational& q) {
    if (p.numerator < 0 || q.numerator <= 0) {
        OX_INTERNAL_ERROR();
        return;
    }
    // Dividing by q is multiplying by its inverse, whose denominator is positive.
    // A product comes out reduced, so dividing it by 1 would give it back as
    // it is: a scale by a whole factor (a line's height) makes one product.
    const bool byOne = q.numerator == 1 && q.denominator == 1;
    const OxObj::rational inverse(q.denominator, q.numerator);
    for (OxObj::rational* point : {&a, &b, &c, &d}) {
        *point = byOne ? RationalProduct(*point, p) : RationalProduct(RationalProduct(*point, p), inverse);
    }
}

template class CQualityRange<int>;
template class CQualityRange<OxObj::rational>;
template class CQualityTrapezoid<int>;
template class CQualityTrapezoid<OxObj::rational>;
