/*
 * Draws dots and letter-like boxes on synthetic pages and checks which of them come out as dotted
 * separators. ExtractDotted takes a page through component extraction and the extractor, then
 * flattens the output list into plain vectors that the table cases compare. The two measuring
 * functions are tried on a separator put together by hand. The last test runs the page stage,
 * whose results stay in the page's own object lists.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Tests/RulePages.h"
#include "Core/Extraction/RLSAExtractor.h"
#include "Stages/Separators/DottedSeparatorExtractor.h"
#include "Stages/Separators/SeparatorStages.h"

namespace {

// A row (or column) of square dots of the side, pitch pixels apart.
void DotRow(CSyntheticPage& page, int x, int y, int count, int side, int pitch, bool vertical) {
    for (int i = 0; i < count; i++) {
        // The pitch runs from the start of one dot to the start of the next, so side 4 and pitch
        // 14 leave 10 white pixels between dots.
        const int along = i * pitch;
        if (vertical) {
            page.FillRect(x, y + along, x + side, y + along + side);
        } else {
            page.FillRect(x + along, y, x + along + side, y + side);
        }
    }
}

struct CDottedResult {
    // Rectangles are split by direction, while dotCounts and qualities keep the order of the
    // output list. Index 0 means the same separator in all of them only when the page gave a
    // single one.
    std::vector<CRectangularArea> horizontal;
    std::vector<CRectangularArea> vertical;
    std::vector<int> dotCounts;
    std::vector<int> qualities;
};

CDottedResult ExtractDotted(const CSyntheticPage& page) {
    CConnectedComponentList components;
    CRLSAExtractor(BodyOfPage(page), 300, false).ExtractComponents(components);
    const Rgn::CRegion area(OxObj::CRect(0, 0, page.Width(), page.Height()));
    CDottedSeparatorExtractor extractor(area, 300);
    CImageObjectList output;
    extractor.Extract(components, output);
    CDottedResult result;
    for (const CImageObject* o = output.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        EXPECT_EQ(o->Kind(), IOK_DottedSeparator);
        // The cast relies on the kind compared just above.
        const CDottedSeparatorImageObject* s = static_cast<const CDottedSeparatorImageObject*>(o);
        (o->IsVertical() ? result.vertical : result.horizontal).push_back(o->Rect());
        int dots = 0;
        for (const CConnectedComponentList::CNode* n = s->Dots().First(); n != nullptr; n = n->next) {
            dots++;
        }
        result.dotCounts.push_back(dots);
        result.qualities.push_back(s->Quality());
    }
    return result;
}

} // namespace

TEST(DottedSeparatorExtractor, LeadersAndDottedColumnsBecomeSeparators) {
    struct Case {
        const char* name;
        bool vertical;
        int count;
        std::size_t expected;
    };
    const Case cases[] = {
            {"a leader of 40 dots", false, 40, 1},
            {"a dotted column of 30 dots", true, 30, 1},
            {"four dots are too few", false, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSyntheticPage page(1200, 1200);
        DotRow(page, 100, 300, c.count, 4, 14, c.vertical);
        const CDottedResult result = ExtractDotted(page);
        const std::vector<CRectangularArea>& found = c.vertical ? result.vertical : result.horizontal;
        // A mismatch has to end the test here, because found[0] is read below.
        ASSERT_EQ(found.size(), c.expected);
        EXPECT_TRUE((c.vertical ? result.horizontal : result.vertical).empty());
        if (c.expected == 1) {
            // The last dot adds its side and not a whole pitch: 40 dots give 14 * 39 + 4 = 550, so
            // the row ends at x 650.
            const int length = 14 * (c.count - 1) + 4;
            EXPECT_EQ(found[0], c.vertical ? CRectangularArea(100, 300, 104, 300 + length)
                                           : CRectangularArea(100, 300, 100 + length, 304));
            EXPECT_EQ(result.dotCounts[0], c.count);
            EXPECT_GE(result.qualities[0], 512);
        }
    }
}

// Rings the size of letters are no dots, so a line of text gives no separator.
TEST(DottedSeparatorExtractor, TextIsNoDottedRule) {
    CSyntheticPage page(1200, 400);
    BoxWord(page, 100, 100, 20, 30, 40, 4, 10);
    EXPECT_TRUE(ExtractDotted(page).horizontal.empty());
}

TEST(DottedSeparatorExtractor, DotMeasures) {
    CDottedSeparatorImageObject separator;
    // Without dots there is nothing to average, and both measures answer -1.
    EXPECT_EQ(GetAverageDotLength(separator), -1);
    EXPECT_EQ(GetAverageDotPitch(separator), -1);
    // Dots of widths 4, 5 and 4 at 0, 10 and 20; the last two touch one at 24..27.
    CConnectedComponentList components;
    // Right edges are exclusive, so the rectangles that end and start at 24 touch without
    // overlapping. They count as two dots for the length but as one interval for the pitch.
    const CRectangularArea rects[] = {{0, 0, 4, 4}, {10, 0, 15, 4}, {20, 0, 24, 4}, {24, 0, 27, 4}};
    for (const CRectangularArea& r : rects) {
        CConnectedComponent* c = new CConnectedComponent();
        c->SetRect(r);
        separator.Dots().AddLast(c);
    }
    // (4 + 5 + 4 + 3) / 4 = 4.
    EXPECT_EQ(GetAverageDotLength(separator), 4);
    // Intervals 0..4, 10..15, 20..27 (joined): centres 2, 12, 23: (10 + 11) / 2 = 10.5 -> 11.
    EXPECT_EQ(GetAverageDotPitch(separator), 11);
}

// The stage fills the page's dotted separators and moves their dots to the page's
// list of dots; the other components stay.
TEST(DottedSeparatorExtractor, PageStageMovesTheDots) {
    CSyntheticPage page(1200, 600);
    DotRow(page, 100, 300, 30, 4, 14, false);
    BoxWord(page, 100, 100, 3, 30, 40, 4, 10);
    CExtractedImageObjects objects;
    // The stage receives only the objects and default options, so resolution, page rectangle and
    // components have to be in the objects before it runs.
    objects.SetExtractionResolution(300);
    objects.SetPageRect(CRectangularArea(0, 0, 1200, 600));
    CRLSAExtractor(BodyOfPage(page), 300, false).ExtractComponents(objects.BlackComponents());
    ExtractPageDottedSeparators(objects, CSeparatorStageOptions());
    EXPECT_TRUE(objects.DottedSeparators().IsFilled());
    ASSERT_EQ(objects.DottedSeparators().NumberOfChildren(), 1);
    int dots = 0, others = 0;
    for (const CConnectedComponentList::CNode* n = objects.Dots().First(); n != nullptr; n = n->next) {
        dots++;
    }
    for (const CConnectedComponentList::CNode* n = objects.BlackComponents().First(); n != nullptr; n = n->next) {
        others++;
    }
    // The page holds 30 + 3 = 33 components. Dots that were copied instead of moved would leave
    // all 33 in the black list.
    EXPECT_EQ(dots, 30);
    EXPECT_EQ(others, 3);
}
