/*
 * Checks how ruled lines are found and tied to text: vertical rules running down an area,
 * horizontal rules that belong to a text line, and the stages that fill a page's separator and
 * word lists. The finder and relation tests place rectangles by hand, so every gap and length is
 * exact; the stage tests draw pixels and send them through extraction. Rules and words come from
 * two shared builders, and small page structs hold the lists that the tested classes read. The
 * stage tests depend on order: separators are extracted and removed from the image before words
 * are built from what remains.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Extraction/RLSAExtractor.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Stages/Separators/CompoundVerticalSeparatorFinder.h"
#include "Stages/Separators/SeparatorLineRelation.h"
#include "Stages/Separators/SeparatorStages.h"
#include "Tests/RulePages.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

// The region is the whole rectangle, so the rule is a solid bar, and the quality of 1024 is the
// same for every rule, which leaves geometry and orientation as the only differences between
// cases. The returned pointer refers to the object in the list; nothing here deletes it
// separately.
CBlackSeparatorImageObject* AddRule(CImageObjectList& list, const CRectangularArea& rect, bool vertical) {
    CBlackSeparatorImageObject* separator = new CBlackSeparatorImageObject();
    separator->SetRect(rect);
    separator->SetRegion(Rgn::CRegion(rect.ToRect()));
    separator->SetQuality(1024);
    separator->SetFlags(vertical ? ImageObjectVerticalFlag : 0);
    list.AddLast(separator);
    return separator;
}

// The class mask is what gives a word its letter quality, so a test can make a word of good or
// poor text without changing its rectangle. The fill-in line test relies on this.
CSimpleImageObject* AddWord(CImageObjectList& list, const CRectangularArea& rect,
                            std::uint32_t classMask = ClassLevel3Mask) {
    CSimpleImageObject* word = new CSimpleImageObject();
    word->SetRect(rect);
    word->ClassBitsForUpdate().Assign(classMask);
    list.AddLast(word);
    return word;
}

// A page of 400 by 1000 whose typical letter height of 20 is the m that the gap and width limits
// in these tests are measured in.
struct CPage {
    CPage() {
        objects.SetExtractionResolution(300);
        objects.SetPageRect(CRectangularArea(0, 0, 400, 1000));
        objects.SetTypicalLetterHeight(20);
    }
    // Searches the whole page rectangle and copies the result into a standard vector, so that
    // tests can compare it directly with an expected list, an empty one included.
    std::vector<CRectangularArea> Find() {
        OxObj::CArray<CRectangularArea> found;
        CCompoundVerticalSeparatorFinder(objects, CRectangularArea(0, 0, 400, 1000)).Find(found);
        return std::vector<CRectangularArea>(found.Ptr(), found.Ptr() + found.Size());
    }
    CExtractedImageObjects objects;
};

using TRects = std::vector<CRectangularArea>;

} // namespace

TEST(CompoundVerticalSeparatorFinder, FullRuleAndRuleInPieces) {
    CPage full;
    AddRule(full.objects.BlackSeparators(), CRectangularArea(200, 0, 203, 1000), true);
    // The crossing horizontal rule sits in the same list; it must neither be reported nor cut the
    // vertical one.
    AddRule(full.objects.BlackSeparators(), CRectangularArea(0, 500, 400, 503), false);
    EXPECT_EQ(full.Find(), TRects{CRectangularArea(200, 0, 203, 1000)});

    // Pieces 2m apart join; 4m apart they stay apart, each too short for the area.
    CPage near;
    // The gap is 420 - 380 = 40, which is 2 * 20. The joined rule spans 800 of the area's 1000
    // rows and is long enough, with the gap counted in its height.
    AddRule(near.objects.BlackSeparators(), CRectangularArea(200, 0, 203, 380), true);
    AddRule(near.objects.BlackSeparators(), CRectangularArea(200, 420, 203, 800), true);
    EXPECT_EQ(near.Find(), TRects{CRectangularArea(200, 0, 203, 800)});
    CPage far;
    // Here the gap is 460 - 380 = 80, or 4 * 20, so pieces of 380 and 340 rows are judged
    // separately and neither is reported.
    AddRule(far.objects.BlackSeparators(), CRectangularArea(200, 0, 203, 380), true);
    AddRule(far.objects.BlackSeparators(), CRectangularArea(200, 460, 203, 800), true);
    EXPECT_TRUE(far.Find().empty());

    CPage none;
    AddRule(none.objects.BlackSeparators(), CRectangularArea(0, 500, 400, 503), false);
    EXPECT_TRUE(none.Find().empty());
}

// Small marks continue a short rule down the area; marks wider than m, or carrying the
// word builder's mark, never do.
TEST(CompoundVerticalSeparatorFinder, MarksContinueARule) {
    CPage dots;
    AddRule(dots.objects.BlackSeparators(), CRectangularArea(200, 0, 203, 300), true);
    // Seventeen marks, from y = 340 to y = 980. The first lies 40 below the rule and the others 34
    // below their predecessor, all within the 2m that joins. The result is the union of rule and
    // marks: as wide as the marks, 199 to 205, and ending at 980 + 6 = 986.
    for (int y = 340; y < 1000; y += 40) {
        AddWord(dots.objects.Objects(), CRectangularArea(199, y, 205, y + 6));
    }
    EXPECT_EQ(dots.Find(), TRects{CRectangularArea(199, 0, 205, 986)});

    // The rule alone covers 700 of 1000 rows, which is too short, so it is found only if the mark
    // 20 pixels below it is accepted. A width of 13 is within m = 20 and widens the result to
    // 195..208; 21 is over it and leaves nothing to report.
    for (const int width : {13, 21}) {
        SCOPED_TRACE(width);
        CPage page;
        AddRule(page.objects.BlackSeparators(), CRectangularArea(200, 0, 203, 700), true);
        AddWord(page.objects.Objects(), CRectangularArea(195, 720, 195 + width, 1000));
        EXPECT_EQ(page.Find(), width <= 20 ? TRects{CRectangularArea(195, 0, 208, 1000)} : TRects{});
    }

    // The mark is 7 wide and 20 below the rule, so its size and distance would let it continue the
    // rule; the flag is the only thing that rules it out.
    CPage marked;
    AddRule(marked.objects.BlackSeparators(), CRectangularArea(200, 0, 203, 700), true);
    AddWord(marked.objects.Objects(), CRectangularArea(198, 720, 205, 1000))->SetFlags(0x1);
    EXPECT_TRUE(marked.Find().empty());
}

namespace {

// Keeps the two sources of rules apart: those in the page objects are the surroundings that the
// relation is constructed with, while those in the separate rules list are the candidates a test
// passes in.
struct CRelationPage {
    CRelationPage() { objects.SetPageRect(CRectangularArea(0, 0, 1000, 1000)); }
    CExtractedImageObjects objects;
    CImageObjectList words;
    // Points to words that are held in the list above; the array only gathers them as the content
    // of a line.
    OxObj::CArray<CImageObject*> lineWords;
    CImageObjectList rules;

    // Passes the address of the shared word array, so each line made from one page has the same
    // words and differs only in its upper and lower bounds. The page must outlive the lines.
    CModelTextLine Line(int upper, int lower) const { return CModelTextLine{upper, lower, &lineWords}; }
    void Word(const CRectangularArea& rect, std::uint32_t mask = ClassLevel3Mask) {
        lineWords.Add(AddWord(words, rect, mask));
    }
};

} // namespace

// An underline one pixel below the baseline of a line 21 pixels high is related; 8
// pixels above the baseline it is not, and a rule shorter than three line heights is not.
TEST(SeparatorLineRelation, UnderlineOfAModelLine) {
    CRelationPage page;
    page.Word(CRectangularArea(100, 100, 200, 121));
    page.Word(CRectangularArea(220, 100, 500, 121));
    CSeparatorLineRelation relation(page.objects);
    const CModelTextLine line = page.Line(100, 121);
    EXPECT_TRUE(relation.IsRelated(*AddRule(page.rules, CRectangularArea(100, 122, 500, 124), false), line));
    EXPECT_FALSE(relation.IsRelated(*AddRule(page.rules, CRectangularArea(100, 113, 500, 115), false), line));
    // 60 pixels long, just under three line heights of 3 * 21 = 63, though its distance from the
    // baseline is the accepted one.
    EXPECT_FALSE(relation.IsRelated(*AddRule(page.rules, CRectangularArea(100, 122, 160, 124), false), line));

    // The walk passes lines above the rule and stops at the first line below its top.
    OxObj::CArray<CModelTextLine> lines;
    lines.Add(page.Line(40, 61));
    lines.Add(line);
    // First() is the underline at 122, because it was added before the two rejected rules. The
    // line at 40..61 lies above it and is passed over, so the answer is index 1.
    EXPECT_EQ(relation.FindRelatedLine(*page.rules.First(), lines), 1);
    OxObj::CArray<CModelTextLine> below;
    // The related line is still in the array, but behind one that starts at 200, below the rule's
    // top at 122. The walk ends there, so lines have to be given from top to bottom.
    below.Add(page.Line(200, 221));
    below.Add(line);
    EXPECT_EQ(relation.FindRelatedLine(*page.rules.First(), below), -1);
}

// A rule that touches a vertical rule is never related while the test is on.
TEST(SeparatorLineRelation, VerticalNeighbourBlocksRelation) {
    CRelationPage page;
    page.Word(CRectangularArea(100, 100, 500, 121));
    // Stands 2 pixels right of the rule's end at 500 and spans its height. It has to be in the
    // page objects, since that is the list the relation can see.
    AddRule(page.objects.BlackSeparators(), CRectangularArea(502, 50, 505, 300), true);
    CSeparatorLineRelation relation(page.objects);
    const CImageObject& rule = *AddRule(page.rules, CRectangularArea(100, 122, 500, 124), false);
    EXPECT_FALSE(relation.IsRelated(rule, page.Line(100, 121)));
    // With the test off, the same rule and line are related, which shows that the vertical
    // neighbour alone caused the refusal.
    relation.verticalNeighbourTest = false;
    EXPECT_TRUE(relation.IsRelated(rule, page.Line(100, 121)));
}

// A label followed 10 pixels after its end by a rule of 80 pixels is a fill-in line;
// with another word before the label, or a label of low text quality, it is not.
TEST(SeparatorLineRelation, FillInLineThroughAdjacency) {
    struct CCase {
        bool wordBefore;
        std::uint32_t labelMask;
        bool related;
    } cases[] = {{false, ClassLevel3Mask, true}, {true, ClassLevel3Mask, false}, {false, ClassBit14, false}};
    for (const CCase& c : cases) {
        CRelationPage page;
        if (c.wordBefore) {
            page.Word(CRectangularArea(20, 100, 90, 120));
        }
        page.Word(CRectangularArea(100, 100, 160, 120), c.labelMask);
        // Confirms that the masks put the label on the intended side of the quality limit of 341;
        // otherwise the third case could pass for the wrong reason. The label is the last word
        // added, hence the index.
        ASSERT_EQ(static_cast<CSimpleImageObject*>(page.lineWords[page.lineWords.Size() - 1])->GetLetterQuality() > 341,
                  c.labelMask == ClassLevel3Mask);
        CSeparatorLineRelation relation(page.objects);
        const CImageObject& rule = *AddRule(page.rules, CRectangularArea(170, 120, 250, 122), false);
        EXPECT_EQ(relation.IsRelated(rule, page.Line(100, 120)), c.related);
    }
}

TEST(SeparatorLineRelation, SeparatorOfAnImageLine) {
    CRelationPage page;
    CImageObjectList lines;
    CLineImageObject& line = *CLineImageObject::Create();
    lines.AddLast(&line);
    line.SetRect(CRectangularArea(100, 100, 500, 121));
    line.Words.Add(AddWord(page.words, CRectangularArea(100, 100, 200, 121)));
    line.Words.Add(AddWord(page.words, CRectangularArea(220, 100, 500, 121)));
    CSeparatorLineRelation relation(page.objects);
    AddRule(page.rules, CRectangularArea(100, 300, 500, 302), false); // far below
    CImageObject* underline = AddRule(page.rules, CRectangularArea(104, 122, 496, 124), false);
    // The rule 179 pixels below the line comes first in the list, so the search has to go past an
    // unrelated rule rather than give up on it. The underline may also be 4 pixels short of the
    // line at both ends.
    EXPECT_EQ(relation.FindRelatedSeparator(line, page.rules), underline);
    EXPECT_EQ(relation.FindRelatedSeparatorOrAdjacent(line, page.rules), underline);

    // A rule right after a label word: only the adjacency form finds it.
    CRelationPage label;
    CLineImageObject& labelLine = *CLineImageObject::Create();
    lines.AddLast(&labelLine);
    labelLine.SetRect(CRectangularArea(100, 100, 160, 121));
    labelLine.Words.Add(AddWord(label.words, CRectangularArea(100, 100, 160, 121)));
    CSeparatorLineRelation labelRelation(label.objects);
    // Starts 10 pixels after the label's end at 160 and lies beside it, not under it, so the plain
    // search returns null.
    CImageObject* rule = AddRule(label.rules, CRectangularArea(170, 119, 300, 121), false);
    EXPECT_EQ(labelRelation.FindRelatedSeparator(labelLine, label.rules), nullptr);
    EXPECT_EQ(labelRelation.FindRelatedSeparatorOrAdjacent(labelLine, label.rules), rule);
}

// The stages fill the page's lists and mark them extracted; the page image without its
// rules keeps the letters.
TEST(SeparatorStages, FillAndMarkThePageLists) {
    CSyntheticPage drawing(1200, 600);
    drawing.FillRect(100, 300, 1100, 303);
    BoxWord(drawing, 150, 200, 5, 30, 40, 4, 6);
    CExtractedImageObjects objects;
    objects.SetExtractionResolution(300);
    objects.SetPageRect(CRectangularArea(0, 0, 1200, 600));
    OxObj::CPtr<CRLEImageBody> image = BodyOfPage(drawing);
    ExtractPageBlackSeparators(objects, image, CSeparatorStageOptions());
    EXPECT_TRUE(objects.BlackSeparators().IsFilled());
    ASSERT_EQ(objects.BlackSeparators().NumberOfChildren(), 1);
    EXPECT_EQ(objects.BlackSeparators().First()->Rect(), CRectangularArea(100, 300, 1100, 303));

    // Has to come before the components are collected, or the rule's pixels would enter the chain
    // from which words are built.
    RemovePageBlackSeparators(objects, image);
    CConnectedComponentList chain;
    CRLSAExtractor(image, 300, false).ExtractComponents(chain);
    BuildPageWords(objects, chain, true, CSeparatorStageOptions());
    EXPECT_TRUE(objects.Objects().IsFilled());
    // Five letters 30 wide with gaps of 6 merge into one word: 5 * 30 + 4 * 6 = 174, so it runs
    // from 150 to 324.
    ASSERT_EQ(objects.Objects().NumberOfChildren(), 1);
    EXPECT_EQ(objects.Objects().First()->Rect(), CRectangularArea(150, 200, 324, 240));
}

// Connected to the image-objects extractor, the stages fill the black separators and
// the words and mark them extracted; the letters on the rule do not lose their ink.
namespace {

// Connects the separator stages for one test and disconnects them on every exit.
struct CConnectedSeparatorStages {
    CConnectedSeparatorStages() { ConnectSeparatorStages(); }
    // Connections are made through a static call and would outlast the test. Doing this in the
    // destructor also covers an early return from a failed ASSERT. A further stage connected by
    // ConnectSeparatorStages needs an entry in this list too.
    ~CConnectedSeparatorStages() {
        for (const TExtractionStage stage :
             {ES_BlackSeparators, ES_SeparatorFilter, ES_DottedSeparators, ES_Words, ES_VerticalWords}) {
            CImageObjectsExtractor::ConnectStage(stage, nullptr);
        }
    }
};

} // namespace

TEST(SeparatorStages, ConnectedToTheImageObjectsExtractor) {
    RegisterGeneralImageObjectClassifiers();
    const CConnectedSeparatorStages connected;
    CSyntheticPage drawing(1200, 600);
    drawing.FillRect(100, 300, 1100, 303);
    BoxWord(drawing, 150, 200, 5, 30, 40, 4, 6);
    BoxWord(drawing, 400, 200, 3, 30, 40, 4, 6);
    CImageObjectsExtractor extractor(nullptr);
    extractor.ExtractBlackSeparators = true;
    extractor.ExtractObjects = true;
    OxObj::CPtr<CExtractedImageObjects> target(new CExtractedImageObjects());
    EXPECT_EQ(InternalErrorSourceOf([&] { extractor.Extract(BodyOfPage(drawing), 300, *target); }), "");
    EXPECT_TRUE(target->BlackSeparators().IsFilled());
    ASSERT_EQ(target->BlackSeparators().NumberOfChildren(), 1);
    EXPECT_EQ(target->BlackSeparators().First()->Rect(), CRectangularArea(100, 300, 1100, 303));
    EXPECT_TRUE(target->Objects().IsFilled());
    std::vector<CRectangularArea> words;
    for (const CImageObject* o = target->Objects().First(); o != nullptr; o = CImageObjectList::Next(o)) {
        words.push_back(o->Rect());
    }
    // Words are gathered from both lists because the test does not fix which one a word ends up
    // in, nor their order. The count of two then excludes leftovers such as a piece of the rule.
    for (const CImageObject* o = target->Noise().First(); o != nullptr; o = CImageObjectList::Next(o)) {
        words.push_back(o->Rect());
    }
    EXPECT_EQ(words.size(), 2u);
    EXPECT_NE(std::find(words.begin(), words.end(), CRectangularArea(150, 200, 324, 240)), words.end());
    EXPECT_NE(std::find(words.begin(), words.end(), CRectangularArea(400, 200, 502, 240)), words.end());
}
