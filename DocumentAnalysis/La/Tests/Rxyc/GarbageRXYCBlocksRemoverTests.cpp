#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Models/Search/DocumentModelContext.h"
#include "Core/Objects/XTextImageObject.h"
#include "Stages/ResultCreation/GarbageRXYCBlocksRemover.h"

namespace {

// 300 dpi: one point is 4 pixels, so blocks up to 16 pixels high carry no height
// evidence and text objects count fully from 32 pixels high.
const int dpi = 300;

// A page of blocks and their objects: letters and words of a text quality, specks
// and a stray rule.
class CTestBlockPage {
public:
    CRXYCBlock* Block(const CRectangularArea& rect) {
        blocks.push_back(std::make_unique<CRXYCBlock>(nullptr, rect));
        coverage.AddBlock(blocks.back().get());
        return blocks.back().get();
    }
    void Object(CRXYCBlock* block, const CRectangularArea& rect, CQuality textQuality) {
        objects.push_back(std::unique_ptr<CXTextImageObject>(CXTextImageObject::Create()));
        objects.back()->SetRect(rect);
        objects.back()->SetQuality(textQuality);
        block->HorizontalObjects().Add(objects.back().get());
    }
    // count letters 20 wide and height high, 4 apart, from (left, top).
    void Letters(CRXYCBlock* block, int left, int top, int count, int height, CQuality quality) {
        for (int i = 0; i < count; i++) {
            Object(block, CRectangularArea(left + 24 * i, top, left + 24 * i + 20, top + height), quality);
        }
    }

    CRXYCCoverage coverage;

private:
    std::vector<std::unique_ptr<CRXYCBlock>> blocks;
    std::vector<std::unique_ptr<CXTextImageObject>> objects;
};

const Rgn::CRegion page(OxObj::CRect(0, 0, 2500, 3500));

} // namespace

TEST(GarbageRXYCBlocksRemover, DropsSpecksAndARuleAndKeepsAOneWordLine) {
    CTestBlockPage blocks;
    CRXYCBlock* text = blocks.Block(CRectangularArea(100, 100, 1100, 400));
    for (int row = 0; row < 6; row++) {
        blocks.Letters(text, 100, 100 + 50 * row, 40, 36, CQuality::Maximum);
    }
    CRXYCBlock* specks = blocks.Block(CRectangularArea(1500, 100, 1560, 160));
    blocks.Object(specks, CRectangularArea(1510, 110, 1513, 113), CQuality(512));
    blocks.Object(specks, CRectangularArea(1530, 130, 1533, 134), CQuality(512));
    blocks.Object(specks, CRectangularArea(1550, 150, 1552, 152), CQuality(512));
    CRXYCBlock* rule = blocks.Block(CRectangularArea(100, 500, 1100, 504));
    blocks.Object(rule, CRectangularArea(100, 500, 1100, 504), CQuality::Minimum);
    CRXYCBlock* word = blocks.Block(CRectangularArea(100, 600, 220, 640));
    blocks.Letters(word, 100, 602, 5, 36, CQuality::Maximum);

    EXPECT_EQ(CGarbageRXYCBlocksRemover::GetGarbageQuality(*text, dpi, page, false, false), CQuality::Maximum);
    EXPECT_EQ(CGarbageRXYCBlocksRemover::GetGarbageQuality(*word, dpi, page, false, false), CQuality::Maximum);
    // Three specks: no height evidence and too little ink; only their count is left.
    EXPECT_EQ(CGarbageRXYCBlocksRemover::GetGarbageQuality(*specks, dpi, page, false, false),
              CQuality::FromRatio(2, 15));
    EXPECT_EQ(CGarbageRXYCBlocksRemover::GetGarbageQuality(*rule, dpi, page, false, false), CQuality::Minimum);

    CGarbageRXYCBlocksRemover remover(blocks.coverage, dpi, false, false);
    OxObj::CArray<CRXYCBlock*> removed;
    CQuality penalty;
    remover.RemoveGarbageBlocksOnce(penalty, page, CQuality::Level(512), removed);
    ASSERT_EQ(removed.Size(), 2);
    EXPECT_EQ(removed[0], rule);
    EXPECT_EQ(removed[1], specks);
    ASSERT_EQ(blocks.coverage.GetBlockCount(), 2);
    EXPECT_EQ(blocks.coverage.GetBlock(0), text);
    EXPECT_EQ(blocks.coverage.GetBlock(1), word);
    // The rule (0) costs nothing, the specks a quarter of their rating.
    EXPECT_EQ(penalty, CQuality::Product(CQuality::Maximum, CQuality::Maximum - CQuality::Product(256, 136)));
}

TEST(GarbageRXYCBlocksRemover, BlocksInsideTheRegionAreNeverRated) {
    CTestBlockPage blocks;
    CRXYCBlock* inside = blocks.Block(CRectangularArea(100, 100, 200, 200));
    CRXYCBlock* edge = blocks.Block(CRectangularArea(0, 300, 100, 400));
    CGarbageRXYCBlocksRemover remover(blocks.coverage, dpi, false, false);
    OxObj::CArray<CRXYCBlock*> removed;
    CQuality penalty;
    // The edge block lies inside the region but not with a pixel to spare: it holds
    // no object inside the region, rates the minimum and goes.
    remover.RemoveGarbageBlocks(penalty, page, CQuality::Minimum, removed);
    ASSERT_EQ(removed.Size(), 1);
    EXPECT_EQ(removed[0], edge);
    EXPECT_EQ(penalty, CQuality::Maximum);
    EXPECT_EQ(blocks.coverage.GetBlock(0), inside);
}

TEST(GarbageRXYCBlocksRemover, CountAndAreaOfShortBlocks) {
    struct Case {
        const char* name;
        int letters;
        CQuality expected;
    };
    // Blocks 16 pixels high (4 points): no height evidence, letters 14 high.
    const Case cases[] = {
            {"one text object: count minimum", 1, CQuality::Minimum},
            {"sixteen or more: count maximum", 16, CQuality::Maximum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestBlockPage blocks;
        CRXYCBlock* block = blocks.Block(CRectangularArea(0, 1000, 24 * c.letters, 1016));
        blocks.Letters(block, 0, 1001, c.letters, 14, CQuality::Maximum);
        // One letter's 280 pixels reach the area's high limit of min(1600, 24 * 16 / 2).
        const CQuality area =
                CQualityRange<int>(std::min(24 * c.letters * 16 / 24, 96), std::min(1600, 24 * c.letters * 16 / 2))
                        .RisingQuality(280 * c.letters);
        const CQuality count = CQualityRange<int>(1, 16).RisingQuality(c.letters);
        EXPECT_EQ(CGarbageRXYCBlocksRemover::GetGarbageQuality(*block, dpi, page, false, false),
                  CQuality::CombineIndependent(count, area));
        if (c.letters == 16) {
            EXPECT_EQ(CGarbageRXYCBlocksRemover::GetGarbageQuality(*block, dpi, page, false, false), c.expected);
        }
    }
}

// A lone page number in the foot margin, with specks of scan noise in its band far
// to its right: the specks widen the block across the page, and the figure is rated
// against its own extent, as it is without them. Specks alone stay garbage.
TEST(GarbageRXYCBlocksRemover, ALonePageNumberAmongSpecksIsRatedByItsOwnExtent) {
    struct Case {
        const char* name;
        bool figure;
        int specks;
        bool kept;
    } cases[] = {
            {"a lone figure", true, 0, true},
            {"a lone figure with specks across the foot", true, 6, true},
            {"specks across the foot", false, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestBlockPage blocks;
        CRXYCBlock* foot = blocks.Block(CRectangularArea(272, 3149, c.specks > 0 ? 2346 : 286, 3241));
        if (c.figure) {
            blocks.Object(foot, CRectangularArea(272, 3149, 286, 3170), CQuality::Maximum);
        }
        for (int k = 0; k < c.specks; k++) {
            const int left = 420 + 380 * k;
            const int top = 3200 + 7 * k;
            blocks.Object(foot, CRectangularArea(left, top, left + 6, top + 6), CQuality(128));
        }
        CGarbageRXYCBlocksRemover remover(blocks.coverage, dpi, false, false);
        remover.SetSpecksAside(true);
        OxObj::CArray<CRXYCBlock*> removed;
        CQuality penalty;
        remover.RemoveGarbageBlocksOnce(penalty, page, CQuality::Level(512), removed);
        EXPECT_EQ(blocks.coverage.GetBlockCount(), c.kept ? 1 : 0);
        EXPECT_EQ(removed.Size(), c.kept ? 0 : 1);
    }
}

TEST(GarbageRXYCBlocksRemover, TrimsARectangleToItsTextContent) {
    // Two words stacked at x 50..150 and a speck in the corner; x factor 3, y factor 1
    // and size 20: columns need a text height of 30, rows a text width of 10.
    CImageObjectList words;
    CImageObjectList none;
    auto add = [&](const CRectangularArea& rect) {
        CXTextImageObject* word = CXTextImageObject::Create();
        word->SetRect(rect);
        word->SetQuality(CQuality::Maximum);
        words.AddLast(word);
    };
    add(CRectangularArea(50, 20, 150, 40));
    add(CRectangularArea(50, 60, 150, 80));
    add(CRectangularArea(5, 5, 8, 8));
    CRectangularArea rect(0, 0, 200, 100);
    CGarbageRXYCBlocksRemover::RemoveGarbageRXYCBlocks(rect, page, words, none, 20, 3, 1);
    EXPECT_EQ(rect, CRectangularArea(50, 20, 150, 80));

    // With only the y factor the columns stay.
    CRectangularArea rows(0, 0, 200, 100);
    CGarbageRXYCBlocksRemover::RemoveGarbageRXYCBlocks(rows, page, words, none, 20, 0, 1);
    EXPECT_EQ(rows, CRectangularArea(0, 20, 200, 80));
}

TEST(GarbageRXYCBlocksRemover, ThePageModelsRemoveBlocksOverTheRegionOfTheirContext) {
    // The region of the context holds the first block with a pixel to spare, the
    // second only to its edge; neither holds an object, so both rate the minimum.
    CDocumentModelContext context;
    context.SetRegion(page);
    const struct {
        bool weak;
        int removed;
    } cases[] = {{true, 2}, {false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weak ? "weak blocks" : "garbage blocks");
        CTestBlockPage blocks;
        CRXYCBlock* inside = blocks.Block(CRectangularArea(100, 100, 200, 200));
        CRXYCBlock* edge = blocks.Block(CRectangularArea(0, 300, 100, 400));
        CGarbageRXYCBlocksRemover remover(blocks.coverage, dpi, false, false);
        OxObj::CArray<CRXYCBlock*> removed;
        const CQuality penalty = c.weak ? remover.RemoveWeakBlocks(context, CQuality::Minimum, removed)
                                        : remover.RemoveGarbageBlocks(context, CQuality::Minimum, removed);
        ASSERT_EQ(removed.Size(), c.removed);
        // From the last block to the first; a block of rating 0 costs nothing.
        EXPECT_EQ(removed[0], edge);
        if (c.weak) {
            EXPECT_EQ(removed[1], inside);
        }
        EXPECT_EQ(penalty, CQuality::Maximum);
        EXPECT_EQ(blocks.coverage.GetBlockCount(), 2 - c.removed);
    }
}
