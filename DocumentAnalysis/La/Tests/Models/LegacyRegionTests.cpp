#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/Types/GlobalContext.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Models/Legacy/BlockRegionFormer.h"

namespace {

using LA7::CDocumentObject;

constexpr std::uint32_t WordClass = 0x1000;

CDocumentObject* Fragment(const CRectangularArea& rect, std::uint32_t classBits = WordClass) {
    COldImageObject source(rect);
    source.ClassBitsForUpdate() = classBits;
    return new CDocumentObject(source);
}

// An object of the kind with the rectangle and the region rectangles.
CDocumentObject* Shaped(int kind, const CRectangularArea& rect, const std::vector<OxObj::CRect>& region) {
    auto* object = new CDocumentObject(kind);
    object->SetRect(rect);
    for (const OxObj::CRect& r : region) {
        object->RegionRects().Add(r);
    }
    return object;
}

std::vector<OxObj::CRect> RectsOf(const CRectStack& stack) {
    std::vector<OxObj::CRect> rects;
    for (int i = 0; i < stack.GetSize(); i++) {
        rects.push_back(stack[i]);
    }
    return rects;
}

std::vector<const CDocumentObject*> ChildrenOf(const CDocumentObject& node) {
    std::vector<const CDocumentObject*> children;
    for (const CDocumentObject* child = node.First(); child != nullptr; child = child->Next()) {
        children.push_back(child);
    }
    return children;
}

class LegacyRegions : public testing::Test {
protected:
    ~LegacyRegions() override { LA7::CGlobalContext::Reset(); }

    LA7::CGlobalContextScope context{300};
    CImageObjectList loose;
    CImageObjectList invertedZones;
    CDocumentObject root{LA7::DOK_Group};
};

} // namespace

TEST(LegacyRegionCorners, CornersAreBridgedOrWidened) {
    struct CCase {
        std::vector<OxObj::CRect> stack;
        std::vector<OxObj::CRect> bridged;
    };
    const CCase cases[] = {
            // The lower one to the right: a one-row bridge at the upper one's bottom.
            {{{0, 0, 10, 10}, {10, 10, 20, 20}}, {{0, 0, 10, 9}, {0, 9, 20, 10}, {10, 10, 20, 20}}},
            // To the left.
            {{{10, 0, 20, 10}, {0, 10, 10, 20}}, {{10, 0, 20, 9}, {0, 9, 20, 10}, {0, 10, 10, 20}}},
            // A one-row upper rectangle is widened instead.
            {{{0, 0, 10, 1}, {10, 1, 20, 20}}, {{0, 0, 20, 1}, {10, 1, 20, 20}}},
            // Overlapping x ranges need nothing.
            {{{0, 0, 10, 10}, {5, 10, 20, 20}}, {{0, 0, 10, 10}, {5, 10, 20, 20}}},
    };
    for (const CCase& c : cases) {
        CRectStack stack;
        for (const OxObj::CRect& r : c.stack) {
            stack.Add(r);
        }
        LA7::BridgeCorners(stack);
        EXPECT_EQ(RectsOf(stack), c.bridged);
    }
}

TEST_F(LegacyRegions, TextOutlineStopsAQuarterInchShortOfAKeptNeighbourAndSwallowsOthers) {
    for (const bool kept : {false, true}) {
        CDocumentObject page(LA7::DOK_Group);
        auto* block = new CDocumentObject(LA7::DOK_TextBlock);
        block->AddChild(Fragment(CRectangularArea(100, 100, 900, 130)));
        block->AddChild(Fragment(CRectangularArea(100, 145, 600, 175)));
        block->AddChild(Fragment(CRectangularArea(100, 190, 800, 220)));
        block->SetLineMeasures(30, 15);
        page.AddChild(block);
        // A short word in the notch right of the second line.
        page.AddChild(Fragment(CRectangularArea(700, 145, 780, 175), WordClass | (kept ? 0x2000000 : 0)));
        {
            LA7::CBlockRegionFormer former(page, loose, invertedZones);
            former.Run();
            ASSERT_EQ(page.NumberOfChildren(), kept ? 2 : 1) << kept;
            const CRectStack& region = block->RegionRects();
            ASSERT_GT(region.GetSize(), 0);
            // The second line's row: 1/4 inch (75 pixels) short of the kept word, or
            // as wide as the block once the word is swallowed.
            const int row = region.IndexContainingY(0, 160);
            ASSERT_LT(row, region.GetSize());
            EXPECT_EQ(region[row].right, kept ? 700 - 75 : 900) << kept;
            EXPECT_EQ(region[row].left, 100);
            if (!kept) {
                for (const OxObj::CRect& r : RectsOf(region)) {
                    EXPECT_EQ(r.right, 900) << "nothing beside: one common width";
                }
            }
        }
    }
}

TEST_F(LegacyRegions, PicturesSmallerThanATenthOfAnInchAreDropped) {
    struct CCase {
        int width;
        int height;
        bool stays;
    };
    for (const CCase& c : {CCase{30, 30, true}, CCase{29, 30, false}, CCase{30, 29, false}}) {
        CDocumentObject page(LA7::DOK_Group);
        page.AddChild(Fragment(CRectangularArea(100, 100, 100 + c.width, 100 + c.height), 0x1));
        LA7::CBlockRegionFormer former(page, loose, invertedZones);
        former.Run();
        EXPECT_EQ(page.NumberOfChildren(), c.stays ? 1 : 0) << c.width << "x" << c.height;
    }
}

TEST_F(LegacyRegions, OverlappingPicturesMergeOnlyWhenTheUnionDoesNotGrow) {
    for (const bool notched : {false, true}) {
        CDocumentObject page(LA7::DOK_Group);
        const std::vector<OxObj::CRect> full{{100, 100, 400, 400}};
        const std::vector<OxObj::CRect> lShaped{{100, 100, 400, 200}, {100, 200, 200, 400}};
        CDocumentObject* first =
                Shaped(LA7::DOK_Picture, CRectangularArea(100, 100, 400, 400), notched ? lShaped : full);
        page.AddChild(first);
        page.AddChild(Shaped(LA7::DOK_Picture, CRectangularArea(300, 100, 550, 400), {{300, 100, 550, 400}}));
        LA7::CBlockRegionFormer former(page, loose, invertedZones);
        former.ResolveOverlaps();
        // The notched picture's union with its neighbour would fill the notch: more
        // than 1 % over their areas, so both stay.
        EXPECT_EQ(page.NumberOfChildren(), notched ? 2 : 1) << notched;
        if (!notched) {
            EXPECT_EQ(first->Rect(), CRectangularArea(100, 100, 550, 400));
        }
    }
}

TEST_F(LegacyRegions, TextBlockTakesInOverlappingTextAndDropsPicturesInsideIt) {
    CDocumentObject* lower = Shaped(LA7::DOK_TextBlock, CRectangularArea(100, 200, 500, 400), {{100, 200, 500, 400}});
    lower->AddLast(Fragment(CRectangularArea(100, 200, 500, 230)));
    CDocumentObject* other = Fragment(CRectangularArea(1000, 0, 1100, 30));
    other->RegionRects().Add(OxObj::CRect(1000, 0, 1100, 30));
    CDocumentObject* higher = Shaped(LA7::DOK_TextBlock, CRectangularArea(100, 150, 500, 350), {{100, 150, 500, 350}});
    higher->AddLast(Fragment(CRectangularArea(100, 150, 500, 180)));
    root.AddLast(lower);
    root.AddLast(other);
    root.AddLast(higher);
    {
        LA7::CBlockRegionFormer former(root, loose, invertedZones);
        former.ResolveOverlaps();
        // The lower block takes in the higher one and its place in the order.
        EXPECT_EQ(ChildrenOf(root), (std::vector<const CDocumentObject*>{other, lower}));
        EXPECT_EQ(lower->Rect(), CRectangularArea(100, 150, 500, 400));
        EXPECT_EQ(lower->NumberOfChildren(), 2);
        EXPECT_EQ(lower->First()->top, 150);
        EXPECT_EQ(former.Removed().NumberOfChildren(), 1);
    }
    // A picture lying mostly inside a text block is dropped, one mostly outside stays.
    root.AddLast(Shaped(LA7::DOK_Picture, CRectangularArea(200, 360, 300, 395), {{200, 360, 300, 395}}));
    CDocumentObject* outside = Shaped(LA7::DOK_Picture, CRectangularArea(450, 380, 700, 600), {{450, 380, 700, 600}});
    root.AddLast(outside);
    LA7::CBlockRegionFormer former(root, loose, invertedZones);
    former.ResolveOverlaps();
    EXPECT_EQ(ChildrenOf(root), (std::vector<const CDocumentObject*>{other, lower, outside}));
}

// A mark whose drawn shape is cut into pieces and whose letters beside it are no
// pieces of it: a picture that keeps its letters covers all of itself, one that does
// not covers its pieces only.
TEST_F(LegacyRegions, APictureKeepingItsLettersCoversThemAsWellAsItsDrawnPieces) {
    constexpr std::uint32_t PictureClass = 0x1;
    constexpr std::uint32_t KeepsLetters = 0x4000000;
    constexpr std::uint32_t PieceClass = 0x2000000;
    struct CCase {
        std::uint32_t classBits;
        int right;
    };
    for (const CCase& c : {CCase{PictureClass | KeepsLetters, 640}, CCase{PictureClass, 390}}) {
        CDocumentObject page(LA7::DOK_Group);
        CDocumentObject* mark = Fragment(CRectangularArea(190, 170, 640, 350), c.classBits);
        for (const CRectangularArea& piece :
             {CRectangularArea(190, 170, 390, 260), CRectangularArea(190, 260, 390, 350)}) {
            mark->AddLast(Fragment(piece, PieceClass));
        }
        page.AddChild(mark);
        LA7::CBlockRegionFormer former(page, loose, invertedZones);
        former.Run();
        ASSERT_EQ(page.NumberOfChildren(), 1) << std::hex << c.classBits;
        EXPECT_EQ(page.First()->RegionRects().BoundingRect().right, c.right) << std::hex << c.classBits;
    }
}
