/*
 * Keeps the batch view, the listener and the page view in step with the page held by the lock.
 * Both select methods go through ShowHeldPage, and an exception there ends in ShowFailure, which
 * releases the page and keeps its index. The remembered index answers for the current page only
 * while none is held. Attach must come before pages are counted or searched.
 */
#include "TaskProcessor/Source/PageSwitcher.h"

#include "OxObj/Exception.h"
#include "Base/Application/StartupMessages.h"

CPageSwitcher::~CPageSwitcher() {
    batchView.Release();
    pageView.Release();
    pages.Release();
}

void CPageSwitcher::Init() {
    listener = nullptr;
    pages.Release();
    pageView.Release();
    batchView.Release();
    rememberedIndex = -1;
}

void CPageSwitcher::Attach(IBatchPages* pages_) {
    if (!pages_) {
        OX_INTERNAL_ERROR();
        return;
    }
    pages = OxObj::CPtr<IBatchPages>(pages_);
    rememberedIndex = -1;
}

void CPageSwitcher::SetView(IOverViewBase* view) {
    if (!pageView.IsNull() && pageView->IsShowing()) {
        pageView->Clear();
    }
    pageView = OxObj::CPtr<IOverViewBase>(view);
    // A new view gets the held page at once, without waiting for the next page change.
    if (!pageView.IsNull() && lock.GetPage()) {
        try {
            ShowInView(lock.GetPage());
        } catch (OxObj::CException* exception) {
            rememberedIndex = lock.GetPage()->GetPageNumber() - 1;
            pageView->ShowError(exception->GetErrorText());
            exception->Delete();
        }
    }
}

void CPageSwitcher::SetBatchView(IBatchView* view) { batchView = OxObj::CPtr<IBatchView>(view); }

int CPageSwitcher::GetPageCount() const {
    if (pages.IsNull()) {
        OX_INTERNAL_ERROR();
        return 0;
    }
    return pages->GetCount();
}

int CPageSwitcher::GetCurrentIndex() const {
    // Page numbers start at 1 and indexes at 0, so page number 5 gives index 4.
    return lock.GetPage() ? lock.GetPage()->GetPageNumber() - 1 : rememberedIndex;
}

// Compares each page's own number, not its position in the collection.
IBatchPage* CPageSwitcher::FindPage(int number) const {
    for (int i = 0; i < GetPageCount(); i++) {
        IBatchPage* page = pages->GetAt(i);
        if (page->GetPageNumber() == number) {
            return page;
        }
    }
    return nullptr;
}

void CPageSwitcher::ShowInView(IBatchPage* page) {
    pageView->ShowPage(page->GetLayoutPage(), page->GetPageImage(), page->GetViewUndoStack());
}

void CPageSwitcher::ShowHeldPage(IBatchPage* page, bool clearViewFirst) {
    if (!batchView.IsNull()) {
        batchView->SetPage(page);
        batchView->Update();
    }
    // Locked before the listener and the page view are told, so both find the new page held with
    // its undo stack attached.
    lock.Lock(page, true);
    if (listener) {
        listener->AfterPageChange();
    }
    if (!pageView.IsNull()) {
        if (clearViewFirst && pageView->IsShowing()) {
            pageView->Clear();
        }
        ShowInView(page);
    }
}

// Takes over the exception and deletes it once its text has been shown. A failing unlock is only
// logged, so the caller of a select does not see it.
void CPageSwitcher::ShowFailure(OxObj::CException* exception, int index) {
    rememberedIndex = index;
    if (!pageView.IsNull()) {
        pageView->ShowError(exception->GetErrorText());
    }
    exception->Delete();
    try {
        lock.Unlock();
    } catch (OxObj::CException* unlockFailure) {
        OxObj::Warning(unlockFailure);
        unlockFailure->Delete();
    }
}

void CPageSwitcher::SelectPage(IBatchPage* page) {
    if (!page) {
        OX_INTERNAL_ERROR();
        return;
    }
    // Returns before the listener is called, so selecting the held page again announces no change.
    if (page == lock.GetPage()) {
        return;
    }
    if (listener) {
        listener->BeforePageChange();
    }
    try {
        ShowHeldPage(page, true);
    } catch (OxObj::CException* exception) {
        ShowFailure(exception, page->GetPageNumber() - 1);
    }
}

// Releases the old page first, so a missing number leaves no page held. Index 0 looks for page
// number 1. The view needs no second clearing, hence false below.
void CPageSwitcher::SelectPageByIndex(int index) {
    ReleaseCurrentPage();
    rememberedIndex = -1;
    try {
        IBatchPage* page = FindPage(index + 1);
        if (!page) {
            OxObj::GenerateCheck(ERR_CV_NO_PAGE_WITH_THIS_NUMBER_FOUND);
            return;
        }
        ShowHeldPage(page, false);
    } catch (OxObj::CException* exception) {
        ShowFailure(exception, index);
    }
}

// The listener is told while the old page is still held. With no page held, Unlock returns
// quietly.
void CPageSwitcher::ReleaseCurrentPage() {
    if (listener) {
        listener->BeforePageChange();
    }
    lock.Unlock();
    if (!pageView.IsNull() && pageView->IsShowing()) {
        pageView->Clear();
    }
}
