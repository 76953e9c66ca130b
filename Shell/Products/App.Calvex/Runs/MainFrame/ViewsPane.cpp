/*
 * Builds the work area as nested windows: an outer pane holds a gripper pane, which holds a
 * placeholder, the strip of pages, a splitter and the page image. The divided layout comes down to
 * one number, the left edge of the splitter, from which LayoutAt derives the rectangles on either
 * side. Dragging or double-clicking the splitter reports through a callback to the gripper pane,
 * which lays the parts out again, while window resizes arrive through DoRecalcLayout. The side of
 * the strip is read from the settings each time it is needed. Commands travel from the outer pane
 * inwards to the page image before the frames try them.
 */
#include "Runs/MainFrame/ViewsPane.h"

#include <algorithm>

#include "Base/Toolbars/CommandBar.h"
#include "Engine/Batch.h"
#include "OxbelUI/OverView.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"
#include "Options/Settings/ShellSettings.h"
#include "TaskProcessor/Include/TaskProcessor.h"
#include "Tesk/Bitmap.h"
#include "Tesk/DialogTemplate.h"
#include "Tesk/Paint.h"
#include "Tesk/ToolBar.h"

namespace {

constexpr const WCHAR* viewsPaneClass = u"CalvexViewsPane";
constexpr const WCHAR* staticPaneClass = u"CalvexStaticPane";
constexpr const WCHAR* gripperClass = u"CalvexResizeGripper";
constexpr const WCHAR* pagesPaneClass = u"CalvexPacketViewPane";

constexpr DWORD childStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// The strip is never narrower than this when it opens.
constexpr int minimumStripWidth = 128;
// The splitter: a grip 5 pixels wide in a frame of its own.
constexpr int gripperThickness = 10;
constexpr int separatorId = 1087;
constexpr int pageNumberCommand = 40025;

RECT ClientOf(const Tesk::CWindow& window) { return window.GetClientRect(); }

int WidthOf(const RECT& rect) { return static_cast<int>(rect.right - rect.left); }

// A child's rectangle in its parent's client coordinates.
RECT RectInParent(const Tesk::CWindow& child) {
    RECT rect = child.GetWindowRect();
    // The parent's client origin in screen coordinates is subtracted below: a child at screen x
    // 350 in a parent whose client area starts at 100 gets 250.
    POINT origin{0, 0};
    ::ClientToScreen(child.GetParent(), &origin);
    return RECT{rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
}

COLORREF SystemColour(int index) { return static_cast<COLORREF>(::GetSysColor(index)); }

} // namespace

// ---- the placeholder ----

bool CStaticPane::CreatePane(HWND parent) {
    if (!CreateEx(staticPaneClass, u"", childStyle, ClientOf(*CWindow::FromHandle(parent)), parent)) {
        return false;
    }
    // The handler captures this, so the pane object has to outlive its window.
    Tesk::SetPaintHandler(m_hWnd, [this](Tesk::CPainter& painter) {
        painter.FillRect(GetClientRect(), SystemColour(COLOR_BTNSHADOW));
    });
    return true;
}

LRESULT CStaticPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A click anywhere on the placeholder acts as the open command. The message is sent, not
    // posted, so the command has finished before this handler returns.
    if (message == WM_LBUTTONDOWN) {
        ::SendMessageW(OxObj::GetMainWindow(), WM_COMMAND, ID_OPEN_COMMAND, 0);
        return 0;
    }
    return CFrameWindow::WindowProc(message, wParam, lParam);
}

// ---- the splitter ----

bool CResizeGripper::CreatePane(HWND parent) {
    // The size is provisional; LayoutAt gives the bar its real height and position.
    if (!CreateEx(gripperClass, u"", childStyle, RECT{0, 0, gripperThickness, 10}, parent)) {
        return false;
    }
    Tesk::SetPaintHandler(m_hWnd, [this](Tesk::CPainter& painter) {
        const RECT client = GetClientRect();
        painter.FillRect(client, SystemColour(COLOR_BTNFACE));
        // A negative state paints the plain bar without its grip.
        if (state < 0) {
            return;
        }
        // The grip: a short bar of the shadow colour centred in the bar.
        const int across = MovesVertically() ? client.bottom : client.right;
        const int along = MovesVertically() ? client.right : client.bottom;
        const int gripAcross = 5;
        // The grip is at most 43 pixels long and shrinks with a shorter bar. In a bar 10 across
        // and 143 along, a is 2 and b is 50.
        const int gripAlong = std::min(43, along);
        const int a = (across - gripAcross) / 2;
        const int b = (along - gripAlong) / 2;
        painter.FillRect(MovesVertically() ? RECT{b, a, b + gripAlong, a + gripAcross}
                                           : RECT{a, b, a + gripAcross, b + gripAlong},
                         SystemColour(COLOR_BTNSHADOW));
    });
    return true;
}

void CResizeGripper::SetState(int newState) {
    // Setting the same state again costs no repaint.
    if (newState != state) {
        state = newState;
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
}

int CResizeGripper::Thickness() const { return gripperThickness; }

// Only the new position comes from the caller. The current position and size are read from the
// window at the time of the call, along the axis in which the bar moves.
CGripperCallback::CPositionInfo CResizeGripper::InfoAt(int newPosition) const {
    const RECT own = RectInParent(*this);
    CGripperCallback::CPositionInfo info;
    info.State = state;
    info.NewPosition = newPosition;
    info.CurrentPosition = static_cast<int>(MovesVertically() ? own.top : own.left);
    info.CurrentSize = static_cast<int>(MovesVertically() ? own.bottom - own.top : own.right - own.left);
    return info;
}

int CResizeGripper::ParentPosition(LPARAM point) const {
    // The cast to short restores the sign of the packed coordinates: -5 arrives as 65531. The
    // result is wanted in the parent's coordinates because the bar's own origin changes when it
    // moves.
    POINT at{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
    ::ClientToScreen(m_hWnd, &at);
    ::ScreenToClient(GetParent(), &at);
    return static_cast<int>(MovesVertically() ? at.y : at.x);
}

LRESULT CResizeGripper::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        // Other states swallow the press without starting a drag. Storing the current position
        // first means that a press and release without movement reports the place where the bar
        // already is.
        if (state == 0 || state == 3) {
            tracking = true;
            const CGripperCallback::CPositionInfo info = InfoAt(0);
            trackedPosition = info.CurrentPosition;
            // The distance between pointer and bar edge is kept so that the bar does not jump to
            // the pointer: with the bar at 200 and the press at 204 the offset is 4.
            grabOffset = ParentPosition(lParam) - info.CurrentPosition;
        }
        return 0;
    case WM_MOUSEMOVE:
        if (tracking) {
            const RECT parent = ClientOf(*CWindow::FromHandle(GetParent()));
            const int size = Thickness();
            const int limit = static_cast<int>(MovesVertically() ? parent.bottom : parent.right);
            // Half the bar stays inside the parent on either side.
            const int centre = std::clamp(ParentPosition(lParam) - grabOffset + size / 2, size / 2, limit - size / 2);
            // Back from the centre to the left or top edge. In a parent 1000 wide with a bar of
            // 10, the centre runs from 5 to 995 and the position from 0 to 990.
            const int position = centre - size / 2;
            // A refused position is dropped and the last accepted one stays. The move is only
            // remembered here; the owner hears of it when the button is released.
            if (callback.CanMove(InfoAt(position))) {
                trackedPosition = position;
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (tracking) {
            // Tracking ends before the callback runs, because the callback may move this very
            // window.
            tracking = false;
            callback.Notify(1, InfoAt(trackedPosition));
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        // The double-click message replaces the second button-down, so the button-up that follows
        // finds tracking off and reports no move.
        tracking = false;
        callback.Notify(0, InfoAt(InfoAt(0).CurrentPosition));
        return 0;
    default:
        return CFrameWindow::WindowProc(message, wParam, lParam);
    }
}

// ---- the strip ----

bool CPacketViewCmdTarget::CreateStrip(HWND parent) {
    strip = OxObj::CreateObject<OxbelUI::IPacketView>(OxbelUI::PacketViewClassName);
    OxObj::CPtr<OxbelUI::IPacketViewSettings> settings =
            OxObj::CreateObject<OxbelUI::IPacketViewSettings>(OxbelUI::PacketViewSettingsClassName);
    // Both objects are needed: without either one no strip window is created, and the caller
    // learns of it through the false result.
    if (strip.IsNull() || settings.IsNull()) {
        OX_INTERNAL_ERROR_AT("Ui\\PacketViewPane", 0);
        return false;
    }
    settings->SetHasPages(false);
    settings->SetValue(0, settings->GetDefaultValue());
    settings->SetCaptionValue(1, settings->GetDefaultValue());
    settings->SetFrameWidth(2);
    if (!strip->Create(parent, OxObj::CRect(), settings.Get(), this)) {
        return false;
    }
    constexpr int stripMenuNumber = 115;
    // A menu that fails to load is not an error; the strip is then created without pop-up menus.
    // One submenu serves for both arguments.
    if (popupMenu.LoadMenu(stripMenuNumber) && popupMenu.GetSubMenu(0) != nullptr) {
        strip->SetPopupMenus(popupMenu.GetSubMenu(0), popupMenu.GetSubMenu(0));
    }
    return true;
}

// Acts on exactly one page and ignores empty or multiple selections. The flag says which page
// qualifies: true only the page that is already current, false only a page that is not.
void CPacketViewCmdTarget::GoToSinglePage(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, bool current) {
    if (pages.Size() != 1) {
        return;
    }
    IBatchPage* page = pages[0].Get();
    if ((page == taskProcessor->GetCurrentPage()) == current) {
        // Page numbers count from 1 and indexes from 0, so page 3 is selected as index 2.
        taskProcessor->SelectPageByIndex(page->GetPageNumber() - 1);
    }
}

void CPacketViewCmdTarget::OnPagesActivated(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) {
    GoToSinglePage(pages, true);
}

void CPacketViewCmdTarget::OnPagesDoubleClicked(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) {
    GoToSinglePage(pages, true);
}

void CPacketViewCmdTarget::OnPagesClicked(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) {
    GoToSinglePage(pages, false);
}

void CPacketViewCmdTarget::OnSelectAll() {
    if (!strip.IsNull()) {
        strip->SelectAll();
    }
}

void CPacketViewCmdTarget::OnUpdateSelectAll(Tesk::CCmdUI* state) {
    if (!strip.IsNull()) {
        strip->UpdateSelectAll(state);
    }
}

// clang-format off
BEGIN_MESSAGE_MAP(CPacketViewCmdTarget, Tesk::CCmdTarget)
    ON_COMMAND(ID_SELECT_ALL_PAGES, OnSelectAll)
    ON_UPDATE_COMMAND_UI(ID_SELECT_ALL_PAGES, OnUpdateSelectAll)
END_MESSAGE_MAP()
// clang-format on

// ---- the strip's pane ----

CPacketViewPane::~CPacketViewPane() { stripWindow.Detach(); }

// The strip's own commands are tried first; the frame sees only what they leave unhandled.
bool CPacketViewPane::OnCmdMsg(UINT id, int code, void* extra, bool handlerOnly) {
    return cmdTarget.OnCmdMsg(id, code, extra, handlerOnly) || CFrameWindow::OnCmdMsg(id, code, extra, handlerOnly);
}

bool CPacketViewPane::CreatePane(HWND parent) {
    if (!CreateEx(pagesPaneClass, u"", childStyle, ClientOf(*CWindow::FromHandle(parent)), parent)) {
        return false;
    }
    AddAccelerators(u"IDR_CV_PAGES");
    // The pane survives a strip that could not be created: the wrapper then stays unattached and
    // the layout skips it.
    if (cmdTarget.CreateStrip(m_hWnd)) {
        stripWindow.Attach(GetStrip()->GetWindow());
    }
    pageBar = std::make_unique<CCommandBar>(&categories.GetCategories());
    const DWORD barStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_TRANSPARENT |
                           TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE;
    if (pageBar->Create(m_hWnd, 1, barStyle, 0)) {
        // The bar is a child of this pane, but its notifications are directed to the main window
        // instead of the parent.
        pageBar->SetNotifyTarget(OxObj::GetMainWindow());
        pageBar->InsertCommand(0, pageNumberCommand);
        pageBar->AutoSize();
    }
    separator.CreateControlWindow(Tesk::StaticClass, u"", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, 0, RECT{0, 0, 0, 0},
                                  m_hWnd, separatorId);
    RecalcLayout();
    return true;
}

// The larger of 128 and the bar's ideal width: a bar of 150 gives 150. Before the bar exists the
// answer is 128.
int CPacketViewPane::MinimumWidth() const {
    SIZE ideal{0, 0};
    if (pageBar != nullptr && pageBar->IsWindow()) {
        pageBar->GetIdealSize(ideal);
    }
    return std::max(minimumStripWidth, static_cast<int>(ideal.cx));
}

RECT CPacketViewPane::DoRecalcLayout(const RECT& client) {
    const RECT rest = CFrameWindow::DoRecalcLayout(client);
    // The separator is created last, so its window also proves that the page bar object exists.
    // Layout passes during creation stop here.
    if (!separator.IsWindow()) {
        return rest;
    }
    SIZE ideal{0, 0};
    // The bar is centred by its ideal width: 120 in a space of 200 starts at 40. In a space
    // narrower than the bar the offset would be negative, so it starts at the left edge and loses
    // its right end instead.
    pageBar->GetIdealSize(ideal);
    // What the docked toolbar leaves: the strip, the line and the page-number bar.
    const int barLeft = std::max(static_cast<int>(rest.left),
                                 static_cast<int>(rest.left) + (WidthOf(rest) - static_cast<int>(ideal.cx)) / 2);
    // Placed from the bottom up: with a bottom of 500 and a bar 24 high, the bar starts at 475,
    // the line lies at 472 and the strip ends there.
    const int barTop = static_cast<int>(rest.bottom) - 1 - static_cast<int>(ideal.cy);
    pageBar->MoveWindow(RECT{barLeft, barTop, barLeft + ideal.cx, barTop + ideal.cy});
    const int lineTop = barTop - 3;
    separator.MoveWindow(RECT{rest.left, lineTop, rest.right - 1, lineTop + 1});
    if (stripWindow.IsWindow()) {
        // In a very low pane the line would lie above the top; the maximum then gives the strip
        // zero height instead of a negative one.
        stripWindow.MoveWindow(RECT{rest.left, rest.top, rest.right, std::max<LONG>(rest.top, lineTop)});
    }
    return rest;
}

void CPacketViewPane::RefreshPageNumber() {
    if (pageBar != nullptr && pageBar->IsWindow()) {
        pageBar->UpdateButtonsOnce();
    }
}

// ---- the gripper pane ----

CGripperPane::CGripperPane(ITaskProcessor* taskProcessor)
    : gripper(*this), imagePane(taskProcessor), pagesPane(taskProcessor) {}

CGripperPane::~CGripperPane() = default;

// Not cached, so a changed setting counts at once for new calculations, but the windows move only
// at the next layout.
bool CGripperPane::IsStripOnRight() const { return GetShellSettings().BatchViewInverse; }

int CGripperPane::StartWidth() const { return std::max(pagesPane.MinimumWidth(), minimumPagesWidth); }

bool CGripperPane::CreatePane(HWND parent) {
    if (!CreateEx(viewsPaneClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 0, 0}, parent)) {
        return false;
    }
    placeholder.CreatePane(m_hWnd);
    pagesPane.CreatePane(m_hWnd);
    gripper.CreatePane(m_hWnd);
    gripper.SetState(0);
    // The page image pane: the page view above its zoom toolbar, the page scroll bar beside it.
    imagePane.CreatePane(m_hWnd);
    // A provisional size gives the first layout a real width to work with. For a start width of
    // 200 the splitter goes to 200 on the left, or to 1024 - 200 - 10 = 814 for a strip on the
    // right.
    MoveWindow(RECT{0, 0, 1024, 128});
    const int width = StartWidth();
    LayoutAt(IsStripOnRight() ? WidthOf(GetClientRect()) - width - gripper.Thickness() : width);
    ShowViews(hasPages);
    return true;
}

// Shows either the placeholder or the three document windows, never both, and without activating
// them.
void CGripperPane::ShowViews(bool pages) {
    hasPages = pages;
    placeholder.ShowWindow(pages ? SW_HIDE : SW_SHOWNA);
    for (Tesk::CWindow* window : {static_cast<Tesk::CWindow*>(&pagesPane), static_cast<Tesk::CWindow*>(&gripper),
                                  static_cast<Tesk::CWindow*>(&imagePane)}) {
        window->ShowWindow(pages ? SW_SHOWNA : SW_HIDE);
    }
}

// Takes the splitter's left edge in client coordinates. With x 200 in a width of 1000, the left
// part covers 0 to 200, the bar 200 to 210 and the right part 210 to 1000. Callers keep x in
// range, as it is not checked here.
void CGripperPane::LayoutAt(int x) {
    const RECT bounds = GetClientRect();
    const int thickness = gripper.Thickness();
    const RECT left{bounds.left, bounds.top, x, bounds.bottom};
    const RECT right{x + thickness, bounds.top, bounds.right, bounds.bottom};
    // The bar reaches 10 pixels past the top and bottom, where the parent clips it.
    gripper.MoveWindow(RECT{x, bounds.top - 10, x + thickness, bounds.bottom + 10});
    placeholder.MoveWindow(bounds);
    const bool onRight = IsStripOnRight();
    imagePane.MoveWindow(onRight ? left : right);
    pagesPane.MoveWindow(onRight ? right : left);
    // The list is rebuilt on each call: the flags depend on the side of the strip, and entries
    // would otherwise pile up.
    controls.RemoveAll();
    const DWORD sideFlags = onRight ? (DCS_KEEP_WIDTH | DCS_ANCHOR_RIGHT | DCS_ANCHOR_BOTTOM) : DCS_STRETCH_DOWN;
    controls.Add(&placeholder, DCS_ANCHOR_RIGHT | DCS_ANCHOR_BOTTOM);
    controls.Add(&imagePane, DCS_ANCHOR_RIGHT | DCS_ANCHOR_BOTTOM);
    controls.Add(&gripper, sideFlags);
    controls.Add(&pagesPane, sideFlags);
}

RECT CGripperPane::DoRecalcLayout(const RECT& client) {
    const RECT rest = CFrameWindow::DoRecalcLayout(client);
    // The image pane is the last child created, so once it has a window the others have been
    // through their creation too.
    if (!imagePane.IsWindow()) {
        return rest;
    }
    const int width = WidthOf(client);
    const int thickness = gripper.Thickness();
    const bool onRight = IsStripOnRight();
    // Strip width and splitter position are taken before anything moves, since they decide which
    // case below applies.
    const int stripWidth = WidthOf(pagesPane.GetWindowRect());
    const RECT splitter = RectInParent(gripper);
    if (width < WidthOf(gripper.GetWindowRect())) {
        LayoutAt(0);
    } else if (width < stripWidth + thickness) {
        // Too narrow for both: the strip takes it all.
        LayoutAt(onRight ? 0 : width - thickness);
    } else if (stripWidth == 0 && splitter.right > client.right) {
        // A hidden strip whose splitter fell off the right edge as the window shrank: the bar
        // returns to the edge that keeps the strip hidden. At a width of 800 that is 790 for a
        // strip on the right, 0 on the left.
        LayoutAt(onRight ? width - thickness : 0);
    } else {
        controls.Layout();
    }
    // The splitter stays inside; the two parts meet it.
    RECT bar = RectInParent(gripper);
    // Keeps the whole bar visible: a left edge of 995 in a width of 1000 becomes 990. The inner
    // maximum stops the upper bound from falling below the lower one, which std::clamp does not
    // allow.
    const int left = std::clamp(static_cast<int>(bar.left), 0, std::max(0, width - thickness));
    // The three windows move in one batch, so they do not overlap or leave gaps in between. Each
    // call may return a different handle, which must be used for the next.
    HDWP batch = ::BeginDeferWindowPos(3);
    batch = ::DeferWindowPos(batch, gripper, nullptr, left, static_cast<int>(client.top) - 10, thickness,
                             static_cast<int>(client.bottom - client.top) + 20, SWP_NOZORDER | SWP_NOACTIVATE);
    Tesk::CWindow& leftPart = onRight ? static_cast<Tesk::CWindow&>(imagePane) : pagesPane;
    Tesk::CWindow& rightPart = onRight ? static_cast<Tesk::CWindow&>(pagesPane) : imagePane;
    batch = ::DeferWindowPos(batch, leftPart, nullptr, 0, static_cast<int>(client.top), left,
                             static_cast<int>(client.bottom - client.top), SWP_NOZORDER | SWP_NOACTIVATE);
    batch = ::DeferWindowPos(batch, rightPart, nullptr, left + thickness, static_cast<int>(client.top),
                             std::max(0, width - left - thickness), static_cast<int>(client.bottom - client.top),
                             SWP_NOZORDER | SWP_NOACTIVATE);
    ::EndDeferWindowPos(batch);
    return rest;
}

void CGripperPane::TogglePages() {
    const int width = WidthOf(GetClientRect());
    const int thickness = gripper.Thickness();
    const bool onRight = IsStripOnRight();
    // Zero width is what marks the strip as hidden; there is no separate flag. Hiding stores the
    // width and pushes the splitter to the strip's edge.
    if (WidthOf(pagesPane.GetWindowRect()) != 0) {
        rememberedPagesWidth = WidthOf(pagesPane.GetClientRect());
        LayoutAt(onRight ? width - thickness : 0);
        return;
    }
    // A width that was never stored, or no longer fits beside the splitter, is replaced by the
    // start width.
    if (rememberedPagesWidth == 0 || rememberedPagesWidth >= width - thickness) {
        rememberedPagesWidth = StartWidth();
    }
    const int stripWidth = rememberedPagesWidth;
    // If even the start width does not fit, the strip stays hidden.
    if (stripWidth == 0 || stripWidth >= width - thickness) {
        return;
    }
    // At a width of 1000 and a strip of 250, the splitter goes to 250 on the left or to 740 for a
    // strip on the right.
    LayoutAt(onRight ? width - stripWidth - thickness : stripWidth);
}

void CGripperPane::RelayoutAfterDock() {
    // The part that now belongs on the left keeps its width.
    const Tesk::CWindow& leftPart = IsStripOnRight() ? static_cast<Tesk::CWindow&>(imagePane) : pagesPane;
    // The setting must already hold the new side. Moving a strip of 200 from left to right in a
    // width of 1000 puts the image, 790 wide, first; the splitter lands at 790 and the strip keeps
    // 800 to 1000.
    LayoutAt(WidthOf(leftPart.GetWindowRect()));
}

// Code 1 ends a drag at the new position, code 0 is a double-click that hides or restores the
// strip; other codes are ignored.
void CGripperPane::Notify(int code, const CPositionInfo& info) {
    if (code == 1) {
        LayoutAt(info.NewPosition);
    } else if (code == 0) {
        TogglePages();
    }
}

// ---- the work area ----

bool CViewsPane::CreatePane(HWND parent) {
    if (!CreateEx(viewsPaneClass, u"", childStyle, ClientOf(*CWindow::FromHandle(parent)), parent)) {
        return false;
    }
    Tesk::SetPaintHandler(m_hWnd, [this](Tesk::CPainter& painter) {
        painter.FillRect(GetClientRect(), SystemColour(COLOR_BTNFACE));
    });
    if (!gripperPane.CreatePane(m_hWnd)) {
        return false;
    }
    // The inner pane must be registered before the layout below, which replaces its provisional
    // size.
    SetWorkAreaWindow(&gripperPane);
    RecalcLayout();
    return true;
}

RECT CViewsPane::DoRecalcLayout(const RECT& client) { return CFrameWindow::DoRecalcLayout(client); }

bool CViewsPane::OnCmdMsg(UINT id, int code, void* extra, bool handlerOnly) {
    return (gripperPane.IsWindow() && gripperPane.OnCmdMsg(id, code, extra, handlerOnly)) ||
           CFrameWindow::OnCmdMsg(id, code, extra, handlerOnly);
}

// The first handler that accepts ends the search. This override asks the image pane and then the
// frame, not the strip's pane, whose commands have their own route.
bool CGripperPane::OnCmdMsg(UINT id, int code, void* extra, bool handlerOnly) {
    return (imagePane.IsWindow() && imagePane.OnCmdMsg(id, code, extra, handlerOnly)) ||
           CFrameWindow::OnCmdMsg(id, code, extra, handlerOnly);
}

LRESULT CViewsPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The outer pane passes the focus on to the inner one. The window check covers a focus message
    // that arrives before the inner pane exists.
    if (message == WM_SETFOCUS && gripperPane.IsWindow()) {
        ::SetFocus(gripperPane);
        return 0;
    }
    return CFrameWindow::WindowProc(message, wParam, lParam);
}
