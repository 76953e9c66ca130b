/*
 * Does exact arithmetic and comparisons on 32-bit fractions by widening one factor of a product to
 * 64 bits before multiplying. Sums, differences and the fraction-to-fraction comparisons share the
 * same pair of cross products, while mixed operations with an integer scale that integer by the
 * denominator. The comparisons never divide, so nothing is lost to rounding, but they rely on
 * positive denominators: a negative one would reverse the inequality.
 */
#include "Export/RationalFunctions.h"

#include "Export/RoundingDivisions.h"

namespace {

// Euclid's algorithm on absolute values: 12 and 18 pass through (18, 12) and (12, 6) to (6, 0) and
// give 6. With one zero argument the result is the other's magnitude, and two zeros give 0.
std::int64_t GreatestCommonDivisor(std::int64_t a, std::int64_t b) {
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    while (b != 0) {
        const std::int64_t rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

bool FitsInt32(std::int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

// The cross products a d and c b of x = a/b and y = c/d.
struct CCrossProducts {
    std::int64_t left;
    std::int64_t right;

    // The cast on the first factor makes the whole product 64-bit; casting the finished product
    // would come after a 32-bit overflow.
    CCrossProducts(const OxObj::rational& x, const OxObj::rational& y)
        : left(static_cast<std::int64_t>(x.numerator) * y.denominator),
          right(static_cast<std::int64_t>(y.numerator) * x.denominator) {}
};

} // namespace

void ReduceFraction(std::int64_t& numerator, std::int64_t& denominator) {
    const std::int64_t divisor = GreatestCommonDivisor(numerator, denominator);
    // A divisor of 0, from two zero terms, also fails this test, so the pair stays as it is and no
    // division by zero happens.
    if (divisor > 1) {
        numerator /= divisor;
        denominator /= divisor;
    }
}

OxObj::rational SafeMakeRational(std::int64_t numerator, std::int64_t denominator) {
    // The sign moves to the numerator first, since reduction keeps signs: 6/-4 becomes -6/4 and
    // then -3/2.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    ReduceFraction(numerator, denominator);
    // Both terms are halved together, so the ratio changes only by truncation: 3000000001/1000 has
    // no common divisor and becomes 1500000000/500 in one step.
    while (!FitsInt32(numerator) || !FitsInt32(denominator)) {
        numerator /= 2;
        denominator /= 2;
        // A small denominator can reach 0 while the numerator is still too large; 1 keeps the
        // fraction valid and lets the loop go on.
        if (denominator == 0) {
            denominator = 1;
        }
    }
    return OxObj::rational(numerator, denominator);
}

OxObj::rational RationalSum(const OxObj::rational& x, const OxObj::rational& y) {
    const CCrossProducts products(x, y);
    // For 1/2 + 1/3 the cross products are 3 and 2, which gives 5/6. The terms go to the
    // constructor in 64 bits because they may exceed 32 bits before reduction.
    return OxObj::rational(products.left + products.right, static_cast<std::int64_t>(x.denominator) * y.denominator);
}

OxObj::rational RationalDifference(const OxObj::rational& x, const OxObj::rational& y) {
    const CCrossProducts products(x, y);
    return OxObj::rational(products.left - products.right, static_cast<std::int64_t>(x.denominator) * y.denominator);
}

OxObj::rational RationalProduct(const OxObj::rational& x, const OxObj::rational& y) {
    return OxObj::rational(static_cast<std::int64_t>(x.numerator) * y.numerator,
                           static_cast<std::int64_t>(x.denominator) * y.denominator);
}

OxObj::rational RationalTimesInt(const OxObj::rational& x, int n) {
    return OxObj::rational(static_cast<std::int64_t>(x.numerator) * n, static_cast<std::int64_t>(x.denominator));
}

OxObj::rational IntMinusRational(int n, const OxObj::rational& x) {
    // The integer is brought to the fraction's denominator: 1 - 3/4 is (4 - 3)/4 = 1/4.
    return OxObj::rational(static_cast<std::int64_t>(n) * x.denominator - x.numerator,
                           static_cast<std::int64_t>(x.denominator));
}

bool RationalLess(const OxObj::rational& x, const OxObj::rational& y) {
    const CCrossProducts products(x, y);
    return products.left < products.right;
}

bool RationalLessOrEqual(const OxObj::rational& x, const OxObj::rational& y) {
    const CCrossProducts products(x, y);
    return products.left <= products.right;
}

bool RationalGreater(const OxObj::rational& x, const OxObj::rational& y) {
    const CCrossProducts products(x, y);
    return products.left > products.right;
}

bool RationalGreaterOrEqual(const OxObj::rational& x, const OxObj::rational& y) {
    const CCrossProducts products(x, y);
    return products.left >= products.right;
}

bool IntLessThanRational(int n, const OxObj::rational& x) {
    return static_cast<std::int64_t>(n) * x.denominator < x.numerator;
}

bool IntGreaterThanRational(int n, const OxObj::rational& x) {
    return static_cast<std::int64_t>(n) * x.denominator > x.numerator;
}

bool IntGreaterOrEqualRational(int n, const OxObj::rational& x) {
    return static_cast<std::int64_t>(n) * x.denominator >= x.numerator;
}

bool RationalGreaterOrEqualInt(const OxObj::rational& x, int n) {
    return x.numerator >= static_cast<std::int64_t>(x.denominator) * n;
}

bool RationalGreaterThanInt(const OxObj::rational& x, int n) {
    return x.numerator > static_cast<std::int64_t>(x.denominator) * n;
}

OxObj::rational RationalMax(const OxObj::rational& x, const OxObj::rational& y) {
    return RationalGreater(x, y) ? x : y;
}

OxObj::rational MinRational(const OxObj::rational& x, const OxObj::rational& y) { return RationalLess(x, y) ? x : y; }

int RationalCeiling(const OxObj::rational& x) {
    // With m = -x: -(m.numerator / m.denominator) when m.numerator >= 0 (truncation of a
    // non-negative quotient is its floor), else the ceiling of the negative quotient.
    const std::int64_t numerator = -static_cast<std::int64_t>(x.numerator);
    const std::int64_t denominator = x.denominator;
    // Integer division truncates toward zero, so the two signs need different formulas. For x =
    // -7/2 the negated numerator is 7 and the result is -(7/2) = -3; for x = 7/2 it is -7 and (2 +
    // 7 - 1)/2 gives 4.
    if (numerator >= 0) {
        return static_cast<int>(-(numerator / denominator));
    }
    return static_cast<int>((denominator - numerator - 1) / denominator);
}

int FractionOfPointsToPixels(const OxObj::rational& points, int dpi) {
    // Picks the overload that takes separate integer terms: 21/2 points at 144 dpi are 3024/144 =
    // 21 pixels. Its products are 32-bit, so numerator x dpi has to fit.
    return FractionOfPointsToPixels(points.numerator, points.denominator, dpi);
}
