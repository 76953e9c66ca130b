#include <gtest/gtest.h>

#include <vector>

#include "Legacy/La7/ImagePar.h"
#include "Legacy/La7/LA7RXYCBlock.h"
#include "Legacy/La7Cuts/DropCapFinder.h"
#include "Tests/ComponentStatisticsOf.h"

namespace {

constexpr std::uint32_t LineBits = 0x2000 | 0x1000;
// The block's character height and line gap: a candidate is at least 10 / 2 + 3 x 20 / 2
// = 35 pixels tall.
constexpr int CharHeight = 20;
constexpr int LineGap = 10;

COldImageObject* Object(const CRectangularArea& rect, std::uint32_t bits, int px, int rr, int cr) {
    auto* object = new COldImageObject(rect);
    object->ClassBitsForUpdate() = bits;
    object->SetStatistics(ComponentStatisticsOf(px, rr, cr, 1, 10));
    return object;
}

// A letter of 30 x height at (0, 0) with solid strokes.
COldImageObject* Letter(int height, int px = 700, int rr = 50) {
    return Object(CRectangularArea(0, 0, 30, height), 0x1000, px, rr, 40);
}

struct Page {
    LA7::CRXYCBlock root{CRectangularArea(0, 0, 1000, 1000)};
    Page() {
        root.charHeight = CharHeight;
        root.lineGap = LineGap;
    }
};

// A text block of five lines of thin strokes; the first two start right of the
// letter's place, the others at the block's left.
LA7::CImageParagraph* TextBlock() {
    std::vector<COldImageObject*> lines;
    for (int i = 0; i < 5; i++) {
        const int left = i < 2 ? 40 : 0;
        lines.push_back(Object(CRectangularArea(left, i * 30, 400, i * 30 + 20), LineBits, 3000, 1000, 800));
    }
    auto* block = new LA7::CImageParagraph(lines[0], lines[1], 30);
    for (std::size_t i = 2; i < lines.size(); i++) {
        block->AbsorbLineWithSpacing(lines[i], 30);
    }
    return block;
}

} // namespace

TEST(La7DropCapFinder, ACandidateIsATallSolidLetterWithoutALowLineBesideIt) {
    struct Case {
        const char* name;
        int height;
        // A text line level with the letter: left of it or not, and its height.
        bool lineLeft;
        int lineHeight;
        bool expected;
    };
    const std::vector<Case> cases = {
            {"exactly the least height", 35, false, 0, true},
            {"one pixel short", 34, false, 0, false},
            {"a low line left of it", 50, true, 20, false},
            {"a low line right of it", 50, false, 20, true},
            {"a line of about its height beside it", 50, false, 46, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        COldImageObject* letter = Letter(c.height);
        if (c.lineLeft) {
            letter->SetRect(CRectangularArea(100, 0, 130, c.height));
        }
        page.root.objects.AddLast(letter);
        if (c.lineHeight > 0) {
            const int left = c.lineLeft ? 0 : 200;
            page.root.objects.AddLast(
                    Object(CRectangularArea(left, 2, left + 90, 2 + c.lineHeight), LineBits, 3000, 1000, 800));
        }
        EXPECT_EQ(LA7::CDropCapFinder::IsDropCapCandidate(*letter, page.root), c.expected);
    }
    // A light-on-dark letter never is one.
    Page page;
    COldImageObject* inverted = Letter(50);
    inverted->ClassBitsForUpdate().Assign(0x800000);
    page.root.objects.AddLast(inverted);
    EXPECT_FALSE(LA7::CDropCapFinder::IsDropCapCandidate(*inverted, page.root));
}

TEST(La7DropCapFinder, TheLetterJoinsTheTextBlockItStartsOrGoesBack) {
    struct Case {
        const char* name;
        int px;
        int rr;
        bool joins;
    };
    // The block's strokes are 3000 / 1000 = 3 pixels on average.
    const std::vector<Case> cases = {
            {"thicker strokes than the block's", 1000, 50, true},
            {"strokes as thin as the block's", 300, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        LA7::CImageParagraph* block = TextBlock();
        COldImageObject* letter = Letter(50, c.px, c.rr);
        page.root.objects.AddLast(letter);
        page.root.objects.AddLast(block);
        {
            LA7::CDropCapFinder finder(&page.root);
            finder.Collect(false);
            ASSERT_EQ(finder.CandidateCount(), 1);
            EXPECT_EQ(page.root.objects.NumberOfChildren(), 1);
            finder.Attach();
            EXPECT_EQ(finder.CandidateCount(), 0);
        }
        EXPECT_EQ(page.root.objects.NumberOfChildren(), c.joins ? 1 : 2);
        EXPECT_EQ(block->Parts().HasChild(letter), c.joins);
        // The letter comes first among the parts (sorted by top, then left).
        if (c.joins) {
            EXPECT_EQ(block->Parts().First(), letter);
            EXPECT_EQ(block->Statistics().blackPixels, 5 * 3000 + c.px);
        }
    }
}

TEST(La7DropCapFinder, CandidatesOfEveryLeafAreTakenAndPutBackWhenNotAttached) {
    Page page;
    page.root.cutDirection = LA7::CutAlongVerticalLine;
    auto* left = new LA7::CRXYCBlock(&page.root);
    auto* right = new LA7::CRXYCBlock(&page.root);
    page.root.AddLast(left);
    page.root.AddLast(right);
    for (LA7::CRXYCBlock* leaf : {left, right}) {
        leaf->charHeight = CharHeight;
        leaf->lineGap = LineGap;
        leaf->objects.AddLast(Letter(50));
    }
    {
        LA7::CDropCapFinder finder(&page.root);
        finder.Collect(false);
        EXPECT_EQ(finder.CandidateCount(), 2);
        EXPECT_TRUE(left->objects.IsEmpty());
        // Not attached anywhere: the finder's end puts them back.
    }
    EXPECT_EQ(left->objects.NumberOfChildren(), 1);
    EXPECT_EQ(right->objects.NumberOfChildren(), 1);
}
