#include <gtest/gtest.h>

#include <vector>

#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/Separators/BlackSeparatorExtractor.h"
#include "Core/RunLength/RLEImageBody.h"
#include "Tests/RulePages.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

const int dpi = 300;

std::vector<const CBlackSeparatorImageObject*> Extract(const CSyntheticPage& page, bool horizontal,
                                                       CImageObjectList& out,
                                                       const Rgn::CRegion& region = Rgn::CRegion()) {
    CBlackSeparatorExtractor extractor(dpi, false);
    extractor.Extract(BodyOfPage(page), region, horizontal, out);
    std::vector<const CBlackSeparatorImageObject*> found;
    for (CImageObject* object = out.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        EXPECT_EQ(object->Kind(), IOK_BlackSeparator);
        found.push_back(static_cast<const CBlackSeparatorImageObject*>(object));
    }
    return found;
}

} // namespace

// Rules of several widths and lengths are found as drawn, sure and thin; short
// lines and thick bars are not separators.
TEST(BlackSeparatorExtractor, RulesOfSeveralWidthsAndLengths) {
    struct CCase {
        int thickness;
        int length;
        bool found;
    } cases[] = {
            {1, 416, true},  // a hairline 100 pt long
            {3, 600, true},  // a table rule
            {8, 600, true},  // a heavy rule
            {1, 41, false},  // 10 pt: below the 12 pt of a separator
            {41, 166, false} // a bar 40 pt x 10 pt: shorter than 8 x its thickness
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.thickness << " x " << c.length);
        CSyntheticPage page(1000, 300);
        page.FillRect(100, 120, 100 + c.length, 120 + c.thickness);
        CImageObjectList out;
        const auto found = Extract(page, true, out);
        if (!c.found) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->Rect(), CRectangularArea(100, 120, 100 + c.length, 120 + c.thickness));
        EXPECT_FALSE(found[0]->IsVertical());
        EXPECT_EQ(found[0]->Thickness(), c.thickness);
        EXPECT_EQ(found[0]->BodyPixelCount(), c.thickness * c.length);
        EXPECT_EQ(found[0]->HorizontalCoverage(), c.length);
        EXPECT_EQ(found[0]->Quality(), CQuality::Maximum);
        EXPECT_TRUE(found[0]->Region().ContainsRect(found[0]->Rect().ToRect()));
        // The shape and the record of the line's one part lie on the page as the
        // rule does, not across it.
        EXPECT_EQ(found[0]->Region().GetBoundingRect(), found[0]->Rect().ToRect());
        ASSERT_NE(found[0]->Components().First(), nullptr);
        const CConnectedComponent& part = *found[0]->Components().First()->payload;
        EXPECT_EQ(part.Rect(), found[0]->Rect());
        EXPECT_EQ(part.Statistics().verticalRuns, c.length);
        EXPECT_EQ(part.Statistics().horizontalRuns, c.thickness);
        // Nothing is found in the other direction.
        CImageObjectList vertical;
        EXPECT_TRUE(Extract(page, false, vertical).empty());
    }
}

TEST(BlackSeparatorExtractor, VerticalRuleIsFoundOnTheTransposedImage) {
    CSyntheticPage page(300, 1000);
    page.FillRect(120, 100, 121, 516);
    CImageObjectList out;
    const auto found = Extract(page, false, out);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0]->IsVertical());
    EXPECT_EQ(found[0]->Rect(), CRectangularArea(120, 100, 121, 516));
    EXPECT_EQ(found[0]->Thickness(), 1);
    EXPECT_EQ(found[0]->VerticalCoverage(), 416);
    EXPECT_GT(found[0]->Quality(), 0);
    EXPECT_EQ(found[0]->Region().GetBoundingRect(), found[0]->Rect().ToRect());
    ASSERT_NE(found[0]->Components().First(), nullptr);
    EXPECT_EQ(found[0]->Components().First()->payload->Rect(), found[0]->Rect());
    EXPECT_EQ(found[0]->Components().First()->payload->Statistics().horizontalRuns, 416);
}

// A heavy line that steps down by one row every 50 pixels is one separator: where
// the drift splits it, the pieces meet end to end and overlap by most of their
// thickness across the line.
TEST(BlackSeparatorExtractor, SlopingLineStaysOneSeparator) {
    CSyntheticPage page(1000, 300);
    for (int i = 0; i < 12; i++) {
        page.FillRect(100 + 50 * i, 100 + i, 150 + 50 * i, 108 + i);
    }
    CImageObjectList out;
    const auto found = Extract(page, true, out);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->left, 100);
    EXPECT_EQ(found[0]->right, 700);
}

// A broken rule: a gap of 1 pt joins in the first pass, 3 pt in the second, a gap of
// 5 pt keeps two separators.
TEST(BlackSeparatorExtractor, BrokenRulesJoinByGap) {
    struct CCase {
        int gap;
        int pieceLength;
        std::size_t expected;
    } cases[] = {{4, 200, 1}, {12, 200, 1}, {21, 200, 2}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.gap);
        CSyntheticPage page(1000, 300);
        page.FillRect(100, 150, 100 + c.pieceLength, 152);
        page.FillRect(100 + c.pieceLength + c.gap, 150, 100 + 2 * c.pieceLength + c.gap, 152);
        CImageObjectList out;
        const auto found = Extract(page, true, out);
        ASSERT_EQ(found.size(), c.expected);
        if (c.expected == 1) {
            EXPECT_EQ(found[0]->Rect(), CRectangularArea(100, 150, 100 + 2 * c.pieceLength + c.gap, 152));
            EXPECT_EQ(found[0]->Components().First()->next != nullptr, true); // two part records
        }
    }
}

// Letters standing on a rule, or just above an underline, leave the rule's extent
// as drawn; the letters' strokes are not part of it.
TEST(BlackSeparatorExtractor, RuleTouchingTextAndUnderline) {
    for (const int distance : {0, 3}) {
        SCOPED_TRACE(distance);
        CSyntheticPage page(1000, 300);
        BoxWord(page, 120, 100, 12, 30, 40, 4, 6);
        page.FillRect(100, 140 + distance, 700, 143 + distance);
        CImageObjectList out;
        const auto found = Extract(page, true, out);
        ASSERT_EQ(found.size(), 1u);
        // Letter ink in the row next to the rule lies in runs that the rule's long run
        // holds, so a touching rule takes in that one row.
        const int top = distance == 0 ? 139 : 140 + distance;
        EXPECT_EQ(found[0]->Rect(), CRectangularArea(100, top, 700, 143 + distance));
        EXPECT_GE(found[0]->Quality(), 768);
    }
}

// Pixels of the given region count as black: a rule whose middle lies in the region
// is continued through it.
TEST(BlackSeparatorExtractor, RegionPixelsCountAsBlack) {
    CSyntheticPage page(1000, 300);
    page.FillRect(100, 150, 300, 152);
    page.FillRect(500, 150, 700, 152);
    const Rgn::CRegion zone(OxObj::CRect(300, 150, 500, 152));
    CImageObjectList out;
    const auto found = Extract(page, true, out, zone);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->left, 100);
    EXPECT_EQ(found[0]->right, 700);
}

TEST(BlackSeparatorExtractor, LineAtTheImageBorderIsKept) {
    CSyntheticPage page(600, 200);
    page.FillRect(0, 198, 600, 200);
    page.FillRect(598, 0, 600, 200);
    CImageObjectList horizontal;
    const auto h = Extract(page, true, horizontal);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0]->Rect(), CRectangularArea(0, 198, 600, 200));
    CImageObjectList vertical;
    const auto v = Extract(page, false, vertical);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]->Rect(), CRectangularArea(598, 0, 600, 200));
}

// A rule continued by dashes shorter than 12 pt is joined into one long separator;
// with letter stems standing along it, its breaks, closer than 12 pt, rate it 0 and
// it disappears.
TEST(BlackSeparatorExtractor, DashedLineAlongTextDisappears) {
    for (const bool withText : {false, true}) {
        SCOPED_TRACE(withText);
        CSyntheticPage page(1200, 300);
        page.FillRect(100, 150, 300, 152);
        for (int x = 300; x < 1000; x += 36) {
            page.FillRect(x + 4, 150, x + 36, 152);
        }
        // Letter stems standing on the line.
        for (int x = 100; withText && x < 1000; x += 8) {
            page.FillRect(x, 110, x + 4, 150);
        }
        CImageObjectList out;
        const auto found = Extract(page, true, out);
        bool long_rule = false;
        for (const auto* separator : found) {
            long_rule = long_rule || separator->Width() > 800;
        }
        EXPECT_EQ(long_rule, !withText);
    }
}

TEST(BlackSeparatorExtractor, EmptyPageAndBadRatio) {
    CSyntheticPage page(200, 100);
    CImageObjectList out;
    EXPECT_TRUE(Extract(page, true, out).empty());
    CBlackSeparatorExtractor extractor(dpi, false);
    EXPECT_EQ(InternalErrorSourceOf([&] { extractor.SetLengthToThicknessRatio(OxObj::rational(-1)); }),
              "BlackSeparatorExtractor");
}
