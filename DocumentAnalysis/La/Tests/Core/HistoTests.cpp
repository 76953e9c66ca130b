/*
 * Checks a histogram over an inclusive index range, with its sums, maxima, scans and centroid, and
 * then the comparison functions that order rectangles. Indexes outside the range read as zero, so
 * callers may pass wider bounds than the histogram has. The scans return the index where they
 * stop, and that index can lie just outside the bounds they were given.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Core/Types/Histo.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Core/Objects/OldObjectOrders.h"

namespace {

CHisto HistoOf(int first, std::initializer_list<int> bins) {
    // The constructor takes an inclusive last index, hence the -1: three bins from 5 cover 5 to 7.
    CHisto histo(first, first + static_cast<int>(bins.size()) - 1);
    int i = first;
    for (int bin : bins) {
        histo.Bin(i++) = bin;
    }
    return histo;
}

} // namespace

TEST(Histo, BinsCoverTheRangeAndReadZeroOutside) {
    CHisto histo(5, 9);
    EXPECT_EQ(histo.BinCount(), 5);
    // Fill is clipped to the bins 5 to 9, so five bins of 2 make the sum 10.
    histo.Fill(0, 100, 2);
    EXPECT_EQ(histo.Value(4), 0);
    EXPECT_EQ(histo.Value(10), 0);
    EXPECT_EQ(histo.SumRange(0, 100), 10);
    EXPECT_EQ(histo.SumRange(10, 20), 0);
    EXPECT_EQ(histo.SumRange(7, 6), 0);
    // Running sums start afresh at index 6, giving 2, 4, 6 for bins 6 to 8; bins 5 and 9 keep
    // their 2.
    histo.Accumulate(6, 8);
    EXPECT_EQ(histo.Value(5), 2);
    EXPECT_EQ(histo.Value(8), 6);
    EXPECT_EQ(histo.Value(9), 2);
    histo.Clear();
    EXPECT_EQ(histo.SumRange(5, 9), 0);
    EXPECT_EQ(InternalErrorSourceOf([] { CHisto(9, 5); }), "Histo");
    // The number of bins in this range does not fit an int, so it must be refused just like
    // reversed bounds.
    EXPECT_EQ(InternalErrorSourceOf([] { CHisto(INT_MIN, INT_MAX); }), "Histo");
}

TEST(Histo, MaximaAndPlateau) {
    const CHisto histo = HistoOf(0, {1, 3, 3, 3, 0});
    EXPECT_EQ(histo.FindMaximumIndex(0, 4), 1);
    EXPECT_EQ(histo.FindLastMaximumIndex(0, 4), 3);
    EXPECT_EQ(histo.FindPlateauCenter(0, 4), 2);
    EXPECT_EQ(histo.FindMaximumIndex(-10, 10), 1);
    const CHisto single = HistoOf(0, {0, 0, 0, 5, 0});
    EXPECT_EQ(single.FindPlateauCenter(0, 4), 3);
    const CHisto wide = HistoOf(0, {0, 0, 0, 5, 5, 5, 1});
    EXPECT_EQ(wide.FindPlateauCenter(0, 6), 4);
    const CHisto pair = HistoOf(0, {0, 0, 0, 5, 5, 1});
    // The plateau covers 3 and 4, and its centre 3.5 is rounded up to 4.
    EXPECT_EQ(pair.FindPlateauCenter(0, 5), 4);
    EXPECT_EQ(pair.FindPlateauCenter(0, 4), 4);
}

TEST(Histo, ScansReadOutOfRangeIndexesAsZero) {
    const CHisto zeros(0, 4);
    // A forward value scan that never fails returns last + 1, here 11; with reversed bounds it
    // returns its start.
    EXPECT_EQ(zeros.SkipWhileEqual(0, 10, 0), 11);
    EXPECT_EQ(zeros.SkipWhileEqual(5, 3, 0), 5);
    const CHisto histo = HistoOf(0, {0, 1, 4, 2, 0});
    EXPECT_EQ(histo.SkipWhileAtMost(0, 4, 1), 2);
    EXPECT_EQ(histo.SkipWhileAtLeast(1, 10, 1), 4);
    EXPECT_EQ(histo.SkipWhileAtMost(0, 10, 4), 11);
    // Step scans compare neighbouring bins and return the lower index of the failing step: 0 to 1
    // rises by 1, 1 to 4 by 3, so the scan stops at 1. When no step fails they return last itself,
    // not last + 1.
    EXPECT_EQ(histo.SkipWhileStepAtMost(0, 4, 1), 1);
    EXPECT_EQ(histo.SkipWhileStepAtMost(3, 10, 0), 10);
    EXPECT_EQ(histo.SkipWhileStepAtMost(4, 4, 0), 4);
    EXPECT_EQ(histo.SkipWhileRising(0, 4, 1), 2);
    EXPECT_EQ(histo.SkipBackWhileEqual(-5, 9, 0), 3);
    EXPECT_EQ(histo.SkipBackWhileAtMost(0, 9, 1), 3);
    EXPECT_EQ(histo.SkipBackWhileAtLeast(0, 3, 1), 0);
    // Bins 3 to 1 all pass, so the result is first - 1 = 0. The line before also gives 0, but
    // there bin 0 itself fails the test.
    EXPECT_EQ(histo.SkipBackWhileAtLeast(1, 3, 1), 0);
    EXPECT_EQ(histo.SkipBackWhileEqual(3, 1, 0), 1);
}

TEST(Histo, CentroidAndItsRounding) {
    const CHisto zeros(0, 4);
    // With no weight in the range the centroid falls back to the middle of the bounds, with halves
    // rounded away from zero: 2.5 gives 3 and -1.5 gives -2.
    EXPECT_DOUBLE_EQ(zeros.GetCentroid(2, 3), 3);
    EXPECT_DOUBLE_EQ(zeros.GetCentroid(-3, 0), -2);
    EXPECT_DOUBLE_EQ(zeros.GetCentroid(4, 1), 3);
    const CHisto histo = HistoOf(0, {0, 1, 0, 1, 0});
    EXPECT_DOUBLE_EQ(histo.GetCentroid(0, 4), 2);
    const CHisto halves = HistoOf(2, {1, 1});
    EXPECT_DOUBLE_EQ(halves.GetCentroid(0, 10), 2.5);
    EXPECT_EQ(halves.GetRoundedCentroid(0, 10), 3);
    const CHisto negative = HistoOf(-3, {1, 1});
    EXPECT_DOUBLE_EQ(negative.GetCentroid(-10, 0), -2.5);
    EXPECT_EQ(negative.GetRoundedCentroid(-10, 0), -3);
}

TEST(OldObjectOrders, TopThenLeftLeftAndTreeChildren) {
    const CRectangularArea upper(9, 1, 10, 2);
    const CRectangularArea lower(0, 3, 1, 4);
    const CRectangularArea lowerRight(4, 3, 5, 4);
    EXPECT_LT(CompareByTopThenLeft(&upper, &lower), 0);
    // With equal tops the result is the difference of the left edges, 0 - 4, whereas CompareByLeft
    // gives just the sign.
    EXPECT_EQ(CompareByTopThenLeft(&lower, &lowerRight), -4);
    EXPECT_EQ(CompareByTopThenLeft(&lower, &lower), 0);
    EXPECT_EQ(CompareByLeft(&upper, &lower), 1);
    EXPECT_EQ(CompareByLeft(&lower, &upper), -1);
    EXPECT_EQ(CompareByLeft(&lower, &lower), 0);
    const CRectangularArea* children[] = {&lowerRight, &upper, &lower};
    // The array holds pointers, so qsort hands over pointers to pointers, which need one
    // dereference before the comparison.
    std::qsort(children, 3, sizeof(children[0]), [](const void* a, const void* b) {
        return CompareTreeChildren(*static_cast<const CRectangularArea* const*>(a),
                                   *static_cast<const CRectangularArea* const*>(b));
    });
    EXPECT_EQ(children[0], &upper);
    EXPECT_EQ(children[1], &lower);
    EXPECT_EQ(children[2], &lowerRight);
}
