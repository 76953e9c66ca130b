// The text column's paragraphs beside the tables it found: a paragraph that runs
// beside a table leaves the column's text, and its lines clear of the table stay as
// paragraphs of one line each.
#include <gtest/gtest.h>

#include "Src/TextColumns/TextColumnTables.h"
#include "Tests/ModelObjectFixtures.h"

namespace {

// A finished paragraph of lines 30 high and 10 apart from top.
CParagraphDocumentModelObject* Paragraph(CTestModelObjects& models, CTestWords& words, int top, int lineCount) {
    CParagraphDocumentModelObject* paragraph = models.Keep(CParagraphDocumentModelObject::Create(1, 0));
    for (int i = 0; i < lineCount; i++) {
        paragraph->AddLine(models.Line(words, top + 40 * i, top + 40 * i + 30, {100, 1000}));
    }
    paragraph->Finish(false);
    return paragraph;
}

// The column's paragraphs as the extractor holds them (not owning).
struct CColumnParagraphs {
    ~CColumnParagraphs() { static_cast<OxObj::CArray<CParagraphDocumentModelObject*>&>(list).Empty(); }
    CParagraphList list;
};

} // namespace

TEST(ColumnTableStage, AParagraphBesideATableLeavesTheTextAndKeepsItsClearLines) {
    CFixedModelObjectRatings ratings;
    CTestWords words;
    CTestModelObjects models;
    CColumnParagraphs column;
    CParagraphDocumentModelObject* above = Paragraph(models, words, 0, 2);
    // Lines at 100-130, 140-170 and 180-210; the table covers only the middle one.
    CParagraphDocumentModelObject* beside = Paragraph(models, words, 100, 3);
    CParagraphDocumentModelObject* below = Paragraph(models, words, 300, 2);
    column.list.Add(above);
    column.list.Add(beside);
    column.list.Add(below);
    OxObj::CArray<CRectangularArea> tables;
    tables.Add(CRectangularArea(1100, 140, 2000, 175));

    OxObj::CArray<CDocumentModelObject*> kept;
    CParagraphList made;
    CollectUnblockedParagraphs(column.list, tables, false, kept, made);
    ASSERT_EQ(kept.Size(), 4);
    EXPECT_EQ(kept[0], above);
    EXPECT_EQ(kept[1], below);
    // The first and the last line of the paragraph beside the table, one paragraph each, after the others.
    ASSERT_EQ(made.Size(), 2);
    EXPECT_EQ(kept[2], made[0]);
    EXPECT_EQ(kept[3], made[1]);
    ASSERT_EQ(made[0]->Lines().Size(), 1);
    EXPECT_EQ(made[0]->Lines()[0], beside->Lines()[0]);
    EXPECT_EQ(made[1]->Lines()[0], beside->Lines()[2]);
    EXPECT_TRUE(made[0]->IsFinished());
}

// A table overlapping a paragraph by no more than an eighth of its line step at
// either end leaves it whole; one reaching further blocks it.
TEST(ColumnTableStage, AnOverlapOfAnEighthOfTheLineStepDoesNotBlock) {
    CFixedModelObjectRatings ratings;
    CTestWords words;
    CTestModelObjects models;
    // Lines at 100-130 and 140-170: a line step of 40, an eighth of 5.
    const CParagraphDocumentModelObject* paragraph = Paragraph(models, words, 100, 2);
    const struct {
        int top;
        int bottom;
        bool blocked;
    } cases[] = {{165, 400, false}, {164, 400, true}, {0, 105, false}, {0, 106, true}, {120, 150, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        EXPECT_EQ(IsParagraphBlockedBy(*paragraph, CRectangularArea(0, c.top, 900, c.bottom)), c.blocked);
    }
}
