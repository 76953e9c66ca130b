// The document area of the main window: the page thumbnail strip, a splitter
// bar and the page image area side by side, or, while no document is open, a
// placeholder that opens a file when clicked. The strip sits on the right
// (BatchViewInverse true, the default) or on the left, can be hidden and shown
// again and is resized with the splitter.
#pragma once

#include "Base/Controls/Layout/DynamicControlSet.h"
#include "MainUi/ImagePane/ImageViewPane.h"
#include "OxbelUI/PacketView.h"
#include "Tesk/Menu.h"
#include "OxbelUI/ViewFaces.h"
#include "Tesk/FrameWindow.h"
#include "Base/Controls/Bound/ViewCategories.h"

#include <functional>
#include <memory>

class CCommandBar;
class ITaskProcessor;


// The placeholder shown while no document is open; a click on it asks the
// main window to open a file (command 40446).
class CStaticPane : public Tesk::CFrameWindow {
public:
    bool CreatePane(HWND parent);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// What a splitter tells the pane it divides. The position info: the
// splitter's state, its new and current position along its axis (parent
// client coordinates) and its current size along the axis.
class CGripperCallback {
public:
    struct CPositionInfo {
        int State = 0;
        int NewPosition = 0;
        int CurrentPosition = 0;
        int CurrentSize = 0;
    };
    // Code 1: a drag ended at NewPosition; code 0: a double click.
    virtual void Notify(int code, const CPositionInfo& info) = 0;
    virtual bool CanMove(const CPositionInfo& info) = 0;

protected:
    ~CGripperCallback() = default;
};

// The splitter bar: states 0-2 move horizontally (a vertical bar), 3-5
// vertically; -1 shows no grip.
class CResizeGripper : public Tesk::CFrameWindow {
public:
    explicit CResizeGripper(CGripperCallback& callback) : callback(callback) {}

    bool CreatePane(HWND parent);
    void SetState(int newState);
    int GetState() const { return state; }
    // The bar's size across its axis.
    int Thickness() const;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool MovesVertically() const { return state >= 3; }
    CGripperCallback::CPositionInfo InfoAt(int newPosition) const;
    // The position along the axis in the parent's client area of a point in
    // this window's client area.
    int ParentPosition(LPARAM point) const;

    CGripperCallback& callback;
    int state = -1;
    bool tracking = false;
    // Where the bar's start would go (parent client coordinates) while dragging.
    int trackedPosition = 0;
    int grabOffset = 0;
};

// The strip's command target: select-all and the strip's notifications,
// which make the page the user activated the current page.
class CPacketViewCmdTarget : public Tesk::CCmdTarget, public OxbelUI::IPacketViewNotifications {
public:
    explicit CPacketViewCmdTarget(ITaskProcessor* taskProcessor) : taskProcessor(taskProcessor) {}

    // Makes the strip in the parent window, with menu 115 ("Show Areas",
    // "Convert Selected Pages") as its pop-up menu on a page and on the
    // empty strip. A missing strip class is an internal error.
    bool CreateStrip(HWND parent);
    OxbelUI::IPacketView* GetStrip() const { return strip.Get(); }
    Tesk::CMenu& GetPopupMenu() { return popupMenu; }

    void OnPagesActivated(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) override;
    void OnPagesDoubleClicked(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) override;
    void OnPagesClicked(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) override;
    void OnSelectionChanged() override {}
    void OnThumbnailsDrawn() override {}
    void OnPagesListed() override {}

    DECLARE_MESSAGE_MAP()

private:
    void OnSelectAll();
    void OnUpdateSelectAll(Tesk::CCmdUI* state);
    // Goes to the one page of the list when it is (current true) or is not the current page.
    void GoToSinglePage(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, bool current);

    ITaskProcessor* taskProcessor;
    OxObj::CPtr<OxbelUI::IPacketView> strip;
    Tesk::CMenu popupMenu;
};

// The strip's pane: the thumbnails above, a separator line and the
// page-number toolbar at the bottom.
class CPacketViewPane : public Tesk::CFrameWindow {
public:
    explicit CPacketViewPane(ITaskProcessor* taskProcessor) : taskProcessor(taskProcessor), cmdTarget(taskProcessor) {}
    ~CPacketViewPane() override;

    bool CreatePane(HWND parent);
    // The larger of 128 and the page-number toolbar's ideal width.
    int MinimumWidth() const;
    RECT DoRecalcLayout(const RECT& client) override;
    bool OnCmdMsg(UINT id, int code, void* extra, bool handlerOnly = false) override;
    // The thumbnail strip (null before creation).
    OxbelUI::IPacketView* GetStrip() const { return cmdTarget.GetStrip(); }
    // Updates the page-number box from the task processor's current page.
    void RefreshPageNumber();
    // The notification target of the page-number box.
    void SetOwner(Tesk::CCmdTarget* owner) { categories.SetOwner(owner); }

private:
    ITaskProcessor* taskProcessor;
    CPacketViewCmdTarget cmdTarget;
    CViewCategories categories;
    std::unique_ptr<CCommandBar> pageBar;
    Tesk::CWindow separator;
    // The strip's window, named only.
    Tesk::CWindow stripWindow;
};

class CGripperPane : public Tesk::CFrameWindow, public CGripperCallback {
public:
    explicit CGripperPane(ITaskProcessor* taskProcessor);
    ~CGripperPane() override;

    bool CreatePane(HWND parent);
    // With pages: strip, splitter and image area; without: the placeholder alone.
    void ShowViews(bool hasPages);
    // The splitter's left edge at x: the left part ends there, the right part
    // starts after the splitter.
    void LayoutAt(int x);
    // Hides the strip, or shows it again at its former width (command 40032).
    void TogglePages();
    // After BatchViewInverse was flipped: both parts keep their widths.
    void RelayoutAfterDock();
    RECT DoRecalcLayout(const RECT& client) override;

    // The frame sets it before creation: the strip is never narrower at its start.
    void SetMinimumPagesWidth(int width) { minimumPagesWidth = width; }
    bool HasPages() const { return hasPages; }
    bool IsStripOnRight() const;

    CStaticPane& GetPlaceholder() { return placeholder; }
    CResizeGripper& GetGripper() { return gripper; }
    CPacketViewPane& GetPagesPane() { return pagesPane; }
    // The page image area: the page view with its zoom toolbar and page scroll bar.
    Tesk::CFrameWindow& GetImagePane() { return imagePane; }
    CImageViewPane& GetImageViewPane() { return imagePane; }
    // The page view (null before creation).
    IOverViewBase* GetPageView() { return imagePane.IsWindow() ? imagePane.GetCmdTarget().GetOverViewBase() : nullptr; }

    // The width the strip opens at: its own minimum or the frame's, the larger.
    int StartWidth() const;

    void Notify(int code, const CPositionInfo& info) override;
    bool CanMove(const CPositionInfo&) override { return true; }
    // Commands go on to the page image pane, the pane's routing child.
    bool OnCmdMsg(UINT id, int code, void* extra, bool handlerOnly = false) override;

private:
    CStaticPane placeholder;
    CResizeGripper gripper;
    CImageViewPane imagePane;
    CPacketViewPane pagesPane;
    int minimumPagesWidth = 0;
    int rememberedPagesWidth = 0;
    bool hasPages = false;
    CDynamicControlSet controls;
};

// The main frame's work area; it holds the gripper pane.
class CViewsPane : public Tesk::CFrameWindow {
public:
    explicit CViewsPane(ITaskProcessor* taskProcessor) : gripperPane(taskProcessor) {}

    bool CreatePane(HWND parent);
    CGripperPane& GetGripperPane() { return gripperPane; }
    RECT DoRecalcLayout(const RECT& client) override;
    // Commands go on to the gripper pane it holds.
    bool OnCmdMsg(UINT id, int code, void* extra, bool handlerOnly = false) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CGripperPane gripperPane;
};

// The command of the placeholder's click: Open.
constexpr WORD ID_OPEN_COMMAND = 40446;
// Select all pages of the strip (Ctrl+A).
constexpr UINT ID_SELECT_ALL_PAGES = 40490;
