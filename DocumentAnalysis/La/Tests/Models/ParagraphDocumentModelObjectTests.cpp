/*
 * Builds paragraphs from lines with known coordinates and checks the measures and the quality
 * derived from them. Lines are added first, then Finish works out the typical edges, text height,
 * gaps and rating that the getters return; objects.Paragraph returns a paragraph ready to be read.
 * CTestWords and CTestModelObjects stay in scope for the whole test because the paragraphs are
 * used through bare pointers, and the tests that rate a paragraph also keep a
 * CFixedModelObjectRatings alive.
 */
#include <gtest/gtest.h>

#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/ModelObjectFixtures.h"

TEST(ParagraphDocumentModelObject, OneLineParagraph) {
    CFixedModelObjectRatings ratings(CQuality(0));
    CTestWords words;
    CTestModelObjects objects;
    // The numbers in braces are left and right ends of words: one word from 10 to 50 and one from
    // 60 to 200, which gives the word gap of 10 and the centre (10 + 200) / 2 = 105.
    CParagraphDocumentModelObject* paragraph = objects.Paragraph({objects.Line(words, 100, 130, {10, 50, 60, 200})});
    EXPECT_EQ(paragraph->Kind(), DMOK_Paragraph);
    EXPECT_EQ(paragraph->TextHeight(), 30);
    // With one line there is no gap to measure, and -1 says so; 0 would mean lines that touch.
    EXPECT_EQ(paragraph->LineGap(), -1);
    EXPECT_EQ(paragraph->LeftEdge(), 10);
    EXPECT_EQ(paragraph->RightEdge(), 200);
    EXPECT_EQ(paragraph->Centre(), 105);
    EXPECT_EQ(paragraph->FirstLineIndent(), 0);
    EXPECT_EQ(paragraph->AverageWordGap(), 10);
    // No gap term and no alignment term (the stand-in alignment rating would give 0).
    EXPECT_EQ(paragraph->Quality(), CQuality::Maximum);
}

TEST(ParagraphDocumentModelObject, TextHeightOfTheMajorityOfLines) {
    CFixedModelObjectRatings ratings;
    CTestWords words;
    CTestModelObjects objects;
    // Two lines with text bounds (height 20) and two without (height 30): the tie
    // takes the lines without.
    CParagraphDocumentModelObject* tie = objects.Paragraph(
            {objects.Line(words, 0, 20, {0, 100}, true), objects.Line(words, 40, 60, {0, 100}, true),
             objects.Line(words, 80, 110, {0, 100}, false), objects.Line(words, 130, 160, {0, 100}, false)});
    EXPECT_FALSE(tie->MostlyTextBounds());
    EXPECT_EQ(tie->TextHeight(), 30);
    // The gap is measured over all the lines, whichever kind gives the height: 20 to 40, 60 to 80
    // and 110 to 130 are each 20.
    EXPECT_EQ(tie->LineGap(), 20);

    CParagraphDocumentModelObject* mostly = objects.Paragraph({objects.Line(words, 200, 220, {0, 100}, true),
                                                               objects.Line(words, 240, 260, {0, 100}, true),
                                                               objects.Line(words, 280, 310, {0, 100}, false)});
    EXPECT_TRUE(mostly->MostlyTextBounds());
    // Two of three lines have text bounds, so their height of 20 counts alone; a mean over all
    // three would be about 23.
    EXPECT_EQ(mostly->TextHeight(), 20);
}

TEST(ParagraphDocumentModelObject, FirstLineIndentAndCrossedEdges) {
    CFixedModelObjectRatings ratings;
    CTestWords words;
    CTestModelObjects objects;
    struct Case {
        const char* name;
        int firstLeft;
        int indent;
    };
    // The lines are 30 high. A first line starting at 90 counts as indented by 90, while a start
    // at 30 is taken as no indent at all.
    const Case cases[] = {{"indented by three text heights", 90, 90}, {"by one text height", 30, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParagraphDocumentModelObject* paragraph =
                objects.Paragraph({objects.Line(words, 0, 30, {c.firstLeft, 600}),
                                   objects.Line(words, 40, 70, {0, 600}), objects.Line(words, 80, 110, {0, 600})});
        // Two of the three lines start at 0, so the first line's start does not shift the typical
        // left edge.
        EXPECT_EQ(paragraph->LeftEdge(), 0);
        EXPECT_EQ(paragraph->RightEdge(), 600);
        EXPECT_EQ(paragraph->FirstLineIndent(), c.indent);
    }
    // The second line starts right of where the first one ends: the typical left edge
    // lies right of the typical right edge, so the rectangle's edges stand in.
    CParagraphDocumentModelObject* crossed =
            objects.Paragraph({objects.Line(words, 0, 30, {0, 100}), objects.Line(words, 40, 70, {400, 500})});
    EXPECT_EQ(crossed->LeftEdge(), 0);
    EXPECT_EQ(crossed->RightEdge(), 500);
    // The centre follows the replaced edges: (0 + 500) / 2 = 250.
    EXPECT_EQ(crossed->Centre(), 250);
    EXPECT_EQ(crossed->FirstLineIndent(), 0);
}

TEST(ParagraphDocumentModelObject, RelaxedParagraphLosesLessToVaryingHeights) {
    CFixedModelObjectRatings ratings;
    CTestWords words;
    CTestModelObjects objects;
    // The lines are 20, 60 and 10 high but share their edges and keep equal gaps of 10, so varying
    // height is what costs quality. Both calls build the same shape, and just the flag passed to
    // Finish differs.
    auto finished = [&](int y, bool relaxed) {
        CParagraphDocumentModelObject* paragraph = objects.Keep(CParagraphDocumentModelObject::Create(1, 0));
        paragraph->AddLine(objects.Line(words, y, y + 20, {0, 300}));
        paragraph->AddLine(objects.Line(words, y + 30, y + 90, {0, 300}));
        paragraph->AddLine(objects.Line(words, y + 100, y + 110, {0, 300}));
        paragraph->Finish(relaxed);
        return paragraph->Quality();
    };
    const CQuality strict = finished(0, false);
    const CQuality relaxed = finished(500, true);
    EXPECT_LT(strict, relaxed);
    // The limit works out at 768 * 768 / 1024 = 576.
    EXPECT_GE(relaxed, CQuality::Level(768) * 768 / 1024);
}

TEST(ParagraphDocumentModelObject, SideBySideLinesLoseTheLinesTerm) {
    CFixedModelObjectRatings ratings;
    CTestWords words;
    CTestModelObjects objects;
    CParagraphDocumentModelObject* stacked =
            objects.Paragraph({objects.Line(words, 0, 20, {0, 300}), objects.Line(words, 30, 50, {0, 300})}, 3);
    EXPECT_EQ(stacked->Quality(), CQuality::Maximum);
    // 20 text heights apart horizontally: the offsets factor is the minimum and the
    // lines term falls to its floor.
    CParagraphDocumentModelObject* apart =
            objects.Paragraph({objects.Line(words, 100, 120, {0, 100}), objects.Line(words, 130, 150, {500, 600})}, 3);
    EXPECT_EQ(apart->Quality(), CQuality::Level(341));
}

TEST(ParagraphDocumentModelObject, MisuseRaisesInternalErrors) {
    CTestModelObjects objects;
    // All the calls share one paragraph that never gets a line: a null line and an empty list are
    // refused, so TextHeight and Finish still find it empty. InternalErrorSourceOf returns the
    // name of the source that raised the error.
    CParagraphDocumentModelObject* paragraph = objects.Keep(CParagraphDocumentModelObject::Create(1, 0));
    EXPECT_EQ(InternalErrorSourceOf([&] { paragraph->AddLine(nullptr); }), "ParagraphDocumentModelObject");
    EXPECT_EQ(InternalErrorSourceOf([&] { paragraph->AddLines({}); }), "ParagraphDocumentModelObject");
    EXPECT_EQ(InternalErrorSourceOf([&] { (void)paragraph->TextHeight(); }), "ParagraphDocumentModelObject");
    EXPECT_EQ(InternalErrorSourceOf([&] { paragraph->Finish(false); }), "ParagraphDocumentModelObject");
}
