// Holds one page of the engine's batch as the page being edited, tells the
// batch about it, and can attach an undo stack to it for the time of the lock.
#pragma once

#include "Engine/Batch.h"
#include "Engine/Support.h"

class CPageLock {
public:
    CPageLock() = default;
    // Tells the batch that a held page is no longer locked (when it still can).
    ~CPageLock();
    CPageLock(const CPageLock&) = delete;
    CPageLock& operator=(const CPageLock&) = delete;

    // Locks page in place of the held one (the batch learns both in one
    // call). A page the batch deleted is the user error ERR_SH_BATCH_PAGE_DELETED.
    void Lock(IBatchPage* page, bool withUndoStack);
    // Ends the undo stack and tells the batch the page is no longer locked.
    void Unlock();
    IBatchPage* GetPage() const { return page.Get(); }
    IUndoStack* GetUndoStack() const { return undoStack.Get(); }

private:
    void BeginUndo();
    void EndUndo();
    static void TellOwner(IBatchPage* owner, IBatchPage* locked, IBatchPage* unlocked);

    OxObj::CPtr<IBatchPage> page;
    OxObj::CPtr<IUndoStack> undoStack;
};
