// Intrusive ordered trees: a tree node is a list node (its place among its
// parent's children) followed by the list of its own children. Destroying a
// node destroys its children.
#pragma once

#include "OxObj/List.h"

namespace OxObj {

class CTreeBase : public CListNodeBase {
public:
    CTreeBase() { children.ownerNode = this; }
    // A copy has no parent and no children.
    CTreeBase(const CTreeBase& other) : CListNodeBase(other) { children.ownerNode = this; }
    CTreeBase& operator=(const CTreeBase&) { return *this; }
    // Deletes every child (through its virtual destructor), then leaves the parent.
    ~CTreeBase() override;

    // The node whose child this node is; null for a root.
    CTreeBase* Parent() const;
    CTreeBase* First() const { return static_cast<CTreeBase*>(children.First()); }
    CTreeBase* Last() const { return static_cast<CTreeBase*>(children.Last()); }
    CTreeBase* Next() const { return static_cast<CTreeBase*>(CListNodeBase::Next()); }
    CTreeBase* Prev() const { return static_cast<CTreeBase*>(CListNodeBase::Prev()); }
    bool HasChildren() const { return !children.IsEmpty(); }
    int NumberOfChildren() const { return children.NumberOfChildren(); }

    // Appends or prepends a child (taken from its previous parent first).
    void AddLast(CTreeBase* child) { children.AddLast(child); }
    void AddFirst(CTreeBase* child) { children.AddFirst(child); }
    // Moves every child of other, in order, to the end of this node's children.
    void AddTreeLast(CTreeBase& other);
    // Deletes every child.
    void DeleteChildren() { children.DeleteAll(); }

    CListBase& Children() { return children; }
    const CListBase& Children() const { return children; }

private:
    CListBase children;
};

// The typed tree node: T derives from CTree<T>.
template <class T>
class CTree : public CTreeBase {
public:
    T* Parent() const { return static_cast<T*>(CTreeBase::Parent()); }
    T* First() const { return static_cast<T*>(CTreeBase::First()); }
    T* Last() const { return static_cast<T*>(CTreeBase::Last()); }
    T* Next() const { return static_cast<T*>(CTreeBase::Next()); }
    T* Prev() const { return static_cast<T*>(CTreeBase::Prev()); }
    void AddLast(T* child) { CTreeBase::AddLast(child); }
    void AddFirst(T* child) { CTreeBase::AddFirst(child); }
};

} // namespace OxObj
