#include "Core/Session/SelfRegisterListNode.h"

#include "OxObj/Exception.h"

namespace {

// One list per thread, as the nodes are per thread: an analysis call runs on
// one thread and resets only its own. Constant-initialised, so nodes made by
// any initialiser find the list ready; it has no destructor to run at exit.
constinit thread_local CSelfRegisterListNode* listHead = nullptr;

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
