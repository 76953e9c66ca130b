/*
 * Keeps the output path in step with a source file or a user's choice. Both reduce a path to a
 * base without extension, from which UpdateOutputPath can derive a new proposal. The path lives in
 * a member, and the controls catch up on the next DoUpdateUI, so it can be set before the window
 * exists.
 */
#include "Runs/TaskWindows/OptionsPane/SaveOptionsPane.h"

#include "OxObj/FileSystem.h"
#include "Runs/TaskWindows/Dialogs/PrintFileDialogs.h"
#include "Runs/TaskWindows/TaskFiles.h"

using OxObj::CUnicodeString;

namespace {

CUnicodeString BaseOf(const CUnicodeString& path) {
    return OxObj::FileSystem::GetDrivePath(path) + OxObj::FileSystem::GetName(path);
}

} // namespace

CSaveOptionsPane::CSaveOptionsPane(bool appendMode)
    : CLocateDialogPane(u"IDD_CV_PRINT_OUTPUT"), appendMode(appendMode) {}

void CSaveOptionsPane::SetSourceFile(const CUnicodeString& path) {
    basePath = BaseOf(path);
    UpdateOutputPath();
}

void CSaveOptionsPane::UpdateOutputPath() {
    // Appending targets a PDF that exists, so the name is not made unique here.
    if (appendMode) {
        outputPath = basePath + u".pdf";
    } else if (basePath.IsEmpty()) {
        outputPath = CUnicodeString();
    } else {
        outputPath = MakeUniqueFileName(basePath + u".pdf");
    }
}

// The base follows the choice, so a later UpdateOutputPath proposes a name beside the chosen file.
// The flag is just recorded: SetSourceFile replaces the path without testing it, so callers who
// want to keep a choice must ask IsChosenByUser first.
void CSaveOptionsPane::SetChosenOutput(const CUnicodeString& path) {
    chosenByUser = true;
    outputPath = path;
    basePath = BaseOf(path);
}

void CSaveOptionsPane::ChooseOutputFile() {
    // Has to come before the dialogs are constructed, as neither is given the path directly.
    SetInitialPdfPath(outputPath);
    if (appendMode) {
        CAppendSaveFileDialog dialog(m_hWnd);
        if (dialog.DoModal() == IDOK) {
            SetChosenOutput(CUnicodeString(dialog.GetPathName().c_str()));
        }
    } else {
        CPrintSaveFileDialog dialog(m_hWnd);
        if (dialog.DoModal() == IDOK) {
            SetChosenOutput(dialog.GetAcceptedName());
        }
    }
}

bool CSaveOptionsPane::OnInitDialog(HWND focus) {
    toolTip.Create(m_hWnd);
    // Registered with an empty text; DoUpdateUI fills in the path once there is one.
    toolTip.AddTool(GetDlgItem(OutputTextId), u"");
    toolTip.Activate(true);
    return CLocateDialogPane::OnInitDialog(focus);
}

void CSaveOptionsPane::DoUpdateUI() {
    const std::u16string path = outputPath.Ptr();
    // Comparing with the text last shown avoids resetting the control and its tooltip on each
    // update.
    if (path != shownPath) {
        // The text elides itself to the control's width; the tooltip shows the whole path.
        SetDlgItemText(OutputTextId, path);
        toolTip.UpdateTipText(path, GetDlgItem(OutputTextId));
        shownPath = path;
    }
    CLocateDialogPane::DoUpdateUI();
}

bool CSaveOptionsPane::OnCommand(WORD id, WORD notifyCode, HWND control) {
    if (id == ChangeLinkId) {
        ChooseOutputFile();
        return true;
    }
    return CLocateDialogPane::OnCommand(id, notifyCode, control);
}
