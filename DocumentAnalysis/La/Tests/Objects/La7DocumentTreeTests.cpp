/*
 * Tests the LA7 document tree and the graph of links between its nodes. Links are checked from
 * both ends while they are created, moved to another node and removed together with a node.
 * Document objects are then built from paragraphs, tables and class bits, to see which kind, line
 * measures and table reference they take over. The last tests add children to a group, which
 * updates its averages and bounds, and split an object with a disconnected region into siblings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Legacy/La7/DocumentObject.h"
#include "Legacy/La7/ImagePar.h"
#include "Legacy/La7/LA7TableImageObject.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

using LA7::CDocumentObject;
using LA7::CGraphLink;
using LA7::CGraphNode;

// Every link is seen from both of its nodes: the other node of a link of a links back.
void ExpectSymmetric(const std::vector<CDocumentObject*>& nodes) {
    for (const CDocumentObject* node : nodes) {
        for (const CGraphLink* link = node->FirstLink(); link != nullptr; link = node->NextLink(link)) {
            const CGraphNode* other = node->OtherNode(link);
            // A fatal assertion leaves this helper but not the calling test; here it keeps a null
            // node from being used in the next two checks.
            ASSERT_NE(other, nullptr);
            EXPECT_NE(other, node);
            EXPECT_EQ(other->OtherNode(link), node);
        }
    }
}

std::vector<const CGraphNode*> NeighboursOf(const CGraphNode& node) {
    std::vector<const CGraphNode*> neighbours;
    // Neighbours come in the order of the node's link list, and a node joined by two links appears
    // twice. The tests depend on both.
    for (const CGraphLink* link = node.FirstLink(); link != nullptr; link = node.NextLink(link)) {
        neighbours.push_back(node.OtherNode(link));
    }
    return neighbours;
}

class FakeTable : public OxObj::CFastObject {};

} // namespace

TEST(La7DocumentTree, LinksStaySymmetricThroughRetargetingAndDeletion) {
    auto a = std::make_unique<CDocumentObject>(LA7::DOK_TextBlock);
    auto b = std::make_unique<CDocumentObject>(LA7::DOK_TextBlock);
    auto c = std::make_unique<CDocumentObject>(LA7::DOK_Picture);
    // Held by a raw pointer because the test deletes this node itself while the others are still
    // linked.
    auto* d = new CDocumentObject(LA7::DOK_Other);
    auto* ab = new CGraphLink(a.get(), b.get());
    // Each end of a link has its own direction, so the two nodes can describe the same link as
    // below and above. An end that was not set reads as LD_Unset.
    a->SetDirection(ab, LA7::LD_Below);
    b->SetDirection(ab, LA7::LD_Above);
    new CGraphLink(b.get(), c.get());
    new CGraphLink(c.get(), a.get());
    new CGraphLink(d, a.get());
    ExpectSymmetric({a.get(), b.get(), c.get(), d});
    EXPECT_EQ(a->GetDirection(ab), LA7::LD_Below);
    EXPECT_EQ(b->GetDirection(ab), LA7::LD_Above);
    EXPECT_EQ(c->GetDirection(c->FirstLink()), LA7::LD_Unset);

    // b's links move to a; the link between the two is dropped, not made a self-link.
    LA7::RetargetLinks(b.get(), a.get());
    ExpectSymmetric({a.get(), b.get(), c.get(), d});
    EXPECT_EQ(b->LinkCount(), 0);
    // a keeps its links to c and d, and the one moved from b is added at the end. It also leads to
    // c, and the two parallel links are not merged.
    EXPECT_EQ(NeighboursOf(*a), (std::vector<const CGraphNode*>{c.get(), d, c.get()}));

    LA7::DeleteLinksTo(a.get(), c.get());
    // Both links to c go in one call.
    EXPECT_EQ(NeighboursOf(*a), (std::vector<const CGraphNode*>{d}));
    EXPECT_EQ(c->LinkCount(), 0);

    // Deleting a node removes its links from the other nodes' lists.
    delete d;
    EXPECT_EQ(a->LinkCount(), 0);
    ExpectSymmetric({a.get(), b.get(), c.get()});

    EXPECT_EQ(InternalErrorSourceOf([&] { CGraphLink self(a.get(), a.get()); }), "graph");
    // Declared after the nodes, so this link is destroyed before them. It joins b and c, and
    // asking a about it is an error because a is neither of its ends.
    CGraphLink bc(b.get(), c.get());
    EXPECT_EQ(InternalErrorSourceOf([&] { a->GetDirection(&bc); }), "graph");
    EXPECT_EQ(InternalErrorSourceOf([&] { a->MoveEnd(&bc, c.get()); }), "graph");
}

TEST(La7DocumentTree, KindsComeFromTheClassBitsInOrder) {
    struct Case {
        std::uint32_t bits;
        int kind;
    };
    // Pairs of bits show the precedence: 0x1000 wins over 0x40000, and 0x20000 wins over 0x1.
    const Case cases[] = {{0x200, LA7::DOK_TextFragment}, {0x1000 | 0x40000, LA7::DOK_TextFragment},
                          {0x40000, LA7::DOK_TextBlock},  {0x20000 | 0x1, LA7::DOK_Table},
                          {0x1, LA7::DOK_Picture},        {0x8, LA7::DOK_Other}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(CDocumentObject::KindOfClassBits(c.bits), c.kind);
    }
    COldImageObject plainTable(CRectangularArea(0, 0, 10, 10));
    plainTable.ClassBitsForUpdate() = 0x20000;
    // The table bit alone is not enough: a plain COldImageObject is refused, while the
    // CTableImageObject in the next test is accepted.
    EXPECT_EQ(InternalErrorSourceOf([&] { CDocumentObject object(plainTable); }), "DocumentObject");
}

TEST(La7DocumentTree, ObjectsTakeTheirSourcesMeasuresAndTables) {
    auto* line1 = new COldImageObject(CRectangularArea(0, 0, 100, 10));
    auto* line2 = new COldImageObject(CRectangularArea(0, 20, 100, 32));
    const LA7::CImageParagraph paragraph(line1, line2, 20);
    const CDocumentObject text(paragraph);
    EXPECT_EQ(text.Kind(), LA7::DOK_TextBlock);
    // The mean of the two line heights, 10 and 12. The spacing is the value passed to the
    // paragraph.
    EXPECT_EQ(text.LineHeight(), 11);
    EXPECT_EQ(text.LineSpacing(), 20);

    LA7::CTableImageObject table(CRectangularArea(0, 40, 100, 90));
    OxObj::CPtr<FakeTable> structure(new FakeTable);
    table.SetTable(structure.Get());
    {
        const CDocumentObject tableObject(table);
        EXPECT_EQ(tableObject.Kind(), LA7::DOK_Table);
        // A table has no text lines here and reports its full height, 90 - 40 = 50.
        EXPECT_EQ(tableObject.LineHeight(), 50);
        EXPECT_EQ(tableObject.Table(), structure.Get());
        const CDocumentObject attributes(tableObject);
        EXPECT_EQ(attributes.Table(), structure.Get());
        // Four references: the local pointer, the table image object, the document object and its
        // copy. The clone is made after this count.
        EXPECT_EQ(structure->GetReferenceCount(), 4);
        std::unique_ptr<CImageObject> clone(table.Clone(false));
        EXPECT_EQ(static_cast<LA7::CTableImageObject*>(clone.get())->GetTable(), structure.Get());
        EXPECT_EQ(clone->Rect(), table.Rect());
        // Clone(false) shares the table structure, whereas Clone(true) is refused for a table.
        EXPECT_EQ(InternalErrorSourceOf([&] { delete table.Clone(true); }), "LA7TableImageObject");
    }
    // The two document objects and the clone gave up their references at the end of the block,
    // leaving the local pointer and the table image object.
    EXPECT_EQ(structure->GetReferenceCount(), 2);
}

TEST(La7DocumentTree, GroupsAverageTheLineMeasuresOfTheirText) {
    CDocumentObject group(LA7::DOK_Group);
    auto* first = new CDocumentObject(LA7::DOK_TextBlock);
    first->SetRect(CRectangularArea(0, 0, 100, 10)); // area 1000
    first->SetLineMeasures(10, 20);
    group.AddChild(first);
    // p = q = 1000 (the child itself): (1000 x 10 + 0) / 2001.
    EXPECT_EQ(group.LineHeight(), 4);
    // Same weights as for the height: 1000 * 20 / 2001 = 9.99, cut to 9.
    EXPECT_EQ(group.LineSpacing(), 9);
    EXPECT_EQ(group.Rect(), first->Rect());

    auto* picture = new CDocumentObject(LA7::DOK_Picture);
    picture->SetRect(CRectangularArea(0, 50, 300, 300));
    picture->SetLineMeasures(250, 0);
    group.AddChild(picture);
    // A picture widens the group's rectangle, but its line height of 250 does not enter the
    // averages.
    EXPECT_EQ(group.LineHeight(), 4);
    EXPECT_EQ(group.LineSpacing(), 9);
    EXPECT_EQ(group.Rect(), CRectangularArea(0, 0, 300, 300));

    auto* fragment = new CDocumentObject(LA7::DOK_TextFragment);
    fragment->SetRect(CRectangularArea(0, 20, 50, 40)); // area 1000, q = 2000, p = 1000
    fragment->SetLineMeasures(20, 0);
    group.AddChild(fragment);
    // The weight q is the text area with the new child, 1000 + 1000, without the picture's 75000.
    // (20000 + 8000) / 3001 gives 9.
    EXPECT_EQ(group.LineHeight(), (1000 * 20 + 4 * 2000) / 3001);
    EXPECT_EQ(group.LineSpacing(), 9); // a fragment without spacing leaves it
}

TEST(La7DocumentTree, DisconnectedRegionsSplitIntoChainsBeforeTheObject) {
    CDocumentObject root(LA7::DOK_Group);
    auto* block = new CDocumentObject(LA7::DOK_TextBlock);
    // The block needs a parent, because the parts split off become its siblings.
    root.AddChild(block);
    // Rows touching and overlapping form a chain; a touch in x alone does not.
    block->RegionRects().Add(OxObj::CRect(0, 0, 100, 10));
    block->RegionRects().Add(OxObj::CRect(0, 10, 100, 20));
    // Meets the rectangle above at the corner (100, 20) without sharing any width, so it starts a
    // chain of its own.
    block->RegionRects().Add(OxObj::CRect(100, 20, 200, 30));
    block->RegionRects().Add(OxObj::CRect(100, 40, 200, 50));
    auto* upperChild = new CDocumentObject(LA7::DOK_TextFragment);
    upperChild->SetRect(CRectangularArea(0, 2, 50, 8));
    auto* lowerChild = new CDocumentObject(LA7::DOK_TextFragment);
    lowerChild->SetRect(CRectangularArea(100, 42, 150, 48));
    block->AddChild(upperChild);
    block->AddChild(lowerChild);
    // Three chains result. The first two become new nodes placed before the block, and the block
    // itself keeps the last chain.
    block->SplitDisconnected();

    std::vector<CRectangularArea> parts;
    for (const CDocumentObject* child = root.First(); child != nullptr; child = child->Next()) {
        parts.push_back(child->Rect());
    }
    EXPECT_EQ(parts, (std::vector<CRectangularArea>{{0, 0, 100, 20}, {100, 20, 200, 30}, {100, 40, 200, 50}}));
    // Children follow the chain that contains them: the upper one moves to the first new node and
    // the lower one stays with the block. New nodes take over the block's kind.
    EXPECT_EQ(root.First()->First(), upperChild);
    EXPECT_EQ(block->First(), lowerChild);
    EXPECT_EQ(block->Kind(), LA7::DOK_TextBlock);
    EXPECT_EQ(root.First()->Kind(), LA7::DOK_TextBlock);
}
