/*
 * Keeps the target path in the print pane's save pane, where all steps meet: ChooseTarget puts the
 * picked path there, OnOK tests it, and RunAppend reads it through MakePrintRequest. Without a
 * target, OK only asks for one. With a target it runs RunAppend as the OK step, whose result tells
 * whether the window may close.
 */
#include "Runs/TaskWindows/AppendFrame.h"

#include "OxObj/Exception.h"
#include "Runs/TaskWindows/Dialogs/PrintFileDialogs.h"
#include "Runs/PrintProcessor/PrintProcessor.h"
#include "Base/Application/StartupMessages.h"
#include "Runs/TaskWindows/TaskRequest.h"

using OxObj::CUnicodeString;

namespace {

constexpr int appendHeaderIcon = 122;

} // namespace

CAppendFrame::CAppendFrame() : CSourceFrame(u"IDD_CV_APPEND", appendHeaderIcon, PPM_Append) {}

void CAppendFrame::CreateTaskWindow(int kind, const OxObj::CArray<CUnicodeString>& names) {
    if (names.Size() != 1) {
        OX_INTERNAL_ERROR_AT("AppendFrame", 42);
        return;
    }
    CreateWindowWithOptions(kind, names);
    printPane.SetSaveTitle(MSG_CV_SAVE_AS_APPEND.UnicodeStr());
    UpdateTexts();
}

// Cancelling the dialog keeps a target chosen earlier, together with its button text; the button
// offers the choice again only while there is no target.
void CAppendFrame::ChooseTarget() {
    SetInitialPdfPath(printPane.GetSavePane().GetOutputPath());
    CAppendSaveFileDialog dialog(m_hWnd);
    if (dialog.DoModal() == IDOK) {
        printPane.GetSavePane().SetChosenOutput(CUnicodeString(dialog.GetPathName().c_str()));
        SetDlgItemText(IDOK, GetOkText().Ptr());
    } else if (printPane.GetSavePane().GetOutputPath().IsEmpty()) {
        SetDlgItemText(IDOK, MSG_CV_SAVE_AS_APPEND.UnicodeStr().Ptr());
    }
}

void CAppendFrame::OnOK() {
    if (printPane.GetSavePane().GetOutputPath().IsEmpty()) {
        // This press only picks the target; the append itself needs another press of OK.
        ChooseTarget();
        return;
    }
    RunOkStep([this] { return RunAppend(); });
}

bool CAppendFrame::RunAppend() {
    ShowWindow(SW_HIDE);
    CPrintRequest request = MakePrintRequest(printPane);
    request.Append = true;
    request.SourceName = source;
    CheckOutputFolder(request.OutputPath);
    CPrintProcessor processor;
    IDispatch* document = GetSourceObject();
    const bool done = processor.Process(request, document);
    // The reference from GetSourceObject is owned here and given back after Process has used it.
    if (document != nullptr) {
        document->Release();
    }
    if (!done && processor.GetErrorText().IsEmpty()) {
        return true; // not saved by the user's choice: the window closes
    }
    if (!done) {
        ShowPrintFailure(source, processor.GetErrorText());
        return false;
    }
    OpenFile(request.OutputPath);
    return true;
}
