// The page image pane: the UI library's page view with a zoom toolbar under
// it, a horizontal scroll bar, and at its right edge the document's
// vertical scroll bar between the previous-page and next-page buttons.
#pragma once

#include "Base/Toolbars/CommandBar.h"
#include "MainUi/ImagePane/OverViewCmdTarget.h"
#include "MainUi/ImagePane/ScrollPagesController.h"
#include "Base/Controls/Bound/ViewCategories.h"

class CImageViewPane : public CScrollPagesController {
public:
    explicit CImageViewPane(ITaskProcessor* taskProcessor);
    ~CImageViewPane() override;

    // Creates the pane in the parent (filling it) and everything in it.
    bool CreatePane(HWND parent);
    // 0: the horizontal bar, 1: the view's own bar, each once it exists;
    // another direction is an internal error (null).
    Tesk::CScrollBar* GetScrollController(int direction);
    HWND GetRoutingChild() const { return GetViewWindow(); }
    COverViewCmdTarget& GetCmdTarget() { return cmdTarget; }
    CCommandBar& GetZoomToolbar() { return zoomToolbar; }
    Tesk::CScrollBar& GetPagesScrollBar() { return pagesBar; }
    Tesk::CScrollBar& GetHorizontalScrollBar() { return horizontalBar; }

    RECT DoRecalcLayout(const RECT& client) override;
    bool OnCmdMsg(UINT id, int code, void* extra, bool handlerOnly = false) override;
    // The key of a command in the page view's own table, else the pane's.
    std::u16string FindAccelName(UINT command) override;
    // Answers the zoom box's question for its handler with the view's
    // command target, then lets the command target take the notification.
    bool OnMsgNotify(NMHDR* header, LRESULT* result) override;
    void OnIdleUpdateCmdUI() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void ScrollToPageEdge(bool toEnd) override;
    bool GetViewScroll(Tesk::CScrollBarState& state) const override;
    bool ViewOnScroll(UINT code, int position, int amount) override;

private:
    enum TFlags : DWORD { F_SideControls = 0x1, F_Created = 0x10 };
    void LayoutSideControls(const RECT& rect);
    void SyncHorizontalBar();

    COverViewCmdTarget cmdTarget;
    CViewCategories categories;
    DWORD flags = F_SideControls;
    CCommandBar zoomToolbar;
    Tesk::CScrollBar horizontalBar;
    CCommandBar upperPageToolbar;
    CCommandBar lowerPageToolbar;
    Tesk::CScrollBar viewBar;
    Tesk::CScrollBar pagesBar;
    HWND mainWindow = nullptr;
    // Carries the view's accelerators.
    Tesk::CWindow viewWindowObject;
};
