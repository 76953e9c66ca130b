#include <gtest/gtest.h>

#include "Models/Comparators/ColumnComparators.h"
#include "Models/BookPages/RunningTitlesDocumentModel.h"
#include "Models/Legacy/LA7StyleBlocksGenerator.h"
#include "Models/SpecialPages/CompoundPageDocumentModelInstance.h"
#include "Page/Interpretation/PictureDocumentModelObject.h"
#include "Stages/Tables/TableTypes.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "TestSupport/ScriptedModels.h"
#include "Tests/ModelObjectFixtures.h"
#include "Tests/RXYCTestPage.h"
#include "Tests/TextColumnServiceDoubles.h"

namespace {

// Single- and multi-column readings over columns of object lines.
class ColumnCriteria : public ::testing::Test {
protected:
    CFixedModelObjectRatings ratings;
    CRXYCTestPage page;
    CTestWords words;
    CDocumentModelContext context;

    CParagraphDocumentModelObject* Paragraph(int left, int top, int right, int lines, CModelObjectArray& objects) {
        return AddParagraphOfLines(words, left, (left + right) / 2, right, top, lines, objects);
    }
    static CTextColumnDocumentModelObject* Column(std::initializer_list<CDocumentModelObject*> content) {
        return ColumnServiceDoubles::FinishedColumnOf(content);
    }
    OxObj::CPtr<CSingleColumnDocumentModelInstance> Single(CTextColumnDocumentModelObject* column,
                                                           CModelObjectArray& objects,
                                                           const OxObj::CArray<CAnalysedIncut>& incuts = {}) {
        CImageObjectList list;
        return new CSingleColumnDocumentModelInstance(WholePage(), page.store.Get(), column, objects, list, incuts,
                                                      CQuality(1024));
    }
    OxObj::CPtr<CMultyColumnDocumentModelInstance> Multi(std::initializer_list<CTextColumnDocumentModelObject*> list,
                                                         CModelObjectArray& objects, CIncutLayoutArray incuts = {}) {
        CTextColumnArray columns;
        for (CTextColumnDocumentModelObject* column : list) {
            columns.Add(column);
        }
        CImageObjectList set;
        return new CMultyColumnDocumentModelInstance(WholePage(), page.store.Get(), columns, objects, set, nullptr,
                                                     nullptr, incuts, CQuality(800), 1);
    }
    // A legacy reading giving these blocks, pictures (true) or text.
    OxObj::CPtr<CLA7StyleBlocksInstance> Legacy(std::initializer_list<std::pair<bool, OxObj::CRect>> blocks) {
        OxObj::CPtr<CDocumentAnalysisResult> result = new CDocumentAnalysisResult();
        for (const auto& [picture, rect] : blocks) {
            result->AddBlock(picture ? static_cast<CFoundBlock*>(new CFoundPictureBlock(Rgn::CRegion(rect)))
                                     : new CFoundTextBlock(Rgn::CRegion(rect), 0, false, false));
        }
        return new CLA7StyleBlocksInstance(WholePage(), page.store.Get(), result, WholePage(), 30, 20);
    }
};

TEST_F(ColumnCriteria, LinesInterleavedAcrossTheGapFavourTheSingleColumn) {
    CModelObjectArray singleObjects;
    auto single = Single(Column({Paragraph(200, 600, 2200, 10, singleObjects)}), singleObjects);
    // Clean columns: the band's 20 lines count against the single column.
    CModelObjectArray cleanObjects;
    auto clean = Multi({Column({Paragraph(200, 600, 1100, 10, cleanObjects)}),
                        Column({Paragraph(1300, 600, 2200, 10, cleanObjects)})},
                       cleanObjects);
    EXPECT_EQ(ColumnComparators::CountCrossColumnLines(*clean, 600, 1080), 20);
    EXPECT_EQ(CompareByTextColumns(context, single.Get(), clean.Get()), -20);
    EXPECT_EQ(CompareByTextColumns(context, clean.Get(), single.Get()), 20);
    // Staggered columns whose lines reach over each other: every interleaved pair
    // counts ten for the single column.
    CModelObjectArray crossObjects;
    auto crossed = Multi({Column({Paragraph(200, 600, 1400, 10, crossObjects)}),
                          Column({Paragraph(1300, 625, 2200, 10, crossObjects)})},
                         crossObjects);
    EXPECT_GT(CompareByTextColumns(context, single.Get(), crossed.Get()), 0);
    // Readings of the same kind are not compared here.
    EXPECT_EQ(CompareByTextColumns(context, clean.Get(), crossed.Get()), 0);
}

TEST_F(ColumnCriteria, PictureKeptInAColumnAndFoundAgainInAnIncutIsSplit) {
    CModelObjectArray objects;
    CPictureDocumentModelObject* picture =
            CPictureDocumentModelObject::Create(Rgn::CRegion(OxObj::CRect(300, 1200, 900, 1400)), 600, {}, {});
    picture->Finish();
    objects.Add(picture);
    CTextColumnDocumentModelObject* left = Column({Paragraph(200, 600, 1100, 10, objects), picture});
    CTextColumnDocumentModelObject* right = Column({Paragraph(1300, 600, 2200, 10, objects)});
    OxObj::CPtr<CScriptedReading> nested = new CScriptedReading(page.store.Get(), 700, 30, 20);
    nested->Blocks->AddBlock(new CFoundPictureBlock(Rgn::CRegion(OxObj::CRect(300, 1400, 900, 1600))));
    CIncutLayoutArray incuts;
    CTextColumnIncut incut;
    incut.rect = CRectangularArea(250, 1350, 1000, 1650);
    incuts.Add(CIncutLayout{incut, CDocumentModelInstancePtr(nested.Get())});
    auto breaking = Multi({left, right}, objects, incuts);

    const auto otherWithPicture = [&](const OxObj::CRect& rect) {
        OxObj::CPtr<CScriptedReading> other = new CScriptedReading(page.store.Get(), 700, 30, 20);
        other->Blocks->AddBlock(new CFoundPictureBlock(Rgn::CRegion(rect)));
        return other;
    };
    auto whole = otherWithPicture(OxObj::CRect(250, 1150, 1000, 1650));
    EXPECT_EQ(CompareBySplittedPictures(context, breaking.Get(), whole.Get()), -12);
    EXPECT_EQ(CompareBySplittedPictures(context, whole.Get(), breaking.Get()), 12);
    // A picture that sticks out of the column is not counted.
    auto wide = otherWithPicture(OxObj::CRect(250, 1150, 1101, 1650));
    EXPECT_EQ(CompareBySplittedPictures(context, breaking.Get(), wide.Get()), 0);
}

// The legacy reading, rated at a fixed level, breaks up a picture that another reading
// found whole when it gives the picture's area as several blocks: text blocks over a
// photograph, or a piece of it among them. One block inside the picture, or blocks
// beside it, break nothing.
TEST_F(ColumnCriteria, APictureTheLegacyReadingGivesAsSeveralBlocksIsSplit) {
    const OxObj::CRect pictureRect(1300, 300, 2200, 1000);
    OxObj::CPtr<CScriptedReading> whole = new CScriptedReading(page.store.Get(), 700, 30, 20);
    whole->Blocks->AddBlock(new CFoundPictureBlock(Rgn::CRegion(pictureRect)));
    struct Case {
        const char* name;
        OxObj::CPtr<CLA7StyleBlocksInstance> legacy;
        int expected;
    };
    const Case cases[] = {
            {"text blocks over the photograph",
             Legacy({{false, OxObj::CRect(1400, 400, 1700, 480)}, {false, OxObj::CRect(1800, 600, 2100, 700)}}), -12},
            {"a piece of the picture among text",
             Legacy({{true, OxObj::CRect(1500, 500, 2100, 1000)}, {false, OxObj::CRect(1400, 320, 1600, 380)}}), -12},
            {"one piece of the picture", Legacy({{true, OxObj::CRect(1450, 300, 2200, 800)}}), 0},
            {"text beside the picture",
             Legacy({{false, OxObj::CRect(200, 300, 1200, 1000)}, {true, OxObj::CRect(1290, 300, 2200, 1000)}}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CompareBySplittedPictures(context, c.legacy.Get(), whole.Get()), c.expected);
        EXPECT_EQ(CompareBySplittedPictures(context, whole.Get(), c.legacy.Get()), -c.expected);
    }
}

// The legacy reading's fixed rating measures nothing of the page: when it drops a picture
// that the other reading holds and the picture extraction rated as a picture, or reads
// its area as text, the picture counts as broken up and the legacy reading keeps nothing
// of its rating's lead (64 of the quality criterion's 128). A picture rated too low to be
// one, a picture the legacy reading keeps, or one in a margin beside all the legacy
// reading's text (where shades of a binding read as pictures) counts nothing; a reading whose picture cuts
// into the legacy reading's text, that runs its columns together, or that drops the text
// the legacy reading keeps, gets no such lead.
TEST_F(ColumnCriteria, ARealPictureTheLegacyReadingLosesTakesItsFixedRatingsLead) {
    const OxObj::CRect pictureRect(300, 300, 1100, 900);
    const auto pictureReading = [&](int pictureQuality, int textRight) {
        CModelObjectArray objects;
        CPictureDocumentModelObject* picture =
                CPictureDocumentModelObject::Create(Rgn::CRegion(pictureRect), pictureQuality, {}, {});
        picture->Finish();
        objects.Add(picture);
        // A reading without text (textRight 0) holds the picture alone.
        CTextColumnDocumentModelObject* column =
                textRight > 0 ? Column({picture, Paragraph(300, 1000, textRight, 10, objects)}) : Column({picture});
        return Single(column, objects);
    };
    const std::pair<bool, OxObj::CRect> text(false, OxObj::CRect(300, 1000, 1100, 1400));
    struct Case {
        const char* name;
        int pictureQuality;
        int textRight;
        OxObj::CPtr<CLA7StyleBlocksInstance> legacy;
        int expected;
    };
    const Case cases[] = {
            {"the picture dropped", 600, 1100, Legacy({text}), -76},
            {"the picture read as one text block", 600, 1100,
             Legacy({{false, OxObj::CRect(320, 320, 1080, 880)}, text}), -76},
            {"the picture read as text blocks", 600, 1100,
             Legacy({{false, OxObj::CRect(320, 320, 600, 400)}, {false, OxObj::CRect(700, 500, 1000, 600)}, text}),
             -76},
            {"the picture kept", 600, 1100, Legacy({{true, OxObj::CRect(310, 290, 1100, 880)}, text}), 0},
            {"a picture rated too low to be one", 300, 1100, Legacy({text}), 0},
            {"a picture in the margin beside all the legacy reading's text", 600, 1100,
             Legacy({{false, OxObj::CRect(1300, 300, 2200, 1400)}}), 0},
            {"the picture cuts into a text block of the legacy reading", 600, 1100,
             Legacy({{false, OxObj::CRect(200, 850, 1100, 1400)}}), -12},
            {"the legacy reading's columns run together", 600, 2200,
             Legacy({{false, OxObj::CRect(300, 1000, 1100, 1400)}, {false, OxObj::CRect(1300, 1000, 2200, 1400)}}),
             -12},
            {"the other reading drops the legacy reading's text", 600, 0, Legacy({text}), -12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reading = pictureReading(c.pictureQuality, c.textRight);
        EXPECT_EQ(CompareBySplittedPictures(context, c.legacy.Get(), reading.Get()), c.expected);
        EXPECT_EQ(CompareBySplittedPictures(context, reading.Get(), c.legacy.Get()), -c.expected);
    }
}

// A legacy reading that breaks the picture up is found inside the section of a compound
// page, and inside a compound page read without its running titles.
TEST_F(ColumnCriteria, APictureBrokenUpInASectionOfACompoundPageIsSplit) {
    const OxObj::CRect pictureRect(1300, 1300, 2200, 2000);
    OxObj::CPtr<CScriptedReading> whole = new CScriptedReading(page.store.Get(), 700, 30, 20);
    whole->Blocks->AddBlock(new CFoundPictureBlock(Rgn::CRegion(pictureRect)));
    OxObj::CPtr<CDocumentAnalysisResult> result = new CDocumentAnalysisResult();
    result->AddBlock(new CFoundTextBlock(Rgn::CRegion(OxObj::CRect(1400, 1400, 1700, 1480)), 0, false, false));
    result->AddBlock(new CFoundTextBlock(Rgn::CRegion(OxObj::CRect(1800, 1600, 2100, 1700)), 0, false, false));
    OxObj::CPtr<CLA7StyleBlocksInstance> legacy =
            new CLA7StyleBlocksInstance(WholePage(), page.store.Get(), result, WholePage(), 30, 20);
    OxObj::CPtr<CScriptedReading> title = new CScriptedReading(page.store.Get(), 900, 30, 20);
    title->Blocks->AddBlock(new CFoundTextBlock(Rgn::CRegion(OxObj::CRect(200, 200, 2200, 300)), 0, false, false));
    OxObj::CPtr<CDocumentModelInstance> compound =
            new CCompoundPageInstance(WholePage(), page.store.Get(), {title.Get(), legacy.Get()}, CQuality(700));
    OxObj::CPointerArray<CRunningTitleDocumentModelObject> top;
    OxObj::CPointerArray<CRunningTitleDocumentModelObject> bottom;
    CLineArray lines;
    CImageObjectList objects;
    OxObj::CPtr<CDocumentModelInstance> titled = new CRunningTitlesPageInstance(
            WholePage(), page.store.Get(), compound.Get(), top, bottom, lines, objects, CQuality(700));
    for (CDocumentModelInstance* breaking : {compound.Get(), titled.Get()}) {
        EXPECT_EQ(CompareBySplittedPictures(context, breaking, whole.Get()), -12);
        EXPECT_EQ(CompareBySplittedPictures(context, whole.Get(), breaking), 12);
    }
}

OxObj::CPtr<CSplitPoint> RowLine(int y, std::uint32_t kind) {
    OxObj::CPtr<CSplitPoint> point = new CSplitPoint(true, CRectangularArea(200, y - 2, 2200, y + 2), kind);
    point->Position = static_cast<std::int16_t>(y);
    return point;
}

TEST_F(ColumnCriteria, TableOverTwoColumnsCountsForTheTableUnlessItsRulesCrossTheGap) {
    CModelObjectArray objects;
    auto multi =
            Multi({Column({Paragraph(200, 600, 1100, 20, objects)}), Column({Paragraph(1300, 600, 2200, 20, objects)})},
                  objects);
    const auto table = [](std::uint32_t kind) {
        OxObj::CPtr<CFoundTableBlock> block = new CFoundTableBlock(CRect16{200, 1000, 2200, 1400});
        OxObj::CArray<OxObj::CPtr<CSplitPoint>> rows;
        rows.Add(RowLine(1100, kind));
        rows.Add(RowLine(1200, kind));
        block->SetHorizontalSeparators(rows);
        return block;
    };
    // White row gaps: -12, scaled by the narrow-to-wide ratio of the text beside (1).
    EXPECT_EQ(ColumnComparators::GetMultyColumnTableScore(*table(SPK_White), multi->Columns()), -12);
    // Two black rules across the column gap: -12 + 16.
    EXPECT_EQ(ColumnComparators::GetMultyColumnTableScore(*table(SPK_Black), multi->Columns()), 4);
}

TEST_F(ColumnCriteria, IncutLinesNeedAPositiveLinePitch) {
    // A column of one picture has no text height and no line span: the pitch is
    // -2, and its incuts give no lines instead of a negative count.
    CModelObjectArray objects;
    CPictureDocumentModelObject* picture =
            CPictureDocumentModelObject::Create(Rgn::CRegion(OxObj::CRect(300, 1200, 900, 1400)), 600, {}, {});
    picture->Finish();
    objects.Add(picture);
    OxObj::CArray<CAnalysedIncut> incuts;
    CTextColumnIncut incut;
    incut.rect = CRectangularArea(1000, 600, 1400, 900);
    incuts.Add(CAnalysedIncut{incut, CDocumentModelInstancePtr()});
    auto pictureOnly = Single(Column({picture}), objects, incuts);
    ASSERT_LE(pictureOnly->GetTextHeight() + pictureOnly->GetLineSpan(), 0);
    EXPECT_EQ(ColumnComparators::CountIncutLines(*pictureOnly), 0);

    CModelObjectArray textObjects;
    auto text = Single(Column({Paragraph(200, 600, 900, 10, textObjects)}), textObjects, incuts);
    const int pitch = text->GetTextHeight() + text->GetLineSpan();
    ASSERT_GT(pitch, 0);
    EXPECT_EQ(ColumnComparators::CountIncutLines(*text), std::min(300 / pitch * 2 / 3, 14));
}

} // namespace

namespace {

TEST(DoublePageStraddle, BarcodesAndRuledTablesAcrossTheGutter) {
    CRXYCTestPage page;
    CDocumentModelContext context;
    context.Store = page.store.Get();
    const auto reading = [&](const OxObj::CRect& objects) {
        return OxObj::CPtr<CScriptedReading>(new CScriptedReading(page.store.Get(), 700, 30, 20, objects));
    };
    auto barcode = reading(OxObj::CRect(0, 0, 2000, 1000));
    barcode->Blocks->AddBlock(new CFoundBarcodeBlock(CRect16{900, 100, 1100, 200}));
    // d = min(8, 2 x 100 / 30) = 6, and (16 x 100 + 1 + 500) / 1000 = 2.
    EXPECT_EQ(ColumnComparators::GetStraddleScore(context, *barcode, 1000), 8);
    // A block that only touches the gutter is not considered.
    EXPECT_EQ(ColumnComparators::GetStraddleScore(context, *barcode, 1100), 0);

    auto table = reading(OxObj::CRect(0, 0, 2000, 1000));
    OxObj::CPtr<CFoundTableBlock> block = new CFoundTableBlock(CRect16{500, 200, 1500, 600});
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> columns;
    for (const int x : {800, 1200}) {
        OxObj::CPtr<CSplitPoint> line = new CSplitPoint(false, CRectangularArea(x - 2, 200, x + 2, 600), SPK_Black);
        line->Position = static_cast<std::int16_t>(x);
        columns.Add(line);
    }
    block->SetVerticalSeparators(columns);
    table->Blocks->AddBlock(block.Get());
    // Twice the table's height: (16 x 800 + 1 + 500) / 1000 = 13.
    EXPECT_EQ(ColumnComparators::GetStraddleScore(context, *table, 1000), 13);

    // Without a content height (an empty objects region) and without a text height the
    // straddling content adds nothing, instead of a division by zero.
    auto flat = reading(OxObj::CRect());
    flat->Blocks->AddBlock(new CFoundBarcodeBlock(CRect16{900, 100, 1100, 200}));
    EXPECT_EQ(ColumnComparators::GetStraddleScore(context, *flat, 1000), 6);
    OxObj::CPtr<CScriptedReading> unmeasured = new CScriptedReading(page.store.Get(), 700, -1, -1, OxObj::CRect());
    unmeasured->Blocks->AddBlock(new CFoundBarcodeBlock(CRect16{900, 100, 1100, 200}));
    page.Objects().SetTypicalLetterHeight(0);
    EXPECT_EQ(ColumnComparators::GetStraddleScore(context, *unmeasured, 1000), 0);
}

} // namespace
