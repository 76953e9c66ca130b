/*
 * Checks searches, scans, sums and smoothing on plain int arrays. Ranges are half-open: the first
 * index is included and the end is not, unlike the inclusive bounds of CHisto. Forward scans that
 * run out return the end, and backward value scans return first - 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UnSup/ProfileFunctions.h"

TEST(ProfileFunctions, ExtremaForwardAndBackward) {
    const int values[] = {1, 3, 3, 2};
    // The maximum 3 stands at 1 and 2; the direction of the search decides which of the equal
    // values wins.
    EXPECT_EQ(FindMaximumIndex(values, 0, 4), 1);
    EXPECT_EQ(FindMaximumIndexBackward(values, 0, 4), 2);
    const int dips[] = {4, 1, 5, 1, 6};
    EXPECT_EQ(FindMinimumIndex(dips, 0, 5), 1);
    EXPECT_EQ(FindMinimumIndexBackward(dips, 0, 5), 3);
    // An empty range gives first - 1, so the result must be checked before it is used as an index.
    EXPECT_EQ(FindMinimumIndexBackward(dips, 2, 2), 1);
}

TEST(ProfileFunctions, SkipScans) {
    const int values[] = {0, 0, 3, 5, 5, 2, 0};
    EXPECT_EQ(SkipWhileEqual(values, 0, 7, 0), 2);
    EXPECT_EQ(SkipWhileNotEqual(values, 2, 7, 0), 6);
    EXPECT_EQ(SkipWhileNotEqual(values, 2, 6, 0), 6);
    EXPECT_EQ(SkipWhileLess(values, 0, 7, 4), 3);
    EXPECT_EQ(SkipWhileGreater(values, 3, 7, 2), 5);
    EXPECT_EQ(SkipBackWhileEqual(values, 0, 7, 0), 5);
    EXPECT_EQ(SkipBackWhileNotEqual(values, 0, 5, 0), 1);
    EXPECT_EQ(SkipBackWhileLess(values, 0, 7, 5), 4);
    EXPECT_EQ(SkipBackWhileLess(values, 0, 3, 5), -1);
    // Index 2 holds 3, which is not greater than 3, so the scan stops there. The next call also
    // returns 2, but because its range starts at 3 and ran out.
    EXPECT_EQ(SkipBackWhileGreater(values, 2, 5, 3), 2);
    EXPECT_EQ(SkipBackWhileGreater(values, 3, 5, 3), 2);
    // A step belongs to its upper index: the rise from 0 to 3 is found at 2, not at 1.
    EXPECT_EQ(SkipWhileStepBelow(values, 0, 7, 2), 2);
    EXPECT_EQ(SkipWhileStepAbove(values, 2, 7, -1), 5);
    EXPECT_EQ(SkipWhileStepBelow(values, 0, 2, 2), 2);
    EXPECT_EQ(SkipBackWhileStepAbove(values, 0, 7, -3), 5);
    // A backward step scan that runs out stops at first, not first - 1, because a step needs two
    // values inside the range.
    EXPECT_EQ(SkipBackWhileStepAbove(values, 2, 4, -3), 2);
}

TEST(ProfileFunctions, SumsAndMoments) {
    std::vector<int> values = {1, 2, 3, 4};
    EXPECT_EQ(SumRange(values.data(), 1, 4), 9);
    EXPECT_EQ(FindCumulativeExceed(values.data(), 0, 4, 5), 2);
    // The sum has to exceed the limit. The total 10 merely equals it, so the end of the range is
    // returned.
    EXPECT_EQ(FindCumulativeExceed(values.data(), 0, 4, 10), 4);
    AccumulateSums(values.data(), 1, 4);
    EXPECT_EQ(values, std::vector<int>({1, 2, 5, 9}));
    const int zeros[] = {0, 0, 0};
    // Without weight the mean is the middle of the half-open bounds, (0 + 3) / 2 = 1.5, not the
    // middle index 1.
    EXPECT_DOUBLE_EQ(WeightedMeanIndex(zeros, 0, 3), 1.5);
    EXPECT_DOUBLE_EQ(IndexVariance(zeros, 0, 3), 0);
    const int peak[] = {0, 2, 0, 2};
    EXPECT_DOUBLE_EQ(WeightedMeanIndex(peak, 0, 4), 2.0);
    EXPECT_DOUBLE_EQ(IndexVariance(peak, 0, 4), 1.0);
}

TEST(ProfileFunctions, ClipSpikesKeepsTheEnds) {
    std::vector<int> spike = {1, 5, 1, 1};
    ClipSpikes(spike.data(), 0, 4);
    EXPECT_EQ(spike, std::vector<int>({1, 1, 1, 1}));
    std::vector<int> dip = {3, 1, 3};
    ClipSpikes(dip.data(), 0, 3);
    EXPECT_EQ(dip, std::vector<int>({3, 3, 3}));
    std::vector<int> alternating = {0, 9, 0, 9, 0};
    ClipSpikes(alternating.data(), 0, 5);
    // Inner values are compared with the old neighbours: the 0 at index 2 stood between two nines
    // and becomes 9, while both nines stood between zeros and become 0.
    EXPECT_EQ(alternating, std::vector<int>({0, 0, 9, 0, 0}));
    std::vector<int> ends = {9, 0};
    ClipSpikes(ends.data(), 0, 2);
    EXPECT_EQ(ends, std::vector<int>({9, 0}));
}

TEST(ProfileFunctions, ExtremumsAlternateAndEndWithTheWantedKind) {
    const int values[] = {0, 2, 4, 3, 1, 2};
    OxObj::CArray<CExtremum> list;
    // The lambda holds the list by reference, so each call reads what the latest FindExtremums
    // left there; earlier results are replaced, not appended to.
    auto records = [&list] {
        std::vector<std::pair<int, bool>> found;
        for (const CExtremum& extremum : list) {
            found.emplace_back(extremum.index, extremum.isMaximum != 0);
        }
        return found;
    };
    FindExtremums(values, 0, 6, true, true, list);
    EXPECT_EQ(records(), (std::vector<std::pair<int, bool>>{{2, true}, {4, false}, {5, true}}));
    // The last flag picks the kind of the final extremum. Asking for a minimum drops the closing
    // maximum at index 5.
    FindExtremums(values, 0, 6, true, false, list);
    EXPECT_EQ(records(), (std::vector<std::pair<int, bool>>{{2, true}, {4, false}}));
    const int falling[] = {5, 4, 3, 4};
    FindExtremums(falling, 0, 4, true, true, list);
    EXPECT_EQ(records(), (std::vector<std::pair<int, bool>>{{0, true}, {2, false}, {3, true}}));
    const int flat[] = {3, 3, 3};
    FindExtremums(flat, 0, 3, true, true, list);
    EXPECT_TRUE(list.IsEmpty());
    const int sinking[] = {1, 4, 2, 1};
    FindExtremums(sinking, 0, 4, true, true, list);
    // The fall after index 1 never turns up again, so no maximum can follow its minimum, and that
    // minimum is left out.
    EXPECT_EQ(records(), (std::vector<std::pair<int, bool>>{{1, true}}));
}
