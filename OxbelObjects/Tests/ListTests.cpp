// Intrusive lists and trees, list sorting and the list of block nodes.

#include <gtest/gtest.h>

#include <vector>

#include "OxObj/List.h"
#include "OxObj/QuickSort.h"
#include "OxObj/Tree.h"

using OxObj::CList;
using OxObj::CListNode;

namespace {

// Checks intrusive containers by changing small lists and trees step by step and comparing order,
// parent links and object counts after each change. List order is read as a sequence of ids.
// Static counters of live objects show whether a container destroyed what was left in it, so the
// ownership tests put their containers in an inner scope and read the counter after it ends. The
// block node list is judged by the bytes in use in two pools and by a reference count kept in the
// payload.
struct CItem : CListNode<CItem> {
    static int alive;
    int key;
    int id;
    CItem(int key, int id) : key(key), id(id) { alive++; }
    ~CItem() override { alive--; }
};
int CItem::alive = 0;

// Walks from First() along Next() until null, so an empty list gives an empty vector. Ids rather
// than keys are collected because nodes may share a key.
std::vector<int> Ids(const CList<CItem>& list) {
    std::vector<int> ids;
    for (CItem* item = list.First(); item != nullptr; item = item->Next()) {
        ids.push_back(item->id);
    }
    return ids;
}

struct CNode : OxObj::CTree<CNode> {
    static int alive;
    int id;
    explicit CNode(int id) : id(id) { alive++; }
    ~CNode() override { alive--; }
};
int CNode::alive = 0;

} // namespace

TEST(List, LinksMovesAndOwnership) {
    {
        CList<CItem> list;
        CItem* a = new CItem(0, 1);
        CItem* b = new CItem(0, 2);
        CItem* c = new CItem(0, 3);
        list.AddLast(b);
        list.AddFirst(a);
        list.AddLast(c);
        EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(list.NumberOfChildren(), 3);
        EXPECT_TRUE(list.HasChild(b));

        // Detach only unlinks: b stays alive with no owner until InsertPrev puts it back before c.
        b->Detach();
        EXPECT_FALSE(list.HasChild(b));
        EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));
        c->InsertPrev(b);
        a->InsertNext(new CItem(0, 4));
        EXPECT_EQ(Ids(list), (std::vector<int>{1, 4, 2, 3}));

        CList<CItem> other;
        other.AddLast(new CItem(0, 5));
        other.AddLast(new CItem(0, 6));
        // Moves nodes 5 and 6 themselves, without copying, so the source list ends up empty.
        list.AddListLast(other);
        EXPECT_TRUE(other.IsEmpty());
        EXPECT_EQ(Ids(list), (std::vector<int>{1, 4, 2, 3, 5, 6}));

        // A node added to another list leaves its first one.
        other.AddLast(a);
        EXPECT_EQ(Ids(list), (std::vector<int>{4, 2, 3, 5, 6}));
        EXPECT_EQ(Ids(other), (std::vector<int>{1}));

        list.Last()->Delete();
        delete list.First(); // destroying a node takes it out of its list
        EXPECT_EQ(Ids(list), (std::vector<int>{2, 3, 5}));
        // Six nodes were made and two deleted, 6 through Delete() and 4 through delete. Nodes 2, 3
        // and 5 remain in one list and 1 in the other.
        EXPECT_EQ(CItem::alive, 4);
    }
    EXPECT_EQ(CItem::alive, 0);
}

TEST(List, SortPutsNodesThroughQuickSortInReverseOrder) {
    const int keys[] = {3, 1, 2, 1, 3, 0, 2, 1, 0, 3, 2, 2, 1};
    const int count = static_cast<int>(sizeof(keys) / sizeof(keys[0]));
    CList<CItem> list;
    for (int i = 0; i < count; i++) {
        // The id is the starting position, which tells equal keys apart: key 0 stands at positions
        // 5 and 8.
        list.AddLast(new CItem(keys[i], i));
    }
    auto before = [](const CItem* a, const CItem* b) { return a->key < b->key; };

    // What the sort must give: the nodes in reverse list order, through QuickSort.
    std::vector<const CItem*> expected;
    // This must run before SortList, since it reads the unsorted order. How ties come out depends
    // on the order in which QuickSort receives the nodes, so the reversal is part of the expected
    // result.
    for (CItem* item = list.Last(); item != nullptr; item = item->Prev()) {
        expected.push_back(item);
    }
    OxObj::QuickSort(expected.data(), count, before);

    OxObj::SortList(list, before);
    std::vector<int> ids;
    for (const CItem* item : expected) {
        ids.push_back(item->id);
    }
    EXPECT_EQ(Ids(list), ids);
    // Checks the ascending order without relying on QuickSort, which also produced the expected
    // ids.
    for (CItem* item = list.First(); item->Next() != nullptr; item = item->Next()) {
        EXPECT_LE(item->key, item->Next()->key);
    }

    CList<CItem> single;
    CItem* only = new CItem(5, 99);
    single.AddLast(only);
    OxObj::SortListByComparator(single, before);
    EXPECT_EQ(single.First(), only);
    EXPECT_EQ(single.First()->Next(), nullptr);
}

TEST(Tree, ChildrenBelongToTheirParent) {
    {
        CNode root(0);
        CNode* a = new CNode(1);
        CNode* b = new CNode(2);
        root.AddLast(a);
        root.AddLast(b);
        a->AddLast(new CNode(3));
        a->AddLast(new CNode(4));
        EXPECT_EQ(a->Parent(), &root);
        EXPECT_EQ(root.Parent(), nullptr);
        EXPECT_EQ(root.First(), a);
        EXPECT_EQ(root.Last(), b);
        EXPECT_EQ(a->Next(), b);
        EXPECT_EQ(a->First()->Parent(), a);

        // Moves the children 3 and 4 under b with their parent links updated; a itself stays under
        // root.
        b->AddTreeLast(*a);
        EXPECT_FALSE(a->HasChildren());
        EXPECT_EQ(b->NumberOfChildren(), 2);
        EXPECT_EQ(b->First()->id, 3);
        EXPECT_EQ(b->First()->Parent(), b);

        delete b; // its children go with it
        // Of five nodes, b, 3 and 4 are gone, which leaves root and a.
        EXPECT_EQ(CNode::alive, 2);
        EXPECT_EQ(root.NumberOfChildren(), 1);
    }
    EXPECT_EQ(CNode::alive, 0);
}

namespace {

// The count starts at zero, so a new payload has no owner until a list adds a reference. The
// Release that brings the count back to zero deletes the object, which therefore has to come from
// new.
struct CPayload : OxObj::CBlockAllocated<CPayload> {
    int count = 0;
    void AddRef() { count++; }
    void Release() {
        if (--count == 0) {
            delete this;
        }
    }
};

} // namespace

TEST(BlockNodeList, NodesAndPayloadsGoBackToTheirPools) {
    using TList = OxObj::CBlockNodeList<CPayload>;
    // The pools are declared before the scopes that point to them, so they are destroyed after
    // them. The payloads must be created once the scopes are in place.
    OxObj::CBlockManager nodePool(sizeof(TList::CNode), 4096);
    OxObj::CBlockManager payloadPool(sizeof(CPayload), 4096);
    OxObj::CBlockManagerScope<TList::CNode> nodeScope(&nodePool);
    OxObj::CBlockManagerScope<CPayload> payloadScope(&payloadPool);

    CPayload* shared = new CPayload;
    CPayload* single = new CPayload;
    {
        TList first;
        TList second;
        first.AddLast(shared);
        first.AddLast(single);
        second.AddLast(shared);
        EXPECT_EQ(shared->count, 2);
        EXPECT_EQ(nodePool.BytesInUse(), 3 * static_cast<int>(sizeof(TList::CNode)));

        // Dropping the references of the first list takes shared from 2 to 1 and single from 1 to
        // 0, so one payload is left in its pool.
        first.DeleteAll();
        EXPECT_TRUE(first.IsEmpty());
        EXPECT_EQ(first.Last(), nullptr);
        EXPECT_EQ(shared->count, 1);
        EXPECT_EQ(payloadPool.BytesInUse(), static_cast<int>(sizeof(CPayload)));
    }
    EXPECT_EQ(nodePool.BytesInUse(), 0);
    EXPECT_EQ(payloadPool.BytesInUse(), 0);
}
