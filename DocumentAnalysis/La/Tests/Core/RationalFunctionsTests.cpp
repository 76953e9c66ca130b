/*
 * Checks arithmetic, comparison, rounding and construction of fractions with int terms. R builds
 * the operands and ExpectFraction compares numerator and denominator separately, so a result with
 * the right value but unreduced terms fails. The comparison and construction tests also use terms
 * near and beyond the int range, where 32-bit products would overflow.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Export/RationalFunctions.h"

namespace {

OxObj::rational R(int n, int d) { return OxObj::rational(n, d); }

void ExpectFraction(const OxObj::rational& value, int numerator, int denominator) {
    EXPECT_EQ(value.numerator, numerator);
    EXPECT_EQ(value.denominator, denominator);
}

} // namespace

TEST(RationalFunctions, ArithmeticGivesReducedFractions) {
    ExpectFraction(RationalSum(R(1, 2), R(1, 3)), 5, 6);
    ExpectFraction(RationalSum(R(1, 2), R(1, 2)), 1, 1);
    // A negative result carries its sign in the numerator, and the denominator stays positive.
    ExpectFraction(RationalDifference(R(1, 2), R(3, 4)), -1, 4);
    ExpectFraction(RationalProduct(R(2, 3), R(3, 4)), 1, 2);
    ExpectFraction(RationalTimesInt(R(3, 4), 6), 9, 2);
    ExpectFraction(IntMinusRational(2, R(3, 4)), 5, 4);
}

TEST(RationalFunctions, ComparisonsUseExactCrossProducts) {
    // Cross products beyond 32 bits.
    const OxObj::rational almostOne = R(INT_MAX - 1, INT_MAX);
    // With M for INT_MAX, the cross products are M * M - 2 * M and that number plus 1. They differ
    // by 1 at about 2^62, which fits 64 bits but is too fine for a comparison in double.
    const OxObj::rational closer = R(INT_MAX - 2, INT_MAX - 1);
    EXPECT_TRUE(RationalLess(closer, almostOne));
    EXPECT_TRUE(RationalGreater(almostOne, closer));
    EXPECT_TRUE(RationalLessOrEqual(R(1, 2), R(2, 4)));
    EXPECT_TRUE(RationalGreaterOrEqual(R(1, 2), R(2, 4)));
    EXPECT_FALSE(RationalLess(R(1, 2), R(2, 4)));
    EXPECT_TRUE(IntLessThanRational(1, R(3, 2)));
    // 4/2 equals 2, so the strict comparisons with it are false and the inclusive ones true.
    EXPECT_FALSE(IntLessThanRational(2, R(4, 2)));
    EXPECT_TRUE(IntGreaterThanRational(2, R(3, 2)));
    EXPECT_TRUE(IntGreaterOrEqualRational(2, R(4, 2)));
    EXPECT_TRUE(RationalGreaterOrEqualInt(R(4, 2), 2));
    EXPECT_FALSE(RationalGreaterThanInt(R(4, 2), 2));
    EXPECT_TRUE(RationalGreaterThanInt(R(5, 2), 2));
}

TEST(RationalFunctions, MaxAndMinReturnTheSecondOnTies) {
    ExpectFraction(RationalMax(R(3, 4), R(1, 2)), 3, 4);
    ExpectFraction(MinRational(R(3, 4), R(1, 2)), 1, 2);
    // Equal values told apart by their unreduced terms.
    OxObj::rational twoQuarters;
    twoQuarters.numerator = 2;
    twoQuarters.denominator = 4;
    const OxObj::rational half = R(1, 2);
    ExpectFraction(RationalMax(twoQuarters, half), 1, 2);
    ExpectFraction(RationalMax(half, twoQuarters), 2, 4);
    ExpectFraction(MinRational(twoQuarters, half), 1, 2);
    ExpectFraction(MinRational(half, twoQuarters), 2, 4);
}

TEST(RationalFunctions, CeilingIsTheSmallestIntegerNotBelow) {
    struct Case {
        int n;
        int d;
        int ceiling;
    };
    // Integer division truncates toward zero, which is already the ceiling for negative values:
    // -5/2 gives -2. Only a positive value with a remainder lies above its quotient, so 5/2 gives
    // 3.
    const Case cases[] = {{5, 2, 3}, {-5, 2, -2}, {4, 2, 2}, {-4, 2, -2}, {1, 3, 1}, {-1, 3, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(RationalCeiling(R(c.n, c.d)), c.ceiling) << c.n << "/" << c.d;
    }
}

TEST(RationalFunctions, SafeMakeKeepsTheRatioWhenTermsExceed32Bits) {
    ExpectFraction(SafeMakeRational(6, -4), -3, 2);
    // The terms are 3 * 2^31 and 2^33 - 3, which have no common factor. Reduction alone cannot
    // bring them into int range, so the result is only close to 3/4 and is tested with a
    // tolerance.
    const OxObj::rational big = SafeMakeRational(3LL * INT_MAX + 3, 4LL * INT_MAX + 1);
    EXPECT_NEAR(static_cast<double>(big.numerator) / big.denominator, 0.75, 1e-6);
    std::int64_t n = 12;
    std::int64_t d = 18;
    // Both arguments are changed in place; here they are divided by 6.
    ReduceFraction(n, d);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(d, 3);
    // With 72 points to the inch, 3/4 point at 300 dots per inch is 3.125 pixels, which becomes 3.
    EXPECT_EQ(FractionOfPointsToPixels(R(3, 4), 300), 3);
}
