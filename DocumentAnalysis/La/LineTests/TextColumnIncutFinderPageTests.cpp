#include <gtest/gtest.h>

#include "LineTests/ExtractedPageLines.h"
#include "OxObj/QuickSort.h"
#include "Src/Paragraphs/TextColumnIncutFinder.h"

TEST(TextColumnIncutFinderPage, APictureAtTheColumnsRightEdgeIsAnIncut) {
    CRenderedTextPage page(1800, 1100);
    // Short lines beside a picture, then lines across the whole column below it.
    int baseline = 100;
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
    ASSERT_EQ(extracted.lines.Size(), 9);
    OxObj::QuickSort(extracted.noise.Ptr(), extracted.noise.Size(), [](const CImageObject* a, const CImageObject* b) {
        return a->top < b->top || (a->top == b->top && a->left < b->left);
    });

    // The finder over the lines looks at the line gaps unless told otherwise.
    const struct {
        int flags;
        int incuts;
    } cases[] = {{-1, 1}, {CTextColumnIncutFinder::LineGaps, 1}, {0x3F, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        CTextColumnIncutFinder finder(column, extracted.objects, extracted.lines, extracted.dropCaps, extracted.noise,
                                      extracted.failures);
        if (c.flags != -1) {
            finder.SetFlags(c.flags);
        }
        finder.SetHeightRatio(OxObj::rational(2));
        CTextColumnIncutArray incuts;
        finder.FindIncuts(incuts);
        ASSERT_EQ(incuts.Size(), c.incuts);
        if (c.incuts == 1) {
            EXPECT_EQ(incuts[0].side, IS_Right);
            EXPECT_EQ(incuts[0].rect, CRectangularArea(1100, 60, 1800, 400));
            EXPECT_EQ(incuts[0].margin, 700);
        }
    }
}
