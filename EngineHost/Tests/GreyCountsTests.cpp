// The grey counts of runs of pixels: the same histogram as counting each
// pixel alone, for runs of one grey, of mixed greys, and of lengths that end
// inside a group of eight, counted over several runs and read more than once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EngineHost/GreyCounts.h"

namespace {

using EngineHost::CGreyCounts;

std::vector<std::uint64_t> PlainHistogram(const std::vector<std::vector<std::uint8_t>>& runs) {
    std::vector<std::uint64_t> histogram(256, 0);
    for (const auto& run : runs) {
        for (std::uint8_t grey : run) {
            histogram[grey]++;
        }
    }
    return histogram;
}

std::vector<std::uint8_t> GreyRun(int length, std::uint8_t first, int step) {
    std::vector<std::uint8_t> run;
    for (int i = 0; i < length; i++) {
        run.push_back(static_cast<std::uint8_t>(first + i * step));
    }
    return run;
}

TEST(GreyCounts, CountEveryPixelOfRunsOfOneGreyMixedGreysAndPartGroups) {
    std::vector<std::uint8_t> paperWithInk = GreyRun(40, 255, 0);
    paperWithInk[9] = 0;    // a dark pixel inside a group of eight paper pixels
    paperWithInk[31] = 254; // a grey one level from the paper's
    const struct {
        std::string name;
        std::vector<std::vector<std::uint8_t>> runs;
    } cases[] = {
            {"empty", {{}}},
            {"shorter than a group", {GreyRun(5, 200, 0)}},
            {"paper in whole groups", {GreyRun(64, 255, 0)}},
            {"paper with a part group", {GreyRun(67, 255, 0)}},
            {"every grey", {GreyRun(256, 0, 1)}},
            {"ink inside the paper", {paperWithInk}},
            {"greys repeating every fourth pixel", {GreyRun(77, 10, 64)}},
            {"several runs", {GreyRun(13, 255, 0), GreyRun(29, 3, 7), GreyRun(8, 0, 0), GreyRun(1, 128, 0)}},
    };
    for (const auto& test : cases) {
        CGreyCounts counts;
        for (const auto& run : test.runs) {
            counts.Add(run.data(), static_cast<int>(run.size()));
        }
        std::vector<std::uint64_t> histogram(256, 0);
        counts.MoveTo(histogram.data());
        EXPECT_EQ(histogram, PlainHistogram(test.runs)) << test.name;
    }
}

TEST(GreyCounts, MovingTheCountsStartsThemAgainFromNone) {
    const std::vector<std::uint8_t> first = GreyRun(20, 255, 0);
    const std::vector<std::uint8_t> second = GreyRun(11, 40, 3);
    CGreyCounts counts;
    counts.Add(first.data(), static_cast<int>(first.size()));
    std::vector<int> histogram(256, 0);
    counts.MoveTo(histogram.data());
    // Added to what the histogram holds: the first run's counts stay.
    counts.Add(second.data(), static_cast<int>(second.size()));
    counts.MoveTo(histogram.data());
    std::vector<int> expected(256, 0);
    const std::vector<std::uint64_t> plain = PlainHistogram({first, second});
    for (size_t level = 0; level < 256; level++) {
        expected[level] = static_cast<int>(plain[level]);
    }
    EXPECT_EQ(histogram, expected);
    std::vector<int> none(256, 0);
    counts.MoveTo(none.data());
    EXPECT_EQ(none, std::vector<int>(256, 0));
}

} // namespace
