#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Core/Types/GlobalContext.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Page/Images/ImageSourceObjects.h"
#include "Page/Images/ImageSrc.h"
#include "Page/La7Blocks/RXYCCutter.h"
#include "Tests/BlankImageViews.h"
#include "Tests/ComponentStatisticsOf.h"

namespace {

// A 300 dpi page that the image source reduces to 150 dpi (1240 x 1754 pixels); the
// objects below are at that scale.
constexpr int PageWidth = 2480;
constexpr int PageHeight = 3508;
constexpr std::uint32_t LineBits = 0x2000 | 0x1000;
constexpr std::uint32_t PictureBits = 0x1;

COldImageObject* Object(const CRectangularArea& rect, std::uint32_t bits) {
    auto* object = new COldImageObject(rect);
    object->ClassBitsForUpdate() = bits;
    object->SetStatistics(ComponentStatisticsOf(rect.Area() / 4, rect.Width(), rect.Height(), 1, rect.Width()));
    return object;
}

// A line of text split into words of varied lengths, as the layout builder leaves
// them; the word gaps of successive lines do not line up. The last word ends at right.
void AddLine(CImageObjectList& list, int left, int top, int right, int height) {
    static const int lengths[] = {85, 60, 110, 45, 95, 70, 130, 55};
    int next = top / 10 + left / 25;
    int x = left;
    while (x < right) {
        const int end = std::min(x + lengths[next++ % 8], right);
        list.AddLast(Object(CRectangularArea(x, top, end, top + height), LineBits));
        x = end + 15;
        if (right - x < 30) {
            x = right;
        }
    }
}

Rgn::CRegion RegionOf(const CRectangularArea& rect) {
    OxObj::CArray<OxObj::CRect> rects;
    rects.Add(rect.ToRect());
    Rgn::CRegion region;
    region.SetRects(rects);
    return region;
}

struct CutPage {
    OxObj::CPtr<CImageForAnalysis> view = ViewOf(300, PageWidth, PageHeight);
    CImageSrc source{*view, ImageSrcReduceMode};
    CImageSourceObjects lists{source};
    CImageObjectList cutObjects;
    CRectangularArea rect{0, 0, 1240, 1754};

    CImageObjectList& Text() { return lists.List(3); }
    // The leaves of the tree after the run, in tree order.
    std::vector<const LA7::CRXYCBlock*> Cut(const LA7::CRXYCCutParams& params) {
        LA7::SortObjectsByTopLeft(Text());
        Rgn::CRegion region;
        region = RegionOf(rect);
        cutter = std::make_unique<LA7::CRXYCCutter>(&lists, cutObjects, params, rect, region);
        cutter->Run();
        std::vector<const LA7::CRXYCBlock*> leaves;
        Collect(cutter->GetTree(), leaves);
        return leaves;
    }
    static void Collect(const LA7::CRXYCBlock* block, std::vector<const LA7::CRXYCBlock*>& leaves) {
        if (!block->HasChildren()) {
            leaves.push_back(block);
        }
        for (const LA7::CRXYCBlock* c = block->First(); c != nullptr; c = c->Next()) {
            Collect(c, leaves);
        }
    }
    std::unique_ptr<LA7::CRXYCCutter> cutter;
};

// Every object lies in exactly one leaf, wholly inside its rectangle.
void ExpectNoObjectCut(const std::vector<const LA7::CRXYCBlock*>& leaves, int objectCount) {
    int held = 0;
    for (const LA7::CRXYCBlock* leaf : leaves) {
        for (const CImageObject* o = leaf->objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
            held++;
            EXPECT_TRUE(leaf->ContainsWithTolerance(o->Rect(), 0, 0))
                    << o->left << "," << o->top << " outside " << leaf->left << "," << leaf->top << "," << leaf->right
                    << "," << leaf->bottom;
        }
    }
    EXPECT_EQ(held, objectCount);
}

} // namespace

TEST(La7RXYCCutter, TwoColumnsUnderATitleAreCutBetweenTheColumnsAndUnderTheTitle) {
    LA7::CGlobalContextScope context(150);
    CutPage page;
    // A title over both columns, 40 pixels above ten lines a column; the gutter is
    // 1/3 inch (50 pixels).
    AddLine(page.Text(), 75, 40, 1125, 40);
    for (int i = 0; i < 10; i++) {
        AddLine(page.Text(), 75, 120 + 30 * i, 575, 20);
        AddLine(page.Text(), 625, 120 + 30 * i, 1125, 20);
    }
    const int count = page.Text().NumberOfChildren();
    const std::vector<const LA7::CRXYCBlock*> leaves = page.Cut(LA7::CRXYCCutParams::Standard());
    ASSERT_EQ(leaves.size(), 3u);
    // The title, then the columns side by side.
    EXPECT_EQ(leaves[0]->Rect(), CRectangularArea(75, 40, 1125, 80));
    EXPECT_EQ(leaves[1]->Rect(), CRectangularArea(75, 120, 575, 410));
    EXPECT_EQ(leaves[2]->Rect(), CRectangularArea(625, 120, 1125, 410));
    const LA7::CRXYCBlock* root = page.cutter->GetTree();
    EXPECT_EQ(root->cutDirection, LA7::CutAlongHorizontalLine);
    EXPECT_EQ(root->Last()->cutDirection, LA7::CutAlongVerticalLine);
    ExpectNoObjectCut(leaves, count);
}

TEST(La7RXYCCutter, TwoColumnsAreCutApartInTheFirstPass) {
    LA7::CGlobalContextScope context(150);
    CutPage page;
    for (int i = 0; i < 10; i++) {
        AddLine(page.Text(), 75, 120 + 30 * i, 575, 20);
        AddLine(page.Text(), 625, 120 + 30 * i, 1125, 20);
    }
    LA7::SortObjectsByTopLeft(page.Text());
    const Rgn::CRegion region = RegionOf(page.rect);
    LA7::CRXYCCutter cutter(&page.lists, page.cutObjects, LA7::CRXYCCutParams::Standard(), page.rect, region);
    const LA7::CRXYCBlock* root = cutter.GetTree();
    EXPECT_TRUE(cutter.CuttingPass());
    EXPECT_EQ(root->cutDirection, LA7::CutAlongVerticalLine);
    ASSERT_EQ(root->NumberOfChildren(), 2);
    EXPECT_EQ(root->First()->objects.NumberOfChildren(), page.Text().NumberOfChildren() / 2);
    EXPECT_EQ(root->First()->Rect(), CRectangularArea(75, 120, 575, 410));
    EXPECT_EQ(root->Last()->Rect(), CRectangularArea(625, 120, 1125, 410));
    // The columns themselves have nothing left to cut.
    EXPECT_FALSE(cutter.CuttingPass());
}

TEST(La7RXYCCutter, AHeadingCloseAboveSmallerTextIsCutAtTheChangeOfLineHeight) {
    LA7::CGlobalContextScope context(150);
    CutPage page;
    // A 12 pixel gap, narrower than the least gap of a cut (5/4 of the line gap) and
    // too near the top for a cut of its own: the heading is 36 pixels tall, the text 20.
    AddLine(page.Text(), 75, 40, 575, 36);
    for (int i = 0; i < 8; i++) {
        AddLine(page.Text(), 75, 88 + 30 * i, 575, 20);
    }
    const int count = page.Text().NumberOfChildren();
    const std::vector<const LA7::CRXYCBlock*> leaves = page.Cut(LA7::CRXYCCutParams::Standard());
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0]->Rect(), CRectangularArea(75, 40, 575, 76));
    EXPECT_EQ(leaves[1]->Rect(), CRectangularArea(75, 88, 575, 318));
    EXPECT_EQ(page.cutter->GetTree()->cutWidth, 12);
    ExpectNoObjectCut(leaves, count);

    // Text of one height throughout is not cut at such a gap.
    CutPage even;
    AddLine(even.Text(), 75, 52, 575, 20);
    for (int i = 0; i < 8; i++) {
        AddLine(even.Text(), 75, 88 + 30 * i, 575, 20);
    }
    EXPECT_EQ(even.Cut(LA7::CRXYCCutParams::Standard()).size(), 1u);
}

TEST(La7RXYCCutter, ABlockOfPicturesAloneIsEmptyAndNeverCut) {
    LA7::CGlobalContextScope context(150);
    CutPage page;
    page.Text().AddLast(Object(CRectangularArea(100, 100, 500, 400), PictureBits));
    page.Text().AddLast(Object(CRectangularArea(700, 100, 1100, 400), PictureBits));
    const std::vector<const LA7::CRXYCBlock*> leaves = page.Cut(LA7::CRXYCCutParams::Standard());
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_TRUE(leaves[0]->emptyFlag);
    EXPECT_EQ(leaves[0]->objects.NumberOfChildren(), 2);
}
