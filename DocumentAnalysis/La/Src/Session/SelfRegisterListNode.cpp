#include "Src/Session/SelfRegisterListNode.h"

#include "OxObj/Exception.h"

namespace {

// Constant-initialised, so nodes constructed by any static initialiser find
// the list ready; it has no destructor to run at exit.
constinit CSelfRegisterListNode* listHead = nullptr;

} // namespace

CSelfRegisterListNode::CSelfRegisterListNode() : next(listHead), linked(true) { listHead = this; }

CSelfRegisterListNode::~CSelfRegisterListNode() {
    if (linked) {
        Unlink();
    }
}

CSelfRegisterListNode* CSelfRegisterListNode::First() { return listHead; }

void CSelfRegisterListNode::Unlink() {
    CSelfRegisterListNode** link = &listHead;
    while (*link != nullptr && *link != this) {
        link = &(*link)->next;
    }
    if (*link == nullptr) {
        OX_INTERNAL_ERROR_AT("SelfRegisterListNode", 67);
        return;
    }
    *link = next;
    next = nullptr;
    linked = false;
}
