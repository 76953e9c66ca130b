/*
 * Turns scroll bar messages, wheel notches and the mouse's side buttons into scrolling within a
 * page or a change of page. A request comes in through WindowProc or OnScroll; OnScroll mostly
 * offers it to the view first and asks StepPage when the view did not take it. StepPage only notes
 * pendingPage and pendingEnd, and OnIdleUpdateCmdUI later makes the switch through SwitchToPage.
 * The two scroll ranges are tied by Span, the number of view positions in a page:
 * SyncPagesScrollBar multiplies by it and TargetOfThumb divides by it. AttachView has to come
 * first, since without a view window no scroll or pending switch is carried out.
 */
#include "MainUi/ImagePane/ScrollPagesController.h"

#include "OxObj/Exception.h"
#include "Base/Application/StartupMessages.h"
#include "TaskProcessor/Include/TaskProcessor.h"
#include "Tesk/MessageLoop.h"
#include "OxbelUI/OverView.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr const char* sourceName = "Ui\\ImagePane\\ScrollPagesController";
// AttachView gives the view's window this id, and WindowProc takes scroll-edge notifications from
// this id alone.
constexpr int viewControlId = 1;
// The pause after scrolling past a page edge, so that the rest of a fast
// wheel turn does not run through several pages.
constexpr std::chrono::milliseconds edgePause(50);
constexpr UINT WM_XBUTTONUP_ = 0x020C;
constexpr WORD XBUTTON1_ = 1;
constexpr WORD XBUTTON2_ = 2;

int Sign(int value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

} // namespace

CScrollPagesController::CScrollPagesController(Tesk::CScrollBar& viewScrollBar, Tesk::CScrollBar& pagesScrollBar,
                                               ITaskProcessor* taskProcessor)
    : viewScrollBar(viewScrollBar), pagesScrollBar(pagesScrollBar), taskProcessor(taskProcessor) {}

int CScrollPagesController::PageCount() const { return taskProcessor != nullptr ? taskProcessor->GetPageCount() : 0; }

int CScrollPagesController::CurrentPage() const {
    return taskProcessor != nullptr ? taskProcessor->GetCurrentPageIndex() : -1;
}

void CScrollPagesController::AttachView(HWND view) {
    if (viewWindow != nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 71);
        return;
    }
    viewWindow = view;
    ::SetDlgCtrlID(view, viewControlId);
}

void CScrollPagesController::SwitchToPage(int index) {
    // Without a task processor PageCount is 0, so any index is refused here before the pointer is
    // used below.
    if (index < 0 || index >= PageCount()) {
        OX_INTERNAL_ERROR_AT(sourceName, 479);
        return;
    }
    wheelAccumulator = 0;
    taskProcessor->SelectPageByIndex(index);
    if (viewWindow != nullptr) {
        ::SetFocus(viewWindow);
    }
    pendingPage = -1;
    SyncPagesScrollBar();
}

// Counts the positions the view can take: from Min to Max - Page + 1, both included. With Min 0,
// Max 999 and Page 400 these are 0 to 600, so the span is 601.
int CScrollPagesController::Span(const Tesk::CScrollBarState& view) const {
    return view.Max - view.Min - view.Page + 2;
}

void CScrollPagesController::SyncPagesScrollBar() {
    Tesk::CScrollBarState view;
    const bool scrolls = GetViewScroll(view);
    const int count = PageCount();
    const int current = std::max(0, CurrentPage());
    // A single page needs no scaling, so the pages bar simply mirrors the view's range and
    // position.
    if (scrolls && count == 1) {
        pagesScrollBar.SetState(view);
        pagesScrollBar.EnableWindow(true);
        return;
    }
    if (scrolls) {
        const int span = Span(view);
        // Gives each page span positions in a row. With 2 pages and a span of 601, Max is 3 * 601
        // - 2 = 1801, and the furthest position is 1801 - 601 + 1 = 1201: the end of page 1, 601 +
        // 600.
        Tesk::CScrollBarState pages{0, (count + 1) * span - 2, span, current * span + view.Pos - view.Min};
        // A position that moved since the last sync means the view may have left the edge where
        // wheel notches were being counted, so the count starts over.
        if (pages.Pos != pagesScrollBar.GetPos()) {
            wheelAccumulator = 0;
        }
        pagesScrollBar.SetState(pages);
        pagesScrollBar.EnableWindow(count > 1);
        return;
    }
    // A view that does not scroll leaves one position per page, so the bar's position is the page
    // index itself.
    if (count > 1) {
        pagesScrollBar.SetState(Tesk::CScrollBarState{0, count - 1, 1, current});
    }
    pagesScrollBar.EnableWindow(count > 1);
}

void CScrollPagesController::DropQueuedWheel() const {
    MSG message;
    // The loop ends only because PeekMessage takes out each wheel message it finds.
    while (Tesk::PeekMessage(message, nullptr, WM_MOUSEWHEEL, WM_MOUSEWHEEL)) {
    }
}

bool CScrollPagesController::StepPage(UINT code, int amount, bool commit) {
    const int count = PageCount();
    const int current = CurrentPage();
    int target = -1;
    bool showEnd = false;
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
        target = current - 1;
        showEnd = true;
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        target = current + 1;
        break;
    case SB_TOP:
        target = 0;
        break;
    case SB_BOTTOM:
        target = count - 1;
        break;
    case WM_MOUSEWHEEL: {
        Tesk::CScrollBarState view;
        // When the whole page is visible there is no edge to run into by accident, so a single
        // notch changes the page.
        if (amount != 0 && !GetViewScroll(view)) {
            wheelAccumulator = 0;
            target = current + Sign(amount);
        } else {
            const int step = Sign(amount);
            // At an edge it takes two notches in one direction. The first raises the count from 0
            // to 1 and is refused; the second makes it 2 and goes on. A notch the other way clears
            // the count and begins again at 1 or -1.
            if (Sign(wheelAccumulator) != step) {
                wheelAccumulator = 0;
            }
            wheelAccumulator += step;
            if (std::abs(wheelAccumulator) <= 1) {
                return false;
            }
            target = current + Sign(wheelAccumulator);
            // The rest of a fast wheel turn queues up during the sleep and is then thrown away in
            // one go.
            std::this_thread::sleep_for(edgePause);
            DropQueuedWheel();
        }
        // Going up enters the previous page at its end, so that reading continues where the pages
        // meet.
        showEnd = amount < 0;
        break;
    }
    default:
        return false;
    }
    if (target < 0 || target >= count || target == current) {
        return false;
    }
    if (commit) {
        wheelAccumulator = 0;
        pendingPage = target;
        pendingEnd = showEnd;
    }
    return true;
}

void CScrollPagesController::TargetOfThumb(int position, int& target, int& inPage) const {
    Tesk::CScrollBarState view;
    const bool scrolls = GetViewScroll(view);
    const int count = PageCount();
    if (scrolls && count == 1) {
        target = CurrentPage();
        inPage = position;
    } else if (scrolls) {
        const int span = Span(view);
        // Undoes the sum made in SyncPagesScrollBar: with a span of 601, position 700 is page 1 at
        // offset 99.
        target = position / span;
        inPage = position % span;
    } else {
        target = position;
        inPage = 0;
    }
}

void CScrollPagesController::ShowPageTip(bool show, int page) {
    if (pageTip.GetToolCount() == 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 424);
        return;
    }
    if (!show) {
        if (pageTip.IsTracking()) {
            pageTip.TrackActivate(false, m_hWnd);
        }
        return;
    }
    pageTipText = MSG_CV_NUMBER_COUNT_PAGES_DELIMETER
                          .SubstParam(OxObj::CUnicodeString::Format(u"%d", page + 1),
                                      OxObj::CUnicodeString::Format(u"%d", PageCount()))
                          .Ptr();
    // The text first, so that the tip never shows an empty or earlier number;
    // then it goes beside the thumb, on the side towards the view.
    pageTip.UpdateTipText(pageTipText, m_hWnd);
    const RECT thumb = pagesScrollBar.GetThumbRect();
    // Centres the tip on the thumb: for a thumb from 100 to 140 and a tip 20 high, its top is (100
    // + 140 - 20) / 2 = 110.
    const SIZE size = pageTip.GetTrackSize(m_hWnd);
    pageTip.TrackPosition(static_cast<int>(thumb.left - size.cx),
                          static_cast<int>((thumb.top + thumb.bottom - size.cy) / 2));
    if (!pageTip.IsTracking()) {
        pageTip.TrackActivate(true, m_hWnd);
    }
}

bool CScrollPagesController::OnPagesBarThumb(UINT code, bool commit) {
    if (!commit) {
        return true;
    }
    const int position = pagesScrollBar.GetTrackPos();
    int target = 0;
    int inPage = 0;
    TargetOfThumb(position, target, inPage);
    if (code == SB_THUMBTRACK) {
        // Dragging within the current page scrolls the view at once; over another page only the
        // tip changes until the thumb is let go.
        if (target == CurrentPage()) {
            ViewOnScroll(SB_THUMBTRACK, inPage, 0);
        }
        if (pageTip.GetToolCount() != 0) {
            ShowPageTip(true, target);
        }
        return true;
    }
    ShowPageTip(false, 0);
    pagesScrollBar.SetPos(position);
    if (target != CurrentPage() && target >= 0 && target < PageCount()) {
        // The offset within the page is not used here: a page reached by the thumb opens at its
        // top.
        pendingPage = target;
        pendingEnd = false;
    }
    return true;
}

bool CScrollPagesController::OnScroll(HWND bar, UINT code, int, int amount, bool commit) {
    if (viewWindow == nullptr) {
        return false;
    }
    bool handled = false;
    const bool onPagesBar = bar != nullptr && bar == pagesScrollBar.GetSafeHwnd();
    if (pagesScrollBar.IsWindowEnabled()) {
        if (onPagesBar && (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)) {
            handled = OnPagesBarThumb(code, commit);
        } else {
            // The first and last page are the pages bar's: the view never sees them.
            if (code != SB_TOP && code != SB_BOTTOM) {
                handled = ViewOnScroll(code, pagesScrollBar.GetTrackPos(), amount);
            }
            if (!handled) {
                handled = StepPage(code, amount, commit);
            }
        }
    } else {
        handled = ViewOnScroll(code, onPagesBar ? pagesScrollBar.GetTrackPos() : 0, amount);
    }
    if (handled) {
        ResyncPagesScrollBar();
    }
    return handled;
}

void CScrollPagesController::OnIdleUpdateCmdUI() {
    CFrameWindow::OnIdleUpdateCmdUI();
    if (viewWindow == nullptr) {
        return;
    }
    if (pendingPage == CurrentPage() || pendingPage == -1) {
        pendingPage = -1;
    } else if (pendingPage >= 0 && pendingPage < PageCount()) {
        // The edge is read before the switch, and the scrolling follows it because it must act on
        // the new page.
        const bool toEnd = pendingEnd;
        SwitchToPage(pendingPage);
        ScrollToPageEdge(toEnd);
        std::this_thread::sleep_for(edgePause);
        DropQueuedWheel();
    } else {
        // The pending index no longer fits the page count, for instance after pages were removed,
        // so it is forgotten.
        pendingPage = -1;
    }
    ResyncPagesScrollBar();
}

void CScrollPagesController::ResyncPagesScrollBar() {
    // While the thumb is dragged over another page the bar keeps the
    // position the user holds it at.
    Tesk::CScrollBarState view;
    if (pagesScrollBar.IsTracking() && GetViewScroll(view) && PageCount() != 1) {
        const Tesk::CScrollBarState pages = pagesScrollBar.GetState();
        const int span = Span(view);
        if (span > 0 && (pages.Max - pages.Page + 2) / std::max(1, PageCount()) == view.Max - view.Page + 1 &&
            pages.Page == view.Page && pages.Pos / span != CurrentPage()) {
            return;
        }
    }
    SyncPagesScrollBar();
}

bool CScrollPagesController::PreTranslateMessage(MSG& message) {
    if (message.message == WM_XBUTTONUP_) {
        const WORD button = HIWORD(message.wParam);
        const int current = CurrentPage();
        if (button == XBUTTON1_ && current > 0) {
            SwitchToPage(current - 1);
        } else if (button == XBUTTON2_ && current < PageCount() - 1) {
            SwitchToPage(current + 1);
        }
        // The button is used up even at the first or last page, where there is nowhere to go.
        return true;
    }
    return CFrameWindow::PreTranslateMessage(message);
}

LRESULT CScrollPagesController::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = CFrameWindow::WindowProc(message, wParam, lParam);
        // The base class handles the creation first; the tip needs this window's handle as its
        // owner and tool.
        pageTip.Create(m_hWnd);
        pageTip.AddTool(m_hWnd, u"");
        return result;
    }
    case WM_VSCROLL:
        // HIWORD carries only 16 bits of the position, too few for a long document; OnScroll
        // ignores it and asks the pages bar for its track position.
        OnScroll(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam), 0, true);
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header != nullptr && header->code == OxbelUI::VN_SCROLLEDGE && header->idFrom == viewControlId) {
            auto* notify = reinterpret_cast<OxbelUI::CScrollEdgeNotify*>(header);
            // A notification that is already handled is left as it is, so one edge hit cannot turn
            // two pages.
            if (!notify->Handled) {
                notify->Handled = StepPage(notify->Code, notify->Amount, true) ? TRUE : FALSE;
            }
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return CFrameWindow::WindowProc(message, wParam, lParam);
}
