/*
 * Checks when neighbouring items of a business letter are merged into one body. A fixture stacks
 * paragraphs and loose lines in a list, lets the builder merge that list in place, and returns the
 * rectangles of the items that are left, so the number of rectangles tells what was joined. The
 * tests vary the length of the body, a block in the rows between two items, and an overlap of the
 * items. Items have to be added before Merge is called.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Stages/Paragraphs/BusinessLetterBodyBuilder.h"
#include "Stages/Paragraphs/ParagraphRatings.h"
#include "Tests/ModelObjectFixtures.h"

namespace {

// Paragraph lines of text height 20 every 30 pixels, from left 100 to right 900.
class CLetterItems {
public:
    CLetterItems() { InstallParagraphRatings(); }
    // The items are built from paragraphs and lines kept in `objects`. A destructor body runs
    // before the members are destroyed, so the items go while those are still alive.
    ~CLetterItems() { items.DeleteAll(); }

    // A body paragraph of n lines starting at top.
    void Paragraph(int top, int lineCount) {
        OxObj::CArray<CLineDocumentModelObject*> lines;
        CParagraphDocumentModelObject* paragraph = objects.Keep(CParagraphDocumentModelObject::Create(1, 0));
        for (int i = 0; i < lineCount; i++) {
            paragraph->AddLine(Line(top + 30 * i));
        }
        paragraph->Finish(false);
        items.AddLast(new CBusinessLetterBodyObject(*paragraph));
    }
    // A loose line whose text height matches the paragraphs' line step of 30.
    void LooseLine(int top) {
        items.AddLast(new CBusinessLetterBodyObject(*objects.Line(words, top, top + 28, {100, 500, 510, 900}), false));
    }

    // The builder changes `items` itself, so a second call would start from the merged list. The
    // result holds rectangle copies, one for each remaining item in list order.
    std::vector<CRectangularArea> Merge(const OxObj::CArray<CRectangularArea>& blocks = {}) {
        CBusinessLetterBodyBuilder builder(items, blocks);
        builder.MergeAll();
        std::vector<CRectangularArea> rects;
        for (const CBusinessLetterBodyObject* item = items.First(); item != nullptr;
             item = OxObj::CList<CBusinessLetterBodyObject>::Next(item)) {
            rects.push_back(*item);
        }
        return rects;
    }

    OxObj::CList<CBusinessLetterBodyObject> items;

private:
    CTestWords words;
    CTestModelObjects objects;

    CLineDocumentModelObject* Line(int top) { return objects.Line(words, top, top + 20, {100, 500, 510, 900}); }
};

} // namespace

TEST(BusinessLetterBody, ALooseLineJoinsOnlyABodyOfMoreThanFourLines) {
    for (int bodyLines : {4, 5}) {
        SCOPED_TRACE(bodyLines);
        CLetterItems letter;
        letter.Paragraph(100, bodyLines);
        // The line starts 10 pixels below the body in both cases: four lines end at 210 with the
        // loose line at 220, five end at 240 with it at 250. Only the line count can therefore
        // change the outcome.
        letter.LooseLine(100 + 30 * bodyLines);
        EXPECT_EQ(letter.Merge().size(), bodyLines == 5 ? 1u : 2u);
    }
}

TEST(BusinessLetterBody, ABlockAnywhereInTheGapKeepsItemsApart) {
    CLetterItems letter;
    letter.Paragraph(100, 3);
    letter.Paragraph(220, 3);
    // Far to the right of both items, but within the gap's rows 180..220.
    OxObj::CArray<CRectangularArea> blocks;
    blocks.Add(CRectangularArea(1500, 190, 1600, 200));
    EXPECT_EQ(letter.Merge(blocks).size(), 2u);

    CLetterItems unblocked;
    unblocked.Paragraph(100, 3);
    unblocked.Paragraph(220, 3);
    const std::vector<CRectangularArea> merged = unblocked.Merge();
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0], CRectangularArea(100, 100, 900, 300));
}

TEST(BusinessLetterBody, OverlappingItemsAreNeverBlocked) {
    CLetterItems letter;
    letter.Paragraph(100, 3);
    letter.Paragraph(150, 3);
    OxObj::CArray<CRectangularArea> blocks;
    blocks.Add(CRectangularArea(1500, 100, 1600, 300));
    // The items cover rows 100..180 and 150..230, so there is no gap for a block to stand in, even
    // though this one spans the rows of both.
    EXPECT_EQ(letter.Merge(blocks).size(), 1u);
}
