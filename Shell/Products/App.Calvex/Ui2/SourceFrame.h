// What the Create, E-mail and Append windows share: one source file (or the
// office document handed over), the print pane in place of the template's
// placeholder, the placement from the shell setting "CreateRect", the
// choice of another source through the header's open icon, and the rule
// that the options are offered only once a source is known.
#pragma once

#include "PrintPane.h"
#include "UI2Frame.h"

class CSourceFrame : public CUI2Frame {
public:
    CSourceFrame(const std::u16string& templateName, int headerIconId, int paneMode);

    const OxObj::CUnicodeString& GetSource() const { return source; }
    CPrintPane& GetPrintPane() { return printPane; }
    // Whether an OK run is under way.
    bool IsBusy() const { return busy; }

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
    // Runs the task's OK step guarded: the window shows again when it raises,
    // and the error is reported. The result of the step, false after an error.
    template <class Step>
    bool RunGuarded(Step step);

    CPrintPane printPane;
    OxObj::CUnicodeString source;
    bool busy = false;
};

template <class Step>
bool CSourceFrame::RunGuarded(Step step) {
    try {
        return step();
    } catch (OxObj::CException* exception) {
        ShowWindow(SW_SHOW);
        OxObj::Warning(exception);
        exception->Delete();
        return false;
    }
}
