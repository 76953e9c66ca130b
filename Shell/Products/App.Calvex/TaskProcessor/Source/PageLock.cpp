/*
 * Moves the lock from one batch page to the next and ties an undo stack to the held page. Lock
 * ends the old stack, reports both pages to the batch and only then holds the new page; Unlock
 * ends the stack, reports and lets go.
 */
#include "TaskProcessor/Source/PageLock.h"

#include "OxObj/Exception.h"
#include "Base/Application/StartupMessages.h"

namespace {

const WCHAR* const undoStackName = u"UndoStack";

IUndoable* UndoableOf(IBatchPage* page) {
    IUndoable* undoable = dynamic_cast<IUndoable*>(page);
    if (!undoable) {
        OX_INTERNAL_ERROR();
    }
    return undoable;
}

} // namespace

CPageLock::~CPageLock() {
    if (!page.IsNull() && !page->IsDeleted() && page->IsWorking()) {
        // An exception must not leave a destructor, so it is logged and deleted here.
        try {
            TellOwner(page.Get(), nullptr, page.Get());
        } catch (OxObj::CException* exception) {
            OxObj::Warning(exception);
            exception->Delete();
        }
    }
}

// Either page may be null and then gives an empty array. A page without an owner batch is passed
// over silently.
void CPageLock::TellOwner(IBatchPage* owner, IBatchPage* locked, IBatchPage* unlocked) {
    OxObj::CArray<OxObj::CPtr<IBatchPage>> lockedPages;
    OxObj::CArray<OxObj::CPtr<IBatchPage>> unlockedPages;
    if (locked) {
        lockedPages.Add(OxObj::CPtr<IBatchPage>(locked));
    }
    if (unlocked) {
        unlockedPages.Add(OxObj::CPtr<IBatchPage>(unlocked));
    }
    if (IBatch* batch = owner->GetOwner()) {
        batch->SetLockedPages(lockedPages, unlockedPages);
    }
}

void CPageLock::Lock(IBatchPage* newPage, bool withUndoStack) {
    if (!newPage) {
        OX_INTERNAL_ERROR();
        return;
    }
    OxObj::CPtr<IBatchPage> old;
    if (!page.IsNull()) {
        EndUndo();
        old = page;
    }
    // Tested before the batch is told, so on failure the old page is still the held one, though
    // its undo stack has ended.
    if (newPage->IsDeleted()) {
        OxObj::GenerateCheck(ERR_SH_BATCH_PAGE_DELETED);
        return;
    }
    TellOwner(newPage, newPage, old.Get());
    page = OxObj::CPtr<IBatchPage>(newPage);
    // The page is already held here, so if one of these calls throws, the caller can still release
    // it through Unlock.
    page->GetPageImage();
    page->GetLayoutPage();
    if (withUndoStack) {
        BeginUndo();
    }
}

void CPageLock::Unlock() {
    if (page.IsNull()) {
        return;
    }
    if (page->IsDeleted() || !page->IsWorking()) {
        OX_INTERNAL_ERROR();
        return;
    }
    EndUndo();
    TellOwner(page.Get(), nullptr, page.Get());
    if (!undoStack.IsNull()) {
        OX_INTERNAL_ERROR();
    }
    page.Release();
}

void CPageLock::BeginUndo() {
    if (!undoStack.IsNull()) {
        OX_INTERNAL_ERROR();
        return;
    }
    undoStack = OxObj::CreateObject<IUndoStack>(undoStackName);
    UndoableOf(page.Get())->SetUndoStack(undoStack.Get());
}

void CPageLock::EndUndo() {
    if (page.IsNull() || page->IsDeleted() || !page->IsWorking()) {
        OX_INTERNAL_ERROR();
        return;
    }
    IUndoable* undoable = UndoableOf(page.Get());
    // Detaches only the stack this lock attached; a different one set on the page since then
    // stays.
    if (!undoStack.IsNull() && undoable->GetUndoStack() == undoStack.Get()) {
        undoable->SetUndoStack(nullptr);
    }
    undoStack.Release();
}
