#include <gtest/gtest.h>

#include "Models/SingleColumn/ColumnExtractionServices.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Tests/RXYCTestPage.h"

namespace {

// The incut service the column models call, over a page of hand-made words and rules:
// a column 0-1000 wide with text at x 20-580 and 620-980 from row 100 to row 500.
class ColumnIncutServices : public ::testing::Test {
protected:
    CRXYCTestPage page{1000, 1000};
    OxObj::CPtr<CRXYCPage> tree;
    CDocumentModelContext context;
    const Rgn::CRegion region{OxObj::CRect(0, 0, 1000, 1000)};
    CTextMaterial material;
    CIncutFinderLimits limits;

    void SetUp() override {
        ConnectColumnExtractionServices();
        for (int y = 100; y < 500; y += 40) {
            for (int x = 20; x + 100 <= 580; x += 120) {
                page.Word(CRectangularArea(x, y, x + 100, y + 24));
            }
            for (int x = 620; x + 100 <= 980; x += 120) {
                page.Word(CRectangularArea(x, y, x + 100, y + 24));
            }
        }
        tree = page.Page(region);
        context.Page = tree.Get();
        context.Store = page.store.Get();
        context.SetRegion(region);
        limits.MaximumWidth = INT32_MAX;
    }
    void TearDown() override { TextColumnServices() = CTextColumnServices(); }

    CTextColumnIncutArray FindIncuts() {
        CTextColumnIncutArray incuts;
        TextColumnServices().FindIncuts(context, region, material, limits, incuts);
        return incuts;
    }
};

} // namespace

TEST_F(ColumnIncutServices, TheMultiColumnRequestFindsABoxFromTheTextHeightAlone) {
    // A box at the right edge: a vertical rule with corners to the right at both ends.
    page.Rule(CRectangularArea(600, 100, 604, 500));
    page.Rule(CRectangularArea(600, 96, 1000, 100));
    page.Rule(CRectangularArea(600, 500, 1000, 504));
    limits.TextHeight = 30;
    limits.Flags = 0x3D;
    const CTextColumnIncutArray incuts = FindIncuts();
    ASSERT_EQ(incuts.Size(), 1);
    EXPECT_EQ(incuts[0].side, IS_Right);
    EXPECT_EQ(incuts[0].source, ISRC_BlackSeparators);
    EXPECT_EQ(incuts[0].rect.left, 600);
    EXPECT_EQ(incuts[0].rect.right, 1000);
}

TEST_F(ColumnIncutServices, TheColumnRequestReadsThePagesUsedSplitPoints) {
    // Lines on the left, noise on the right and a cut between them that the page used.
    CImageObjectList owned;
    for (int y = 100; y < 500; y += 40) {
        CLineDocumentModelObject* line = CLineDocumentModelObject::Create(y + 30, y, true);
        auto* word = new CSimpleImageObject();
        word->SetRect(CRectangularArea(0, y, 590, y + 30));
        owned.AddLast(word);
        line->AddWord(word);
        line->ExtendRect(*word);
        material.Lines.Add(line);
        auto* noise = new CSimpleImageObject();
        noise->SetRect(CRectangularArea(620, y, 990, y + 30));
        owned.AddLast(noise);
        material.Noise.Add(noise);
    }
    tree->UsedSplitPoints().Add(
            OxObj::CPtr<CSplitPoint>(new CSplitPoint(false, CRectangularArea(600, 100, 610, 500), 1)));
    limits.FirstFactor = OxObj::rational(2);
    const CTextColumnIncutArray incuts = FindIncuts();
    ASSERT_EQ(incuts.Size(), 1);
    EXPECT_EQ(incuts[0].side, IS_Right);
    EXPECT_EQ(incuts[0].source, ISRC_SplitPoints);
    EXPECT_EQ(incuts[0].rect, CRectangularArea(600, 100, 1000, 500));

    // Without the page there are no split points to read.
    context.Page = nullptr;
    EXPECT_TRUE(FindIncuts().IsEmpty());
}
