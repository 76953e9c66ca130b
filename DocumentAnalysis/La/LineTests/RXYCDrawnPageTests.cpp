/*
 * Two layouts are drawn as text, turned into page objects and given to the block splitter and to
 * the double-page splitter. CDrawnPage holds the drawing and the store side by side: a test draws
 * first, then calls Extract, then runs its splitter on the store. The expected positions follow
 * from the coordinates used for drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "LineTests/RenderedTextPage.h"
#include "Stages/BlockSplitting/RXYCPage.h"
#include "Stages/PageSplitting/DoublePageSplitter.h"
#include "TestSupport/TextPageObjects.h"
#include "Tests/BlankImageViews.h"

namespace {

const int dpi = 300;


// A drawn page, its objects in a store, and the block tree over the whole page.
struct CDrawnPage {
    CDrawnPage(int width, int height)
        : page(width, height), store(new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, width, height))) {
        store->ImageView = ViewOf(dpi, width, height);
        store->SetObjects(new CExtractedImageObjects);
    }
    // Body() converts the drawing as it is at this moment, so text drawn after this call does not
    // reach the store.
    void Extract() { FillTextPageObjects(page.Body(), dpi, store->GetExtractedObjects()); }
    // Lines of 10 point text from (left, top), every 50 pixels.
    void Column(int left, int top, int count, int wordsPerLine, int seed) {
        for (int i = 0; i < count; i++) {
            page.Text(left, top + 50 * i, SampleTextLine(seed + i, wordsPerLine), 10);
        }
    }

    CRenderedTextPage page;
    OxObj::CPtr<CImagesAndObjectsStore> store;
};

// The rectangles are copied out because the coverage is deleted on return. They keep the
// coverage's block order, on which the heading test relies when it indexes them.
std::vector<CRectangularArea> LeavesOf(CRXYCPage& tree, int width, int height) {
    const std::unique_ptr<CRXYCCoverage> coverage(tree.GetCoverage(Rgn::CRegion(OxObj::CRect(0, 0, width, height)), 0));
    std::vector<CRectangularArea> leaves;
    for (int i = 0; i < coverage->GetBlockCount(); i++) {
        leaves.push_back(coverage->GetBlock(i)->Rect());
    }
    return leaves;
}

} // namespace

TEST(RXYCDrawnPage, AHeadingOverTwoColumnsGivesThreeBlocks) {
    CDrawnPage drawn(2480, 1800);
    drawn.page.Text(200, 260, QStringLiteral("Block splitting of a page"), 28);
    // Seeds 0 and 9 keep the columns from being copies of each other: their first lines start with
    // words 0 and 9 * 5 % 18 = 9.
    drawn.Column(200, 450, 24, 6, 0);
    drawn.Column(1300, 450, 24, 6, 9);
    drawn.Extract();
    const OxObj::CPtr<CRXYCPage> tree(
            new CRXYCPage(Rgn::CRegion(OxObj::CRect(0, 0, 2480, 1800)), drawn.store.Get(), nullptr));
    const std::vector<CRectangularArea> leaves = LeavesOf(*tree, 2480, 1800);
    ASSERT_EQ(leaves.size(), 3u);
    // The heading, then the left and the right column side by side under it.
    EXPECT_LT(leaves[0].bottom, 300);
    EXPECT_GT(leaves[0].Width(), 1000);
    EXPECT_LT(leaves[1].right, 1300);
    EXPECT_GE(leaves[2].left, 1300);
    EXPECT_EQ(leaves[1].top, leaves[2].top);
    EXPECT_GT(leaves[1].top, leaves[0].bottom);
    // The 24 baselines span 23 * 50 = 1150 pixels, and the letters of the first line rise above
    // that span.
    EXPECT_GT(leaves[1].Height(), 23 * 50);
}

TEST(RXYCDrawnPage, AScannedSpreadIsSplitAtItsGutter) {
    CDrawnPage drawn(4960, 3508);
    drawn.Column(300, 300, 56, 14, 0);
    drawn.Column(2780, 300, 56, 14, 4);
    drawn.Extract();
    CDoublePageSplitter splitter;
    splitter.VerticalGuttersOnly = true;
    int code = -5;
    // A position left at -5 fails the check below, since leftTextEnd is at least 0.
    int position = -5;
    const CQuality quality = splitter.SplitPreparedPage(*drawn.store, code, position);
    int leftTextEnd = 0;
    // The end of the left text is measured from the objects instead of being estimated from the
    // font. The limit 2480 is half the page width of 4960, and the right column starts at 2780, so
    // the split must fall between the measured end and 2780.
    for (const CImageObject* o = drawn.store->GetExtractedObjects().Objects().First(); o != nullptr; o = o->Next()) {
        if (o->right < 2480) {
            leftTextEnd = std::max<int>(leftTextEnd, o->right);
        }
    }
    EXPECT_EQ(code, DoublePageSideBySide);
    EXPECT_GT(position, leftTextEnd);
    EXPECT_LT(position, 2780);
    EXPECT_GT(quality, CQuality::Maximum / 2);
}
