// Intrusive lists.

#include "OxObj/List.h"

#include "OxObj/Exception.h"

namespace OxObj {

CListNodeBase::~CListNodeBase() { Detach(); }

void CListNodeBase::Detach() {
    if (owner != nullptr) {
        owner->Unlink(this);
    }
}

void CListNodeBase::Delete() {
    Detach();
    delete this;
}

void CListNodeBase::InsertNext(CListNodeBase* node) {
    if (owner == nullptr) {
        OX_INTERNAL_ERROR();
        return;
    }
    if (node == this) {
        return;
    }
    owner->InsertAfter(this, node);
}

void CListNodeBase::InsertPrev(CListNodeBase* node) {
    if (owner == nullptr) {
        OX_INTERNAL_ERROR();
        return;
    }
    if (node == this) {
        return;
    }
    owner->InsertBefore(this, node);
}

CListBase::~CListBase() { DetachAll(); }

void CListBase::Unlink(CListNodeBase* node) {
    if (node->prev != nullptr) {
        node->prev->next = node->next;
    } else {
        first = node->next;
    }
    if (node->next != nullptr) {
        node->next->prev = node->prev;
    } else {
        last = node->prev;
    }
    node->next = nullptr;
    node->prev = nullptr;
    node->owner = nullptr;
}

int CListBase::NumberOfChildren() const {
    int count = 0;
    for (CListNodeBase* node = first; node != nullptr; node = node->next) {
        count++;
    }
    return count;
}

void CListBase::AddFirst(CListNodeBase* node) { InsertAfter(nullptr, node); }

void CListBase::AddLast(CListNodeBase* node) { InsertBefore(nullptr, node); }

void CListBase::InsertAfter(CListNodeBase* position, CListNodeBase* node) {
    if (node == nullptr || (position != nullptr && position->owner != this)) {
        OX_INTERNAL_ERROR();
        return;
    }
    if (node == position) {
        return;
    }
    node->Detach();
    node->owner = this;
    node->prev = position;
    node->next = position != nullptr ? position->next : first;
    if (node->next != nullptr) {
        node->next->prev = node;
    } else {
        last = node;
    }
    if (position != nullptr) {
        position->next = node;
    } else {
        first = node;
    }
}

void CListBase::InsertBefore(CListNodeBase* position, CListNodeBase* node) {
    if (node == nullptr || (position != nullptr && position->owner != this)) {
        OX_INTERNAL_ERROR();
        return;
    }
    if (node == position) {
        return;
    }
    // Before a node is after its predecessor; before none is at the end.
    InsertAfter(position != nullptr ? position->prev : last, node);
}

void CListBase::AddListLast(CListBase& other) {
    if (&other == this || other.first == nullptr) {
        return;
    }
    for (CListNodeBase* node = other.first; node != nullptr; node = node->next) {
        node->owner = this;
    }
    if (last != nullptr) {
        last->next = other.first;
        other.first->prev = last;
    } else {
        first = other.first;
    }
    last = other.last;
    other.first = nullptr;
    other.last = nullptr;
}

void CListBase::AddListFirst(CListBase& other) {
    if (&other == this || other.first == nullptr) {
        return;
    }
    for (CListNodeBase* node = other.first; node != nullptr; node = node->next) {
        node->owner = this;
    }
    if (first != nullptr) {
        first->prev = other.last;
        other.last->next = first;
    } else {
        last = other.last;
    }
    first = other.first;
    other.first = nullptr;
    other.last = nullptr;
}

void CListBase::DetachAll() {
    CListNodeBase* node = first;
    first = nullptr;
    last = nullptr;
    while (node != nullptr) {
        CListNodeBase* next = node->next;
        node->next = nullptr;
        node->prev = nullptr;
        node->owner = nullptr;
        node = next;
    }
}

void CListBase::DeleteAll() {
    while (first != nullptr) {
        first->Delete();
    }
}

} // namespace OxObj
