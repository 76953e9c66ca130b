// What the Create, E-mail and Append windows share: one source file (or the
// office document handed over), the print pane in place of the template's
// placeholder, the placement from the shell setting "CreateRect", the
// choice of another source through the header's open icon, and the rule
// that the options are offered only once a source is known.
#pragma once

#include "Runs/TaskWindows/OptionsPane/PrintPane.h"
#include "Runs/TaskWindows/UI2Frame.h"

class CSourceFrame : public CUI2Frame {
public:
    CSourceFrame(const std::u16string& templateName, int headerIconId, int paneMode);

    const OxObj::CUnicodeString& GetSource() const { return source; }
    CPrintPane& GetPrintPane() { return printPane; }
    // Whether an OK run is under way.
    bool IsBusy() const { return busy; }

    // The Create and E-mail windows: at most one name (more is an internal
    // error) becomes the source.
    void CreateTaskWindow(int kind, const OxObj::CArray<OxObj::CUnicodeString>& names) override;
    // Asks for the source when there is none.
    void StartTask() override;
    // The OK button's text and the caption, as the source stands.
    virtual void UpdateTexts() = 0;

    bool OnInitDialog(HWND focus) override;
    void DoUpdateUI() override;

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;
    // The one-file open dialog; true when the user chose a file (it becomes the source).
    bool ChooseSourceFile();
    // Creates the window from its template and loads the options ("CreatePDF").
    void CreateWindowWithOptions(int kind, const OxObj::CArray<OxObj::CUnicodeString>& names);
    // The header icon: another source, unless an office document is the source.
    virtual void OnOpenIcon();
    // Stores the rectangle, saves the pane into its options and stores them.
    void StoreChoices();
    // OK's run: nothing while one is under way; the choices are stored, the
    // step runs, and the task ends when it returns true. When it raises the
    // window shows again and the error is reported; in a run started with
    // its OK the task ends as cancelled.
    template <class Step>
    void RunOkStep(Step step);

    CPrintPane printPane;
    OxObj::CUnicodeString source;
    bool busy = false;
};

template <class Step>
void CSourceFrame::RunOkStep(Step step) {
    if (busy) {
        return;
    }
    CBusyFlag running(busy);
    bool done = false;
    try {
        StoreChoices();
        done = step();
    } catch (OxObj::CException* exception) {
        ShowWindow(SW_SHOW);
        OxObj::Warning(exception);
        exception->Delete();
    }
    if (done) {
        EndTask(IDOK);
    } else if (EndsAfterTask()) {
        EndTask(IDCANCEL);
    }
}
