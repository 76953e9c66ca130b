#include <gtest/gtest.h>

#include "Page/Interpretation/DropCapDocumentModelObject.h"
#include "Page/Interpretation/TextColumnDocumentModelObject.h"
#include "Stages/ResultCreation/DocumentAnalysisResultCreator.h"
#include "Stages/ResultCreation/TextBlockFormation.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Page/Results/FoundTableBlock.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/ModelObjectFixtures.h"

namespace {

const int dpi = 300;

// A ruled table structure with one cell; the left border may carry a ruling flag.
class CTestTableStructure : public CTableModelStructure {
public:
    CTestTableStructure(const CRectangularArea& rect, std::uint32_t leftFlags) : rect(rect) {
        borders[TBS_Left] =
                new CSplitPoint(false, CRectangularArea(rect.left, rect.top, rect.left + 1, rect.bottom), leftFlags);
        borders[TBS_Top] = new CSplitPoint(true, CRectangularArea(rect.left, rect.top, rect.right, rect.top + 1), 0);
        borders[TBS_Right] =
                new CSplitPoint(false, CRectangularArea(rect.right - 1, rect.top, rect.right, rect.bottom), 0);
        borders[TBS_Bottom] =
                new CSplitPoint(true, CRectangularArea(rect.left, rect.bottom - 1, rect.right, rect.bottom), 0);
    }
    CRectangularArea GetRect() const override { return rect; }
    int GetSizeCount() const override { return 1; }
    std::uint32_t GetFlags() const override { return 0; }
    CSplitPoint* GetBorder(TTableBorderSide side) const override { return borders[side].Get(); }
    const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& GetHorizontalSplitPoints() const override { return none; }
    const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& GetVerticalSplitPoints() const override { return none; }
    void GetCells(OxObj::CArray<CTableModelCell>& cells) const override {
        CTableModelCell cell;
        cell.ContentRect = CRectangularArea(rect.left + 5, rect.top + 5, rect.right - 5, rect.bottom - 5);
        cell.Left = borders[TBS_Left].Get();
        cell.Top = borders[TBS_Top].Get();
        cell.Right = borders[TBS_Right].Get();
        cell.Bottom = borders[TBS_Bottom].Get();
        cells.Add(cell);
    }
    OxObj::CPtr<CTableModelStructure> AnalyzeAgain(CExtractedImageObjects&) const override { return nullptr; }

private:
    CRectangularArea rect;
    OxObj::CPtr<CSplitPoint> borders[4];
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> none;
};

class CTestBarcode : public CLocatedBarcode {
public:
    CTestBarcode() : text(new Barcodes::CBarcodeText(OxObj::CRect(0, 0, 10, 10))) {}
    Barcodes::CBarcodeText* GetBarcodeText() const override { return text.Get(); }

private:
    OxObj::CPtr<Barcodes::CBarcodeText> text;
};

// Two paragraphs one over the other at 100, each of its lines' height and count, the
// white between them, and whether they are two blocks (true) or one.
struct CTwoParagraphs {
    const char* name;
    int firstHeight;
    int firstLines;
    int white; // lines keep a third of their height apart
    int secondHeight;
    int secondLines;
    bool cut;
};

class ResultCreator : public ::testing::Test {
protected:
    ResultCreator() {
        objects.SetExtractionResolution(dpi);
        objects.SetPageRect(CRectangularArea(0, 0, 2000, 3000));
    }

    // A finished body paragraph of lines 30 high and 10 apart, starting at top.
    CParagraphDocumentModelObject* Body(int top, int lineCount, int left = 100, int right = 1000) {
        return Paragraph(top, lineCount, 30, left, right);
    }

    // A finished paragraph of lines height high, lineWhite apart (a third of height unless given).
    CParagraphDocumentModelObject* Paragraph(int top, int lineCount, int height, int left = 100, int right = 1000,
                                             int lineWhite = -1) {
        CParagraphDocumentModelObject* paragraph = models.Keep(CParagraphDocumentModelObject::Create(1, 0));
        const int pitch = height + (lineWhite != -1 ? lineWhite : height / 3);
        for (int i = 0; i < lineCount; i++) {
            paragraph->AddLine(models.Line(words, top + pitch * i, top + pitch * i + height, {left, right}));
        }
        paragraph->Finish(false);
        return paragraph;
    }

    // The paragraphs made into blocks are two blocks, the first ending over the
    // second, where c.cut says so, else one.
    void ExpectCutOrKept(const CTwoParagraphs& c) {
        SCOPED_TRACE(c.name);
        CParagraphArray group;
        group.Add(Paragraph(100, c.firstLines, c.firstHeight));
        group.Add(Paragraph(group[0]->bottom + c.white, c.secondLines, c.secondHeight));
        const CGroupMeasures measures = MeasureParagraphs(group);
        CDocumentAnalysisResult result;
        AddParagraphTextBlocks(group, measures, 0, page, objects, result);
        ASSERT_EQ(result.GetBlockCount(), c.cut ? 2 : 1);
        if (c.cut) {
            EXPECT_LT(result.GetBlock(0)->GetRect().Bottom, group[1]->top);
            EXPECT_GT(result.GetBlock(1)->GetRect().Top, group[0]->bottom);
        }
    }

    const Rgn::CRegion page{OxObj::CRect(0, 0, 2000, 3000)};
    CFixedModelObjectRatings ratings;
    CExtractedImageObjects objects;
    CTestWords words;
    CTestModelObjects models;
};

std::vector<int> TextTypesOf(const CDocumentAnalysisResult& result) {
    std::vector<int> types;
    for (int i = 0; i < result.GetBlockCount(); i++) {
        const CFoundBlock* block = result.GetBlock(i);
        types.push_back(block->GetKind() == FBK_Text ? static_cast<const CFoundTextBlock*>(block)->GetTextType()
                                                     : -10 - block->GetKind());
    }
    return types;
}

} // namespace

TEST(TextBlockFormation, MedianSizesOfIntervals) {
    OxObj::CArray<CVerticalInterval> three;
    three.Add({10, 30});
    three.Add({40, 58});
    three.Add({70, 90});
    const CGroupMeasures measures = GetMedianSizes(three);
    EXPECT_EQ(measures.textHeight, 20);
    EXPECT_EQ(measures.spacing, 12);

    OxObj::CArray<CVerticalInterval> overlapping;
    overlapping.Add({10, 30});
    overlapping.Add({20, 40});
    EXPECT_EQ(GetMedianSizes(overlapping).spacing, -1);
    EXPECT_EQ(InternalErrorSourceOf([] { GetMedianSizes(OxObj::CArray<CVerticalInterval>()); }),
              "DocumentAnalysisResultCreator");
}

TEST_F(ResultCreator, ParagraphsApartBecomeSeparateBodyBlocksWithMargins) {
    CDocumentAnalysisResultCreator creator(objects);
    // Two paragraphs 400 pixels apart (far more than four line gaps) in one column.
    CParagraphArray group;
    group.Add(Body(100, 3));
    group.Add(Body(620, 2));
    const CGroupMeasures measures = MeasureParagraphs(group);
    EXPECT_EQ(measures.textHeight, 30);
    EXPECT_EQ(measures.spacing, 10);
    OxObj::CArray<int> cuts;
    SplitParagraphsIntoRuns(group, measures, objects, cuts);
    ASSERT_EQ(cuts.Size(), 3);
    EXPECT_EQ(cuts[1], 1);

    creator.AddModelObject(group[0], page);
    creator.AddModelObject(group[1], page);
    const OxObj::CPtr<CDocumentAnalysisResult> result = creator.GetResult();
    ASSERT_EQ(result->GetBlockCount(), 2);
    const CFoundTextBlock* first = static_cast<const CFoundTextBlock*>(result->GetBlock(0));
    EXPECT_EQ(first->GetTextType(), 0);
    EXPECT_FALSE(first->IsInverted());
    // The block holds its lines and grows by at most 3/2 points (6 pixels at 300 dpi).
    const CRect16& rect = first->GetRect();
    EXPECT_LE(rect.Left, 100);
    EXPECT_GE(rect.Left, 94);
    EXPECT_GE(rect.Right, 1000);
    EXPECT_LE(rect.Right, 1006);
    EXPECT_LE(rect.Top, 100);
    EXPECT_GE(rect.Bottom, 210);
    EXPECT_LE(rect.Bottom, 216);
    EXPECT_GE(result->GetBlock(1)->GetRect().Top, 614);
}

// A pull quote in larger type with wide leading, set between two rules inside
// the column, is a block of its own: the rules part it from the text over and
// under it once the white round each rule is two of the text's line whites,
// however wide the quote's own leading is.
TEST_F(ResultCreator, APullQuoteBetweenRulesIsABlockOfItsOwn) {
    struct CCase {
        const char* name;
        int whiteAbove;
        int whiteBelow;
        bool rules;
        int blocks;
    };
    const CCase cases[] = {
            {"rules in white of more than two line whites", 70, 64, true, 3},
            {"rules in white of just two line whites", 22, 24, true, 3},
            {"rules in white narrower than two line whites", 18, 18, true, 1},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CExtractedImageObjects ruled;
        ruled.SetExtractionResolution(dpi);
        ruled.SetPageRect(CRectangularArea(0, 0, 2000, 3000));
        CParagraphArray group;
        group.Add(Body(100, 4));
        // Two lines 40 high with 45 of white between them (the text: 30 high, 10 apart).
        group.Add(Paragraph(group[0]->bottom + c.whiteAbove, 2, 40, 130, 950, 45));
        group.Add(Body(group[1]->bottom + c.whiteBelow, 4));
        ASSERT_EQ(group[1]->LineGap(), 45);
        if (c.rules) {
            for (const int y : {group[0]->bottom + c.whiteAbove / 2, group[1]->bottom + c.whiteBelow / 2}) {
                auto* rule = new CBlackSeparatorImageObject();
                const CRectangularArea rect(100, y - 2, 1000, y + 2);
                rule->SetRect(rect);
                rule->SetRegion(Rgn::CRegion(rect.ToRect()));
                rule->SetQuality(CQuality::Maximum);
                ruled.BlackSeparators().AddLast(rule);
            }
        }
        CDocumentAnalysisResult result;
        AddParagraphTextBlocks(group, MeasureParagraphs(group), 0, page, ruled, result);
        ASSERT_EQ(result.GetBlockCount(), c.blocks);
        if (c.blocks == 3) {
            const CRect16& quote = result.GetBlock(1)->GetRect();
            EXPECT_GT(quote.Top, group[0]->bottom);
            EXPECT_LE(quote.Top, group[1]->top);
            EXPECT_GE(quote.Bottom, group[1]->bottom);
            EXPECT_LT(quote.Bottom, group[2]->top);
        }
    }
}

// A pull quote of several lines in type half again the text's, set into the column without rules,
// is a block of its own between the text over it and the text under it; a quote a size larger,
// or touching the text on one side, reads with the column. A quote centred in the column and set
// in from both its sides needs type only a fifth larger (an italic a size or two up); the same
// lines flush with the column's left side (a paragraph or a subhead in a slightly larger face), a
// centred quote in type a tenth larger or in the text's own type and one set off-centre read with
// the column.
TEST_F(ResultCreator, APullQuoteInLargerTypeSetIntoTheColumnIsABlockOfItsOwn) {
    struct CCase {
        const char* name;
        int height; // the quote's lines (the text's: 30 high, 10 apart, from 100 to 1000)
        int lines;
        int whiteAbove;
        int whiteBelow;
        int left;
        int right;
        bool apart;
    };
    const CCase cases[] = {
            {"four lines half again the text's type", 45, 4, 30, 35, 100, 900, true},
            {"six lines at the text's line white", 42, 6, 12, 12, 100, 900, true},
            {"four lines a size larger", 36, 4, 30, 35, 100, 900, false},
            {"touching the text under it", 45, 4, 30, 6, 100, 900, false},
            {"centred, a fifth larger", 37, 2, 30, 35, 200, 900, true},
            {"flush left, a fifth larger", 37, 2, 30, 35, 100, 800, false},
            {"centred, a tenth larger", 33, 2, 30, 35, 200, 900, false},
            {"centred in the text's type", 30, 2, 30, 35, 200, 900, false},
            {"set off-centre", 37, 2, 30, 35, 250, 900, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CParagraphArray group;
        group.Add(Body(100, 8));
        group.Add(Paragraph(group[0]->bottom + c.whiteAbove, c.lines, c.height, c.left, c.right));
        group.Add(Body(group[1]->bottom + c.whiteBelow, 8));
        CDocumentAnalysisResult result;
        AddParagraphTextBlocks(group, MeasureParagraphs(group), 0, page, objects, result);
        ASSERT_EQ(result.GetBlockCount(), c.apart ? 3 : 1);
        if (c.apart) {
            const CRect16& quote = result.GetBlock(1)->GetRect();
            EXPECT_GT(quote.Top, group[0]->bottom);
            EXPECT_LE(quote.Top, group[1]->top);
            EXPECT_GE(quote.Bottom, group[1]->bottom);
            EXPECT_LT(quote.Bottom, group[2]->top);
            EXPECT_GE(quote.Left, c.left - 10);
            EXPECT_LE(quote.Right, c.right + 10);
            EXPECT_LT(result.GetBlock(0)->GetRect().Bottom, group[1]->top);
            EXPECT_GT(result.GetBlock(2)->GetRect().Top, group[1]->bottom);
        }
    }
}

// A line in much smaller type than the headline next to it (a byline under
// it, a running header over it) is a block of its own where white parts
// them; small type touching big stays joined.
TEST_F(ResultCreator, SmallTypeApartFromAHeadlineIsABlockOfItsOwn) {
    struct Case {
        const char* name;
        int firstHeight;
        int firstLines;
        int gap; // white between the two paragraphs
        int secondHeight;
        int secondLines;
        bool cut;
    } cases[] = {
            {"byline under a headline", 100, 1, 60, 30, 1, true},
            {"header over a headline", 30, 1, 90, 100, 2, true},
            {"headline over body text", 90, 1, 45, 30, 4, true},
            {"byline close under a headline's descenders", 100, 1, 15, 30, 1, true},
            {"small type touching a headline", 100, 1, 14, 30, 1, false},
            {"body paragraphs", 30, 3, 40, 30, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParagraphArray group;
        group.Add(Paragraph(100, c.firstLines, c.firstHeight));
        group.Add(Paragraph(group[0]->bottom + c.gap, c.secondLines, c.secondHeight));
        const CGroupMeasures measures = MeasureParagraphs(group);
        OxObj::CArray<int> cuts;
        SplitParagraphsIntoRuns(group, measures, objects, cuts);
        EXPECT_EQ(cuts.Size(), c.cut ? 3 : 2);
        CDocumentAnalysisResult result;
        AddParagraphTextBlocks(group, measures, 0, page, objects, result);
        ASSERT_EQ(result.GetBlockCount(), c.cut ? 2 : 1);
        if (c.cut) {
            // Each block holds its own paragraph and keeps off the other.
            EXPECT_LT(result.GetBlock(0)->GetRect().Bottom, group[1]->top);
            EXPECT_GT(result.GetBlock(1)->GetRect().Top, group[0]->bottom);
        }
    }
}

// A subhead of a few lines in clearly larger type is a block of its own, parted by a
// paragraph's white from the text over and under it; a size larger, a longer
// paragraph or a subhead touching the text stays with it.
TEST_F(ResultCreator, ASubheadInLargerTypeIsABlockOfItsOwn) {
    // The text's lines 30 high keep 10 apart.
    const CTwoParagraphs cases[] = {
            {"subhead over its text", 45, 1, 30, 30, 4, true},
            {"two-line subhead under the text it ends", 30, 4, 30, 45, 2, true},
            {"three-line subhead at paragraph white", 42, 3, 12, 30, 4, true},
            {"subhead touching the text", 45, 1, 8, 30, 4, false},
            {"a size larger", 36, 1, 30, 30, 4, false},
            {"four lines in larger type", 45, 4, 30, 30, 4, false},
    };
    for (const CTwoParagraphs& c : cases) {
        ExpectCutOrKept(c);
    }
}

// A caption heading a column's text (under a picture) in type a tenth smaller, or in
// lines a tenth closer together, is a block of its own even where it sits as close over the text as the text's paragraphs
// sit to each other (typeset text keeps its lines about a type height apart); the same
// small type further down the column, close over the text or in the text's type stays.
TEST_F(ResultCreator, ACaptionHeadingTheColumnTextIsABlockOfItsOwn) {
    // The text: lines 32 high, 30 apart; the caption's lines 28 high, 26 apart.
    const int textHeight = 32;
    const int textWhite = 30;
    const int captionHeight = 28;
    const int captionWhite = 26;
    struct Case {
        const char* name;
        bool textFirst; // a text paragraph heads the group, over the small type
        bool headline;  // a line in type three times the text's heads the group
        int smallParagraphs;
        int smallLines; // in each small paragraph
        int smallHeight;
        int smallLineWhite;
        int white; // between the small type and the text under it
        int cutAt; // the first block's paragraph count (0: one block)
    } cases[] = {
            {"two-line caption under a picture", false, false, 1, 2, captionHeight, captionWhite, 44, 1},
            {"caption in two one-line paragraphs", false, false, 2, 1, captionHeight, captionWhite, 44, 2},
            {"caption in about the text's type, lines closer", false, false, 1, 2, 31, 20, 44, 1},
            {"one line in about the text's type", false, false, 1, 1, 31, 20, 44, 0},
            {"caption under a headline cut off", false, true, 1, 2, captionHeight, captionWhite, 44, 2},
            {"caption close over the text", false, false, 1, 2, captionHeight, captionWhite, 25, 0},
            {"a short paragraph in the text's type", false, false, 1, 2, textHeight, captionWhite, 44, 0},
            {"four lines of small type", false, false, 2, 2, captionHeight, captionWhite, 44, 0},
            {"small type further down the column", true, false, 1, 2, captionHeight, captionWhite, 44, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParagraphArray group;
        int top = 100;
        if (c.textFirst) {
            group.Add(Paragraph(top, 4, textHeight, 100, 1000, textWhite));
            top = group.Last()->bottom + 44;
        }
        if (c.headline) {
            group.Add(Paragraph(top, 1, 3 * textHeight));
            top = group.Last()->bottom + 60;
        }
        for (int i = 0; i < c.smallParagraphs; i++) {
            group.Add(Paragraph(top, c.smallLines, c.smallHeight, 100, 900, c.smallLineWhite));
            top = group.Last()->bottom + (i + 1 < c.smallParagraphs ? 6 : c.white);
        }
        group.Add(Paragraph(top, 6, textHeight, 100, 1000, textWhite));
        const CGroupMeasures measures = MeasureParagraphs(group);
        OxObj::CArray<int> cuts;
        SplitParagraphsIntoRuns(group, measures, objects, cuts);
        // The caption's end is the last cut before the group's end (a headline is cut off at 1).
        ASSERT_EQ(cuts.Size(), (c.cutAt > 0 ? 3 : 2) + (c.headline ? 1 : 0));
        if (c.cutAt > 0) {
            EXPECT_EQ(cuts[cuts.Size() - 2], c.cutAt);
        }
    }
}

// The title of a box or of a column at the top of its text, in a bold face two sizes larger (type 5/4 of the
// text's and more, a wider line step where it has two lines), is a block of its own across a line's white. A
// line a size larger, a title over a paragraph of two lines, and a title touching the text stay with it.
TEST_F(ResultCreator, ATitleAQuarterLargerOverABoxsTextIsABlockOfItsOwn) {
    // The text's lines 30 high keep 10 apart.
    const CTwoParagraphs cases[] = {
            {"a title of one line over a box's text", 38, 1, 20, 30, 20, true},
            {"a title of two lines at a wider step", 38, 2, 20, 30, 20, true},
            {"a line a size larger", 35, 1, 20, 30, 20, false},
            {"a title over two lines", 38, 1, 20, 30, 2, false},
            {"a title touching the text", 38, 1, 6, 30, 20, false},
    };
    for (const CTwoParagraphs& c : cases) {
        ExpectCutOrKept(c);
    }
}

// A box's title of one line under the text of the column over it (across the white over the box), in a bold face
// whose words have no descender (type a tenth larger than the text's lines 30 high), heads the box's text: where
// it is shorter than the text and white of its own height parts them, it is a block of its own. As wide as the
// text, at a paragraph's white, or in the text's own type, it is the text's first line.
TEST_F(ResultCreator, AShortTitleATenthLargerUnderWhiteIsABlockOfItsOwn) {
    const struct {
        const char* name;
        int titleHeight;
        int titleRight;
        int white;
        bool cut;
    } cases[] = {
            {"a short title across white", 34, 600, 40, true},
            {"a title as wide as the text", 34, 1000, 40, false},
            {"a short title at a paragraph's white", 34, 600, 12, false},
            {"a short line in the text's type", 31, 600, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CParagraphArray group;
        group.Add(Body(100, 4));
        group.Add(Paragraph(group[0]->bottom + 200, 1, c.titleHeight, 100, c.titleRight));
        group.Add(Body(group[1]->bottom + c.white, 20));
        OxObj::CArray<int> cuts;
        SplitParagraphsIntoRuns(group, MeasureParagraphs(group), objects, cuts);
        std::vector<int> expected = {0, 1, 3};
        if (c.cut) {
            expected = {0, 1, 2, 3};
        }
        EXPECT_EQ(std::vector<int>(cuts.begin(), cuts.end()), expected);
    }
}

// A caption under a picture, a byline over the text, a footnote under it: a few lines
// in type a tenth smaller than the column's text, apart from it by more white than its
// lines keep, are a block of their own. Close to the text, in the text's own type, or
// a long paragraph, small type stays with it.
TEST_F(ResultCreator, ACaptionInSmallerTypeApartFromTheColumnTextIsABlockOfItsOwn) {
    const CTwoParagraphs cases[] = {
            {"caption over the text under a picture", 25, 1, 30, 30, 4, true},
            {"two-line caption", 25, 2, 40, 30, 4, true},
            {"footnote under the text", 30, 4, 30, 24, 2, true},
            {"small type close over the text", 25, 1, 15, 30, 4, false},
            {"one line in the text's type", 29, 1, 30, 30, 4, false},
            {"a long paragraph in small type", 25, 5, 30, 30, 4, false},
    };
    for (const CTwoParagraphs& c : cases) {
        ExpectCutOrKept(c);
    }
}

// A byline in about the text's type over a column's text is a block of its own where
// it is one short line apart from the text; a heading across the column, a short line
// close over the text, or two short lines stay with the text.
TEST_F(ResultCreator, AShortLineApartOverTheColumnTextIsABlockOfItsOwn) {
    struct Case {
        const char* name;
        int height;
        int lines;
        int right; // the text runs from 100 to 1000
        int white;
        bool cut;
    } cases[] = {
            {"byline over the text", 30, 1, 400, 40, true},
            {"byline in a bolder face", 32, 1, 400, 40, true},
            {"heading across the column", 30, 1, 1000, 40, false},
            {"short line close over the text", 30, 1, 400, 20, false},
            {"two short lines", 30, 2, 400, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParagraphArray group;
        group.Add(Paragraph(100, c.lines, c.height, 100, c.right));
        group.Add(Body(group[0]->bottom + c.white, 4));
        const CGroupMeasures measures = MeasureParagraphs(group);
        CDocumentAnalysisResult result;
        AddParagraphTextBlocks(group, measures, 0, page, objects, result);
        EXPECT_EQ(result.GetBlockCount(), c.cut ? 2 : 1);
        // Under a headline read with the column, the byline heads the text under it the same way.
        CParagraphArray headed;
        headed.Add(Paragraph(100, 1, 3 * c.height, 100, 1000));
        headed.Add(Paragraph(headed[0]->bottom + c.height, c.lines, c.height, 100, c.right));
        headed.Add(Body(headed[1]->bottom + c.white, 4));
        CDocumentAnalysisResult headedResult;
        AddParagraphTextBlocks(headed, MeasureParagraphs(headed), 0, page, objects, headedResult);
        EXPECT_EQ(headedResult.GetBlockCount(), c.cut ? 3 : 2) << "under a headline";
    }
}

// On a scan the white between a column's lines is about as tall as their type. A byline
// there stands about one line step over the text: at the top of the column, or under a
// headline read with it, that parts it; a short line a paragraph break over the text
// stays with it. There a byline ("By" and a name over a narrow column) may fill up to
// two thirds of the column, and run to two lines in a smaller size; a line across most
// of the column, or two lines in the text's own size, are the text's.
TEST_F(ResultCreator, ABylineALineStepOverTextOfOpenLinesIsABlockOfItsOwn) {
    struct Case {
        const char* name;
        int lines;
        int height; // the text's lines are 30 high, 30 apart
        int right;  // the text runs from 100 to 1000
        int white;
        bool cut;
    } cases[] = {
            {"byline a line step over the text", 1, 28, 400, 60, true},
            {"byline most of a line step over the text", 1, 28, 400, 48, true},
            {"short line a paragraph break over the text", 1, 28, 400, 36, false},
            {"byline over more than half the column", 1, 28, 650, 60, true},
            {"line over most of the column", 1, 28, 800, 60, false},
            {"two lines of a byline in a smaller size", 2, 25, 600, 60, true},
            {"two short lines in the text's size", 2, 30, 600, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParagraphArray group;
        group.Add(Paragraph(100, c.lines, c.height, 100, c.right, 30));
        group.Add(Paragraph(group[0]->bottom + c.white, 4, 30, 100, 1000, 30));
        CDocumentAnalysisResult result;
        AddParagraphTextBlocks(group, MeasureParagraphs(group), 0, page, objects, result);
        EXPECT_EQ(result.GetBlockCount(), c.cut ? 2 : 1);
        CParagraphArray headed;
        headed.Add(Paragraph(100, 1, 90, 100, 1000));
        headed.Add(Paragraph(headed[0]->bottom + 40, c.lines, c.height, 100, c.right, 30));
        headed.Add(Paragraph(headed[1]->bottom + c.white, 4, 30, 100, 1000, 30));
        CDocumentAnalysisResult headedResult;
        AddParagraphTextBlocks(headed, MeasureParagraphs(headed), 0, page, objects, headedResult);
        EXPECT_EQ(headedResult.GetBlockCount(), c.cut ? 3 : 2) << "under a headline";
    }
}

// A byline set right over a story whose first paragraph opens with a drop cap is a
// block of its own where its type is another than the text's: a sans or bolder face
// measures a tenth taller than the text's roman, a smaller size a tenth shorter. It
// sits at no more than the text's line white over the drop cap and runs nearly
// across the column, so neither the white nor its width tells it apart. A first
// line in the text's own type, and a taller line over a paragraph without a drop
// cap (a heading in a bolder face), stay with the text; the drop cap stays with
// the paragraph it opens.
TEST_F(ResultCreator, ALineInOtherTypeOverADropCapParagraphIsABlockOfItsOwn) {
    struct Case {
        const char* name;
        int height; // the text's lines are 30 high, 10 apart
        bool dropCap;
        bool cut;
    } cases[] = {
            {"byline in a sans face measuring taller", 34, true, true},
            {"byline a tenth smaller", 26, true, true},
            {"first line in the text's type", 31, true, false},
            {"taller line over a paragraph without a drop cap", 34, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParagraphArray group;
        group.Add(Paragraph(100, 1, c.height, 100, 900));
        const int top = group[0]->bottom + 10;
        // Three lines beside a drop cap three lines tall, then the paragraph runs on across the column.
        CParagraphDocumentModelObject* story = models.Keep(CParagraphDocumentModelObject::Create(1, 0));
        for (int i = 0; i < 6; i++) {
            story->AddLine(models.Line(words, top + 40 * i, top + 40 * i + 30, {i < 3 ? 200 : 100, 1000}));
        }
        OxObj::CArray<CImageObject*> letters;
        letters.Add(words.Add(100, top, 180, top + 110));
        std::unique_ptr<CDropCapDocumentModelObject> dropCap(CDropCapDocumentModelObject::Create(letters));
        if (c.dropCap) {
            story->SetDropCap(dropCap.get());
        }
        story->Finish(false);
        group.Add(story);
        CDocumentAnalysisResult result;
        AddParagraphTextBlocks(group, MeasureParagraphs(group), 0, page, objects, result);
        ASSERT_EQ(result.GetBlockCount(), c.cut ? 2 : 1);
        const auto text = result.GetBlock(result.GetBlockCount() - 1)->GetRect();
        EXPECT_LE(text.Left, 100);
        EXPECT_LE(text.Top, top);
        if (c.cut) {
            EXPECT_LT(result.GetBlock(0)->GetRect().Bottom, top);
            EXPECT_GT(text.Top, group[0]->bottom);
        }
    }
}

TEST_F(ResultCreator, InvertedParagraphsAreCutFromTheirNeighbours) {
    CParagraphArray group;
    group.Add(Body(100, 2));
    group.Add(Body(180, 2));
    group.Add(Body(260, 2));
    for (CLineDocumentModelObject* line : group[2]->Lines()) {
        line->SetLightOnDark(true);
    }
    group[2]->SetLightOnDark(true);
    const CGroupMeasures measures = MeasureParagraphs(group);
    OxObj::CArray<int> cuts;
    SplitParagraphsIntoRuns(group, measures, objects, cuts);
    ASSERT_EQ(cuts.Size(), 3);
    EXPECT_EQ(cuts[1], 2);

    CDocumentAnalysisResult result;
    AddParagraphTextBlocks(group, measures, 0, page, objects, result);
    ASSERT_EQ(result.GetBlockCount(), 2);
    EXPECT_FALSE(static_cast<const CFoundTextBlock*>(result.GetBlock(0))->IsInverted());
    EXPECT_TRUE(static_cast<const CFoundTextBlock*>(result.GetBlock(1))->IsInverted());
}

TEST_F(ResultCreator, TableBlocksFollowTheirCaptionsInReadingOrder) {
    const CRectangularArea tableRect(100, 400, 1000, 900);
    OxObj::CPtr<CTableModelStructure> structure(new CTestTableStructure(tableRect, 0x1));
    CTableDocumentModelObject* table = models.Keep(CTableDocumentModelObject::Create(structure.Get(), CQuality(700)));
    CParagraphArray header;
    header.Add(Body(300, 1));
    CParagraphArray right;
    right.Add(Body(500, 2, 1100, 1500));
    CParagraphArray footer;
    footer.Add(Body(1000, 1));
    table->SetHeaderParagraphs(header);
    table->SetRightCaptions(right);
    table->SetFooterParagraphs(footer);
    table->Finish();
    EXPECT_EQ(table->Quality(), 700);
    EXPECT_EQ(table->Rect(), CRectangularArea(100, 300, 1500, 1030));

    CDocumentAnalysisResultCreator creator(objects);
    const Rgn::CRegion region(OxObj::CRect(50, 250, 1600, 1100));
    creator.AddModelObject(table, region);
    const OxObj::CPtr<CDocumentAnalysisResult> result = creator.GetResult();
    EXPECT_EQ(TextTypesOf(*result), (std::vector<int>{1, -10 - FBK_Table, 4, 2}));
    // The ruled left side keeps the table's edge; the others may grow by 3/2 points.
    const CFoundTableBlock* block = static_cast<const CFoundTableBlock*>(result->GetBlock(1));
    EXPECT_EQ(block->GetRect().Left, 100);
    EXPECT_EQ(block->GetRect().Top, 394);
    EXPECT_EQ(block->GetRect().Right, 1006);
    EXPECT_EQ(block->GetCellCount(), 1);
}

TEST_F(ResultCreator, PicturesBarcodesAndRunningTitles) {
    // A picture reaching outside the region stays whole; its inner line is a type 7 block.
    OxObj::CArray<CLineDocumentModelObject*> inner;
    inner.Add(models.Line(words, 150, 180, {150, 300}));
    CPictureDocumentModelObject* picture = models.Keep(CPictureDocumentModelObject::Create(
            Rgn::CRegion(OxObj::CRect(100, 100, 600, 500)), CQuality(900), {}, inner));
    picture->Finish();
    CTestBarcode* barcode = new CTestBarcode();
    OxObj::CPtr<CLocatedBarcode> barcodeHolder(barcode);
    CBarcodeDocumentModelObject* barcodeObject =
            models.Keep(CBarcodeDocumentModelObject::Create(CRectangularArea(700, 100, 900, 160), barcode));
    barcodeObject->UpdateRect();
    // A running title of two separate lines is one block.
    CRunningTitleDocumentModelObject* title =
            models.Keep(CRunningTitleDocumentModelObject::Create(CRectangularArea(100, 10, 1900, 60)));
    title->Lines().Add(models.Line(words, 10, 30, {100, 300}));
    title->Lines().Add(models.Line(words, 10, 30, {1500, 1900}));
    title->SetSecondaryQuality(CQuality(600));

    CDocumentAnalysisResultCreator creator(objects);
    creator.AddModelObject(title, page);
    creator.AddModelObject(picture, Rgn::CRegion(OxObj::CRect(200, 200, 400, 400)));
    creator.AddModelObject(barcodeObject, page);
    const OxObj::CPtr<CDocumentAnalysisResult> result = creator.GetResult();
    EXPECT_EQ(TextTypesOf(*result), (std::vector<int>{5, -10 - FBK_Picture, 7, -10 - FBK_Barcode}));
    const CFoundTextBlock* titleBlock = static_cast<const CFoundTextBlock*>(result->GetBlock(0));
    EXPECT_EQ(titleBlock->GetQuality(), 600);
    EXPECT_TRUE(result->GetBlock(1)->GetRegion().IsEqual(Rgn::CRegion(OxObj::CRect(100, 100, 600, 500))));
    const CFoundBarcodeBlock* barcodeBlock = static_cast<const CFoundBarcodeBlock*>(result->GetBlock(3));
    EXPECT_EQ(barcodeBlock->GetRect().ToRect(), OxObj::CRect(700, 100, 900, 160));
    EXPECT_EQ(barcodeBlock->GetBarcodeText(), barcode->GetBarcodeText());

    // A nested result's blocks follow.
    CDocumentAnalysisResultCreator outer(objects);
    outer.AddModelObject(Body(1000, 1), page);
    outer.PassResult(result);
    EXPECT_EQ(outer.GetResult()->GetBlockCount(), 5);
}

TEST_F(ResultCreator, AColumnKeepsTheOrderOfItsChildren) {
    // Paragraph, paragraph, table, paragraph: one group of two shaped together (apart
    // by white space, so two blocks), the table, one group of one.
    OxObj::CPtr<CTableModelStructure> structure(new CTestTableStructure(CRectangularArea(100, 800, 1000, 1200), 0));
    CTableDocumentModelObject* table = models.Keep(CTableDocumentModelObject::Create(structure.Get(), CQuality(700)));
    table->Finish();
    std::unique_ptr<CTextColumnDocumentModelObject> column(CTextColumnDocumentModelObject::Create());
    OxObj::CArray<CDocumentModelObject*> children;
    children.Add(Body(100, 3));
    children.Add(Body(500, 2));
    children.Add(table);
    children.Add(Body(1300, 2));
    column->AddObjects(children);
    CDocumentAnalysisResultCreator creator(objects);
    EXPECT_EQ(InternalErrorSourceOf([&] { creator.AddModelObject(column.get(), page); }),
              "TextColumnDocumentModelObject");
    column->Finish();
    creator.AddModelObject(column.get(), page);
    EXPECT_EQ(TextTypesOf(*creator.GetResult()), (std::vector<int>{0, 0, -10 - FBK_Table, 0}));
}

// A column of lines beside a picture at its left edge and of lines under it, shaped as
// one group: the text block keeps off the picture (by the text margin, so that no sliver
// is left between the picture and the column's edge), and holds every line.
TEST_F(ResultCreator, TheTextOfAColumnKeepsOffTheColumnsPicture) {
    const OxObj::CRect pictureRect(104, 100, 500, 500);
    CPictureDocumentModelObject* picture = models.Keep(CPictureDocumentModelObject::Create(
            Rgn::CRegion(pictureRect), CQuality(900), {}, OxObj::CArray<CLineDocumentModelObject*>()));
    picture->Finish();
    std::unique_ptr<CTextColumnDocumentModelObject> column(CTextColumnDocumentModelObject::Create());
    OxObj::CArray<CDocumentModelObject*> children;
    CParagraphDocumentModelObject* beside = Body(100, 10, 540, 1000);
    CParagraphDocumentModelObject* below = Body(500, 3);
    children.Add(picture);
    children.Add(beside);
    children.Add(below);
    column->AddObjects(children);
    column->Finish();
    CDocumentAnalysisResultCreator creator(objects);
    creator.AddModelObject(column.get(), Rgn::CRegion(OxObj::CRect(98, 90, 1010, 700)));
    const OxObj::CPtr<CDocumentAnalysisResult> result = creator.GetResult();
    for (int i = 0; i < result->GetBlockCount(); i++) {
        const CFoundBlock* block = result->GetBlock(i);
        if (block->GetKind() != FBK_Text) {
            continue;
        }
        EXPECT_EQ(block->GetRegion().IntersectionAreaWithRect(pictureRect), 0) << "block " << i;
    }
    for (const CParagraphDocumentModelObject* paragraph : {beside, below}) {
        for (const CLineDocumentModelObject* line : paragraph->Lines()) {
            bool held = false;
            for (int i = 0; i < result->GetBlockCount(); i++) {
                const CFoundBlock* block = result->GetBlock(i);
                held = held || (block->GetKind() == FBK_Text && block->GetRegion().ContainsRect(line->Rect().ToRect()));
            }
            EXPECT_TRUE(held) << "the line at " << line->top;
        }
    }
}

TEST_F(ResultCreator, LinesAndDropCapsAreNotTopLevelObjects) {
    CDocumentAnalysisResultCreator creator(objects);
    CLineDocumentModelObject* line = models.Line(words, 10, 30, {100, 300});
    EXPECT_EQ(InternalErrorSourceOf([&] { creator.AddModelObject(line, page); }), "DocumentAnalysisResultCreator");
    EXPECT_EQ(InternalErrorSourceOf([&] { creator.AddModelObject(nullptr, page); }), "DocumentAnalysisResultCreator");
    EXPECT_EQ(InternalErrorSourceOf([] { GetCaptionTextType(4); }), "DocumentAnalysisResultCreator");
    EXPECT_EQ(creator.GetResult()->GetBlockCount(), 0);
}

// Two headlines on one row, lines 60 high, the left one's words from 100 to its end and
// the right one's from its start to 1400, over text in columns below (words of the given
// height from 300 down), the columns given as x extents.
TEST_F(ResultCreator, HeadlinesSideBySideOverColumnsOfTheirOwnAreBlocksOfTheirOwn) {
    struct Case {
        const char* name;
        int lines;
        int leftEnd;
        int rightStart;
        std::vector<std::pair<int, int>> columns;
        bool apart;
        int belowHeight = 30;
        int speck = 0; // where a speck of the scan stands in the first line (0: none)
    } cases[] = {
            {"two two-line headlines over two stories",
             2,
             700,
             860,
             {{100, 450}, {500, 760}, {820, 1100}, {1150, 1400}},
             true},
            {"one-line headlines", 1, 600, 860, {{100, 450}, {500, 760}, {820, 1100}, {1150, 1400}}, true},
            {"six-line headlines", 6, 700, 860, {{100, 450}, {500, 760}, {820, 1100}, {1150, 1400}}, true},
            {"white just wider than the type over the gutter", 2, 755, 825, {{100, 760}, {820, 1400}}, true},
            {"a spaced title over one column", 1, 700, 860, {{100, 1400}}, false},
            {"a word space narrower than the type over the gutter", 2, 765, 815, {{100, 770}, {810, 1400}}, false},
            {"no text under the right one", 2, 700, 860, {{100, 450}, {500, 760}}, false},
            {"a gutter far from the white", 2, 700, 860, {{100, 1200}, {1260, 1400}}, false},
            {"a table's rows over its next rows", 2, 700, 860, {{100, 700}, {860, 1400}}, false, 60},
            {"a speck of the scan in the white between them, away from the gutter under it",
             2,
             700,
             1000,
             {{100, 450}, {500, 880}, {940, 1200}, {1250, 1400}},
             true,
             30,
             890},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CExtractedImageObjects page;
        page.SetExtractionResolution(dpi);
        page.SetPageRect(CRectangularArea(0, 0, 2000, 3000));
        for (int row = 0; row < 5; row++) {
            for (const auto& [left, right] : c.columns) {
                const int top = 140 + 80 * c.lines + (c.belowHeight + 15) * row;
                page.Objects().AddLast(new CAnchorImageObject(CRectangularArea(left, top, right, top + c.belowHeight)));
            }
        }
        CParagraphArray group;
        for (int i = 0; i < c.lines; i++) {
            const int top = 100 + 80 * i;
            CLineDocumentModelObject* line = models.Line(words, top, top + 60,
                                                         {100, c.leftEnd - 200, c.leftEnd - 170, c.leftEnd,
                                                          c.rightStart, c.rightStart + 250, c.rightStart + 280, 1400});
            if (i == 0 && c.speck > 0) {
                line->AddWord(words.Add(c.speck, top + 30, c.speck + 6, top + 36));
                line->Finish(CLineRatingOptions());
            }
            group.Add(models.Paragraph({line}));
        }
        CDocumentAnalysisResult result;
        AddParagraphTextBlocks(group, MeasureParagraphs(group), 0, this->page, page, result);
        ASSERT_EQ(result.GetBlockCount(), c.apart ? 2 : 1);
        if (c.apart) {
            EXPECT_LE(result.GetBlock(0)->GetRect().Right, c.rightStart);
            EXPECT_GE(result.GetBlock(1)->GetRect().Left, c.leftEnd);
        }
    }
}

// An area laid out on its own may hold lines whose words reach past it: a headline
// side by side with another whose words all lie outside the area, if only just, holds
// no block of it, and one inside is still a block of its own.
TEST_F(ResultCreator, AHeadlineSideBySideOutsideTheAreaIsLeftOut) {
    CExtractedImageObjects page;
    page.SetExtractionResolution(dpi);
    page.SetPageRect(CRectangularArea(0, 0, 2000, 3000));
    for (int row = 0; row < 5; row++) {
        for (const auto& [left, right] : {std::pair(100, 450), {500, 760}, {820, 1100}, {1150, 1400}}) {
            const int top = 300 + 45 * row;
            page.Objects().AddLast(new CAnchorImageObject(CRectangularArea(left, top, right, top + 30)));
        }
    }
    // The left headline's words run from 100 to 700, the right one's from 860 to 1400.
    CParagraphArray group;
    group.Add(models.Paragraph({models.Line(words, 100, 160, {100, 500, 530, 700, 860, 1110, 1140, 1400})}));
    const struct Case {
        const char* name;
        int areaLeft;
        int blocks;
    } cases[] = {
            {"the right headline inside", 800, 1},
            {"both outside, the right one within a margin of the area", 1400 + TextRegionMargin(dpi) / 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rgn::CRegion area(OxObj::CRect(c.areaLeft, 0, 2000, 3000));
        CDocumentAnalysisResult result;
        EXPECT_EQ(InternalErrorSourceOf(
                          [&] { AddParagraphTextBlocks(group, MeasureParagraphs(group), 0, area, page, result); }),
                  "");
        ASSERT_EQ(result.GetBlockCount(), c.blocks);
        for (int i = 0; i < c.blocks; i++) {
            EXPECT_GE(result.GetBlock(i)->GetRect().Left, c.areaLeft);
        }
    }
}
// Paragraphs apart in one group, an area laid out on its own holding the first one: the
// second, outside the area if only just, holds no block of it.
TEST_F(ResultCreator, AParagraphOutsideTheAreaIsLeftOut) {
    CParagraphArray group;
    group.Add(Body(100, 3));
    group.Add(Body(group[0]->bottom + 200, 3));
    for (const int bottom : {group[0]->bottom + 100, group[1]->top - TextRegionMargin(dpi) / 2}) {
        SCOPED_TRACE(bottom);
        const Rgn::CRegion area(OxObj::CRect(0, 0, 2000, bottom));
        CDocumentAnalysisResult result;
        EXPECT_EQ(InternalErrorSourceOf(
                          [&] { AddParagraphTextBlocks(group, MeasureParagraphs(group), 0, area, objects, result); }),
                  "");
        ASSERT_EQ(result.GetBlockCount(), 1);
        EXPECT_LE(result.GetBlock(0)->GetRect().Bottom, bottom);
    }
}
