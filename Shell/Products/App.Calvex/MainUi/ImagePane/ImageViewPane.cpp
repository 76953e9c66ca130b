/*
 * Builds the page view with its toolbars and scroll bars, lays them out, and passes input between
 * them and the view. CreatePane creates the child windows and gives them their sizes; from then on
 * each layout pass reads those sizes back and changes the positions. Commands and notifications go
 * to the view's command target first and to the base controller if it does not take them. The
 * scroll bars hold no state of their own: they are refilled from the view after a layout, after a
 * scroll and at idle time.
 */
#include "MainUi/ImagePane/ImageViewPane.h"

#include "Base/Support/CommandsSet.h"
#include "Base/Controls/Bound/ControlNotifications.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"
#include "Tesk/Menu.h"

namespace {

constexpr const char* sourceName = "Ui\\ImagePane\\ImageViewPane";
constexpr const WCHAR* paneClassName = u"CalvexImageViewPane";
constexpr UINT zoomToolbarId = 1;
constexpr UINT lowerToolbarId = 2;
constexpr UINT upperToolbarId = 3;
constexpr int previousPageCommand = 40037;
constexpr int nextPageCommand = 40038;
// CCS_NOPARENTALIGN and CCS_NORESIZE stop a toolbar from moving and sizing itself against its
// parent, which would undo the positions set by Place.
constexpr DWORD toolbarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_TRANSPARENT |
                               TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE;

SIZE IdealSize(const CCommandBar& bar) {
    SIZE size = {0, 0};
    bar.GetIdealSize(size);
    return size;
}

int WidthOf(const RECT& rect) { return rect.right - rect.left; }
int HeightOf(const RECT& rect) { return rect.bottom - rect.top; }

// Negative sizes become 0. In a narrow pane the horizontal bar can be asked to run from 200 to 44,
// a width of -156, and ends up with no width.
void Place(Tesk::CWindow& window, int left, int top, int width, int height) {
    window.MoveWindow(RECT{left, top, left + std::max(0, width), top + std::max(0, height)});
}

} // namespace

// The base receives the two bars before they are constructed, so its constructor may keep the
// references but must not use the bars yet. The categories member has to stay declared before the
// toolbars, which take a pointer from it while they are constructed.
CImageViewPane::CImageViewPane(ITaskProcessor* taskProcessor)
    : CScrollPagesController(viewBar, pagesBar, taskProcessor), zoomToolbar(&categories.GetCategories()),
      upperPageToolbar(&categories.GetCategories()), lowerPageToolbar(&categories.GetCategories()) {}

CImageViewPane::~CImageViewPane() {
    // The window goes while the members still exist and virtual calls still reach this class, so
    // messages sent during destruction find a complete pane.
    if (IsWindow()) {
        DestroyWindow();
    }
}

bool CImageViewPane::CreatePane(HWND parent) {
    const Tesk::CWindow parentWindow(parent);
    const RECT client = parentWindow.GetClientRect();
    if (!CreateEx(paneClassName, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, parent)) {
        return false;
    }
    const RECT empty = {0, 0, 0, 0};
    viewBar.Create(WS_CHILD | WS_VISIBLE | WS_DISABLED | SBS_VERT | SBS_RIGHTALIGN, empty, m_hWnd, 0);
    pagesBar.Create(WS_CHILD | WS_VISIBLE | WS_DISABLED | SBS_VERT | SBS_RIGHTALIGN, empty, m_hWnd, 0);
    horizontalBar.Create(WS_CHILD | WS_VISIBLE | WS_DISABLED | SBS_HORZ | SBS_BOTTOMALIGN, empty, m_hWnd, 0);
    // CreateView attaches the view, so it has to run before GetImageView below, which throws
    // without one.
    cmdTarget.CreateView(m_hWnd);
    OxObj::CPtr<OxbelUI::IImageViewSettings> settings =
            OxObj::CreateObject<OxbelUI::IImageViewSettings>(OxbelUI::ImageViewSettingsClassName);
    settings->SetEditable(true);
    cmdTarget.GetImageView()->SetSettings(settings.Get());
    mainWindow = OxObj::GetMainWindow();
    HWND notifyTarget = mainWindow != nullptr ? mainWindow : m_hWnd;
    // The zoom box asks its owner for the handler: the main frame, or this
    // pane when it stands alone.
    Tesk::CCmdTarget* owner = dynamic_cast<Tesk::CCmdTarget*>(Tesk::CWindow::FromHandle(notifyTarget));
    categories.SetOwner(owner != nullptr ? owner : this);

    upperPageToolbar.InsertCommand(0, previousPageCommand);
    upperPageToolbar.Create(m_hWnd, upperToolbarId, toolbarStyle | CCS_VERT, 0);
    upperPageToolbar.SetNotifyTarget(notifyTarget);
    upperPageToolbar.AutoSize();
    lowerPageToolbar.InsertCommand(0, previousPageCommand);
    lowerPageToolbar.InsertCommand(1, nextPageCommand);
    lowerPageToolbar.Create(m_hWnd, lowerToolbarId, toolbarStyle | CCS_VERT, 0);
    lowerPageToolbar.SetNotifyTarget(notifyTarget);
    lowerPageToolbar.AutoSize();
    zoomToolbar.InsertCommands(0, CCommandsSet(u"IDR_CV_VIEWS_ZOOM"));
    zoomToolbar.Create(m_hWnd, zoomToolbarId, toolbarStyle, 0);
    zoomToolbar.SetNotifyTarget(notifyTarget);
    zoomToolbar.AutoSize();

    // From here on DoRecalcLayout also places the side controls, all of which now have windows.
    flags |= F_Created;
    MoveWindow(RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)});
    // The sizes matter here, not the positions. LayoutSideControls takes the width and height of
    // the toolbars, the height of the horizontal bar and the width of the vertical bars from their
    // current window rectangles, so a control left unsized would get no room. The view's own bar
    // is given width 0 and so adds nothing to the right-hand column.
    for (CCommandBar* bar : {&zoomToolbar, &upperPageToolbar, &lowerPageToolbar}) {
        const SIZE size = IdealSize(*bar);
        Place(*bar, 0, 0, size.cx, size.cy);
    }
    Place(horizontalBar, 0, 0, 0, ::GetSystemMetrics(SM_CYHSCROLL));
    Place(pagesBar, 0, 0, ::GetSystemMetrics(SM_CXVSCROLL), 0);
    Place(viewBar, 0, 0, 0, 0);
    HWND view = cmdTarget.GetViewWindow();
    AttachView(view);
    Tesk::CAcceleratorTable accelerators;
    // The view's window is subclassed only if the table loads; FindAccelName otherwise finds no
    // table and falls back to the base.
    if (accelerators.Load(u"IDR_CV_CALVEX")) {
        viewWindowObject.SubclassWindow(view);
        viewWindowObject.SetAccelerators(accelerators);
    }
    RecalcLayout();
    return true;
}

Tesk::CScrollBar* CImageViewPane::GetScrollController(int direction) {
    switch (direction) {
    case 0:
        return horizontalBar.IsWindow() ? &horizontalBar : nullptr;
    case 1:
        return viewBar.IsWindow() ? &viewBar : nullptr;
    default:
        OX_INTERNAL_ERROR_AT(sourceName, 78);
        return nullptr;
    }
}

RECT CImageViewPane::DoRecalcLayout(const RECT& client) {
    // The base takes its share of the client area first, and the side controls divide what is
    // left. The rectangle returned is still the undivided one.
    const RECT rest = CScrollPagesController::DoRecalcLayout(client);
    if ((flags & F_Created) != 0) {
        LayoutSideControls(rest);
    }
    return rest;
}

void CImageViewPane::LayoutSideControls(const RECT& rect) {
    HWND view = GetViewWindow();
    if ((flags & F_SideControls) == 0) {
        if (view != nullptr) {
            ::MoveWindow(view, rect.left, rect.top, WidthOf(rect), HeightOf(rect), TRUE);
        }
        return;
    }
    // With a rectangle of 800 by 600, a zoom toolbar of 200 by 24, page toolbars 16 wide and 16
    // and 32 high, and bars 17 thick, the bottom strip is 26 and the right column 17. The lower
    // toolbar then goes to 784, 568, the horizontal bar starts at 200 and is 584 wide, the pages
    // bar runs from 16 to 568, and the view gets 783 by 574.
    const RECT zoom = zoomToolbar.GetWindowRect();
    const RECT upper = upperPageToolbar.GetWindowRect();
    const RECT lower = lowerPageToolbar.GetWindowRect();
    const int horizontalHeight = HeightOf(horizontalBar.GetWindowRect());
    const int bottom = std::max(HeightOf(zoom) + 2, horizontalHeight);
    const int column = std::max({WidthOf(viewBar.GetWindowRect()), WidthOf(pagesBar.GetWindowRect()),
                                 WidthOf(upper) + 1, WidthOf(lower) + 1});
    Place(zoomToolbar, rect.left, rect.bottom - bottom + 1, WidthOf(zoom), HeightOf(zoom));
    const int lowerLeft = rect.right - column + 1 + (column - WidthOf(lower)) / 2;
    const int lowerTop = rect.bottom - HeightOf(lower);
    Place(lowerPageToolbar, lowerLeft, lowerTop, WidthOf(lower), HeightOf(lower));
    const int upperLeft = rect.right - column + 1 + (column - WidthOf(upper)) / 2;
    int upperTop = rect.top;
    // When the two page toolbars would overlap, the upper one is hidden and moved up by its own
    // height. Its lower edge then lies at rect.top, so the height computed below lets the vertical
    // bars start at the very top without a separate case.
    if (upperTop + HeightOf(upper) > lowerTop) {
        upperPageToolbar.ShowWindow(SW_HIDE);
        upperTop -= HeightOf(upper);
    } else {
        upperPageToolbar.ShowWindow(SW_SHOW);
    }
    Place(upperPageToolbar, upperLeft, upperTop, WidthOf(upper), HeightOf(upper));
    const int zoomRight = rect.left + WidthOf(zoom);
    Place(horizontalBar, zoomRight, rect.bottom - bottom, lowerLeft - zoomRight, horizontalHeight);
    const int barsBottom = std::min(lowerTop, static_cast<int>(rect.bottom) - bottom);
    const int barsHeight = std::max(0, barsBottom - (upperTop + HeightOf(upper)));
    Place(viewBar, rect.right - column, barsBottom - barsHeight, WidthOf(viewBar.GetWindowRect()), barsHeight);
    Place(pagesBar, rect.right - column, barsBottom - barsHeight, WidthOf(pagesBar.GetWindowRect()), barsHeight);
    if (view != nullptr) {
        ::MoveWindow(view, rect.left, rect.top, std::max(0, WidthOf(rect) - column),
                     std::max(0, HeightOf(rect) - bottom), TRUE);
    }
    SyncHorizontalBar();
    SyncPagesScrollBar();
}

void CImageViewPane::SyncHorizontalBar() {
    if (!cmdTarget.HasView() || !horizontalBar.IsWindow()) {
        return;
    }
    OxbelUI::CScrollState state;
    const bool scrolls = cmdTarget.GetImageView()->GetScrollState(false, state);
    horizontalBar.SetState(Tesk::CScrollBarState{state.Min, state.Max, state.Page, state.Pos});
    horizontalBar.EnableWindow(scrolls);
}

void CImageViewPane::ScrollToPageEdge(bool toEnd) {
    if (cmdTarget.HasView()) {
        cmdTarget.GetImageView()->ScrollToPageEdge(toEnd ? OxbelUI::PE_End : OxbelUI::PE_Top);
    }
}

// Besides filling the caller's state, this copies it into the view's scroll bar. The state is
// filled even when the result is false because nothing scrolls; without a view it is left
// untouched.
bool CImageViewPane::GetViewScroll(Tesk::CScrollBarState& state) const {
    if (!cmdTarget.HasView()) {
        return false;
    }
    OxbelUI::CScrollState view;
    const bool scrolls = cmdTarget.GetImageView()->GetScrollState(true, view);
    state = Tesk::CScrollBarState{view.Min, view.Max, view.Page, view.Pos};
    viewScrollBar.SetState(state);
    return scrolls;
}

bool CImageViewPane::ViewOnScroll(UINT code, int position, int amount) {
    return cmdTarget.HasView() && cmdTarget.GetImageView()->OnScroll(true, code, position, amount);
}

void CImageViewPane::OnIdleUpdateCmdUI() {
    CScrollPagesController::OnIdleUpdateCmdUI();
    // Zooming changes the scroll range without a layout pass, so the bar is brought up to date at
    // idle time as well.
    SyncHorizontalBar();
}

bool CImageViewPane::OnCmdMsg(UINT id, int code, void* extra, bool handlerOnly) {
    // The view is tested first because the target's handlers throw when none is attached.
    if (cmdTarget.HasView() && cmdTarget.OnCmdMsg(id, code, extra, handlerOnly)) {
        return true;
    }
    return CScrollPagesController::OnCmdMsg(id, code, extra, handlerOnly);
}

std::u16string CImageViewPane::FindAccelName(UINT command) {
    if (const Tesk::CAcceleratorTable* keys = viewWindowObject.GetAccelerators()) {
        std::u16string name = keys->GetKeyName(static_cast<WORD>(command));
        if (!name.empty()) {
            return name;
        }
    }
    return CScrollPagesController::FindAccelName(command);
}

bool CImageViewPane::OnMsgNotify(NMHDR* header, LRESULT* result) {
    // This is answered before the test for a view, so the zoom box gets its handler even when none
    // is attached.
    if (header->code == CTLN_GETHANDLER) {
        auto* request = reinterpret_cast<NMCTLGETHANDLER*>(header);
        request->Handler = &cmdTarget;
        request->ActivateWindow = nullptr;
        *result = 0;
        return true;
    }
    if (cmdTarget.HasView() && cmdTarget.OnMsgNotify(header, result)) {
        return true;
    }
    return CScrollPagesController::OnMsgNotify(header, result);
}

LRESULT CImageViewPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_HSCROLL:
        if (cmdTarget.HasView()) {
            // The position comes from the bar because the message itself carries only 16 bits of
            // it, too few for a long range.
            cmdTarget.GetImageView()->OnScroll(false, LOWORD(wParam), horizontalBar.GetTrackPos(), 0);
            SyncHorizontalBar();
        }
        return 0;
    case WM_SETFOCUS:
        if ((flags & F_Created) != 0 && GetViewWindow() != nullptr) {
            ::SetFocus(GetViewWindow());
            return 0;
        }
        break;
    case WM_SETCURSOR: {
        // Over the bars the view chooses the cursor, as over itself.
        const HWND over = reinterpret_cast<HWND>(wParam);
        if ((flags & F_Created) != 0 && GetViewWindow() != nullptr && over != nullptr &&
            (over == pagesBar.GetSafeHwnd() || over == horizontalBar.GetSafeHwnd())) {
            return ::SendMessageW(GetViewWindow(), WM_SETCURSOR, wParam, lParam);
        }
        break;
    }
    case WM_WINDOWPOSCHANGED:
        // The popups are placed in screen coordinates and would stay behind when the pane moves.
        // The message still goes on to the base, whose default handling produces the size and move
        // messages.
        cmdTarget.HidePopups();
        break;
    default:
        break;
    }
    return CScrollPagesController::WindowProc(message, wParam, lParam);
}
