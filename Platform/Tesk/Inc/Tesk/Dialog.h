// Dialogs made from templates: modal (DoModal) or modeless (Create), with
// control access by identifier and data exchange.
#pragma once

#include "Tesk/App.h"
#include "Tesk/DialogTemplate.h"
#include "Tesk/Window.h"

#include <string>

namespace Tesk {

class CDialog;

enum TUpdateDataStatus {
    UDS_Load = 0,     // controls are filled from the data
    UDS_Validate = 1, // controls are checked
    UDS_Save = 2      // the data is taken from the controls
};

struct CDataExchange {
    TUpdateDataStatus Status;
    CDialog* Dialog;
};

class CDialog : public CWindow, public CCmdTarget {
public:
    // The template is found by name among the added template sets when the
    // window is created.
    explicit CDialog(const std::u16string& templateName);
    // The template is used as given; it must outlive the dialog's window.
    explicit CDialog(const CDialogTemplate& dialogTemplate);
    ~CDialog() override;

    // Runs the dialog modally over the parent (disabled meanwhile). Returns
    // the result given to EndDialog, or -1 when the template is missing or the
    // window cannot be made.
    int DoModal(HWND parent = nullptr);
    // Creates the dialog as a modeless window (a pane when the template has
    // WS_CHILD). False when the template is missing.
    bool Create(HWND parent);
    // Ends a modal dialog with the result (the window is destroyed); for a
    // modeless dialog it hides the window.
    void EndDialog(int result);
    bool IsModal() const { return m_modal; }

    const CDialogTemplate* GetTemplate() const { return m_template; }
    // Dialog units of the template's font into pixels.
    RECT MapDialogRect(const RECT& dialogUnits) const;

    // Control access by identifier.
    bool SetDlgItemText(int id, const std::u16string& text);
    std::u16string GetDlgItemText(int id) const;
    bool CheckDlgButton(int id, int state);
    int IsDlgButtonChecked(int id) const;
    bool SetDlgItemInt(int id, int value);
    int GetDlgItemInt(int id, bool* translated = nullptr) const;
    // The identifier of the default button (1 when the template marks none).
    int GetDefID() const;
    void GotoDlgCtrl(HWND control);

    // Data exchange: each runs DoDataExchange with its status; false when a
    // step failed (an exception the filter reported counts as a failure).
    bool LoadData();
    bool ValidateData();
    bool SaveData();
    // Runs the exchange with the status.
    bool UpdateData(TUpdateDataStatus status);

    virtual void DoDataExchange(CDataExchange& exchange);
    // Called once the controls exist; returns true to let the library give the
    // focus to the first control (or the default button).
    virtual bool OnInitDialog(HWND focus);
    // Defaults: OK validates and saves the data, then ends with IDOK; Cancel ends with IDCANCEL.
    virtual void OnOK();
    virtual void OnCancel();
    // Called from the idle pass of the loop that runs the dialog.
    virtual void DoUpdateUI();
    // The smallest size the window may take (zero: no limit).
    virtual SIZE GetMinSize() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;
    // A closed dialog window acts as Cancel.
    void OnClose() override;

private:
    bool CreateFromTemplate(HWND parent, bool modal);

    std::u16string m_templateName;
    const CDialogTemplate* m_template = nullptr;
    bool m_modal = false;
    bool m_ended = false;
    int m_result = -1;
};

} // namespace Tesk
