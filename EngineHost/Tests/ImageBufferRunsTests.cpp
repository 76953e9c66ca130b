// The black runs of a black-and-white image's rows: read eight pixels at a
// time over the paper, so every place of a run against the eight-pixel steps
// and the row's end counts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "../Src/ImageBuffer.h"
#include "OxObj/Memory.h"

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

TEST(ImageBufferRuns, RowsReadIntoOneListEachGiveTheirOwnRuns) {
    // A reader keeps one list for row after row: a row of many runs, one of
    // few, one of paper and one of many again each read as they are.
    const std::vector<TRuns> rows = {
            {{0, 2}, {3, 5}, {6, 8}, {9, 11}, {12, 14}, {15, 17}, {18, 20}, {21, 23}, {24, 26}, {27, 29}, {90, 100}},
            {{40, 41}},
            {},
            {{1, 2}, {4, 8}, {16, 32}, {64, 99}},
    };
    CImageBuffer buffer(Image::CK_BlackWhite, 100, static_cast<int>(rows.size()), 300, 300);
    for (size_t y = 0; y < rows.size(); y++) {
        std::vector<Image::CRLEPair> given;
        for (const auto& [start, end] : rows[y]) {
            given.push_back({static_cast<int16_t>(start), static_cast<int16_t>(end)});
        }
        given.push_back(Image::RLETerminator);
        buffer.SetRuns(static_cast<int>(y), given.data(), static_cast<int>(given.size()));
    }
    std::vector<Image::CRLEPair> runs;
    for (int pass = 0; pass < 2; pass++) {
        for (size_t y = 0; y < rows.size(); y++) {
            buffer.GetRuns(static_cast<int>(y), runs);
            ASSERT_EQ(runs.size(), rows[y].size() + 1) << y;
            for (size_t i = 0; i < rows[y].size(); i++) {
                EXPECT_EQ(std::make_pair(int(runs[i].Start), int(runs[i].End)), rows[y][i]) << y << " " << i;
            }
            EXPECT_TRUE(runs.back().IsTerminator()) << y;
        }
    }
}

// A caller's call-long heap: counts the blocks it holds, so that a test sees
// what is left on it when the call ends.
class CCountingHeap : public OxObj::IMemoryManager {
public:
    void* Alloc(size_t size) override {
        live++;
        return std::malloc(size);
    }
    void Free(void* block) override {
        live--;
        std::free(block);
    }
    int live = 0;
};

TEST(ImageBufferRuns, AReadUnderACallersHeapLeavesNoBlockOnIt) {
    // A row of more runs than any other row read here: whatever the reader
    // keeps for the next row has to grow while the caller's heap is current.
    const int width = 8000;
    CImageBuffer buffer(Image::CK_BlackWhite, width, 1, 300, 300);
    std::vector<Image::CRLEPair> given;
    for (int x = 0; x + 1 < width; x += 2) {
        given.push_back({static_cast<int16_t>(x), static_cast<int16_t>(x + 1)});
    }
    given.push_back(Image::RLETerminator);
    buffer.SetRuns(0, given.data(), static_cast<int>(given.size()));
    CCountingHeap heap;
    {
        OxObj::CMemoryManagerSwitcher switcher(&heap);
        std::vector<Image::CRLEPair> runs;
        buffer.GetRuns(0, runs);
        EXPECT_EQ(runs.size(), given.size());
        EXPECT_GT(heap.live, 0);
    }
    // The caller's list is gone with the call: nothing else may stay there.
    EXPECT_EQ(heap.live, 0);
}

} // namespace
