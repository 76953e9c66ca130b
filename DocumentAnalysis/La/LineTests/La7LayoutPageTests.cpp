#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "LineTests/ExtractedPageLines.h"
#include "Core/Objects/OldObjectLists.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/LayoutBuilder.h"
#include "Legacy/La7/La7LineBuilder.h"
#include "Legacy/La7/La7WordBuilder.h"
#include "Page/Images/ImageSourceObjects.h"
#include "Tests/BlankImageViews.h"

namespace {


// Pixels of the drawn page.
constexpr int pageWidth = 2480;
constexpr int pageHeight = 1400;
// Ten rows of 16 point text in each column.
constexpr int rows = 10;
constexpr int firstBaseline = 200;
constexpr int rowPitch = 100;
constexpr int leftColumn = 150;
constexpr int rightColumn = 1350;
// The gutter between the columns' text, in page pixels.
constexpr int gutterLeft = 1180;
constexpr int gutterRight = 1350;

} // namespace

TEST(La7LayoutPage, TheLinesOfTwoDrawnColumnsStayOnTheirSideOfTheGutter) {
    CRenderedTextPage page(pageWidth, pageHeight);
    for (int i = 0; i < rows; i++) {
        page.Text(leftColumn, firstBaseline + rowPitch * i, SampleTextLine(i, 4), 16);
        page.Text(rightColumn, firstBaseline + rowPitch * i, SampleTextLine(i + 7, 4), 16);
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
    const LA7::CWordBuilderParams wordParams;
    LA7::CWordBuilder(objects, wordParams).Build();
    const LA7::CLineBuilderParameters lineParams;
    const CImageObjectList noRules;
    LA7::CLineBuilder(objects, lists.List(1), noRules, lineParams).Build();
    const LA7::CLayoutBuilderParameters layoutParams;
    LA7::CLayoutBuilder(objects, lists.List(1), layoutParams).Build();

    // Line pieces on both sides, none across the gutter: most rows of each column hold
    // a line (words too far apart for the reach of their size stay words).
    std::vector<bool> leftRows(rows, false);
    std::vector<bool> rightRows(rows, false);
    for (const CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        SCOPED_TRACE(testing::Message() << o->left << "," << o->top << "," << o->right << "," << o->bottom);
        EXPECT_FALSE(o->left < gutterLeft / scale && o->right > gutterRight / scale);
        if (!static_cast<const COldImageObject*>(o)->ClassBits().HasAny(0x2400)) {
            continue;
        }
        const int row = (o->bottom * scale - firstBaseline + rowPitch / 2) / rowPitch;
        if (row >= 0 && row < rows) {
            (o->right * scale <= gutterLeft ? leftRows : rightRows)[row] = true;
        }
    }
    EXPECT_GE(std::count(leftRows.begin(), leftRows.end(), true), 8);
    EXPECT_GE(std::count(rightRows.begin(), rightRows.end(), true), 8);
}
