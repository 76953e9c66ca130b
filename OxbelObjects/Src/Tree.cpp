// Intrusive ordered trees.

#include "OxObj/Tree.h"

namespace OxObj {

CTreeBase::~CTreeBase() { children.DeleteAll(); }

// The list that holds this node belongs to the parent, so a node in no list has no parent.
CTreeBase* CTreeBase::Parent() const {
    CListBase* list = OwnerList();
    return list != nullptr ? list->OwnerNode() : nullptr;
}

void CTreeBase::AddTreeLast(CTreeBase& other) {
    if (&other != this) {
        children.AddListLast(other.children);
    }
}

} // namespace OxObj
