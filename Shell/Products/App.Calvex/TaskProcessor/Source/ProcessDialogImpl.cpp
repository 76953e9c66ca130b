/*
 * Drives a progress window whose bar and title come from one stored position, and collects a log
 * tree beside it. Progress calls scale a percentage into the current sub-range and pass through
 * SetPosition, which also refreshes the title. Log lines go into the tree and, by their item
 * handle, into maps that later answer activation and text queries. SetFinished turns Cancel into
 * Close and may run a nested message loop, which ends when OnDestroy stops it. The window must be
 * created before progress or log calls, and creation needs the cancel callback to be set.
 */
#include "TaskProcessor/Source/ProcessDialogImpl.h"

#include "OxObj/Exception.h"
#include "OxObj/Module.h"
#include "Shell/ShellExecute.h"
#include "Base/Application/StartupMessages.h"

namespace {

CProcessDialogWaitMessageLoop* currentWaitLoop = nullptr;
bool waitWhenFinished = true;
// The marquee's update period.
constexpr UINT marqueePeriod = 100;
// Levels below the start that a copy of the log keeps.
constexpr int copiedLevels = 3;

// The standard header comes first, so a parent handling WM_NOTIFY can read the message as an
// NMHDR, check its code and then reach the page number.
struct CShowPageNotify {
    NMHDR Header;
    int32_t Page;
};

} // namespace

CProcessDialogWaitMessageLoop::CProcessDialogWaitMessageLoop() {
    if (currentWaitLoop) {
        OX_INTERNAL_ERROR();
    }
    currentWaitLoop = this;
}

CProcessDialogWaitMessageLoop::~CProcessDialogWaitMessageLoop() {
    // Clears the shared pointer only if it still names this loop, so another registered loop is
    // left alone.
    if (currentWaitLoop == this) {
        currentWaitLoop = nullptr;
    }
}

CProcessDialogWaitMessageLoop* CProcessDialogWaitMessageLoop::GetCurrent() { return currentWaitLoop; }

void CProcessDialog::SetWaitWhenFinished(bool wait) { waitWhenFinished = wait; }

bool CProcessDialog::GetWaitWhenFinished() { return waitWhenFinished; }

CProcessDialog::CProcessDialog() : CDynamicLayoutDialog(std::u16string(u"IDD_CV_PROCESS_DIALOG")) {}

CProcessDialog::~CProcessDialog() = default;

bool CProcessDialog::CreateWindow(HWND parent) {
    if (!cancelCallback) {
        OX_INTERNAL_ERROR();
        return false;
    }
    return Create(parent);
}

bool CProcessDialog::OnInitDialog(HWND focus) {
    // The dialog stands in as main window only when there is none; OnDestroy takes back just that
    // registration.
    if (!OxObj::GetMainWindow()) {
        OxObj::SetMainWindow(GetSafeHwnd());
    }
    Tesk::CProgressCtrl bar(GetDlgItem(IDC_PROGRESS));
    bar.SetRange(0, 100);
    bar.SetPos(0);
    const RECT window = GetWindowRect();
    // Measured before the window shrinks below, because ShowLogTree needs the designed height to
    // grow back to.
    fullHeight = window.bottom - window.top;
    // A wider window gives the step text, the bar and the log the room; a
    // higher one gives it to the log; the button stays at the right.
    Controls.Add(GetDlgItem(IDC_STEP_TEXT), DCS_STRETCH_RIGHT);
    Controls.Add(GetDlgItem(IDC_PROGRESS), DCS_STRETCH_RIGHT);
    Controls.Add(GetDlgItem(IDC_CANCEL_CLOSE), DCS_MOVE_RIGHT_FIXED);
    Controls.Add(GetDlgItem(IDC_LOG_TREE), DCS_STRETCH_BOTH);
    // The log stays hidden until its first line; the window loses its height.
    Tesk::CTreeCtrl tree = Tree();
    // The strip from the bar's bottom edge to the tree's bottom edge is cut off. With the bar
    // ending at 150 and the tree at 400, 250 pixels go, and a 450 pixel window opens 200 high.
    const int hiddenHeight = tree.GetWindowRect().bottom - bar.GetWindowRect().bottom;
    MinTrackSize = SIZE{window.right - window.left, window.bottom - window.top - hiddenHeight};
    CDynamicLayoutDialog::OnInitDialog(focus);
    tree.ShowWindow(SW_HIDE);
    tree.EnableWindow(false);
    MoveWindow(RECT{window.left, window.top, window.right, window.bottom - hiddenHeight});
    CenterWindow();
    GotoDlgCtrl(GetDlgItem(IDC_CANCEL_CLOSE));
    // False tells the dialog manager that the focus was already placed, here on the button, so it
    // does not choose a control itself.
    return false;
}

void CProcessDialog::SetCaption(const OxObj::CUnicodeString& text) {
    caption = text;
    RefreshCaption();
}

void CProcessDialog::SetStepText(const OxObj::CUnicodeString& text) {
    // An unchanged text is not set again, which spares a redraw when a step reports the same text
    // repeatedly.
    if (GetDlgItemText(IDC_STEP_TEXT) != std::u16string(text.Ptr())) {
        SetDlgItemText(IDC_STEP_TEXT, text.Ptr());
    }
}

void CProcessDialog::SetFinished() {
    SetDlgItemText(IDC_CANCEL_CLOSE, MSG_CV_PROCESS_DIALOG_CLOSE.UnicodeStr().Ptr());
    Tesk::CButton button(GetDlgItem(IDC_CANCEL_CLOSE));
    // A cancelled run arrives here with the button disabled by OnCancel; without this the user
    // could not press Close.
    button.EnableWindow(true);
    // Must be set before the loop starts, since OnCancel closes the window only in the finished
    // state.
    finished = true;
    GotoDlgCtrl(button);
    if (!waitWhenFinished) {
        return;
    }
    CProcessDialogWaitMessageLoop loop;
    waitLoop = &loop;
    // If the window is already gone, no OnDestroy would come to stop the loop, so it is not
    // entered.
    if (IsWindow()) {
        loop.DoMessageLoop();
    }
    waitLoop = nullptr;
}

// Maps the following 0 to 100 of SetProgress onto a part of the bar. The limits are stored first
// because SetProgress(0) uses them at once; it also means marquee mode must be off here.
void CProcessDialog::SetSubRange(int low_, int high_) {
    if (low_ < 0 || low_ > high_ || high_ > 100) {
        OX_INTERNAL_ERROR();
        return;
    }
    low = low_;
    high = high_;
    SetProgress(0);
}

void CProcessDialog::SetProgress(int percent) {
    if (marquee || percent < 0 || percent > 100) {
        OX_INTERNAL_ERROR();
        return;
    }
    // Integer arithmetic drops the fraction: in the range 40 to 60, 50 percent gives 40 + 20 * 50
    // / 100 = 50, and 33 percent gives 46.
    const int shown = low + (high - low) * percent / 100;
    if (shown != Tesk::CProgressCtrl(GetDlgItem(IDC_PROGRESS)).GetPos()) {
        // The step above first, so that the bar is drawn at its new place.
        SetPosition(std::min(shown + 1, 100));
        SetPosition(shown);
    }
}

// Goes to the end of the whole bar, whatever sub-range is set.
void CProcessDialog::Complete() {
    if (marquee) {
        OX_INTERNAL_ERROR();
        return;
    }
    SetPosition(100);
    Tesk::PumpMessages(nullptr, WM_PAINT, WM_PAINT);
    SetPosition(99);
    Tesk::PumpMessages(nullptr, WM_PAINT, WM_PAINT);
    SetPosition(100);
}

void CProcessDialog::SetMarquee(bool on) {
    if (on == marquee) {
        return;
    }
    marquee = on;
    Tesk::CProgressCtrl(GetDlgItem(IDC_PROGRESS)).SetMarquee(on, on ? marqueePeriod : 0);
    RefreshCaption();
}

void CProcessDialog::SetPosition(int value) {
    // Without a display the window library echoes the bar and the title on
    // standard error, so a headless run shows the same progress.
    position = std::max(position, value);
    Tesk::CProgressCtrl(GetDlgItem(IDC_PROGRESS)).SetPos(position);
    RefreshCaption();
}

void CProcessDialog::RefreshCaption() {
    // Lets a caption be set before the window exists; it is kept and used by a later refresh.
    if (!IsWindow()) {
        return;
    }
    // A marquee has no meaningful percentage, so the title is the bare caption until the mode is
    // switched off.
    if (marquee) {
        SetWindowText(caption.Ptr());
        return;
    }
    const OxObj::CUnicodeString percent = OxObj::CUnicodeString::Format(u"%d", position);
    SetWindowText(MSG_CV_PROCESS_DIALOG_CAPTION.SubstParam(percent, caption).Ptr());
}

void CProcessDialog::ShowLogTree() {
    const RECT window = GetWindowRect();
    // With its log the window is never lower than designed.
    ChangeMinTrackSize(SIZE{MinTrackSize.cx, fullHeight});
    // A window the user has already made taller keeps its size; otherwise the top edge stays and
    // the bottom moves down.
    if (window.bottom - window.top < fullHeight) {
        MoveWindow(RECT{window.left, window.top, window.right, window.top + fullHeight});
    }
    Tesk::CTreeCtrl tree = Tree();
    tree.ShowWindow(SW_SHOW);
    tree.EnableWindow(true);
    logShown = true;
}

HTREEITEM CProcessDialog::AddLogLine(HTREEITEM parent, const OxObj::CUnicodeString& text, int image) {
    Tesk::CTreeCtrl tree = Tree();
    // Counting the lines walks the whole log, so it is done only until the
    // log is shown.
    if (!logShown && tree.GetCount() == 0) {
        ShowLogTree();
    }
    std::u16string line(text.Ptr());
    // Keeps each entry on one line, both in the tree and in the copied text, where line breaks
    // separate entries. A CR LF pair becomes two spaces.
    for (char16_t& c : line) {
        if (c == u'\r' || c == u'\n') {
            c = u' ';
        }
    }
    HTREEITEM item = tree.InsertItem(line, image, image, parent ? parent : TVI_ROOT);
    lineImages[item] = image;
    // Scrolling to a line lays the whole log out again: in a run of
    // thousands of pages the log follows its newest line a few times a
    // second, not at every line.
    newestLine = item;
    // A pending timer is not restarted, so a steady stream of lines cannot postpone scrolling;
    // when it fires, it goes to whichever line is newest by then.
    if (!scrollPending) {
        scrollPending = true;
        SetTimer(ScrollLogTimer, ScrollLogDelayMs);
    }
    return item;
}

void CProcessDialog::OnTimer(UINT_PTR id) {
    if (id != ScrollLogTimer) {
        CDynamicLayoutDialog::OnTimer(id);
        return;
    }
    // Makes the timer fire once per request; the next added line starts it again.
    KillTimer(ScrollLogTimer);
    scrollPending = false;
    if (newestLine != nullptr) {
        Tree().EnsureVisible(newestLine);
    }
}

HTREEITEM CProcessDialog::AddGroupLine(HTREEITEM parent, const OxObj::CUnicodeString& text, int image) {
    currentGroup = AddLogLine(parent, text, image);
    return currentGroup;
}

void CProcessDialog::BindItemToFile(HTREEITEM item, const OxObj::CUnicodeString& path) { fileLines[item] = path; }

void CProcessDialog::BindItemToPage(HTREEITEM item, int page) { pageLines[item] = page; }

int CProcessDialog::GetLineImage(HTREEITEM item) const {
    auto found = lineImages.find(item);
    return found == lineImages.end() ? -1 : found->second;
}

namespace {

// Walks depth first, so matches come out in display order. The top-level text is handed down
// unchanged: under "a.pdf", a matching "Page 2" gives "a.pdf: Page 2", and a match below that page
// still gets only "a.pdf: ".
void AppendLinesWithImage(const Tesk::CTreeCtrl& tree, HTREEITEM first, const std::u16string& group,
                          const std::map<HTREEITEM, int>& images, int image, std::u16string& text) {
    for (HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item)) {
        const auto found = images.find(item);
        if (found != images.end() && found->second == image) {
            text += (text.empty() ? u"" : u"\n") + (group.empty() ? u"" : group + u": ") + tree.GetItemText(item);
        }
        AppendLinesWithImage(tree, tree.GetChildItem(item), group.empty() ? tree.GetItemText(item) : group, images,
                             image, text);
    }
}

void AppendLines(const Tesk::CTreeCtrl& tree, HTREEITEM first, int level, std::u16string& text) {
    for (HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item)) {
        text += u"\r\n" + std::u16string(level, u'\t') + tree.GetItemText(item);
        // Lines at level 3 are written but their children are not. Copying from a selected line A
        // takes its descendants B, C and D with one, two and three tabs, and leaves out those
        // below D.
        if (level < copiedLevels) {
            AppendLines(tree, tree.GetChildItem(item), level + 1, text);
        }
    }
}

} // namespace

OxObj::CUnicodeString CProcessDialog::GetLogText(bool fromSelection) const {
    Tesk::CTreeCtrl tree = Tree();
    std::u16string text;
    HTREEITEM selected = tree.GetSelectedItem();
    if (fromSelection && selected) {
        // The selected line itself starts the text with no break or tab, so its children begin at
        // level 1.
        text = tree.GetItemText(selected);
        AppendLines(tree, tree.GetChildItem(selected), 1, text);
    } else {
        AppendLines(tree, tree.GetRootItem(), 0, text);
    }
    return OxObj::CUnicodeString(text.c_str());
}

OxObj::CUnicodeString CProcessDialog::GetLinesWithImage(int image) const {
    Tesk::CTreeCtrl tree = Tree();
    std::u16string text;
    AppendLinesWithImage(tree, tree.GetRootItem(), std::u16string(), lineImages, image, text);
    return OxObj::CUnicodeString(text.c_str());
}

void CProcessDialog::ActivateLine(HTREEITEM item) {
    auto page = pageLines.find(item);
    HWND parent = GetParent();
    // A page binding wins only once finished and with a parent to ask; until then a line bound to
    // both opens its file.
    if (finished && page != pageLines.end() && parent) {
        // The structure can live on the stack because SendMessage returns only after the parent
        // has handled it.
        CShowPageNotify notify{{Tree().GetSafeHwnd(), IDC_LOG_TREE, ShowPageNotification}, page->second};
        ::SendMessageW(parent, WM_NOTIFY, IDC_LOG_TREE, reinterpret_cast<LPARAM>(&notify));
        return;
    }
    auto file = fileLines.find(item);
    if (file != fileLines.end()) {
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOASYNC;
        info.hwnd = GetSafeHwnd();
        info.lpFile = file->second.Ptr();
        info.nShow = SW_SHOWNORMAL;
        ShellExecuteExW(&info);
    }
}

void CProcessDialog::OnCancel() {
    if (finished) {
        DestroyWindow();
        return;
    }
    if (!cancelCallback) {
        OX_INTERNAL_ERROR();
        return;
    }
    Tesk::CButton button(GetDlgItem(IDC_CANCEL_CLOSE));
    // Escape also leads here, even with the button disabled, so its state serves as the record
    // that cancelling was already requested and the callback is not called again. The window stays
    // open until the operation ends.
    if (button.IsWindowEnabled()) {
        button.EnableWindow(false);
        cancelCallback->Cancel();
    }
}

bool CProcessDialog::OnCommand(WORD id, WORD notifyCode, HWND control) {
    if (id == IDC_CANCEL_CLOSE || id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return CDynamicLayoutDialog::OnCommand(id, notifyCode, control);
}

bool CProcessDialog::OnNotify(const NMHDR& header, LRESULT& result) {
    if (header.idFrom == IDC_LOG_TREE && (header.code == NM_DBLCLK || header.code == NM_RETURN)) {
        // The notification header names no item, so the selected line is used; with none selected,
        // no binding is found and nothing happens.
        ActivateLine(Tree().GetSelectedItem());
        result = 0;
        return true;
    }
    return CDynamicLayoutDialog::OnNotify(header, result);
}

void CProcessDialog::OnClose() { DestroyWindow(); }

void CProcessDialog::OnDestroy() {
    KillTimer(ScrollLogTimer);
    scrollPending = false;
    // The item belongs to the tree that is going away, so no later scroll may use it.
    newestLine = nullptr;
    if (OxObj::GetMainWindow() == GetSafeHwnd()) {
        OxObj::SetMainWindow(nullptr);
    }
    CDynamicLayoutDialog::OnDestroy();
    // Ends the loop inside SetFinished, which then returns to the operation's caller.
    if (waitLoop) {
        waitLoop->Stop();
    }
}
