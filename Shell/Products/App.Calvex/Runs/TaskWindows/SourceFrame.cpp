/*
 * Hosts a print pane inside a dialog template and keeps one source path beside it. Creation runs
 * in a fixed order: the window is created, options of the requested kind are loaded into the pane,
 * and the first name, if there is one, becomes the source. An empty source keeps the pane
 * disabled, and StartTask, or the open icon when no source object was handed over, asks for a
 * file. On OK, RunOkStep calls StoreChoices first, so an exception raised there stops the step
 * before it runs.
 */
#include "Runs/TaskWindows/SourceFrame.h"

#include "OxObj/Exception.h"
#include "Base/Controls/Layout/OxbelWindowTools.h"
#include "Runs/TaskWindows/Dialogs/PrintFileDialogs.h"
#include "Options/Settings/ShellSettings.h"

CSourceFrame::CSourceFrame(const std::u16string& templateName, int headerIconId, int paneMode)
    : CUI2Frame(templateName, headerIconId), printPane(paneMode) {}

void CSourceFrame::CreateWindowWithOptions(int kind, const OxObj::CArray<OxObj::CUnicodeString>& names) {
    if (!Create(nullptr)) {
        OX_INTERNAL_ERROR();
        return;
    }
    CCreatePDFOptions options;
    options.RequestKind = kind;
    options.Load();
    printPane.SetOptions(options);
    source = names.IsEmpty() ? OxObj::CUnicodeString() : names[0];
}

bool CSourceFrame::OnInitDialog(HWND focus) {
    // Measured before the pane takes this place, because GrowForPane needs the placeholder's own
    // rectangle to work out how much is lacking.
    const OxObj::CRect placeholder = GetChildRect(m_hWnd, GetDlgItem(PanePlaceholderId));
    if (!printPane.CreatePane(m_hWnd)) {
        OX_INTERNAL_ERROR();
        return false;
    }
    PlacePaneAtControl(*this, &printPane, PanePlaceholderId);
    ::ShowWindow(GetDlgItem(PanePlaceholderId), SW_HIDE);
    printPane.ShowWindow(SW_SHOW);
    printPane.GetOptionsPane().ShowSizeOptions(true);
    // The window grows by what the pane needs beyond its placeholder.
    GrowForPane(printPane, placeholder);
    // Read after the growth; equal minimum and maximum sizes then fix the window at the grown
    // size.
    const RECT window = GetWindowRect();
    // The window keeps the size its pane gives it.
    MinTrackSize = SIZE{window.right - window.left, window.bottom - window.top};
    MaxTrackSize = MinTrackSize;
    const bool result = CUI2Frame::OnInitDialog(focus);
    PlaceWindow(GetShellSettings().CreateRect, 0);
    Controls.Add(printPane.GetSafeHwnd(), DCS_STRETCH_BOTH);
    Controls.Add(GetDlgItem(IDOK), DCS_MOVE_CORNER);
    SetGripperVisible(false);
    return result;
}

void CSourceFrame::DoUpdateUI() {
    printPane.EnableWindow(!source.IsEmpty());
    printPane.DoUpdateUI();
    CUI2Frame::DoUpdateUI();
}

bool CSourceFrame::OnCommand(WORD id, WORD notifyCode, HWND control) {
    if (id == OpenIconId) {
        OnOpenIcon();
        return true;
    }
    if (id == ResetDefaultsCommand) {
        CCreatePDFOptions options = printPane.GetOptions();
        ResetTaskWindowDefaults(options, printPane);
        return true;
    }
    return CUI2Frame::OnCommand(id, notifyCode, control);
}

bool CSourceFrame::ChooseSourceFile() {
    CPrintOpenFileDialog dialog(m_hWnd, false);
    if (dialog.DoModal() != IDOK) {
        return false;
    }
    source = OxObj::CUnicodeString(dialog.GetPathName().c_str());
    return true;
}

void CSourceFrame::CreateTaskWindow(int kind, const OxObj::CArray<OxObj::CUnicodeString>& names) {
    if (names.Size() > 1) {
        OX_INTERNAL_ERROR();
        return;
    }
    CreateWindowWithOptions(kind, names);
    UpdateTexts();
}

void CSourceFrame::StartTask() {
    // A cancelled dialog leaves the source empty, and the texts are refreshed in either case.
    if (source.IsEmpty()) {
        ChooseSourceFile();
    }
    UpdateTexts();
}

void CSourceFrame::OnOpenIcon() {
    if (HasSourceObject()) {
        return;
    }
    ChooseSourceFile();
    UpdateTexts();
}

void CSourceFrame::StoreChoices() {
    StoreWindowRect(GetShellSettings().CreateRect);
    // The pane must write into its options before Store puts them away. When SaveData refuses, the
    // exception skips Store, though the rectangle is already recorded by then.
    if (!printPane.SaveData()) {
        OxObj::ThrowUserException();
    }
    printPane.GetOptions().Store();
}
