#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Page/Interpretation/PictureDocumentModelObject.h"
#include "Models/Search/DocumentModelContext.h"
#include "Models/SingleColumn/ColumnQualityServices.h"
#include "Models/SingleColumn/TextColumnServices.h"
#include "Core/Objects/XTextImageObject.h"
#include "Stages/ResultCreation/GarbageRXYCBlocksRemover.h"
#include "Stages/TextColumns/TextColumnQualityCalculator.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/ModelObjectFixtures.h"
#include "Tests/RXYCTestPage.h"

namespace {

// Lines are 30 pixels high, one every 40 pixels from the top of their paragraph; at
// 300 dpi a point is 4 pixels.
const int lineHeight = 30;
const int linePitch = 40;

// Two words of each line, left and right of x 500 with a gap of 200 between them.
const std::initializer_list<int> twoWords = {100, 400, 600, 900};
const std::initializer_list<int> oneWord = {100, 900};

// A column of paragraphs over a page of extracted objects, with the calculator
// bound to them and the column's lines collected.
class CColumnFixture {
public:
    CColumnFixture() { calculator.Init(page.Objects(), false, false); }

    // A finished paragraph of lines from top, each line made of the words at xs.
    CParagraphDocumentModelObject* Paragraph(int top, const std::vector<std::initializer_list<int>>& lineWords,
                                             int alignment = 3, int category = 0) {
        CParagraphDocumentModelObject* paragraph =
                models.Keep(CParagraphDocumentModelObject::Create(alignment, category));
        for (size_t i = 0; i < lineWords.size(); i++) {
            const int lineTop = top + linePitch * static_cast<int>(i);
            paragraph->AddLine(models.Line(words, lineTop, lineTop + lineHeight, lineWords[i]));
        }
        paragraph->Finish(false);
        return paragraph;
    }
    CParagraphDocumentModelObject* Paragraph(int top, int count, std::initializer_list<int> xs, int alignment = 3,
                                             int category = 0) {
        return Paragraph(top, std::vector<std::initializer_list<int>>(count, xs), alignment, category);
    }

    // A finished picture over the rectangle.
    CPictureDocumentModelObject* Picture(const OxObj::CRect& rect) {
        CPictureDocumentModelObject* picture =
                models.Keep(CPictureDocumentModelObject::Create(Rgn::CRegion(rect), CQuality::Maximum, {}, {}));
        picture->Finish();
        return picture;
    }

    // Finishes the column of the objects and collects its lines.
    void Finish(std::initializer_list<CDocumentModelObject*> objects) {
        OxObj::CArray<CDocumentModelObject*> array;
        for (CDocumentModelObject* object : objects) {
            array.Add(object);
        }
        column->AddObjects(array);
        column->Finish();
        lines.Empty();
        CTextColumnQualityCalculator::CollectLines(*column, lines);
    }

    CFixedModelObjectRatings ratings;
    CRXYCTestPage page;
    CTestWords words;
    CTestModelObjects models;
    std::unique_ptr<CTextColumnDocumentModelObject> column{CTextColumnDocumentModelObject::Create()};
    CTextColumnQualityCalculator calculator;
    CColumnLineArray lines;
};

int BottomOf(int top, int count) { return top + linePitch * (count - 1) + lineHeight; }

} // namespace

TEST(TextColumnQualityCalculator, CollectLinesTakesParagraphAndCaptionLines) {
    CColumnFixture f;
    CParagraphDocumentModelObject* body = f.Paragraph(100, 3, oneWord);
    CParagraphDocumentModelObject* caption = f.Paragraph(700, 2, oneWord);
    CPictureDocumentModelObject* picture = f.models.Keep(CPictureDocumentModelObject::Create(
            Rgn::CRegion(OxObj::CRect(100, 300, 900, 680)), CQuality::Maximum, {}, {}));
    CParagraphArray captions;
    captions.Add(caption);
    picture->SetFooterParagraphs(captions);
    picture->Finish();
    f.Finish({body, picture});
    ASSERT_EQ(f.lines.Size(), 5);
    EXPECT_EQ(f.lines[0], body->Lines()[0]);
    EXPECT_EQ(f.lines[4], caption->Lines()[1]);

    // A column inside the column is a broken column.
    std::unique_ptr<CTextColumnDocumentModelObject> outer(CTextColumnDocumentModelObject::Create());
    OxObj::CArray<CDocumentModelObject*> nested;
    nested.Add(f.column.get());
    outer->AddObjects(nested);
    CColumnLineArray lines;
    EXPECT_EQ(InternalErrorSourceOf([&] { CTextColumnQualityCalculator::CollectLines(*outer, lines); }),
              "TextColumnQualityCalculator");
}

// A vertical black rule through lines with text on both of its sides.
TEST(TextColumnQualityCalculator, BlackSeparatorRatesByTheLinesOnEachSide) {
    const int quality = 600;
    struct Case {
        const char* name;
        int lineCount;
        CRectangularArea rule;
        int expected;
    };
    const Case cases[] = {
            // One line each side: falls from the text height (30) to twice it.
            {"one line, rule 1.5 text heights", 1, {495, 100, 505, 145}, 512},
            {"one line, rule two text heights", 1, {495, 100, 505, 160}, 0},
            // Two to four lines: Max - q x falling(m over [1, 4]); 2 lines: 1024 - 600 x 682 >> 10.
            {"two lines", 2, {495, 100, 505, BottomOf(100, 2)}, 625},
            {"four lines", 4, {495, 100, 505, BottomOf(100, 4)}, 1024},
            // Five lines: Max - combine(768, 600) = 1024 - 918.
            {"five lines", 5, {495, 100, 505, BottomOf(100, 5)}, 106},
            {"eight lines", 8, {495, 100, 505, BottomOf(100, 8)}, 424},
            {"ten lines", 10, {495, 100, 505, BottomOf(100, 10)}, 424},
            // Rules that cross no text cost nothing.
            {"rule left of the text", 8, {40, 100, 50, BottomOf(100, 8)}, 1024},
            {"horizontal rule", 8, {100, 200, 900, 204}, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColumnFixture f;
        f.Finish({f.Paragraph(100, c.lineCount, twoWords)});
        f.page.Rule(c.rule, CQuality(quality));
        EXPECT_EQ(static_cast<int>(f.calculator.CalculateSeparatorsQuality(f.lines, *f.column)), c.expected);
    }
}

// A chart's axis in a column's picture, its labels on both of its sides: the rule is
// part of the drawing and cuts no text of the column. Five lines of text on each side
// of a rule outside any picture rate 106 (above).
TEST(TextColumnQualityCalculator, ARuleInTheColumnsPictureCutsNoText) {
    const int bottom = BottomOf(100, 5);
    struct Case {
        const char* name;
        OxObj::CRect picture;
        int expected;
    };
    const Case cases[] = {
            {"the rule inside the picture", {300, 90, 700, bottom + 10}, 1024},
            // An axis runs on past its plot to the ticks below it.
            {"four fifths of the rule in the picture", {300, 100, 700, 100 + 4 * (bottom - 100) / 5}, 1024},
            {"half of the rule in the picture", {300, 100, 700, 100 + (bottom - 100) / 2}, 106},
            {"the picture beside the rule", {520, 90, 900, bottom + 10}, 106},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColumnFixture f;
        f.Finish({f.Paragraph(100, 5, twoWords), f.Picture(c.picture)});
        f.page.Rule({495, 100, 505, bottom}, CQuality(600));
        EXPECT_EQ(static_cast<int>(f.calculator.CalculateSeparatorsQuality(f.lines, *f.column)), c.expected);
    }
}

// Leaders of a table of contents run inside the text of their lines.
TEST(TextColumnQualityCalculator, DottedSeparatorInsideTheLinesIsNotPenalised) {
    struct Case {
        const char* name;
        // Dot rows relative to each line's top.
        int dotTop;
        int dotBottom;
        int expected;
    };
    const Case cases[] = {
            {"dots inside the lines", 10, 20, 1024},
            // Five lines each side and dots outside them: Max - q.
            {"dots between the lines", 32, 38, 424},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColumnFixture f;
        f.Finish({f.Paragraph(100, 5, twoWords)});
        CDottedSeparatorImageObject* dotted =
                f.page.Dotted(CRectangularArea(495, 100, 505, BottomOf(100, 5) + 10), CQuality(600));
        for (int i = 0; i < 5; i++) {
            CConnectedComponent* dot = new CConnectedComponent();
            dot->SetRect(CRectangularArea(496, 100 + linePitch * i + c.dotTop, 504, 100 + linePitch * i + c.dotBottom));
            dotted->Dots().AddLast(dot);
        }
        EXPECT_EQ(static_cast<int>(f.calculator.CalculateSeparatorsQuality(f.lines, *f.column)), c.expected);
    }
}

// A white gap through lines whose word gaps are as wide as the gap splits them.
TEST(TextColumnQualityCalculator, WhiteGapWeighsItsQualityByTheLinesItExplains) {
    struct Case {
        const char* name;
        // The lines (of eight) that have the gap between their two words.
        int firstGapped;
        int lastGapped;
        int quality;
        int expected;
    };
    const Case cases[] = {
            // Every line split: the gap is a column gap and the column is lost.
            {"all eight lines", 0, 7, 900, 0},
            // Two lines: support 0, Q = 900, QxQ = 791 weighed 2 against the minimum
            // weighed 2: 395, so 1024 - 395.
            {"two lines", 3, 4, 900, 629},
            {"weak white separator", 3, 4, 400, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColumnFixture f;
        std::vector<std::initializer_list<int>> lineWords(8, oneWord);
        for (int i = c.firstGapped; i <= c.lastGapped; i++) {
            lineWords[i] = twoWords;
        }
        f.Finish({f.Paragraph(100, lineWords)});
        const CRectangularArea gap(420, 100 + linePitch * c.firstGapped, 580,
                                   100 + linePitch * c.lastGapped + lineHeight);
        f.page.WhiteGap(gap, CQuality(c.quality));
        EXPECT_EQ(static_cast<int>(f.calculator.CalculateSeparatorsQuality(f.lines, *f.column)), c.expected);
    }
}

TEST(TextColumnQualityCalculator, OverlappingWhiteGapsShareTheirLines) {
    // Two gaps over the same eight split lines: the stronger takes the lines and the
    // weaker is cut to nothing, so the lines count once.
    CColumnFixture f;
    f.Finish({f.Paragraph(100, 4, oneWord), f.Paragraph(260, 2, twoWords), f.Paragraph(340, 4, oneWord)});
    f.page.WhiteGap(CRectangularArea(420, 260, 580, BottomOf(260, 2)), CQuality(900));
    const int single = f.calculator.CalculateSeparatorsQuality(f.lines, *f.column);
    f.page.WhiteGap(CRectangularArea(430, 260, 570, BottomOf(260, 2)), CQuality(900));
    EXPECT_LT(single, CQuality::Maximum);
    EXPECT_EQ(static_cast<int>(f.calculator.CalculateSeparatorsQuality(f.lines, *f.column)), single);
}

TEST(TextColumnQualityCalculator, LayoutFallsWithGapsBetweenObjectsAndInsideLines) {
    struct Case {
        const char* name;
        int secondTop;
        int secondCategory;
        std::initializer_list<int> lastLine;
        int expected;
    };
    const Case cases[] = {
            // Line spacing 10: gaps up to 40 are free.
            {"close paragraphs", 290, 0, oneWord, 1024},
            // Gap 100 in a column 400 high: falling over [40, 133].
            {"distant paragraphs", 350, 0, oneWord, 363},
            // A heading may stand a quarter of the column away.
            {"distant heading", 350, 2, oneWord, 1024},
            // A word gap of 600 in a column 800 wide: combine(falling over [133, 800], 768).
            {"line with a wide word gap", 290, 0, {100, 200, 800, 900}, 845},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColumnFixture f;
        CParagraphDocumentModelObject* first = f.Paragraph(100, 4, oneWord);
        CParagraphDocumentModelObject* second =
                f.Paragraph(c.secondTop, {oneWord, oneWord, oneWord, c.lastLine}, 3, c.secondCategory);
        f.Finish({first, second});
        ASSERT_EQ(f.column->Alignment(), 3);
        ASSERT_EQ(f.column->LineGap(), 10);
        EXPECT_EQ(static_cast<int>(f.calculator.CalculateLayoutQuality(f.lines, *f.column)), c.expected);
    }
}

// Lines taken from a page's own text have boxes as tall as the font, with little
// space between them; a paragraph gap of a text height is still an ordinary one.
TEST(TextColumnQualityCalculator, TightLineBoxesRateGapsByTheTextHeight) {
    const int tightPitch = lineHeight + 4;
    CColumnFixture f;
    const auto paragraph = [&f, tightPitch](int top) {
        CParagraphDocumentModelObject* p = f.models.Keep(CParagraphDocumentModelObject::Create(3, 0));
        for (int i = 0; i < 4; i++) {
            p->AddLine(f.models.Line(f.words, top + tightPitch * i, top + tightPitch * i + lineHeight, oneWord));
        }
        p->Finish(false);
        return p;
    };
    CParagraphDocumentModelObject* first = paragraph(100);
    CParagraphDocumentModelObject* second = paragraph(100 + 3 * tightPitch + lineHeight + lineHeight);
    f.Finish({first, second});
    ASSERT_EQ(f.column->LineGap(), 4);
    ASSERT_EQ(f.column->TextHeight(), lineHeight);
    EXPECT_EQ(static_cast<int>(f.calculator.CalculateLayoutQuality(f.lines, *f.column)), CQuality::Maximum);
}

TEST(TextColumnQualityCalculator, UncoveredObjectsOfTheRegionLowerTheQuality) {
    struct Case {
        const char* name;
        CRectangularArea rect;
        int quality;
        int expected;
    };
    const Case cases[] = {
            {"nothing uncovered", {}, 0, 1024},
            // Smaller than a quarter line step (8) in one direction: ignored.
            {"speck", {300, 600, 306, 606}, 0, 1024},
            {"thin stroke", {300, 600, 500, 606}, 0, 1024},
            // A big box with no text quality: size and area ratings 0, mean(1024, 1; 0, 3).
            {"box", {300, 600, 500, 800}, 0, 256},
            // The same box read as sure text: mean(0, 1; 0, 3).
            {"text", {300, 600, 500, 800}, 1024, 0},
            // Outside the region the object does not count.
            {"outside the region", {1300, 600, 1500, 800}, 1024, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColumnFixture f;
        f.Finish({f.Paragraph(100, 8, oneWord)});
        // A word of the text, covered by its line.
        f.page.Word(CRectangularArea(100, 100, 400, 130));
        if (!c.rect.IsEmpty()) {
            f.page.Word(c.rect, CQuality(c.quality));
        }
        OxObj::CArray<const CTextColumnDocumentModelObject*> columns;
        columns.Add(f.column.get());
        const Rgn::CRegion contents = f.calculator.BuildContentsRegion(f.lines, columns);
        EXPECT_TRUE(contents.ContainsRect(OxObj::CRect(96, 96, 904, 134)));
        const Rgn::CRegion region(OxObj::CRect(0, 0, 1000, 1000));
        EXPECT_EQ(static_cast<int>(
                          f.calculator.CalculateUncoveredObjectsQuality(region, contents, f.column->TextHeight())),
                  c.expected);
    }
}

TEST(TextColumnQualityCalculator, PicturesStackedOnTextLowerTheSequenceTo960) {
    struct Case {
        const char* name;
        OxObj::CRect picture;
        int expected;
    };
    const Case cases[] = {
            {"picture above the text", {100, 0, 900, 90}, 960},
            {"picture beside the text", {950, 100, 1200, 400}, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColumnFixture f;
        f.Finish({f.Paragraph(100, 8, oneWord), f.Picture(c.picture)});
        EXPECT_EQ(static_cast<int>(CTextColumnQualityCalculator::RateObjectSequence(*f.column)), c.expected);
    }
}

// A block cut into two side-by-side children by a split point of quality 800.
TEST(TextColumnQualityCalculator, BlockCutThroughLinesCostsTheCutsQuality) {
    struct Case {
        const char* name;
        bool linesAcross;
        int expected;
    };
    const Case cases[] = {
            // Eight lines run through both children: 1024 - 800.
            {"lines across the cut", true, 224},
            {"a paragraph on each side", false, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColumnFixture f;
        if (c.linesAcross) {
            f.Finish({f.Paragraph(100, 8, oneWord)});
        } else {
            f.Finish({f.Paragraph(100, 8, {100, 470}), f.Paragraph(100, 8, {530, 900})});
        }
        const int bottom = BottomOf(100, 8);
        CRXYCBlock* root = new CRXYCBlock(nullptr, CRectangularArea(100, 100, 900, bottom));
        std::unique_ptr<CRXYCBlock> owner(root);
        CRXYCBlock* left = new CRXYCBlock(nullptr, CRectangularArea(100, 100, 480, bottom));
        CRXYCBlock* right = new CRXYCBlock(nullptr, CRectangularArea(520, 100, 900, bottom));
        root->AddLast(left);
        root->AddLast(right);
        OxObj::CPtr<CSplitPoint> split(new CSplitPoint(false, CRectangularArea(480, 100, 520, bottom), 0));
        split->Quality = CQuality(800);
        left->RightSplitPoint = split.Get();
        right->LeftSplitPoint = split.Get();
        std::vector<std::unique_ptr<CXTextImageObject>> letters;
        for (CRXYCBlock* child : {left, right}) {
            for (int x = child->left; x + 20 <= child->right; x += 24) {
                letters.emplace_back(CXTextImageObject::Create());
                letters.back()->SetRect(CRectangularArea(x, 100, x + 20, 140));
                letters.back()->SetQuality(CQuality::Maximum);
                child->HorizontalObjects().Add(letters.back().get());
            }
            ASSERT_GE(static_cast<int>(CGarbageRXYCBlocksRemover::GetGarbageQuality(
                              *child, 300, Rgn::CRegion(f.column->Rect().ToRect()), false, false)),
                      64);
        }
        CRXYCCoverage coverage;
        coverage.AddBlock(root);
        EXPECT_EQ(static_cast<int>(f.calculator.CalculateBlocksQuality(coverage, *f.column)), c.expected);
    }
}

TEST(ColumnQualityServices, ConnectFillsTheQualityEntriesOverTheContextsObjects) {
    const CTextColumnServices saved = TextColumnServices();
    TextColumnServices() = CTextColumnServices();
    ConnectColumnQualityServices();
    const CTextColumnServices& services = TextColumnServices();
    EXPECT_TRUE(services.BlocksQuality && services.SetQuality && services.LayoutQuality && services.ContentRegion &&
                services.PairQuality && services.ObjectSequence);
    EXPECT_FALSE(services.ExtractColumns || services.FindIncuts || services.ExtractColumn);

    CColumnFixture f;
    f.Finish({f.Paragraph(100, 8, oneWord)});
    f.page.Word(CRectangularArea(300, 600, 500, 800), CQuality::Minimum);
    CDocumentModelContext context;
    context.Store = f.page.store.Get();
    OxObj::CArray<CDocumentModelObject*> paragraphs;
    const Rgn::CRegion contents = services.ContentRegion(context, paragraphs, *f.column);
    // Nothing of the page is covered, so the box is excused as small: mean(1024, 1;
    // combine(0, 768), 3).
    EXPECT_EQ(static_cast<int>(services.PairQuality(context, Rgn::CRegion(OxObj::CRect(0, 0, 1000, 1000)), contents,
                                                    f.column->TextHeight())),
              832);
    EXPECT_EQ(static_cast<int>(services.ObjectSequence(context, *f.column)), 1024);
    TextColumnServices() = saved;
}
