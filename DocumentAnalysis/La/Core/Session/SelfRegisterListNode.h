// A thread-local object that links itself into its thread's list when it is
// constructed and out of it when it is destroyed, so that code can reach
// every such object of the thread without knowing where each one is defined.
// The library's unique-id generators are the nodes of this list.
#pragma once

class CSelfRegisterListNode {
public:
    CSelfRegisterListNode(const CSelfRegisterListNode&) = delete;
    CSelfRegisterListNode& operator=(const CSelfRegisterListNode&) = delete;

    // The most recently linked node of the list; null when it is empty.
    static CSelfRegisterListNode* First();
    // The node linked before this one; null at the end of the list.
    CSelfRegisterListNode* Next() const { return next; }

    // Takes the node out of the list. A node that is not in the list is an
    // internal error ("SelfRegisterListNode" 67).
    void Unlink();

protected:
    // Links the node at the head of the list.
    CSelfRegisterListNode();
    // Takes the node out of the list unless it was unlinked already.
    ~CSelfRegisterListNode();

private:
    CSelfRegisterListNode* next = nullptr;
    bool linked = false;
};
