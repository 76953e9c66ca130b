/*
 * Checks medians and percentiles of weighted histograms and of plain integer samples, and a moving
 * average done in place. The median functions sort the caller's array as a side effect, so its
 * original order is lost. Empty input, a negative weight and a fraction of 0 or 1 are internal
 * errors. The weighted and the plain median settle an even count differently.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UnSup/Histogram.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

OxObj::CArray<CHistogramEntry> HistogramOf(std::initializer_list<CHistogramEntry> entries) {
    OxObj::CArray<CHistogramEntry> histogram;
    for (const CHistogramEntry& entry : entries) {
        histogram.Add(entry);
    }
    return histogram;
}

OxObj::CArray<int> SampleOf(std::initializer_list<int> values) {
    OxObj::CArray<int> sample;
    for (int value : values) {
        sample.Add(value);
    }
    return sample;
}

} // namespace

TEST(Histogram, MedianIsWhereTheRunningWeightReachesHalf) {
    OxObj::CArray<CHistogramEntry> three = HistogramOf({{5, 1}, {3, 1}, {9, 1}});
    // The total weight 3 is halved with truncation to 1, and the smallest value already reaches
    // it. The median is therefore 3, not the middle value 5.
    EXPECT_EQ(CHistogram::GetMedian(three), 3);
    EXPECT_EQ(three[0].value, 3);
    EXPECT_EQ(three[1].value, 5);
    EXPECT_EQ(three[2].value, 9);
    OxObj::CArray<CHistogramEntry> weighted = HistogramOf({{5, 2}, {3, 1}});
    EXPECT_EQ(CHistogram::GetMedian(weighted), 3);
    // Half of a zero total is 0, which the first entry reaches, so zero weights are accepted.
    OxObj::CArray<CHistogramEntry> weightless = HistogramOf({{7, 0}});
    EXPECT_EQ(CHistogram::GetMedian(weightless), 7);
    OxObj::CArray<CHistogramEntry> four = HistogramOf({{4, 1}, {2, 1}, {3, 1}, {1, 1}});
    EXPECT_EQ(CHistogram::GetMedian(four), 2);
    OxObj::CArray<CHistogramEntry> empty;
    EXPECT_EQ(InternalErrorSourceOf([&] { CHistogram::GetMedian(empty); }), "Histogram");
    OxObj::CArray<CHistogramEntry> negative = HistogramOf({{1, -1}});
    EXPECT_EQ(InternalErrorSourceOf([&] { CHistogram::GetMedian(negative); }), "Histogram");
}

TEST(Histogram, WeightedPercentileRoundsItsTargetHalfUp) {
    OxObj::CArray<CHistogramEntry> four = HistogramOf({{1, 1}, {2, 1}, {3, 1}, {4, 1}});
    EXPECT_EQ(CHistogram::GetWeightedPercentile(four, 1, 4), 1);
    EXPECT_EQ(CHistogram::GetWeightedPercentile(four, 3, 4), 3);
    OxObj::CArray<CHistogramEntry> three = HistogramOf({{1, 1}, {2, 1}, {3, 1}});
    // The target is 3 * 1 / 2 = 1.5, rounded up to 2, and the running weight reaches 2 at the
    // value 2.
    EXPECT_EQ(CHistogram::GetWeightedPercentile(three, 1, 2), 2);
    EXPECT_EQ(InternalErrorSourceOf([&] { CHistogram::GetWeightedPercentile(four, 0, 4); }), "Histogram");
    EXPECT_EQ(InternalErrorSourceOf([&] { CHistogram::GetWeightedPercentile(four, 4, 4); }), "Histogram");
}

TEST(Histogram, PlainSampleMedianAndPercentile) {
    OxObj::CArray<int> sample = SampleOf({4, 1, 3, 2});
    // The plain median takes the sorted element at index 4 / 2 = 2, which is 3; the weighted
    // median of the same four values is 2.
    EXPECT_EQ(GetMedianValue(sample), 3);
    EXPECT_EQ(sample[0], 1);
    OxObj::CArray<int> tens = SampleOf({40, 10, 30, 20});
    EXPECT_EQ(GetPercentileValue(tens, 1, 4), 20);
    // The index 4 * 2 / 3 is cut to 2, which picks 30 from the sorted values.
    EXPECT_EQ(GetPercentileValue(tens, 2, 3), 30);
    OxObj::CArray<int> empty;
    EXPECT_EQ(InternalErrorSourceOf([&] { GetMedianValue(empty); }), "Histogram");
    EXPECT_EQ(InternalErrorSourceOf([&] { GetPercentileValue(tens, 3, 3); }), "Histogram");
}

TEST(Histogram, MovingAverageUsesTheValuesBeforeTheCall) {
    std::vector<int> values = {0, 0, 9, 0, 0};
    SmoothByMovingAverage(values.data(), 5, 1);
    // The means need the old neighbours: if the 3 just written at index 1 were read back, index 2
    // would become (3 + 9 + 0) / 3 = 4.
    EXPECT_EQ(values, std::vector<int>({0, 3, 3, 3, 0}));
    std::vector<int> unchanged = {0, 0, 9, 0, 0};
    SmoothByMovingAverage(unchanged.data(), 5, 0);
    EXPECT_EQ(unchanged, std::vector<int>({0, 0, 9, 0, 0}));
    std::vector<int> negative = {-4, 0, 1};
    SmoothByMovingAverage(negative.data(), 3, 1);
    EXPECT_EQ(negative, std::vector<int>({-2, -1, 0}));
}
