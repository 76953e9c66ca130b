/*
 * Checks which incuts the finder reports for a column with something standing at its right edge: a
 * solid picture, a frame with text in it and an empty frame. Each test draws the page, extracts
 * its lines and noise, sorts the noise, sets up a finder and compares the rectangles it returns
 * with the drawn coordinates. The flags and limits set before FindIncuts, and the text around and
 * inside the object, decide whether an incut is found.
 */
#include <gtest/gtest.h>

#include "LineTests/ExtractedPageLines.h"
#include "OxObj/QuickSort.h"
#include "Stages/Paragraphs/TextColumnIncutFinder.h"

TEST(TextColumnIncutFinderPage, APictureAtTheColumnsRightEdgeIsAnIncut) {
    CRenderedTextPage page(1800, 1100);
    // Short lines beside a picture, then lines across the whole column below it.
    int baseline = 100;
    // The baselines 100 to 380 run beside the picture, whose rows are 60 to 400; the loop below
    // goes on from 450, clear of it.
    for (int i = 0; i < 5; i++, baseline += 70) {
        page.Text(60, baseline, QStringLiteral("The quick brown fox jumps over"), 12);
    }
    page.Box(1100, 60, 1700, 400);
    for (int i = 0; i < 4; i++, baseline += 70) {
        page.Text(60, baseline, QStringLiteral("Pack my box with five dozen liquor jugs and more jugs"), 12);
    }
    const Rgn::CRegion column(OxObj::CRect(0, 0, 1800, 1100));
    CExtractedPageLines extracted;
    extracted.Extract(page, column);
    // Five short lines and four long ones: the picture must not add a line or break one up.
    ASSERT_EQ(extracted.lines.Size(), 9);
    // The noise goes to the finder from top to bottom, with the left edge deciding between equal
    // tops, so the order has to be set before the finder is built.
    OxObj::QuickSort(extracted.noise.Ptr(), extracted.noise.Size(), [](const CImageObject* a, const CImageObject* b) {
        return a->top < b->top || (a->top == b->top && a->left < b->left);
    });

    // The finder over the lines looks at the line gaps unless told otherwise.
    const struct {
        // Here -1 is only a mark for keeping the finder's own flags and is never passed to
        // SetFlags.
        int flags;
        int incuts;
    } cases[] = {{-1, 1}, {CTextColumnIncutFinder::LineGaps, 1}, {0x3F, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        CTextColumnIncutFinder finder(column, nullptr, extracted.objects, extracted.lines, extracted.dropCaps,
                                      extracted.noise, extracted.failures);
        if (c.flags != -1) {
            finder.SetFlags(c.flags);
        }
        finder.SetHeightRatio(OxObj::rational(2));
        CTextColumnIncutArray incuts;
        finder.FindIncuts(incuts);
        ASSERT_EQ(incuts.Size(), c.incuts);
        if (c.incuts == 1) {
            EXPECT_EQ(incuts[0].side, IS_Right);
            // The incut takes the picture's left edge and rows but runs on to the column's edge at
            // 1800, past the picture's right side at 1700. The margin is therefore 1800 - 1100 =
            // 700.
            EXPECT_EQ(incuts[0].rect, CRectangularArea(1100, 60, 1800, 400));
            EXPECT_EQ(incuts[0].margin, 700);
        }
    }
}

namespace {

// A column with a framed box at its right edge: full-width lines above and below the
// box, short lines beside it and lines of smaller text inside the frame.
constexpr int FrameLeft = 1000;
constexpr int FrameTop = 300;
constexpr int FrameRight = 1760;
constexpr int FrameBottom = 900;
constexpr int LastBaselineAbove = 220;
constexpr int FirstBaselineBelow = 1000;

// With these limits three lines lie above the frame (80 to 220), eight beside it (360 to 850) and
// five below it (1000 to 1280). The frame is four separate bars, each 5 pixels thick, so its
// inside stays white unless text is asked for.
void DrawFramedBoxPage(CRenderedTextPage& page, bool textInside) {
    for (int baseline = 80; baseline <= LastBaselineAbove; baseline += 70) {
        page.Text(60, baseline, QStringLiteral("Pack my box with five dozen liquor jugs and more"), 12);
    }
    for (int baseline = 360; baseline < FrameBottom; baseline += 70) {
        page.Text(60, baseline, QStringLiteral("The quick brown fox jumps over"), 12);
    }
    page.Box(FrameLeft, FrameTop, FrameRight, FrameTop + 5);
    page.Box(FrameLeft, FrameBottom - 5, FrameRight, FrameBottom);
    page.Box(FrameLeft, FrameTop, FrameLeft + 5, FrameBottom);
    page.Box(FrameRight - 5, FrameTop, FrameRight, FrameBottom);
    if (textInside) {
        // Ten lines, from 370 to 865; stopping 20 pixels short of the frame's bottom keeps the
        // text off the lower bar.
        for (int baseline = 370; baseline < FrameBottom - 20; baseline += 55) {
            page.Text(FrameLeft + 30, baseline, QStringLiteral("Boxed words of a quote"), 10);
        }
    }
    for (int baseline = FirstBaselineBelow; baseline < 1300; baseline += 70) {
        page.Text(60, baseline, QStringLiteral("Pack my box with five dozen liquor jugs and more"), 12);
    }
}

} // namespace

TEST(TextColumnIncutFinderPage, AFramedBoxAtTheColumnsEdgeIsAnIncutBetweenTheTextAroundIt) {
    for (const bool textInside : {true, false}) {
        SCOPED_TRACE(textInside);
        CRenderedTextPage page(1800, 1400);
        DrawFramedBoxPage(page, textInside);
        const Rgn::CRegion column(OxObj::CRect(0, 0, 1800, 1400));
        CExtractedStoredPage extracted;
        extracted.Extract(page, column);
        OxObj::QuickSort(extracted.noise.Ptr(), extracted.noise.Size(),
                         [](const CImageObject* a, const CImageObject* b) {
                             return a->top < b->top || (a->top == b->top && a->left < b->left);
                         });

        // As the single-column model asks (the lines at hand, its wide limits) and as the
        // multi-column model asks (the text height only, flags 0x3D).
        CTextColumnIncutFinder withLines(column, nullptr, *extracted.objects, extracted.lines, extracted.dropCaps,
                                         extracted.noise, extracted.failures);
        // Both limits come from the column's width of 1800: a gap of 225 and a depth of 1440.
        withLines.SetMinimumGap(1800 / 8);
        withLines.SetMaximumDepth(1800 * 4 / 5);
        withLines.SetHeightRatio(OxObj::rational(4));
        withLines.SetWidthRatio(OxObj::rational(2));
        // This finder gets no lines, only the height that the first one worked out, so withLines
        // has to be built before it.
        CTextColumnIncutFinder withHeight(column, nullptr, *extracted.objects, withLines.LineHeight());
        withHeight.SetFlags(0x3D);
        // The largest int, so in effect there is no limit on the depth.
        withHeight.SetMaximumDepth(INT32_MAX);
        // Both finders must meet the same expectations, each with an empty array of its own.
        for (const CTextColumnIncutFinder* finder : {&withLines, &withHeight}) {
            CTextColumnIncutArray incuts;
            finder->FindIncuts(incuts);
            if (!textInside) {
                // The frame's left rule has text on one side only.
                EXPECT_TRUE(incuts.IsEmpty());
                // There is no incut to index here, so the checks below are skipped.
                continue;
            }
            ASSERT_EQ(incuts.Size(), 1);
            const CTextColumnIncut& incut = incuts[0];
            EXPECT_EQ(incut.side, IS_Right);
            EXPECT_EQ(incut.source, ISRC_BlackSeparators);
            EXPECT_EQ(incut.rect.left, FrameLeft);
            EXPECT_EQ(incut.rect.right, 1800);
            // Counted from the inner side of the left bar: 1800 - 1000 - 5 = 795, although the
            // rectangle itself begins at the bar's outer side, 1000.
            EXPECT_EQ(incut.margin, 1800 - FrameLeft - 5);
            // The limits lie in the free rows between the text and the frame.
            EXPECT_GT(incut.rect.top, LastBaselineAbove);
            // The top may lie anywhere from 221 to 301 and the bottom, checked next, from 899 to
            // 959; the 40 pixels taken off the baseline at 1000 leave room for the height of the
            // letters on it.
            EXPECT_LE(incut.rect.top, FrameTop + 1);
            EXPECT_GE(incut.rect.bottom, FrameBottom - 1);
            EXPECT_LT(incut.rect.bottom, FirstBaselineBelow - 40);
        }
    }
}
