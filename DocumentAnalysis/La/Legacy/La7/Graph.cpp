/*
 * Maintains links whose two ends sit in the lists of two nodes, and lets a node walk, query, move
 * and delete them. An element of a list leads to its link through its tag, and a link leads to a
 * node through the list that holds its end. Walking therefore works only while the link still has
 * an end in the node's list, so loops that delete or move links fetch the next one first.
 */
#include "Legacy/La7/Graph.h"

#include "OxObj/Exception.h"

namespace LA7 {

namespace {

constexpr const char* SourceName = "graph";

} // namespace

CGraphLink::CGraphLink(CGraphNode* a, CGraphNode* b) {
    if (a == b) {
        OX_INTERNAL_ERROR_AT(SourceName, 107);
    }
    // The link is a list node twice over; the casts choose which of its two ends goes into which
    // list.
    a->Ends().AddLast(static_cast<CListNode1*>(this));
    b->Ends().AddLast(static_cast<CListNode2*>(this));
}

CGraphLink::~CGraphLink() {
    static_cast<CListNode1*>(this)->Detach();
    static_cast<CListNode2*>(this)->Detach();
}

CGraphLink* CGraphLink::FromEnd(OxObj::CListNodeBase* end) {
    // The two ends lie at different addresses within the link, so the tag must select the right
    // base class before the cast down to the link.
    CTaggedListNode* tagged = static_cast<CTaggedListNode*>(end);
    if (tagged->tag == 0) {
        return static_cast<CGraphLink*>(static_cast<CListNode1*>(tagged));
    }
    if (tagged->tag == 1) {
        return static_cast<CGraphLink*>(static_cast<CListNode2*>(tagged));
    }
    OX_INTERNAL_ERROR_AT(SourceName, 141);
    return nullptr;
}

CTaggedListNode* CGraphLink::EndIn(const CGraphNode& node) {
    CListNode1* first = this;
    CListNode2* second = this;
    // An end is recognised by the list that owns it, not by its tag, so the answer stays right
    // after MoveEnd.
    if (first->OwnerList() == &node.Ends()) {
        return first;
    }
    if (second->OwnerList() == &node.Ends()) {
        return second;
    }
    return nullptr;
}

const CTaggedListNode* CGraphLink::EndIn(const CGraphNode& node) const {
    return const_cast<CGraphLink*>(this)->EndIn(node);
}

CGraphNode::~CGraphNode() {
    // Deleting a link detaches its end from this list, so First() moves on until the list is
    // empty.
    while (!links.IsEmpty()) {
        delete CGraphLink::FromEnd(links.First());
    }
}

CGraphLink* CGraphNode::FirstLink() const { return links.IsEmpty() ? nullptr : CGraphLink::FromEnd(links.First()); }

CGraphLink* CGraphNode::NextLink(const CGraphLink* link) const {
    const CTaggedListNode* end = link->EndIn(*this);
    if (end == nullptr) {
        OX_INTERNAL_ERROR_AT(SourceName, 163);
        return nullptr;
    }
    OxObj::CListNodeBase* next = end->OxObj::CListNodeBase::Next();
    return next == nullptr ? nullptr : CGraphLink::FromEnd(next);
}

int CGraphNode::GetDirection(const CGraphLink* link) const {
    const CTaggedListNode* end = link->EndIn(*this);
    if (end == nullptr) {
        OX_INTERNAL_ERROR_AT(SourceName, 174);
        return LD_Unset;
    }
    return end->direction;
}

void CGraphNode::SetDirection(CGraphLink* link, int direction) {
    CTaggedListNode* end = link->EndIn(*this);
    if (end == nullptr) {
        OX_INTERNAL_ERROR_AT(SourceName, 186);
        return;
    }
    end->direction = direction;
}

CGraphNode* CGraphNode::OtherNode(const CGraphLink* link) const {
    const CListNode1* first = link;
    const CListNode2* second = link;
    const OxObj::CListBase* firstList = first->OwnerList();
    const OxObj::CListBase* secondList = second->OwnerList();
    const OxObj::CListBase* other = nullptr;
    if (firstList == &links) {
        other = secondList;
    } else if (secondList == &links) {
        other = firstList;
    } else {
        OX_INTERNAL_ERROR_AT(SourceName, 129);
        return nullptr;
    }
    // The far end is in no list, so there is no node to return.
    if (other == nullptr) {
        return nullptr;
    }
    // Ends are put only into the CLinkList of a node, which makes this cast valid and gives access
    // to the node pointer.
    return static_cast<const CLinkList*>(other)->node;
}

void CGraphNode::MoveEnd(CGraphLink* link, CGraphNode* to) {
    CTaggedListNode* end = link->EndIn(*this);
    if (end == nullptr) {
        OX_INTERNAL_ERROR_AT(SourceName, 215);
        return;
    }
    // Tag and direction are stored in the end itself and travel with it; the end goes to the back
    // of the new list.
    end->Detach();
    to->links.AddLast(end);
}

bool CGraphNode::IsLinkedTo(const CGraphNode* other) const {
    for (const CGraphLink* link = FirstLink(); link != nullptr; link = NextLink(link)) {
        if (OtherNode(link) == other) {
            return true;
        }
    }
    return false;
}

// A link between the two nodes is deleted because moving it would leave both ends in one list,
// joining a node to itself. If from has links to A and to, only the one to A survives, now held by
// to. Links are not merged: when to was already linked to A, two parallel links remain.
void RetargetLinks(CGraphNode* from, CGraphNode* to) {
    CGraphLink* link = from->FirstLink();
    while (link != nullptr) {
        CGraphLink* next = from->NextLink(link);
        if (from->OtherNode(link) == to) {
            delete link;
        } else {
            from->MoveEnd(link, to);
        }
        link = next;
    }
}

void DeleteLinksTo(CGraphNode* node, CGraphNode* other) {
    CGraphLink* link = node->FirstLink();
    while (link != nullptr) {
        // Read before the delete, which would leave nothing to step from. The walk goes on after a
        // hit, so parallel links are removed as well.
        CGraphLink* next = node->NextLink(link);
        if (node->OtherNode(link) == other) {
            delete link;
        }
        link = next;
    }
}

} // namespace LA7
