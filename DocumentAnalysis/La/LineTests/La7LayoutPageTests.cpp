#include <gtest/gtest.h>

#include <vector>

#include "LineTests/ExtractedPageLines.h"
#include "Core/Objects/OldObjectLists.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/LayoutBuilder.h"
#include "Legacy/La7/LineBuilder.h"
#include "Page/Images/ImageSourceObjects.h"
#include "Tests/BlankImageViews.h"

namespace {


// Pixels of the drawn page.
constexpr int pageWidth = 2480;
constexpr int pageHeight = 1400;
constexpr int leftColumn = 150;
constexpr int rightColumn = 1350;
// The gutter between the columns' text, in page pixels.
constexpr int gutterLeft = 1180;
constexpr int gutterRight = 1350;

} // namespace

TEST(La7LayoutPage, TheLinesOfTwoDrawnColumnsStayOnTheirSideOfTheGutter) {
    CRenderedTextPage page(pageWidth, pageHeight);
    for (int i = 0; i < 12; i++) {
        page.Text(leftColumn, 200 + 80 * i, SampleTextLine(i, 5), 12);
        page.Text(rightColumn, 200 + 80 * i, SampleTextLine(i + 7, 5), 12);
    }
    // The page's objects as the extraction makes them, then as the legacy pipeline's
    // old image objects at the image source's scale.
    OxObj::CPtr<CExtractedImageObjects> extracted(new CExtractedImageObjects());
    ExtractDrawnPageObjects(page, true, *extracted);
    const OxObj::CPtr<CImageForAnalysis> view = ViewOf(CRenderedTextPage::Resolution, pageWidth, pageHeight);
    CImageSrc source(*view, 2);
    CImageSourceObjects lists(source);
    FillImageSourceObjects(*extracted, lists, nullptr);
    ASSERT_GT(source.ReducedResolution(), 0);
    const int scale = CRenderedTextPage::Resolution / source.ReducedResolution();

    LA7::CGlobalContextScope context(source.ReducedResolution());
    CImageObjectList& objects = lists.List(3);
    ASSERT_FALSE(objects.IsEmpty());
    const LA7::CLineBuilderParameters lineParams;
    const CImageObjectList noRules;
    LA7::CLineBuilder(objects, lists.List(1), noRules, lineParams).Build();
    const LA7::CLayoutBuilderParameters layoutParams;
    LA7::CLayoutBuilder(objects, lists.List(1), layoutParams).Build();

    // Long lines on both sides, none across the gutter.
    int leftLines = 0;
    int rightLines = 0;
    const int longLine = 600 / scale;
    for (const CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        SCOPED_TRACE(testing::Message() << o->left << "," << o->top << "," << o->right << "," << o->bottom);
        EXPECT_FALSE(o->left < gutterLeft / scale && o->right > gutterRight / scale);
        if (o->Width() >= longLine && static_cast<const COldImageObject*>(o)->ClassBits().HasAny(0x2400)) {
            (o->right <= gutterLeft / scale ? leftLines : rightLines)++;
        }
    }
    EXPECT_EQ(leftLines, 12);
    EXPECT_EQ(rightLines, 12);
}
