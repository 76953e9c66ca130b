// The current page of the engine's batch for the task processor: held
// through a page lock, shown by the page view, followed by the batch view,
// and announced to a listener before and after every change. Every failure
// while showing a page ends in the view's error text and no page held.
#pragma once

#include "Engine/Batch.h"
#include "TaskProcessor/Source/BatchView.h"
#include "TaskProcessor/Source/OverViewBase.h"
#include "TaskProcessor/Source/PagesChangesNotificationCallback.h"
#include "TaskProcessor/Source/PageLock.h"

class CPageSwitcher {
public:
    CPageSwitcher() { Init(); }
    ~CPageSwitcher();
    CPageSwitcher(const CPageSwitcher&) = delete;
    CPageSwitcher& operator=(const CPageSwitcher&) = delete;

    // Every reference empty, no page, no remembered index.
    void Init();
    // The batch's page collection; null is an internal error.
    void Attach(IBatchPages* pages);
    void SetView(IOverViewBase* view);
    void SetBatchView(IBatchView* view);
    void SetListener(IPagesChangesNotificationCallback* listener_) { listener = listener_; }
    IPagesChangesNotificationCallback* GetListener() const { return listener; }
    IOverViewBase* GetView() const { return pageView.Get(); }
    IBatchView* GetBatchView() const { return batchView.Get(); }

    // Internal error before Attach.
    int GetPageCount() const;
    // The held page's index, else the index a failed select remembered, else -1.
    int GetCurrentIndex() const;
    IBatchPage* GetCurrentPage() const { return lock.GetPage(); }
    // The page numbered number (from 1), or null.
    IBatchPage* FindPage(int number) const;

    // Makes page current; null is an internal error; the held page: nothing.
    void SelectPage(IBatchPage* page);
    // Makes the page at a 0-based index current; a missing page shows
    // ERR_CV_NO_PAGE_WITH_THIS_NUMBER_FOUND in the view.
    void SelectPageByIndex(int index);
    void ReleaseCurrentPage();

private:
    // Batch view, lock with undo stack, listener, page view (cleared first when asked).
    void ShowHeldPage(IBatchPage* page, bool clearViewFirst);
    void ShowInView(IBatchPage* page);
    void ShowFailure(OxObj::CException* exception, int index);

    IPagesChangesNotificationCallback* listener = nullptr;
    OxObj::CPtr<IBatchPages> pages;
    OxObj::CPtr<IOverViewBase> pageView;
    OxObj::CPtr<IBatchView> batchView;
    CPageLock lock;
    int rememberedIndex = -1;
};
