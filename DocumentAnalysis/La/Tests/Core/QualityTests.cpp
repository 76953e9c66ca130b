/*
 * Checks the quality scale, where 0 is the worst value, 1024 the best and -1024 means unset,
 * together with the ranges and trapezoids that map measurements onto it. Ratios are rounded down,
 * while interpolation rounds half up. Qualities are combined as independent evidence, products, or
 * weighted arithmetic and geometric means. Broken preconditions raise an internal error named
 * "Quality", but CombineIndependent passes an unset value through instead.
 */
#include <gtest/gtest.h>

#include "TestSupport/InternalErrorCatcher.h"
#include "UnSup/Quality.h"

namespace {

OxObj::rational R(int n, int d) { return OxObj::rational(n, d); }

OxObj::CArray<CWeightedQuality> Pairs(std::initializer_list<CWeightedQuality> list) {
    OxObj::CArray<CWeightedQuality> pairs;
    for (const CWeightedQuality& pair : list) {
        // Pairs go in through AddWeightedQuality, so the list tests exercise the same path as
        // callers that build their lists step by step.
        AddWeightedQuality(pairs, pair.quality, pair.weight);
    }
    return pairs;
}

} // namespace

TEST(Quality, ScaleConstantsAndLevels) {
    EXPECT_EQ(CQuality::Minimum, 0);
    EXPECT_EQ(CQuality::Maximum, 1024);
    EXPECT_EQ(CQuality::Unset, -1024);
    EXPECT_FALSE(CQuality().IsSet());
    EXPECT_EQ(CQuality::Level(256), 256);
    EXPECT_EQ(CQuality::Level(1024), 1024);
}

TEST(Quality, FromRatioFloorsThe1024thsOfTheRatio) {
    // 999 / 1000 of 1024 is 1022.98 and gives 1022: rounding down keeps a ratio below 1 from
    // reaching the maximum.
    const int cases[][3] = {{0, 5, 0}, {5, 5, 1024}, {1, 3, 341}, {2, 3, 682}, {1, 2, 512}, {999, 1000, 1022}};
    for (const auto& c : cases) {
        EXPECT_EQ(CQuality::FromRatio(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
    }
    EXPECT_EQ(CQuality::FromRatio(1.0, 3.0), 341);
    EXPECT_EQ(CQuality::FromRationalRatio(R(1, 3), R(1, 1)), 341);
    EXPECT_EQ(CQuality::FromRationalRatio(R(1, 4), R(1, 2)), 512);
    EXPECT_EQ(CQuality::FromRationalRatio(R(0, 1), R(3, 7)), 0);
}

TEST(Quality, BrokenRatioPreconditionsAreInternalErrors) {
    EXPECT_EQ(InternalErrorSourceOf([] { CQuality::FromRatio(6, 5); }), "Quality");
    EXPECT_EQ(InternalErrorSourceOf([] { CQuality::FromRatio(-1, 5); }), "Quality");
    // The numerator must lie between 0 and the denominator, and the denominator must be positive,
    // so 0 / 0 is refused although its numerator is in range.
    EXPECT_EQ(InternalErrorSourceOf([] { CQuality::FromRatio(0, 0); }), "Quality");
    EXPECT_EQ(InternalErrorSourceOf([] { CQuality::FromRatio(2.0, 1.0); }), "Quality");
    EXPECT_EQ(InternalErrorSourceOf([] { CQuality::FromRationalRatio(R(3, 2), R(1, 1)); }), "Quality");
    EXPECT_EQ(InternalErrorSourceOf([] { CQuality::FromRationalRatio(R(-1, 2), R(1, 1)); }), "Quality");
    EXPECT_EQ(InternalErrorSourceOf([] { CQuality::FromRationalRatio(R(1, 2), R(0, 1)); }), "Quality");
}

TEST(Quality, InterpolateRoundsTheScaledDistanceHalfUp) {
    struct Case {
        int q;
        int low;
        int high;
        int expected;
    };
    // The result is low + (high - low) * q / 1024, rounded half up: 614 gives 10 + 5.996 = 16, and
    // a quality of 1 over 0 to 1000 gives 0.98, so 1. Equal bounds are allowed and return that
    // bound.
    const Case cases[] = {{512, 10, 20, 15}, {1024, 10, 20, 20}, {614, 10, 20, 16}, {0, 10, 20, 10},
                          {1, 0, 1000, 1},   {0, 0, 1000, 0},    {512, 5, 5, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(CQuality(c.q).Interpolate(c.low, c.high), c.expected) << c.q;
        EXPECT_EQ(CQuality::Interpolate(c.low, c.high, c.q), c.expected) << c.q;
    }
    EXPECT_EQ(InternalErrorSourceOf([] { CQuality(512).Interpolate(20, 10); }), "Quality");
    EXPECT_EQ(InternalErrorSourceOf([] { CQuality().Interpolate(10, 20); }), "Quality");
}

TEST(Quality, IndependentCombinationAndProduct) {
    // Follows a + b - a * b / 1024: 512 + 512 - 256 = 768. A zero leaves the other value as it is,
    // and a maximum wins outright.
    EXPECT_EQ(CQuality::CombineIndependent(512, 512), 768);
    EXPECT_EQ(CQuality::CombineIndependent(0, 700), 700);
    EXPECT_EQ(CQuality::CombineIndependent(1024, 300), 1024);
    EXPECT_EQ(CQuality::CombineIndependent(CQuality::Unset, 700), CQuality::Unset);
    EXPECT_EQ(CQuality::CombineIndependent(700, CQuality::Unset), CQuality::Unset);
    EXPECT_EQ(CQuality::Product(512, 512), 256);
    // 1023 * 1 / 1024 is rounded down to 0, so a product can vanish although neither factor is
    // zero.
    EXPECT_EQ(CQuality::Product(1023, 1), 0);
    EXPECT_EQ(CQuality::Product(1024, 700), 700);
}

TEST(Quality, TwoPairMeans) {
    EXPECT_EQ(CQuality::Combine(512, 1, 1024, 1), 768);
    // The mean (0 * 1 + 1 * 2) / 3 = 0.67 is rounded down to 0.
    EXPECT_EQ(CQuality::Combine(0, 1, 1, 2), 0);
    EXPECT_EQ(CQuality::Combine(1024, 300, 0, 100), 768);
    EXPECT_EQ(CQuality::Combine(700, 0, 300, 5), 300);
    EXPECT_EQ(CQuality::CombineGeometric(512, 1, 512, 1), 512);
    // The geometric mean of 512 and 1024 is 724.08; on the logarithmic scale that is halfway
    // between -1024 and 0.
    EXPECT_EQ(CQuality::CombineGeometric(512, 1, 1024, 1), 724);
    // A quality of 0 forces the result to 0 here even with weight 0. The list version differs: it
    // skips pairs of weight zero.
    EXPECT_EQ(CQuality::CombineGeometric(0, 0, 900, 5), 0);
    // Both functions have the same signature, so one loop over their pointers holds them to the
    // same preconditions.
    for (auto mean : {&CQuality::Combine, &CQuality::CombineGeometric}) {
        EXPECT_EQ(InternalErrorSourceOf([mean] { mean(512, -1, 512, 1); }), "Quality");
        EXPECT_EQ(InternalErrorSourceOf([mean] { mean(512, 0, 512, 0); }), "Quality");
        EXPECT_EQ(InternalErrorSourceOf([mean] { mean(CQuality::Unset, 1, 512, 1); }), "Quality");
        EXPECT_EQ(InternalErrorSourceOf([mean] { mean(1025, 1, 512, 1); }), "Quality");
    }
}

TEST(Quality, ListMeansSkipPairsOfWeightZero) {
    // (512 * 1 + 1024 * 3) / 4 = 896.
    EXPECT_EQ(CQuality::WeightedMean(Pairs({{512, 1}, {1024, 3}})), 896);
    EXPECT_EQ(CQuality::WeightedMean(Pairs({{100, 0}, {600, 2}})), 600);
    // The zero quality has weight 0 and is skipped, leaving 800; in the next line it has weight 1
    // and pulls the whole mean to 0.
    EXPECT_EQ(CQuality::WeightedGeometricMean(Pairs({{700, 0}, {0, 0}, {800, 3}})), 800);
    EXPECT_EQ(CQuality::WeightedGeometricMean(Pairs({{800, 3}, {0, 1}})), 0);
    EXPECT_EQ(CQuality::WeightedGeometricMean(Pairs({{512, 1}, {1024, 1}})), 724);
    // Skipping both pairs leaves a total weight of 0, which is an error just like an empty list.
    EXPECT_EQ(InternalErrorSourceOf([] { CQuality::WeightedMean(Pairs({{512, 0}, {700, 0}})); }), "Quality");
    EXPECT_EQ(InternalErrorSourceOf([] { CQuality::WeightedMean(Pairs({})); }), "Quality");
    EXPECT_EQ(InternalErrorSourceOf([] { CQuality::WeightedMean(Pairs({{CQuality::Unset, 1}})); }), "Quality");
    EXPECT_EQ(InternalErrorSourceOf([] { CQuality::WeightedGeometricMean(Pairs({{2000, 1}})); }), "Quality");

    OxObj::CArray<int> values;
    OxObj::CArray<int> weights;
    values.Add(100);
    // One value against no weights fails on the differing lengths; after a zero weight is added
    // the lengths match, and the zero total fails instead.
    EXPECT_EQ(InternalErrorSourceOf([&] { CQuality::CombineArrays(values, weights); }), "Quality");
    weights.Add(0);
    EXPECT_EQ(InternalErrorSourceOf([&] { CQuality::CombineArrays(values, weights); }), "Quality");
}

TEST(QualityRange, RisingAndFallingTestLowFirst) {
    const CQualityRange<int> range(10, 20);
    // Both directions round down separately: 19 gives 921.6 and 102.4, so 921 and 102. Their sum
    // is 1023, and one therefore cannot be computed as 1024 minus the other.
    const int cases[][3] = {{5, 0, 1024}, {10, 0, 1024}, {15, 512, 512}, {19, 921, 102}, {20, 1024, 0}, {25, 1024, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(range.RisingQuality(c[0]), c[1]) << c[0];
        EXPECT_EQ(range.GetRisingQuality(c[0]), c[1]) << c[0];
        EXPECT_EQ(RisingQualityOfValue(c[0], range), c[1]) << c[0];
        EXPECT_EQ(CQuality::DecreasingInRange(c[0], range), c[2]) << c[0];
    }
    // With equal bounds the low bound is tested first, so the value 3 counts as not yet risen:
    // rising gives 0 and falling gives 1024. It also keeps the zero width from being used as a
    // divisor.
    const CQualityRange<int> degenerate(3, 3);
    EXPECT_EQ(degenerate.GetRisingQuality(3), 0);
    EXPECT_EQ(degenerate.GetRisingQuality(4), 1024);
    EXPECT_EQ(CQuality::DecreasingInRange(3, degenerate), 1024);

    const CQualityRange<OxObj::rational> fractions(R(1, 2), R(3, 2));
    EXPECT_EQ(fractions.RisingQuality(R(1, 1)), 512);
    EXPECT_EQ(fractions.RisingQuality(R(1, 2)), 0);
    EXPECT_EQ(fractions.RisingQuality(R(2, 1)), 1024);
    // (3/2 - 5/4) / (3/2 - 1/2) = 1/4, which is 256 on the scale.
    EXPECT_EQ(fractions.FallingQuality(R(5, 4)), 256);
    EXPECT_EQ(fractions.FallingQuality(R(1, 4)), 1024);
    EXPECT_EQ(fractions.FallingQuality(R(3, 2)), 0);
    EXPECT_EQ(CQualityRange<OxObj::rational>(R(1, 1), R(1, 1)).RisingQuality(R(1, 1)), 0);
    EXPECT_EQ(CQualityRange<OxObj::rational>(R(1, 1), R(1, 1)).FallingQuality(R(1, 1)), 1024);

    EXPECT_EQ(InternalErrorSourceOf([] { CQualityRange<int>(5, 4); }), "Quality");
    EXPECT_EQ(InternalErrorSourceOf([] { CQualityRange<OxObj::rational>(R(1, 2), R(1, 3)); }), "Quality");
}

TEST(QualityRange, ScaleTruncatesBothBounds) {
    CQualityRange<int> range(10, 25);
    range.Scale(2, 3);
    EXPECT_EQ(range.Low(), 6);
    EXPECT_EQ(range.High(), 16);
    CQualityRange<int> negative(-10, 5);
    negative.Scale(1, 3);
    // -10 / 3 is cut towards zero to -3; rounding down would give -4.
    EXPECT_EQ(negative.Low(), -3);
    EXPECT_EQ(negative.High(), 1);
    EXPECT_EQ(InternalErrorSourceOf([&] { range.Scale(-1, 3); }), "Quality");
    EXPECT_EQ(InternalErrorSourceOf([&] { range.Scale(1, 0); }), "Quality");
}

TEST(QualityTrapezoid, RisesHoldsAndFalls) {
    const CQualityTrapezoid<int> trapezoid(0, 10, 20, 30);
    // The outer corners 0 and 30 give 0 and the inner corners 10 and 20 already give 1024; halfway
    // up or down a slope gives 512.
    const int cases[][2] = {{-5, 0}, {0, 0}, {5, 512}, {10, 1024}, {15, 1024}, {20, 1024}, {25, 512}, {30, 0}, {40, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(trapezoid.GetQuality(c[0]), c[1]) << c[0];
    }
    const CQualityTrapezoid<int> narrow(1, 2, 4, 8);
    EXPECT_EQ(narrow.GetQuality(1), 0);
    EXPECT_EQ(narrow.GetQuality(3), 1024);
    // The slopes may differ in width: (8 - 6) / (8 - 4) is one half, so 512.
    EXPECT_EQ(narrow.GetQuality(6), 512);
    EXPECT_EQ(narrow.GetQuality(8), 0);

    CQualityTrapezoid<OxObj::rational> fractions(R(1, 1), R(2, 1), R(4, 1), R(8, 1));
    EXPECT_EQ(fractions.GetQuality(R(3, 2)), 512);
    EXPECT_EQ(fractions.GetQuality(R(6, 1)), 512);
    EXPECT_EQ(fractions.GetQuality(R(8, 1)), 0);
    // Scaling by 3/2 moves the corners 1, 2, 4, 8 to 3/2, 3, 6, 12, so 9/4 now lies halfway up the
    // rising side.
    fractions.Scale(R(3, 1), R(2, 1));
    EXPECT_EQ(fractions.A(), R(3, 2));
    EXPECT_EQ(fractions.D(), R(12, 1));
    EXPECT_EQ(fractions.GetQuality(R(9, 4)), 512);

    // Corners must be in ascending order; here the third, 5, lies below the second, 10.
    EXPECT_EQ(InternalErrorSourceOf([] { CQualityTrapezoid<int>(0, 10, 5, 30); }), "Quality");
    EXPECT_EQ(InternalErrorSourceOf([&] { fractions.Scale(R(-1, 1), R(1, 1)); }), "Quality");
    EXPECT_EQ(InternalErrorSourceOf([&] { fractions.Scale(R(1, 1), R(0, 1)); }), "Quality");
}
