// One vertical scroll bar for the whole document: the view scrolls within
// the current page through its own (unseen) bar, and the visible pages bar
// covers every page, so that scrolling past the end of a page goes on to the
// next one and dragging the thumb shows the page number in a tooltip. The
// current page belongs to the task processor; page switches asked by
// scrolling wait for the next idle time.
#pragma once

#include "Tesk/FrameWindow.h"
#include "Tesk/ScrollBar.h"
#include "Tesk/ToolTip.h"

class ITaskProcessor;

class CScrollPagesController : public Tesk::CFrameWindow {
public:
    CScrollPagesController(Tesk::CScrollBar& viewScrollBar, Tesk::CScrollBar& pagesScrollBar,
                           ITaskProcessor* taskProcessor);

    // The view's window (once; again is an internal error); it gets id 1.
    void AttachView(HWND view);
    HWND GetViewWindow() const { return viewWindow; }
    // Switches at once (index outside the pages: internal error).
    void SwitchToPage(int index);
    void SyncPagesScrollBar();
    // One page step of a scroll request; commit makes the target pending.
    bool StepPage(UINT code, int amount, bool commit);
    void ShowPageTip(bool show, int page);
    // A scroll request of a bar of the pane or of the mouse wheel (code
    // WM_MOUSEWHEEL, amount in notches, positive towards the document's end).
    bool OnScroll(HWND bar, UINT code, int position, int amount, bool commit);

    int GetPendingPage() const { return pendingPage; }
    bool GetPendingEnd() const { return pendingEnd; }
    int GetWheelAccumulator() const { return wheelAccumulator; }
    Tesk::CToolTipCtrl& GetPageTip() { return pageTip; }
    std::u16string GetPageTipText() const { return pageTipText; }

    void OnIdleUpdateCmdUI() override;
    bool PreTranslateMessage(MSG& message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // After an idle-time switch: the new page's end (true) or top.
    virtual void ScrollToPageEdge(bool toEnd) = 0;
    // The view's own scrolling.
    virtual bool GetViewScroll(Tesk::CScrollBarState& state) const = 0;
    virtual bool ViewOnScroll(UINT code, int position, int amount) = 0;

    Tesk::CScrollBar& viewScrollBar;
    Tesk::CScrollBar& pagesScrollBar;
    ITaskProcessor* taskProcessor;

private:
    int PageCount() const;
    int CurrentPage() const;
    // The page span S of step 2 of the synchronisation (the view scrolls).
    int Span(const Tesk::CScrollBarState& view) const;
    void TargetOfThumb(int position, int& target, int& inPage) const;
    // A thumb drag (SB_THUMBTRACK) or its end (SB_THUMBPOSITION) on the pages bar.
    bool OnPagesBarThumb(UINT code, bool commit);
    void DropQueuedWheel() const;
    // The bar again after a scroll or at idle time, unless a thumb drag holds it.
    void ResyncPagesScrollBar();

    HWND viewWindow = nullptr;
    Tesk::CToolTipCtrl pageTip;
    std::u16string pageTipText;
    int pendingPage = -1;
    bool pendingEnd = false;
    int wheelAccumulator = 0;
};
