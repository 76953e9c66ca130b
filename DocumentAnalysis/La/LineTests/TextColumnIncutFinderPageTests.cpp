#include <gtest/gtest.h>

#include "LineTests/RenderedTextPage.h"
#include "OxObj/QuickSort.h"
#include "Src/Paragraphs/TextColumnIncutFinder.h"
#include "TestSupport/TextPageObjects.h"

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
    CExtractedImageObjects objects;
    FillTextPageObjects(page.Body(), CRenderedTextPage::Resolution, objects);
    const Rgn::CRegion column(OxObj::CRect(0, 0, 1800, 1100));
    CLineArray lines;
    CDropCapArray dropCaps;
    OxObj::CArray<CLineInterval> failures;
    OxObj::CArray<CImageObject*> noise;
    CImageObjectList newObjects;
    const OxObj::CArray<CLineInterval> noIntervals;
    CLineExtractor extractor(column, objects, noIntervals, CLineExtractionOptions());
    extractor.Extract(lines, dropCaps, failures, noise, newObjects);
    ASSERT_EQ(lines.Size(), 9);
    OxObj::QuickSort(noise.Ptr(), noise.Size(), [](const CImageObject* a, const CImageObject* b) {
        return a->top < b->top || (a->top == b->top && a->left < b->left);
    });

    CTextColumnIncutFinder finder(column, objects, lines, dropCaps, noise, failures);
    finder.SetFlags(CTextColumnIncutFinder::LineGaps);
    finder.SetHeightRatio(OxObj::rational(2));
    CTextColumnIncutArray incuts;
    finder.FindIncuts(incuts);
    ASSERT_EQ(incuts.Size(), 1);
    EXPECT_EQ(incuts[0].side, IS_Right);
    EXPECT_EQ(incuts[0].rect, CRectangularArea(1100, 60, 1800, 400));
    EXPECT_EQ(incuts[0].margin, 700);
}
