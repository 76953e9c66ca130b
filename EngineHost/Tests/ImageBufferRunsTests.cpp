// The black runs of a black-and-white image's rows: read eight pixels at a
// time over the paper, so every place of a run against the eight-pixel steps
// and the row's end counts.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "../Src/ImageBuffer.h"

namespace {

using EngineHost::CImageBuffer;
using TRuns = std::vector<std::pair<int, int>>;

// The runs GetRuns gives for one row of width pixels with the given runs of ink.
TRuns RunsRead(int width, const TRuns& ink) {
    CImageBuffer buffer(Image::CK_BlackWhite, width, 1, 300, 300);
    std::vector<Image::CRLEPair> given;
    for (const auto& [start, end] : ink) {
        given.push_back({static_cast<int16_t>(start), static_cast<int16_t>(end)});
    }
    given.push_back(Image::RLETerminator);
    buffer.SetRuns(0, given.data(), static_cast<int>(given.size()));
    std::vector<Image::CRLEPair> runs;
    buffer.GetRuns(0, runs);
    TRuns read;
    EXPECT_FALSE(runs.empty());
    for (size_t i = 0; i + 1 < runs.size(); i++) {
        read.emplace_back(runs[i].Start, runs[i].End);
    }
    EXPECT_TRUE(runs.back().IsTerminator());
    return read;
}

TEST(ImageBufferRuns, EveryRunComesBackWhereverItLies) {
    // One run at every place of rows around the eight-pixel steps.
    for (int width = 1; width <= 20; width++) {
        for (int start = 0; start < width; start++) {
            for (int end = start + 1; end <= width; end++) {
                EXPECT_EQ(RunsRead(width, {{start, end}}), (TRuns{{start, end}})) << width << " " << start;
            }
        }
    }
}

TEST(ImageBufferRuns, RowsOfPaperInkAndManyRuns) {
    const struct {
        int width;
        TRuns ink;
    } cases[] = {
            {1000, {}},
            {1000, {{0, 1000}}},
            {37, {{0, 1}, {2, 3}, {7, 9}, {15, 16}, {16 + 1, 24}, {36, 37}}},
            {4000, {{8, 16}, {1001, 2999}, {3999, 4000}}},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(RunsRead(row.width, row.ink), row.ink) << row.width;
    }
}

} // namespace
