/*
 * Pins down how the CJK block model joins readings of horizontal and vertical text, and how its
 * generator prepares them. Scripted readings pass through Join into one instance, which is then
 * asked for its measures, its quality and its blocks; blocks of the vertical readings are found on
 * the turned page and come back in page coordinates, after the horizontal ones. The generator's
 * part is checked without the fixture: the choice between a horizontal and a vertical page, the
 * merging of neighbouring children, and the creator kept in the shared model registry, which the
 * last test empties again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Models/CJK/CJKDocumentModelGenerator.h"
#include "Models/CJK/CJKDocumentModelInstance.h"
#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "Stages/Orientation/CJKTools.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "TestSupport/ScriptedModels.h"

namespace {

// The fixture keeps both stores alive for the whole test, since the scripted readings and the
// joined instance are built on them. The region covers the full unturned page.
class CJKReading : public ::testing::Test {
protected:
    // The page is 2000 wide and 3000 high; the prepared page is the page turned.
    OxObj::CPtr<CImagesAndObjectsStore> store = new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, 2000, 3000));
    OxObj::CPtr<CImagesAndObjectsStore> prepared = new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, 3000, 2000));
    Rgn::CRegion region = Rgn::CRegion(OxObj::CRect(0, 0, 2000, 3000));

    // The page's store is passed twice and the turned page's store last, so a test varies only the
    // child readings. Either list may be empty, and one reading may stand in both.
    OxObj::CPtr<CCJKDocumentModelInstance> Join(std::initializer_list<CDocumentModelInstance*> horizontal,
                                                std::initializer_list<CDocumentModelInstance*> vertical) {
        OxObj::CArray<CDocumentModelInstancePtr> h;
        OxObj::CArray<CDocumentModelInstancePtr> v;
        for (CDocumentModelInstance* instance : horizontal) {
            h.Add(instance);
        }
        for (CDocumentModelInstance* instance : vertical) {
            v.Add(instance);
        }
        return new CCJKDocumentModelInstance(region, store.Get(), h, v, store.Get(), prepared.Get());
    }
};

TEST_F(CJKReading, MeasuresAreMediansOfTheMeasuredChildren) {
    // The last two numbers are the text height and the line span, with -1 for a value that was not
    // measured. The heights left to compare are 10, 12 and 14, whose median is 12.
    OxObj::CPtr<CScriptedReading> a = new CScriptedReading(store.Get(), 600, 10, 30);
    OxObj::CPtr<CScriptedReading> b = new CScriptedReading(store.Get(), 600, -1, -1);
    OxObj::CPtr<CScriptedReading> c = new CScriptedReading(store.Get(), 600, 12, -1);
    OxObj::CPtr<CScriptedReading> d = new CScriptedReading(store.Get(), 600, 14, 20);
    OxObj::CPtr<CCJKDocumentModelInstance> joined = Join({a.Get(), b.Get()}, {c.Get(), d.Get()});
    EXPECT_EQ(joined->GetTextHeight(), 12);
    // The line spans 30 and 20: the unmeasured children do not pull the median to -1.
    EXPECT_EQ(joined->GetLineSpan(), 30);
    // With no measured child on either side there is nothing to take a median of, and -1 comes
    // through as the mark for unmeasured.
    OxObj::CPtr<CCJKDocumentModelInstance> none = Join({b.Get()}, {b.Get()});
    EXPECT_EQ(none->GetTextHeight(), -1);
    EXPECT_EQ(none->GetLineSpan(), -1);
}

TEST_F(CJKReading, VerticalReadingsGainIndependentEvidenceAndEmptyOnesDoNotCount) {
    OxObj::CPtr<CScriptedReading> vertical = new CScriptedReading(store.Get(), 512, 10, 10);
    // 576 is 512 raised by 64, an eighth of the 512 that separate it from the maximum of 1024.
    // Only vertical readings get this rise; the horizontal one below enters at its plain 800.
    EXPECT_EQ(Join({}, {vertical.Get()})->GetQuality(), 576);
    OxObj::CPtr<CScriptedReading> horizontal = new CScriptedReading(store.Get(), 800, 10, 10);
    // Equal areas: the mean of 800 and 576.
    EXPECT_EQ(Join({horizontal.Get()}, {vertical.Get()})->GetQuality(), (800 + 576) / 2);
    // An empty rectangle gives the reading no area, so its quality of 900 has no weight. With
    // empty readings on both sides the total weight is zero, and the result is 0.
    OxObj::CPtr<CScriptedReading> empty = new CScriptedReading(store.Get(), 900, 10, 10, OxObj::CRect());
    EXPECT_EQ(Join({empty.Get()}, {empty.Get()})->GetQuality(), 0);
}

TEST_F(CJKReading, BlocksOfVerticalReadingsAreTurnedBackBarcodesIncluded) {
    OxObj::CPtr<CScriptedReading> vertical = new CScriptedReading(store.Get(), 700, 10, 10);
    // On the turned page (3000 wide, 2000 high) a rectangle (l, t, r, b) maps back to
    // (2000 - b, l, 2000 - t, r).
    vertical->Blocks->AddBlock(new CFoundTextBlock(Rgn::CRegion(OxObj::CRect(100, 200, 900, 300)), 0, false, false));
    auto* barcode = new CFoundBarcodeBlock(CRect16::FromRect(OxObj::CRect(1000, 400, 1300, 500)));
    // The barcode holds positions at three levels: the block's rectangle, the text's page
    // rectangle and one rectangle per character. All of them have to be turned back together, so
    // each gets its own check below.
    OxObj::CPtr<Barcodes::CBarcodeText> text = new Barcodes::CBarcodeText(OxObj::CRect(1000, 400, 1300, 500));
    Barcodes::CBarcodeCharRecord character{};
    character.Left = 1000;
    character.Top = 400;
    character.Right = 1100;
    character.Bottom = 500;
    text->AppendChar(character);
    text->SetValue2(7);
    barcode->SetBarcodeText(text.Get());
    vertical->Blocks->AddBlock(barcode);
    OxObj::CPtr<CScriptedReading> horizontal = new CScriptedReading(store.Get(), 700, 10, 10);
    horizontal->Blocks->AddBlock(new CFoundPictureBlock(Rgn::CRegion(OxObj::CRect(10, 10, 50, 50))));

    OxObj::CPtr<CCJKDocumentModelInstance> joined = Join({horizontal.Get()}, {vertical.Get()});
    std::string error;
    OxObj::CPtr<CDocumentAnalysisResult> result;
    error = InternalErrorSourceOf([&] { result = joined->GetResult(); });
    ASSERT_EQ(error, "");
    ASSERT_EQ(result->GetBlockCount(), 3);
    EXPECT_EQ(result->GetBlock(0)->GetKind(), FBK_Picture);
    // The horizontal reading's picture came first, untouched. For this text block, (100, 200, 900,
    // 300) gives left 2000 - 300 = 1700, top 100, right 2000 - 200 = 1800 and bottom 900.
    EXPECT_EQ(result->GetBlock(1)->GetRect().ToRect(), OxObj::CRect(1700, 100, 1800, 900));
    const CFoundBlock* turned = result->GetBlock(2);
    ASSERT_EQ(turned->GetKind(), FBK_Barcode);
    EXPECT_EQ(turned->GetRect().ToRect(), OxObj::CRect(1500, 1000, 1600, 1300));
    const Barcodes::CBarcodeText* back = static_cast<const CFoundBarcodeBlock*>(turned)->GetBarcodeText();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPageRect(), OxObj::CRect(1500, 1000, 1600, 1300));
    ASSERT_EQ(back->GetCharCount(), 1);
    EXPECT_EQ(back->GetPageRect(0), OxObj::CRect(1500, 1000, 1600, 1100));
    // The value set through SetValue2 has to survive the turn in its own slot, while slot 1, which
    // was not set, still reads 0.
    EXPECT_EQ(back->GetValue(2), 7);
    EXPECT_EQ(back->GetValue(1), 0);
}

TEST_F(CJKReading, NullChildrenAndStoresAreInternalErrors) {
    // An empty child list is valid in itself, so in the first check only the null fifth argument
    // can raise the error; in the second it is the null entry in the horizontal list.
    OxObj::CArray<CDocumentModelInstancePtr> none;
    OxObj::CArray<CDocumentModelInstancePtr> withNull;
    withNull.Add(CDocumentModelInstancePtr());
    EXPECT_EQ(InternalErrorSourceOf([&] {
                  OxObj::CPtr<CCJKDocumentModelInstance> bad =
                          new CCJKDocumentModelInstance(region, store.Get(), none, none, nullptr, prepared.Get());
              }),
              "CJKDocumentModelInstance");
    EXPECT_EQ(InternalErrorSourceOf([&] {
                  OxObj::CPtr<CCJKDocumentModelInstance> bad = new CCJKDocumentModelInstance(
                          region, store.Get(), withNull, none, store.Get(), prepared.Get());
              }),
              "CJKDocumentModelInstance");
}

// Lines of given elongations: horizontal ones 30 high, vertical ones 30 wide.
struct CLinesOf {
    CImageObjectList horizontal;
    CImageObjectList vertical;
    ~CLinesOf() {
        horizontal.DeleteAll();
        vertical.DeleteAll();
    }
    void Horizontal(int elongation, int top) {
        horizontal.AddLast(new CAnchorImageObject(CRectangularArea(0, top, 30 * elongation, top + 30)));
    }
    void Vertical(int elongation, int left) {
        vertical.AddLast(new CAnchorImageObject(CRectangularArea(left, 0, left + 30, 30 * elongation)));
    }
};

TEST(CJKBlockModel, PageIsVerticalWhenItsVerticalLinesReachAHundredAndTwentyEighthOfTheHorizontal) {
    struct {
        int vertical;
        bool inTable;
        bool expected;
    } cases[] = {
            {3, false, true},  // 384 >= 300
            {2, false, false}, // 256 < 300
            {0, false, false}, // no vertical line
            {3, true, false},  // the vertical lines in a table count as horizontal
    };
    for (const auto& c : cases) {
        CLinesOf lines;
        lines.Horizontal(300, 0);
        // An elongation of 0 would make a line without height, so that case leaves the vertical
        // list empty instead.
        if (c.vertical > 0) {
            lines.Vertical(c.vertical, 2000);
        }
        OxObj::CArray<CRectangularArea> tables;
        if (c.inTable) {
            // The table covers the whole vertical line, which spans 2000 to 2030 across and 0 to
            // 90 down. No vertical line is left to count, and the page is horizontal although 384
            // would have been enough.
            tables.Add(CRectangularArea(1900, 0, 2100, 200));
        }
        EXPECT_EQ(CCJKDocumentModelGenerator::IsVerticalTextPage(lines.horizontal, lines.vertical, tables), c.expected)
                << c.vertical << " " << c.inTable;
    }
}

TEST(CJKBlockModel, NeighboursOfOneDirectionJoinWhereNoOtherBlockLiesBetween) {
    using CRecord = CCJKDocumentModelGenerator::CChildRecord;
    const auto record = [](const CRectangularArea& rect) { return CRecord{rect, Rgn::CRegion(rect.ToRect())}; };
    std::vector<CRecord> horizontal = {record(CRectangularArea(0, 0, 500, 100)),
                                       record(CRectangularArea(0, 300, 500, 400)),
                                       record(CRectangularArea(0, 1000, 500, 1100))};
    // A vertical block between the second and the third.
    const std::vector<CRecord> vertical = {record(CRectangularArea(0, 600, 500, 800))};
    // The horizontal records are merged in place; the vertical ones only serve as obstacles.
    CCJKDocumentModelGenerator::MergeChildren(horizontal, vertical);
    ASSERT_EQ(horizontal.size(), 2u);
    EXPECT_EQ(horizontal[0].Rect, CRectangularArea(0, 0, 500, 400));
    EXPECT_EQ(horizontal[0].Region.GetBoundingRect(), OxObj::CRect(0, 0, 500, 400));
    // The merged region also takes in the 200 rows between the two blocks: 200000, where the
    // blocks alone would cover 100000.
    EXPECT_EQ(horizontal[0].Region.Area(), 500 * 400);
    EXPECT_EQ(horizontal[1].Rect, CRectangularArea(0, 1000, 500, 1100));
}

TEST(CJKBlockModel, RegisteredUnderTheCJKBit) {
    // Clearing the bit first makes sure that the creator found below comes from the call under
    // test and not from an earlier registration.
    UnregisterDocumentModelGenerator(CJK);
    RegisterCJKDocumentModel();
    const TDocumentModelGeneratorCreator creator = FindDocumentModelGeneratorCreator(CJK);
    ASSERT_NE(creator, nullptr);
    std::unique_ptr<CDocumentModelGenerator> generator(creator());
    EXPECT_NE(dynamic_cast<CCJKDocumentModelGenerator*>(generator.get()), nullptr);
    UnregisterDocumentModelGenerator(CJK);
}

} // namespace
