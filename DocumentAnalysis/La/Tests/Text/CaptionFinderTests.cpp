/*
 * Checks how paragraphs around a block are picked as its captions: above, below or beside it. Two
 * helpers are tested on their own first, one that keeps repeated entries and one that rates how
 * well paragraphs belong together. The remaining tests place paragraphs around one fixed block,
 * hand the candidates to a finder or a filter, and inspect the output arrays. Distances follow
 * from line height 30 and a line step of 30, so n lines are 30 x n - 10 pixels high.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Stages/Paragraphs/CaptionFinder.h"
#include "Stages/Paragraphs/ParagraphRatings.h"
#include "Tests/ModelObjectFixtures.h"

TEST(CaptionFinder, KeepRepeatedEntriesLeavesOneOfEachRepeatedValue) {
    int a = 0;
    int b = 0;
    int c = 0;
    OxObj::CArray<void*> entries;
    for (void* entry : {static_cast<void*>(&a), static_cast<void*>(&b), static_cast<void*>(&a), static_cast<void*>(&c),
                        static_cast<void*>(&b), static_cast<void*>(&b)}) {
        entries.Add(entry);
    }
    KeepRepeatedEntries(entries);
    // `a` occurs twice and `b` three times, yet each is expected once; `c` occurs once and is
    // dropped. The result is expected in address order, and since the order of local variables in
    // memory is not known, the expected values are sorted too.
    std::vector<void*> expected = {&a, &b};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(std::vector<void*>(entries.begin(), entries.end()), expected);
}

TEST(CaptionFinder, ParagraphSetRatingOfStepsAndGaps) {
    InstallParagraphRatings();
    CTestWords words;
    CTestModelObjects objects;
    // Paragraphs of two lines: text height 20, the given line gap (line step 20 + gap).
    const auto paragraph = [&](int top, int gap) {
        return objects.Paragraph({objects.Line(words, top, top + 20, {100, 900}),
                                  objects.Line(words, top + 20 + gap, top + 40 + gap, {100, 900})});
    };
    struct Case {
        const char* name;
        int secondGap;
        int secondTop;
        int quality;
    };
    // The first paragraph 100..150 has line step 30.
    const Case cases[] = {
            {"equal steps, close", 10, 160, 1024},
            // Steps 30 and 70: 70 - 30 < 4 x 30 gives (150 - 70) / 90.
            {"steps 30 and 70", 50, 160, static_cast<int>(CQuality::FromRatio(80, 90))},
            // A gap of 200 with the largest step 30: the minimum.
            {"far apart", 10, 350, 0},
            // A gap of 75: between 2 and 4 steps.
            {"gap between two and four steps", 10, 225, static_cast<int>(CQuality::FromRatio(120 - 75, 60))},
    };
    // In the second case the paragraphs are 10 apart, so only the steps lower the rating. In the
    // last two the steps are equal and only the distance counts: 350 - 150 = 200 is beyond four
    // steps, 120, while 225 - 150 = 75 gives 45 / 60, or 768.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OxObj::CArray<CParagraphDocumentModelObject*> set;
        set.Add(paragraph(100, 10));
        set.Add(paragraph(c.secondTop, c.secondGap));
        EXPECT_EQ(static_cast<int>(RateParagraphSet(set)), c.quality);
    }
    OxObj::CArray<CParagraphDocumentModelObject*> one;
    one.Add(paragraph(100, 10));
    // A single paragraph has no neighbour to differ from, so it gets the full rating.
    EXPECT_EQ(static_cast<int>(RateParagraphSet(one)), 1024);
}

namespace {

// Paragraphs of lines 20 high every 30 pixels (line step 30) around a block
// 500..1300 x 400..800 whose line height is 30.
class CCaptionCandidates {
public:
    CCaptionCandidates() { InstallParagraphRatings(); }

    // `objects` keeps the paragraph and `all` only points to it, so the returned pointer is good
    // as long as the fixture lives. Finish comes after the last line has been added.
    CParagraphDocumentModelObject* Add(int left, int right, int top, int lineCount, int category = 0) {
        std::vector<CLineDocumentModelObject*> lines;
        CParagraphDocumentModelObject* paragraph = objects.Keep(CParagraphDocumentModelObject::Create(1, category));
        for (int i = 0; i < lineCount; i++) {
            paragraph->AddLine(objects.Line(words, top + 30 * i, top + 30 * i + 20, {left, right}));
        }
        paragraph->Finish(false);
        all.Add(paragraph);
        return paragraph;
    }

    // Tests call this after their last Add, so the finder is built on the full set of paragraphs.
    // The 30 is the block's line height, the unit of the distance limits.
    CCaptionFinder Finder() const { return CCaptionFinder(block, all, 30, 300); }

    const CRectangularArea block{500, 400, 1300, 800};
    CParagraphPointers all;

private:
    CTestWords words;
    CTestModelObjects objects;
};

} // namespace

TEST(CaptionFinder, HeaderAndFooterSizesAndDistances) {
    struct Case {
        const char* name;
        int top;
        int lineCount;
        int category;
        bool header;
        bool footer;
    };
    // The first four cases all leave 20 pixels to the block, so only the number of lines decides.
    // In the last two a single line ends at 300, 100 above the block: more than 3 x 30 = 90 but
    // less than 5 x 30 = 150, so the category decides.
    const Case cases[] = {
            {"three lines above", 300, 3, 0, true, false},
            {"four lines above are too many", 270, 4, 0, false, false},
            {"five lines below", 820, 5, 0, false, true},
            {"six lines below are too many", 820, 6, 0, false, false},
            // 100 pixels off: body text may stand 3 line heights away, a header 5.
            {"body text 100 above", 280, 1, 0, false, false},
            {"a header 100 above", 280, 1, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCaptionCandidates candidates;
        candidates.Add(500, 1300, c.top, c.lineCount, c.category);
        CParagraphPointers header;
        CParagraphPointers footer;
        candidates.Finder().FindHeaderAndFooter(candidates.all, header, footer);
        EXPECT_EQ(header.Size(), c.header ? 1 : 0);
        EXPECT_EQ(footer.Size(), c.footer ? 1 : 0);
    }
}

TEST(CaptionFinder, AParagraphRunningIntoTheBlockFromAboveBlocksTheHeader) {
    CCaptionCandidates candidates;
    CParagraphDocumentModelObject* header = candidates.Add(500, 1300, 300, 2);
    // Beside the block, from above its top into its rows.
    candidates.Add(0, 400, 330, 4);
    CParagraphPointers expected;
    // Only the would-be header is offered as a candidate. The finder knows the paragraph beside
    // the block through `all`, so it must look at more than the candidates it is given.
    expected.Add(header);
    CParagraphPointers found;
    CParagraphPointers footer;
    candidates.Finder().FindHeaderAndFooter(expected, found, footer);
    EXPECT_TRUE(found.IsEmpty());
}

TEST(CaptionFinder, TallSideCaptionsMustStandCloseToTheBlock) {
    for (int right : {200, 300}) {
        SCOPED_TRACE(right);
        // Eight lines (230 pixels, above half the block's height) beside the block.
        CCaptionCandidates candidates;
        // With right = 200 the distance to the block is 300, with right = 300 it is 200; the limit
        // is 8 x 30 = 240. Eight lines are 230 high, above half of the block's 400, which makes
        // the caption a tall one.
        candidates.Add(right - 200, right, 420, 8);
        CParagraphPointers left;
        CParagraphPointers rightCaptions;
        candidates.Finder().FindSideCaptions(candidates.all, left, rightCaptions);
        // Eight line heights from the block's left edge is x = 260.
        EXPECT_EQ(left.Size(), right > 260 ? 1 : 0);
        EXPECT_TRUE(rightCaptions.IsEmpty());
    }
}

TEST(CaptionFinder, CandidatesCuttingThroughBlocksAreRemoved) {
    CCaptionCandidates candidates;
    CParagraphDocumentModelObject* above = candidates.Add(500, 1300, 300, 2);
    CParagraphDocumentModelObject* beside = candidates.Add(0, 400, 420, 2);
    // This one covers columns 200..900 and so runs over the block's left edge at 500, in rows
    // inside the block.
    candidates.Add(200, 900, 420, 2);
    OxObj::CArray<CRectangularArea> blocks;
    blocks.Add(candidates.block);
    CParagraphPointers crossing;
    // The output array receives the candidates that survive, not the crossing ones. The paragraph
    // beside the block is dropped although it does not touch it, because it shares the block's
    // rows.
    RemoveCandidatesCrossingBlocks(blocks, candidates.all, crossing);
    EXPECT_EQ(std::vector<CParagraphDocumentModelObject*>(crossing.begin(), crossing.end()),
              std::vector<CParagraphDocumentModelObject*>({above}));
    CParagraphPointers overlapping;
    // The milder filter drops only real overlap, so the paragraph beside the block stays. That it
    // is found here also shows that the first call left `all` unchanged.
    RemoveCandidatesOverlappingBlocks(blocks, candidates.all, overlapping);
    EXPECT_EQ(std::vector<CParagraphDocumentModelObject*>(overlapping.begin(), overlapping.end()),
              std::vector<CParagraphDocumentModelObject*>({above, beside}));
}
