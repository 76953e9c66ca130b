// Intrusive doubly linked lists. A node (CListNodeBase) knows its neighbours
// and the list that holds it; a node is in at most one list, and destroying a
// node takes it out of its list. CList<T> is the typed, owning form: its
// destructor deletes every node. Also the sort of a list through QuickSort and
// the list of block-allocated nodes.
#pragma once

#include <cstddef>

#include "OxObj/Array.h"
#include "OxObj/Memory.h"
#include "OxObj/QuickSort.h"

namespace OxObj {

class CListBase;
class CTreeBase;

class CListNodeBase {
public:
    CListNodeBase() = default;
    // A copy is not in any list.
    CListNodeBase(const CListNodeBase&) {}
    CListNodeBase& operator=(const CListNodeBase&) { return *this; }
    // Takes the node out of its list.
    virtual ~CListNodeBase();

    CListNodeBase* Next() const { return next; }
    CListNodeBase* Prev() const { return prev; }
    // The list that holds the node; null when none does.
    CListBase* OwnerList() const { return owner; }
    bool IsInList() const { return owner != nullptr; }

    // Takes the node out of its list without destroying it.
    void Detach();
    // Takes the node out of its list and destroys it.
    void Delete();
    // Puts node right after or before this one in this node's list (taking it
    // out of its own list first). This node must be in a list.
    void InsertNext(CListNodeBase* node);
    void InsertPrev(CListNodeBase* node);

private:
    friend class CListBase;
    CListNodeBase* next = nullptr;
    CListNodeBase* prev = nullptr;
    CListBase* owner = nullptr;
};

// The untyped list: first and last node. It does not own its nodes: its
// destructor only takes them out (CList deletes them).
class CListBase {
public:
    CListBase() = default;
    CListBase(const CListBase&) = delete;
    CListBase& operator=(const CListBase&) = delete;
    ~CListBase();

    CListNodeBase* First() const { return first; }
    CListNodeBase* Last() const { return last; }
    bool IsEmpty() const { return first == nullptr; }
    // Number of nodes (counted).
    int NumberOfChildren() const;
    // Whether the node belongs to this list.
    bool HasChild(const CListNodeBase* node) const { return node != nullptr && node->owner == this; }

    // A node in another list is taken out of it first.
    void AddFirst(CListNodeBase* node);
    void AddLast(CListNodeBase* node);
    // Puts node after position (position null: at the front).
    void InsertAfter(CListNodeBase* position, CListNodeBase* node);
    // Puts node before position (position null: at the end).
    void InsertBefore(CListNodeBase* position, CListNodeBase* node);
    // Moves every node of other, in order, to the end of this list; other ends empty.
    void AddListLast(CListBase& other);
    // Moves every node of other, in order, to the front of this list.
    void AddListFirst(CListBase& other);
    // Takes every node out without destroying any.
    void DetachAll();
    // Destroys every node through its virtual destructor.
    void DeleteAll();

    // The tree node whose children this list holds; null for a plain list.
    CTreeBase* OwnerNode() const { return ownerNode; }

private:
    friend class CListNodeBase;
    friend class CTreeBase;
    void Unlink(CListNodeBase* node);

    CListNodeBase* first = nullptr;
    CListNodeBase* last = nullptr;
    CTreeBase* ownerNode = nullptr;
};

// A typed node: T derives from CListNode<T>.
template <class T>
class CListNode : public CListNodeBase {
public:
    T* Next() const { return static_cast<T*>(CListNodeBase::Next()); }
    T* Prev() const { return static_cast<T*>(CListNodeBase::Prev()); }
};

// The typed, owning list of T (T derives from CListNodeBase).
template <class T>
class CList : public CListBase {
public:
    CList() = default;
    ~CList() { DeleteAll(); }

    T* First() const { return static_cast<T*>(CListBase::First()); }
    T* Last() const { return static_cast<T*>(CListBase::Last()); }
    static T* Next(const T* node) { return static_cast<T*>(node->CListNodeBase::Next()); }
    static T* Prev(const T* node) { return static_cast<T*>(node->CListNodeBase::Prev()); }

    void AddFirst(T* node) { CListBase::AddFirst(node); }
    void AddLast(T* node) { CListBase::AddLast(node); }
    void AddListLast(CList& other) { CListBase::AddListLast(other); }
    void AddListFirst(CList& other) { CListBase::AddListFirst(other); }
};

// Sorts a list with QuickSort: the nodes are put into an array in reverse list
// order (the first node in the last slot), sorted with before(a, b) over node
// pointers, and appended back in array order. Lists of fewer than two nodes
// stay as they are.
template <class T, class Less>
void SortListByComparator(CList<T>& list, Less before) {
    CListNodeBase* first = list.CListBase::First();
    if (first == nullptr || first->Next() == nullptr) {
        return;
    }
    int count = list.NumberOfChildren();
    CArray<T*> nodes;
    nodes.SetBufferSize(count);
    nodes.SetSize(count);
    int slot = count;
    for (CListNodeBase* node = first; node != nullptr; node = node->Next()) {
        nodes[--slot] = static_cast<T*>(node);
    }
    QuickSort(nodes.Ptr(), count, before);
    list.DetachAll();
    for (int i = 0; i < count; i++) {
        list.AddLast(nodes[i]);
    }
}

template <class T, class Less>
void SortList(CList<T>& list, Less before) {
    SortListByComparator(list, before);
}

// Objects of T come from the block pool currently installed for T (a
// setting of the calling thread that an analysis call replaces for its
// duration, so that calls on several threads keep their own pools), or
// from doAlloc when none is installed; a block is freed through the pool
// installed at the time of the free.
template <class T>
class CBlockAllocated {
public:
    static IMemoryManager* CurrentBlockManager() { return manager; }
    static void SetCurrentBlockManager(IMemoryManager* blockManager) { manager = blockManager; }

    static void* operator new(size_t size) { return manager != nullptr ? manager->Alloc(size) : doAlloc(size); }
    static void operator delete(void* block) {
        if (manager != nullptr) {
            manager->Free(block);
        } else {
            doFree(block);
        }
    }
    static void* operator new(size_t, void* place) { return place; }
    static void operator delete(void*, void*) {}

private:
    static inline thread_local IMemoryManager* manager = nullptr;
};

// Installs a block pool as T's current manager while it lives and puts the
// previous one back at its end.
template <class T>
class CBlockManagerScope {
public:
    explicit CBlockManagerScope(IMemoryManager* manager) : previous(CBlockAllocated<T>::CurrentBlockManager()) {
        CBlockAllocated<T>::SetCurrentBlockManager(manager);
    }
    ~CBlockManagerScope() { CBlockAllocated<T>::SetCurrentBlockManager(previous); }
    CBlockManagerScope(const CBlockManagerScope&) = delete;
    CBlockManagerScope& operator=(const CBlockManagerScope&) = delete;

private:
    IMemoryManager* previous;
};

// A singly linked list of block-allocated nodes, each holding a reference to
// a payload with a plain count (AddRef/Release; the payload deletes itself,
// back to its own block pool, when the count reaches 0).
template <class TPayload>
class CBlockNodeList {
public:
    struct CNode : CBlockAllocated<CNode> {
        CNode* next;
        TPayload* payload;
    };

    CBlockNodeList() = default;
    CBlockNodeList(const CBlockNodeList&) = delete;
    CBlockNodeList& operator=(const CBlockNodeList&) = delete;
    ~CBlockNodeList() { DeleteAll(); }

    CNode* First() const { return first; }
    CNode* Last() const { return last; }
    bool IsEmpty() const { return first == nullptr; }

    // Appends a node holding a new reference to payload.
    void AddLast(TPayload* payload) {
        CNode* node = new CNode;
        node->next = nullptr;
        node->payload = payload;
        payload->AddRef();
        if (last != nullptr) {
            last->next = node;
        } else {
            first = node;
        }
        last = node;
    }

    // For each node from the first: the payload's reference is released, then
    // the node goes back to its pool; first and last become null.
    void DeleteAll() {
        CNode* node = first;
        first = nullptr;
        last = nullptr;
        while (node != nullptr) {
            CNode* next = node->next;
            node->payload->Release();
            delete node;
            node = next;
        }
    }

private:
    CNode* first = nullptr;
    CNode* last = nullptr;
};

} // namespace OxObj
