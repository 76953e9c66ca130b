// Which paragraphs of a text column a table found beside them blocks.
#include <gtest/gtest.h>

#include "Stages/TextColumns/TextColumnExtractor.h"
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

} // namespace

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
