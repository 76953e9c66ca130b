/*
 * Shows the progress of a merge that runs on the caller's stack, with messages handled only when
 * Show and StepFile pump them. The caller shows the dialog, calls StepFile before each file and
 * Complete after the last. The counter of started files doubles as the cancel state: OnCancel
 * makes it negative, and neither StepFile nor Complete may be called after that. Cancelling only
 * hides the window; the destructor destroys it.
 */
#include "Runs/TaskWindows/Dialogs/MergeProcessDialog.h"

#include <string>

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Module.h"
#include "Base/Controls/Layout/OxbelWindowTools.h"
#include "Runs/PrintProcessor/PrinterHolder.h"
#include "Base/Application/StartupMessages.h"
#include "Tesk/App.h"
#include "Tesk/Controls.h"
#include "Tesk/MessageLoop.h"

using OxObj::CUnicodeString;

CMergeProcessDialog::CMergeProcessDialog(int fileCount)
    : CDynamicLayoutDialog(u"IDD_CV_PROCESS_DIALOG"), total(fileCount) {}

CMergeProcessDialog::~CMergeProcessDialog() {
    if (IsWindow()) {
        DestroyWindow();
    }
}

void CMergeProcessDialog::Show(HWND owner) {
    if (!Create(owner)) {
        OX_INTERNAL_ERROR();
        return;
    }
    // Taken before the dialog is shown, so that the focus can go back to a control that is still
    // enabled and visible afterwards.
    HWND focus = ::GetFocus();
    CenterWindow(owner);
    ShowWindow(SW_SHOW);
    modalState.Begin(m_hWnd, owner);
    // The owner is disabled, this window (its own, owned window) stays usable.
    ::EnableWindow(m_hWnd, TRUE);
    if (focus != nullptr && ::IsWindow(focus) && ::IsWindowEnabled(focus) && ::IsWindowVisible(focus)) {
        ::SetFocus(focus);
    }
    Tesk::PumpMessages();
}

bool CMergeProcessDialog::OnInitDialog(HWND focus) {
    if (OxObj::GetMainWindow() == nullptr) {
        OxObj::SetMainWindow(m_hWnd);
    }
    Tesk::CProgressCtrl bar(GetDlgItem(ProgressId));
    bar.SetRange(0, total);
    bar.SetPos(0);
    Controls.Add(GetDlgItem(StatusId), DCS_STRETCH_RIGHT);
    Controls.Add(GetDlgItem(ProgressId), DCS_STRETCH_RIGHT);
    Controls.Add(GetDlgItem(CancelId), DCS_MOVE_RIGHT);
    // The log tree of the shared template is not used: the dialog ends below the bar.
    const OxObj::CRect tree = GetChildRect(m_hWnd, GetDlgItem(LogTreeId));
    const OxObj::CRect progress = GetChildRect(m_hWnd, GetDlgItem(ProgressId));
    ::DestroyWindow(GetDlgItem(LogTreeId));
    const RECT window = GetWindowRect();
    // Takes away the distance between the two bottom edges, so the margin once below the tree is
    // now below the bar. With a window 300 high, the tree ending at 260 and the bar at 90, the
    // height becomes 300 - 170 = 130.
    const int height = static_cast<int>(window.bottom - window.top) - (tree.bottom - progress.bottom);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, static_cast<int>(window.right - window.left), height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    MinTrackSize = SIZE{static_cast<LONG>(window.right - window.left), static_cast<LONG>(height)};
    // Equal limits fix the size of the window.
    MaxTrackSize = MinTrackSize;
    const bool result = CDynamicLayoutDialog::OnInitDialog(focus);
    SetGripperVisible(false);
    return result;
}

// With three files the first call shows 3 files left and the bar at 0, the third shows 1 left and
// the bar at 2; Complete moves the bar to 3.
void CMergeProcessDialog::StepFile(const CUnicodeString& path) {
    if (IsCancelled()) {
        OX_INTERNAL_ERROR();
        return;
    }
    SetDlgItemText(StatusId, MSG_CV_MERGE_PROCESS.SubstParam(OxObj::FileSystem::GetNameExt(path)).Ptr());
    SetWindowText(MSG_CV_MERGE_CAPTION.SubstParam(CUnicodeString::FromUtf8(std::to_string(total - started))).Ptr());
    Tesk::CProgressCtrl(GetDlgItem(ProgressId)).SetPos(started);
    // Counted before the messages run: a Cancel handled in the pump sets -1, which a later
    // increment would turn into 0, a run not cancelled. The caller has to test IsCancelled after
    // this call.
    started++;
    Tesk::PumpMessages();
}

void CMergeProcessDialog::Complete() {
    if (IsCancelled()) {
        OX_INTERNAL_ERROR();
        return;
    }
    SetDlgItemText(CancelId, MSG_CV_PROCESS_DIALOG_CLOSE.UnicodeStr().Ptr());
    SetDlgItemText(StatusId, MSG_CV_MERGE_COMPLETE.UnicodeStr().Ptr());
    SetWindowText(MSG_CV_MERGE_COMPLETE.UnicodeStr().Ptr());
    Tesk::BeepIfConsoleSession();
    Tesk::CProgressCtrl(GetDlgItem(ProgressId)).SetPos(total);
}

void CMergeProcessDialog::OnCancel() {
    started = -1;
    SetPrintStop(true);
    ShowWindow(SW_HIDE);
    modalState.End();
}

bool CMergeProcessDialog::OnCommand(WORD id, WORD notifyCode, HWND control) {
    // The button has its own id, 1007, not IDCANCEL, so it is routed to OnCancel here. After
    // Complete it reads as a close button but takes the same path.
    if (id == CancelId) {
        OnCancel();
        return true;
    }
    return CDynamicLayoutDialog::OnCommand(id, notifyCode, control);
}

void CMergeProcessDialog::OnDestroy() {
    modalState.End();
    // Only a main window entry that still names this dialog is cleared; an application window
    // registered there stays.
    if (OxObj::GetMainWindow() == m_hWnd) {
        OxObj::SetMainWindow(nullptr);
    }
    CDynamicLayoutDialog::OnDestroy();
}
