/*
 * Runs merges on small document trees, and the correction of such trees by a list of supplied
 * objects. The trees are built from rectangles, and nodes are linked after they are placed in
 * their group. A merge moves or removes nodes in place, so the tests look at child counts,
 * rectangles and surviving pointers afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/Types/GlobalContext.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Models/Legacy/DocumentCorrectorByXObjects.h"
#include "Models/Legacy/LinkMerger.h"
#include "Models/Legacy/SeparatedByDotsMerger.h"

namespace {

using LA7::CDocumentObject;

constexpr std::uint32_t WordClass = 0x1000;
constexpr std::uint32_t SuppliedBit = 0x40000000;

CDocumentObject* Fragment(const CRectangularArea& rect, std::uint32_t classBits = WordClass) {
    // The node is made from a temporary that dies on return, so the class bits have to be set
    // before the node is constructed from it.
    COldImageObject source(rect);
    source.ClassBitsForUpdate() = classBits;
    return new CDocumentObject(source);
}

// A text block of lines 30 high starting at top, pitch apart.
CDocumentObject* Block(int left, int right, int top, int lines, int pitch) {
    auto* block = new CDocumentObject(LA7::DOK_TextBlock);
    for (int i = 0; i < lines; i++) {
        block->AddChild(Fragment(CRectangularArea(left, top + pitch * i, right, top + pitch * i + 30)));
    }
    block->SetLineMeasures(30, pitch - 30);
    return block;
}

// Links a and b, b lying in direction d from a (and a in the opposite one from b).
void Link(CDocumentObject* a, CDocumentObject* b, int d) {
    // One link object is registered with both nodes, under opposite directions. Only left and
    // right work as d, because any value but LD_Right gives b LD_Right.
    auto* link = new LA7::CGraphLink(a, b);
    a->SetDirection(link, d);
    b->SetDirection(link, d == LA7::LD_Right ? LA7::LD_Left : LA7::LD_Right);
}

COldImageObject* Supplied(const CRectangularArea& rect, std::uint32_t classBits) {
    auto* object = new COldImageObject(rect);
    object->ClassBitsForUpdate() = classBits | SuppliedBit;
    return object;
}

CDocumentObject* Picture(const CRectangularArea& rect) {
    auto* picture = new CDocumentObject(LA7::DOK_Picture);
    picture->SetRect(rect);
    return picture;
}

std::vector<const CDocumentObject*> ChildrenOf(const CDocumentObject& node) {
    std::vector<const CDocumentObject*> children;
    for (const CDocumentObject* child = node.First(); child != nullptr; child = child->Next()) {
        children.push_back(child);
    }
    return children;
}

class LegacyMerges : public testing::Test {
protected:
    LegacyMerges() { LA7::CGlobalContext::Current().singDetFlag = false; }
    ~LegacyMerges() override { LA7::CGlobalContext::Reset(); }

    // Members are built in declaration order, so the 300 dpi context is in force before the
    // default parameters are made.
    LA7::CGlobalContextScope context{300};
    const CRectangularArea page{0, 0, 2400, 3000};
    const LA7::CLinkMergeParameters parameters;
};

} // namespace

TEST_F(LegacyMerges, LinkMergerTakesInANarrowNeighbourOnTheGroupsLines) {
    struct CCase {
        const char* what;
        CRectangularArea neighbour;
        std::uint32_t classBits;
        bool merged;
    };
    // The block's lines lie at 100 to 130, 145 to 175 and 190 to 220, from x 400. Each later case
    // changes one property of the first: class bits, height (90), distance (240 instead of 40) or
    // row. The last, at 132 to 162, misses the first line and overlaps the second by only 17 of
    // 30.
    const CCase cases[] = {
            {"a number left of the first line", {300, 100, 360, 130}, WordClass, true},
            {"light on dark", {300, 100, 360, 130}, WordClass | 0x800000, false},
            {"three times the line height", {300, 100, 360, 190}, WordClass, false},
            {"farther than the reach", {100, 100, 160, 130}, WordClass, false},
            {"between the group's lines", {300, 132, 360, 162}, WordClass, false},
    };
    for (const CCase& c : cases) {
        CDocumentObject group(LA7::DOK_Group);
        CDocumentObject* block = Block(400, 1400, 100, 3, 45);
        CDocumentObject* neighbour = Fragment(c.neighbour, c.classBits);
        group.AddChild(block);
        group.AddChild(neighbour);
        Link(block, neighbour, LA7::LD_Left);
        LA7::CLinkMerger merger(page, parameters);
        merger.MergeAlongLinks(group);
        if (c.merged) {
            // The neighbour leaves the group and the block gains a fourth child, which pulls its
            // left edge from 400 to 300. Their link has to go too, or the block would stay tied to
            // something it has absorbed.
            ASSERT_EQ(group.NumberOfChildren(), 1) << c.what;
            EXPECT_EQ(block->NumberOfChildren(), 4) << c.what;
            EXPECT_EQ(block->left, 300) << c.what;
            EXPECT_EQ(block->LinkCount(), 0) << c.what;
        } else {
            EXPECT_EQ(group.NumberOfChildren(), 2) << c.what;
            EXPECT_EQ(block->NumberOfChildren(), 3) << c.what;
        }
    }
}

TEST_F(LegacyMerges, LinkMergerStopsAtAPictureBetween) {
    for (const bool withPicture : {false, true}) {
        CDocumentObject group(LA7::DOK_Group);
        CDocumentObject* block = Block(400, 1400, 100, 3, 45);
        CDocumentObject* neighbour = Fragment(CRectangularArea(250, 100, 310, 140));
        group.AddChild(block);
        group.AddChild(neighbour);
        if (withPicture) {
            // The picture fills x 320 to 390, between the neighbour's right edge at 310 and the
            // block's left edge at 400. It has no link, so the merger must find it by its place in
            // the group. Without it the gap of 90 is bridged.
            group.AddChild(Fragment(CRectangularArea(320, 90, 390, 200), 0x1));
        }
        Link(block, neighbour, LA7::LD_Left);
        LA7::CLinkMerger merger(page, parameters);
        merger.MergeAlongLinks(group);
        EXPECT_EQ(group.NumberOfChildren(), withPicture ? 3 : 1);
    }
}

TEST_F(LegacyMerges, MergedLeavesOfAGroupGoIntoTheTextBlockBesideThem) {
    CDocumentObject group(LA7::DOK_Group);
    auto* column = new CDocumentObject(LA7::DOK_Group);
    CDocumentObject* block = Block(400, 1400, 100, 3, 45);
    // The text block sits one level down, so the merge has to look inside the column for the block
    // whose line a leaf shares.
    column->AddChild(block);
    group.AddChild(column);
    auto* side = new CDocumentObject(LA7::DOK_TextBlock);
    side->AddChild(Fragment(CRectangularArea(300, 145, 360, 175)));
    side->AddChild(Fragment(CRectangularArea(300, 400, 360, 430)));
    group.AddChild(side);
    // The first argument is emptied into the second and leaves the group, so side must not be used
    // after this call.
    LA7::MergeIntoNeighbour(side, column);
    ASSERT_EQ(group.NumberOfChildren(), 1);
    // The leaf on the second line joins the text block; the one below every child
    // becomes a child of its own.
    EXPECT_EQ(block->NumberOfChildren(), 4);
    ASSERT_EQ(column->NumberOfChildren(), 2);
    EXPECT_EQ(column->Last()->Rect(), CRectangularArea(300, 400, 360, 430));
    EXPECT_EQ(column->Rect(), CRectangularArea(300, 100, 1400, 430));
}

TEST_F(LegacyMerges, RowRelations) {
    // The result is a code, not a measure: 0 below the line, 1 above it, 2 on its row, 3 for a
    // weaker overlap. Against 100 to 130, the span 105 to 135 shares 25 pixels and gives 2, while
    // 118 to 148 shares 12 and gives 3.
    const CRectangularArea line(0, 100, 100, 130);
    EXPECT_EQ(LA7::RowRelation(CRectangularArea(0, 105, 100, 135), line), 2);
    EXPECT_EQ(LA7::RowRelation(CRectangularArea(0, 118, 100, 148), line), 3);
    EXPECT_EQ(LA7::RowRelation(CRectangularArea(0, 40, 100, 70), line), 1);
    EXPECT_EQ(LA7::RowRelation(CRectangularArea(0, 160, 100, 190), line), 0);
}

namespace {

// A contents stack: entries on the left, a dotted rule with two dots per row, the
// page numbers on the right, rows 60 apart.
struct CContentsStack {
    CDocumentObject group{LA7::DOK_Group};
    CDocumentObject* entries;
    CDocumentObject* rule;
    CDocumentObject* numbers;

    // dotRows is separate from rows so that a rule can keep its full rectangle and class bits
    // while its dots are missing.
    CContentsStack(int rows, int dotRows) {
        entries = Block(100, 350, 100, rows, 60);
        numbers = Block(550, 650, 100, rows, 60);
        rule = Fragment(CRectangularArea(400, 110, 490, 60 * rows + 60), 0x8 | 0x40);
        for (int i = 0; i < dotRows; i++) {
            rule->AddLast(Fragment(CRectangularArea(400, 110 + 60 * i, 410, 120 + 60 * i), 0x40));
            rule->AddLast(Fragment(CRectangularArea(480, 110 + 60 * i, 490, 120 + 60 * i), 0x40));
        }
        group.AddChild(entries);
        group.AddChild(rule);
        group.AddChild(numbers);
        Link(rule, entries, LA7::LD_Left);
        Link(rule, numbers, LA7::LD_Right);
    }
};

} // namespace

TEST_F(LegacyMerges, DottedRuleJoinsEntriesAndNumbersIntoOneBlock) {
    CContentsStack stack(3, 3);
    // The right column is the node that survives. Entries and rule are merged into it, so those
    // two pointers of the stack must not be used afterwards.
    LA7::MergeDotSeparatedColumns(stack.group);
    ASSERT_EQ(ChildrenOf(stack.group), (std::vector<const CDocumentObject*>{stack.numbers}));
    EXPECT_EQ(stack.numbers->NumberOfChildren(), 3 + 6 + 3);
    // The left edge comes from the entries, the right edge from the numbers, and the bottom is 100
    // + 2 * 60 + 30 = 250.
    EXPECT_EQ(stack.numbers->Rect(), CRectangularArea(100, 100, 650, 250));
    EXPECT_EQ(stack.numbers->LinkCount(), 0);
}

TEST_F(LegacyMerges, DottedRuleMergesNothingWhenRowsOrDotsDoNotPairUp) {
    {
        // The third entry has no page number on its row.
        CContentsStack stack(4, 4);
        // Deleting a child has to unhook it from its parent as well. The first and last numbers
        // remain, so both columns still span the same height and only a comparison row by row
        // shows the hole.
        delete stack.numbers->First()->Next()->Next();
        EXPECT_FALSE(LA7::MergeAcrossDottedRule(*stack.rule));
        EXPECT_EQ(stack.group.NumberOfChildren(), 3);
    }
    {
        CContentsStack stack(3, 0);
        EXPECT_FALSE(LA7::MergeAcrossDottedRule(*stack.rule)) << "a rule without dots";
    }
    {
        // A second column on the left, within the nearest one's width of it: no single partner.
        CContentsStack stack(3, 3);
        // The entries end at 350 and are 250 wide. This column ends at 120, which is 230 short of
        // them, so it counts as a rival.
        CDocumentObject* other = Block(0, 120, 100, 3, 60);
        stack.group.AddChild(other);
        Link(stack.rule, other, LA7::LD_Left);
        EXPECT_FALSE(LA7::MergeAcrossDottedRule(*stack.rule));
    }
    {
        // Farther off than that, it is no rival.
        CContentsStack stack(3, 3);
        // This column ends at 30, which is 320 short of the entries' right edge and more than
        // their width of 250.
        CDocumentObject* far = Block(0, 30, 100, 3, 60);
        stack.group.AddChild(far);
        Link(stack.rule, far, LA7::LD_Left);
        EXPECT_TRUE(LA7::MergeAcrossDottedRule(*stack.rule));
    }
}

TEST_F(LegacyMerges, SuppliedWordsOutsideEveryBlockBecomeBlocks) {
    CDocumentObject root(LA7::DOK_Group);
    root.AddChild(Fragment(CRectangularArea(100, 100, 500, 130)));
    root.AddChild(Picture(CRectangularArea(100, 300, 500, 600)));
    CImageObjectList supplied;
    supplied.AddLast(Supplied(CRectangularArea(200, 400, 300, 430), WordClass)); // inside the picture
    supplied.AddLast(Supplied(CRectangularArea(500, 100, 600, 130), WordClass)); // touching the text's edge
    supplied.AddLast(Supplied(CRectangularArea(100, 130, 200, 160), 0x1));       // a supplied picture
    LA7::CDocumentCorrectorByXObjects corrector(supplied);
    // A shared edge is no overlap here: the word starting at x 500 is not covered by text ending
    // at 500. The word in the picture is covered and the supplied picture is not text, so the root
    // grows from two children to three.
    corrector.AddUncoveredTextObjects(root);
    ASSERT_EQ(root.NumberOfChildren(), 3);
    EXPECT_EQ(root.Last()->Rect(), CRectangularArea(500, 100, 600, 130));
    // The list keeps its three objects, so the tree has to get a node of its own rather than the
    // list's object.
    EXPECT_EQ(supplied.NumberOfChildren(), 3);
}

TEST_F(LegacyMerges, PicturesAreRebuiltFromConnectedPictureAreas) {
    CDocumentObject root(LA7::DOK_Group);
    root.AddChild(Fragment(CRectangularArea(100, 100, 900, 130)));
    CDocumentObject* first = Picture(CRectangularArea(100, 300, 400, 600));
    CDocumentObject* second = Picture(CRectangularArea(380, 500, 700, 800));
    second->AddLast(Fragment(CRectangularArea(400, 520, 500, 560), 0x1));
    root.AddChild(first);
    root.AddChild(second);
    CImageObjectList supplied;
    // A supplied picture joining the two pictures' area on the right, two free ones (one
    // beside the text, one below) and one overlapping the text by a pixel row.
    supplied.AddLast(Supplied(CRectangularArea(700, 700, 900, 800), 0x1));
    supplied.AddLast(Supplied(CRectangularArea(950, 129, 1100, 200), 0x1));
    supplied.AddLast(Supplied(CRectangularArea(100, 1000, 300, 1200), 0x1));
    supplied.AddLast(Supplied(CRectangularArea(100, 129, 300, 200), 0x1));
    LA7::CDocumentCorrectorByXObjects corrector(supplied);
    // The two pictures overlap at x 380 to 400, and the supplied one only shares the edge x 700
    // with the second, so touching is enough to connect picture areas. Against text, the single
    // shared pixel row from 129 to 130 is enough to refuse a picture.
    corrector.RebuildPictures(root);
    const std::vector<const CDocumentObject*> children = ChildrenOf(root);
    // The text, the first picture with the whole area (the second merged into it), a
    // new picture for the free area; the picture touching the text is not taken.
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[1], first);
    EXPECT_EQ(first->Rect(), CRectangularArea(100, 300, 900, 800));
    // The child is the part that belonged to the second picture; it has to move over when that
    // picture is merged away.
    EXPECT_EQ(first->NumberOfChildren(), 1);
    // The joined area leaves parts of its box empty, for example at (600, 400), so the box alone
    // does not describe it and the region has to keep the pieces.
    EXPECT_GE(first->RegionRects().GetSize(), 3);
    EXPECT_EQ(children[3]->Kind(), LA7::DOK_Picture);
    EXPECT_EQ(children[3]->Rect(), CRectangularArea(100, 1000, 300, 1200));
    EXPECT_EQ(children[2]->Kind(), LA7::DOK_Picture);
    EXPECT_EQ(children[2]->Rect(), CRectangularArea(950, 129, 1100, 200));
}
