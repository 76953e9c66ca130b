/*
 * Assembles text columns from paragraphs and pictures of known geometry and checks their
 * statistics, quality and cleaning. Each object is finished before it enters a column; the column
 * then takes a list of them, may be cleaned, and is finished before its results are read. The
 * objects belong to the shared model holder, so the column refers to them without owning them and
 * must be destroyed first, which the order of the declarations ensures.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Page/Interpretation/PictureDocumentModelObject.h"
#include "Page/Interpretation/TextColumnDocumentModelObject.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/ModelObjectFixtures.h"

namespace {

// A finished paragraph of lines 30 high and 10 apart from top, spanning [left, right).
CParagraphDocumentModelObject* Paragraph(CTestModelObjects& models, CTestWords& words, int top, int lineCount,
                                         int alignment, int category, int left = 100, int right = 1000) {
    // Keep leaves the ownership with the holder, so callers pass the pointer on and never delete
    // it.
    CParagraphDocumentModelObject* paragraph = models.Keep(CParagraphDocumentModelObject::Create(alignment, category));
    // Four lines from 100 start at 100, 140, 180 and 220, so the paragraph ends at 250.
    for (int i = 0; i < lineCount; i++) {
        paragraph->AddLine(models.Line(words, top + 40 * i, top + 40 * i + 30, {left, right}));
    }
    // Needed before the paragraph goes into a column, which reads its measures.
    paragraph->Finish(false);
    return paragraph;
}

CPictureDocumentModelObject* Picture(CTestModelObjects& models, const OxObj::CRect& rect, CQuality quality) {
    CPictureDocumentModelObject* picture =
            models.Keep(CPictureDocumentModelObject::Create(Rgn::CRegion(rect), quality, {}, {}));
    picture->Finish();
    return picture;
}

} // namespace

TEST(TextColumnDocumentModelObject, StatisticsOfBodyParagraphs) {
    CFixedModelObjectRatings ratings;
    CTestWords words;
    CTestModelObjects models;
    std::unique_ptr<CTextColumnDocumentModelObject> column(CTextColumnDocumentModelObject::Create());
    OxObj::CArray<CDocumentModelObject*> objects;
    // The lower paragraph is added first on purpose, so that the check of the first object proves
    // that AddObjects orders them from top to bottom.
    objects.Add(Paragraph(models, words, 500, 3, 3, 0));
    objects.Add(Paragraph(models, words, 100, 4, 3, 0));
    column->AddObjects(objects);
    EXPECT_EQ(column->Objects()[0]->top, 100);
    column->Finish();
    EXPECT_EQ(column->Kind(), DMOK_TextColumn);
    EXPECT_EQ(column->ParagraphCount(), 2);
    EXPECT_EQ(column->LineCount(), 7);
    EXPECT_EQ(column->TextHeight(), 30);
    // The gap within the paragraphs. The 250 between the end of the upper one and the start of the
    // lower one does not affect it.
    EXPECT_EQ(column->LineGap(), 10);
    EXPECT_EQ(column->LeftEdge(), 100);
    EXPECT_EQ(column->RightEdge(), 1000);
    EXPECT_EQ(column->Alignment(), 3);
    // The lower paragraph has lines at 500, 540 and 580, each 30 high, which gives the bottom of
    // 610.
    EXPECT_EQ(column->Rect(), CRectangularArea(100, 100, 1000, 610));
    EXPECT_GT(column->Quality(), CQuality::Level(512));
}

TEST(TextColumnDocumentModelObject, AColumnOfPicturesRatesThePictures) {
    CFixedModelObjectRatings ratings;
    CTestModelObjects models;
    std::unique_ptr<CTextColumnDocumentModelObject> column(CTextColumnDocumentModelObject::Create());
    OxObj::CArray<CDocumentModelObject*> objects;
    objects.Add(Picture(models, OxObj::CRect(0, 0, 100, 100), CQuality(1024)));
    objects.Add(Picture(models, OxObj::CRect(0, 100, 100, 200), CQuality(256)));
    column->AddObjects(objects);
    column->Finish();
    // Both pictures are 100 by 100 and so enter with the same weight; only their qualities differ.
    EXPECT_EQ(column->Quality(), CQuality::CombineGeometric(1024, 100, 256, 100));
    // Without left-bound paragraphs the edges are the rectangle's.
    EXPECT_EQ(column->LeftEdge(), 0);
    EXPECT_EQ(column->RightEdge(), 100);
}

// The two cases bracket the limit: a distance of 9 text heights is still accepted, one of 12 is
// not. Everything but the distance is the same in both.
TEST(TextColumnDocumentModelObject, CleanDropsAStrayLineFarAboveTheColumn) {
    CFixedModelObjectRatings ratings;
    struct Case {
        const char* name;
        int textHeightsAbove;
        bool kept;
    };
    const Case cases[] = {{"12 text heights above", 12, false}, {"9 text heights above", 9, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestWords words;
        CTestModelObjects models;
        CExtractedImageObjects extracted;
        extracted.SetExtractionResolution(300);
        const int bodyTop = 1000;
        CParagraphDocumentModelObject* stray =
                Paragraph(models, words, bodyTop - 30 - 30 * c.textHeightsAbove, 1, 1, 3, 200, 400);
        std::unique_ptr<CTextColumnDocumentModelObject> column(CTextColumnDocumentModelObject::Create());
        OxObj::CArray<CDocumentModelObject*> objects;
        objects.Add(stray);
        objects.Add(Paragraph(models, words, bodyTop, 5, 1, 0));
        column->AddObjects(objects);
        // Cleaning comes before Finish, so the measures are taken from the objects that remain.
        column->Clean(extracted, false, false);
        EXPECT_EQ(column->Objects().Size(), c.kept ? 2 : 1);
        column->Finish();
        EXPECT_TRUE(column->IsFinished());
    }
    // A column of one object is never cleaned.
    CTestWords words;
    CTestModelObjects models;
    CExtractedImageObjects extracted;
    std::unique_ptr<CTextColumnDocumentModelObject> single(CTextColumnDocumentModelObject::Create());
    OxObj::CArray<CDocumentModelObject*> one;
    // The same category and line count as the stray line above, so it is being alone that keeps
    // it.
    one.Add(Paragraph(models, words, 0, 1, 1, 3));
    single->AddObjects(one);
    single->Clean(extracted, false, false);
    EXPECT_EQ(single->Objects().Size(), 1);
}

// An indented paragraph next to left-over unmodelled lines (categories 1 and 3, in either
// order) is an ordinary pair of a column: it rates at the base level of two different
// categories that are not body text (768/1024), where two unmodelled paragraphs of the
// same shape rate at the maximum.
TEST(TextColumnDocumentModelObject, AnIndentedParagraphBesideUnmodelledLinesRatesAtTheBaseLevel) {
    CFixedModelObjectRatings ratings;
    // Builds a fresh column for each pair of categories and returns its quality by value. The
    // geometry never changes, so a difference between two calls comes from the categories alone.
    auto quality = [&](int upperCategory, int lowerCategory) {
        CTestWords words;
        CTestModelObjects models;
        std::unique_ptr<CTextColumnDocumentModelObject> column(CTextColumnDocumentModelObject::Create());
        OxObj::CArray<CDocumentModelObject*> objects;
        objects.Add(Paragraph(models, words, 100, 3, 0, upperCategory));
        // The upper paragraph ends at 210, so 30 lie between the two, against 10 between their
        // lines.
        objects.Add(Paragraph(models, words, 240, 2, 0, lowerCategory));
        column->AddObjects(objects);
        column->Finish();
        return column->Quality();
    };
    // The reference for both mixed pairs: they must reach three quarters of it, whichever category
    // is on top.
    const CQuality unmodelled = quality(3, 3);
    EXPECT_GT(unmodelled, CQuality::Level(512));
    EXPECT_EQ(quality(1, 3), CQuality::Product(unmodelled, CQuality::Level(768)));
    EXPECT_EQ(quality(3, 1), CQuality::Product(unmodelled, CQuality::Level(768)));
}

TEST(TextColumnDocumentModelObject, MisuseRaisesInternalErrors) {
    std::unique_ptr<CTextColumnDocumentModelObject> column(CTextColumnDocumentModelObject::Create());
    EXPECT_EQ(InternalErrorSourceOf([&] { column->AddObjects({}); }), "TextColumnDocumentModelObject");
    // The column was never finished, so there is no text height to read.
    EXPECT_EQ(InternalErrorSourceOf([&] { (void)column->TextHeight(); }), "TextColumnDocumentModelObject");
}
