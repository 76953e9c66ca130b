#pragma once

// The undirected neighbourhood graph of the legacy document tree. A link is one heap
// block holding both of its ends: the first end sits in the list of one node, the
// second in the list of the other, so that every node reaches its links through its
// own list. A node owns its links: deleting the node, or the link from either end,
// detaches both ends. The direction at an end says where the node at the other end
// lies, seen from the node that holds this end.
//
// Misuse is an internal error under the source name "graph".

#include "OxObj/List.h"

namespace LA7 {

// Where the other node of a link lies.
enum TLinkDirection { LD_Above = 0, LD_Right = 1, LD_Below = 2, LD_Left = 3, LD_Overlapping = 4, LD_Unset = 5 };

class CGraphLink;
class CGraphNode;

// One end of a link: which end it is (0 or 1) and the direction stored there.
class CTaggedListNode : public OxObj::CListNode<OxObj::CListNodeBase> {
public:
    explicit CTaggedListNode(int tag) : tag(tag) {}
    int tag;
    int direction = LD_Unset;
};

class CListNode1 : public CTaggedListNode {
public:
    CListNode1() : CTaggedListNode(0) {}
};

class CListNode2 : public CTaggedListNode {
public:
    CListNode2() : CTaggedListNode(1) {}
};

class CGraphLink : public CListNode1, public CListNode2 {
public:
    // Links two different nodes: the first end goes into a's list, the second into b's.
    CGraphLink(CGraphNode* a, CGraphNode* b);
    // Both ends leave their lists.
    virtual ~CGraphLink();
    CGraphLink(const CGraphLink&) = delete;
    CGraphLink& operator=(const CGraphLink&) = delete;

    // The link an element of a node's list belongs to (internal error for a tag
    // other than 0 and 1).
    static CGraphLink* FromEnd(OxObj::CListNodeBase* end);
    // The end of this link in the node's list, or null.
    CTaggedListNode* EndIn(const CGraphNode& node);
    const CTaggedListNode* EndIn(const CGraphNode& node) const;
};

class CGraphNode {
public:
    CGraphNode() = default;
    // Deletes every link that has an end here.
    virtual ~CGraphNode();
    CGraphNode(const CGraphNode&) = delete;
    CGraphNode& operator=(const CGraphNode&) = delete;

    // The first link of the node, or null.
    CGraphLink* FirstLink() const;
    // The link after the given one in this node's list, or null.
    CGraphLink* NextLink(const CGraphLink* link) const;
    int LinkCount() const { return links.NumberOfChildren(); }
    // The direction stored at this node's end of the link (LD_Unset and an internal
    // error when the link has no end here), and its setter.
    int GetDirection(const CGraphLink* link) const;
    void SetDirection(CGraphLink* link, int direction);
    // The node at the other end of the link.
    CGraphNode* OtherNode(const CGraphLink* link) const;
    // Moves this node's end of the link into the other node's list.
    void MoveEnd(CGraphLink* link, CGraphNode* to);
    // True when some link joins this node and the other.
    bool IsLinkedTo(const CGraphNode* other) const;

    // The list of link ends.
    OxObj::CListBase& Ends() { return links; }
    const OxObj::CListBase& Ends() const { return links; }

private:
    // The list of link ends knows its node, so that a link finds the node at its
    // other end.
    class CLinkList : public OxObj::CListBase {
    public:
        explicit CLinkList(CGraphNode* node) : node(node) {}
        CGraphNode* const node;
    };
    CLinkList links{this};
};

// Every link of from whose other node is to is deleted; every other link of from
// moves its end to to, keeping its direction.
void RetargetLinks(CGraphNode* from, CGraphNode* to);
// Deletes every link of the node whose other node is other.
void DeleteLinksTo(CGraphNode* node, CGraphNode* other);

} // namespace LA7
