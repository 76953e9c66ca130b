/*
 * Builds a pane's font variants on demand and fits panes into the windows that hold them. The
 * fonts are cached per window and dropped on WM_DESTROY, so a reference from the getters must not
 * be kept beyond that. Showing or hiding a pane first settles the focus, then moves the
 * neighbouring controls and switches the pane in one deferred batch.
 */
#include "Base/Controls/Layout/DialogPane.h"

#include "OxObj/Exception.h"
#include "Base/Controls/Layout/OxbelWindowTools.h"

namespace {

constexpr int boldWeightIncrease = 300;
// The deferred batch of LocateDialogPane is sized for this many windows.
constexpr int locateBatchSize = 20;

// The line number passed in ends up in the internal error and tells which of the two getters was
// called without a window.
Tesk::CFont PaneFont(HWND pane, int missingWindowLine) {
    Tesk::CFont font;
    if (pane == nullptr || !font.CreateFromWindow(pane)) {
        OX_INTERNAL_ERROR_AT("DialogPane", missingWindowLine);
    }
    return font;
}

// Climbs the parent chain from the window itself, so the container counts as inside; a null window
// gives false.
bool IsInside(HWND window, HWND container) {
    for (HWND each = window; each != nullptr; each = ::GetParent(each)) {
        if (each == container) {
            return true;
        }
    }
    return false;
}

// The next tab stop after the window within the root (wrapping), or null.
HWND NextTabStop(HWND root, HWND after) { return ::GetNextDlgTabItem(root, after, FALSE); }

} // namespace

const Tesk::CFont& CDialogPane::GetBoldFont() {
    if (!boldFont) {
        Tesk::CFont font = PaneFont(m_hWnd, 74);
        // A normal weight of 400 becomes 700, which is bold.
        font.SetWeight(font.GetWeight() + boldWeightIncrease);
        boldFont = std::make_unique<Tesk::CFont>(font);
    }
    return *boldFont;
}

const Tesk::CFont& CDialogPane::GetUnderlineFont() {
    if (!underlineFont) {
        Tesk::CFont font = PaneFont(m_hWnd, 86);
        font.SetUnderline(true);
        underlineFont = std::make_unique<Tesk::CFont>(font);
    }
    return *underlineFont;
}

LRESULT CDialogPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
    if (message == WM_DESTROY) {
        // A pane made again takes its fonts from its new window.
        boldFont.reset();
        underlineFont.reset();
    }
    return result;
}

void CLocateDialogPane::DoUpdateUI() {
    // The base pass goes first, so the pane's own state has the last word on its direct children.
    CDialogPane::DoUpdateUI();
    EnableChildWindows(*this);
}

// The current visibility is not checked: each call shifts the controls again, so two shows in a
// row would move them down twice. Call it only when the visibility changes.
void LocateDialogPane(HWND parent, Tesk::CWindow* pane, bool show, HWND focusRoot) {
    if (pane == nullptr || !pane->IsWindow() || pane->GetParent() != parent) {
        OX_INTERNAL_ERROR_AT("LocateDialogPane", 14);
    }
    HWND root = focusRoot != nullptr ? focusRoot : parent;
    HWND paneWindow = pane->GetSafeHwnd();
    // The focus has to leave before the pane is hidden, or keystrokes would go on to an invisible
    // control.
    if (!show && IsInside(::GetFocus(), paneWindow)) {
        HWND first = NextTabStop(root, ::GetFocus());
        HWND target = nullptr;
        for (HWND candidate = first; candidate != nullptr;) {
            if (!IsInside(candidate, paneWindow)) {
                target = candidate;
                break;
            }
            candidate = NextTabStop(root, candidate);
            // The tab order wraps, so meeting the first candidate again means that no stop outside
            // the pane was found, and the root takes the focus.
            if (candidate == first) {
                break;
            }
        }
        ::SetFocus(target != nullptr ? target : root);
    }
    HDWP batch = ::BeginDeferWindowPos(locateBatchSize);
    const OxObj::CRect paneRect = GetChildRect(parent, paneWindow);
    const OxObj::CRect children = GetChildrenRect(parent);
    // Starting one pixel below the pane's top leaves out the pane itself and controls level with
    // it. For a pane at 100 with height 40, showing moves a control from 105 to 145 and hiding
    // brings it back; one at 100 stays.
    const OxObj::CRect below(children.left, paneRect.top + 1, children.right, children.bottom);
    const int height = paneRect.Height();
    batch = MoveChildrenInRect(parent, batch, below, 0, show ? height : -height);
    batch = ::DeferWindowPos(batch, paneWindow, nullptr, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    ::EndDeferWindowPos(batch);
}

void PlacePaneAtControl(Tesk::CDialog& dialog, Tesk::CWindow* pane, int placeholderId) {
    if (pane == nullptr || !pane->IsWindow()) {
        OX_INTERNAL_ERROR_AT("LocateDialogPane", 78);
    }
    HWND placeholder = dialog.GetDlgItem(placeholderId);
    const OxObj::CRect place = GetChildRect(dialog, placeholder);
    // Screen coordinates will do here, as only their difference, the height, is used.
    const RECT paneRect = pane->GetWindowRect();
    ::SetWindowPos(*pane, placeholder, place.left, place.top, place.Width(),
                   static_cast<int>(paneRect.bottom - paneRect.top), SWP_NOOWNERZORDER | SWP_NOACTIVATE);
}

void ExchangePaneData(const Tesk::CDataExchange& exchange, Tesk::CDialog* pane) {
    switch (exchange.Status) {
    case Tesk::UDS_Load:
        pane->LoadData();
        break;
    case Tesk::UDS_Validate:
        // The exception leaves the parent's exchange at this point, so the steps after the nested
        // pane do not run.
        if (!pane->ValidateData()) {
            OxObj::ThrowUserException();
        }
        break;
    case Tesk::UDS_Save:
        if (!pane->SaveData()) {
            OxObj::ThrowUserException();
        }
        break;
    default:
        OX_INTERNAL_ERROR_AT("LocateDialogPane", 61);
    }
}

bool EnableChildWindows(Tesk::CWindow& window, HWND except) {
    // Windows blocks input to the children of a disabled window but does not grey them, so the
    // state is passed on to each child.
    const bool enabled = window.IsEnabledWithParents();
    for (HWND child : GetChildWindows(window)) {
        if (child != except) {
            ::EnableWindow(child, enabled ? TRUE : FALSE);
        }
    }
    return enabled;
}
