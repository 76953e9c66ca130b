// The base of the four quick-task windows (Create, Append, E-mail, Merge):
// a top-level dialog with a white header band (open icon, bold title,
// subtitle, help icon), a placeholder that the window's option pane
// replaces, and one wide OK button. The base keeps the template's caption
// and OK text, sets up the header and its tooltips, shows the Help menu, and
// ends the process's run when the window closes as its main window.
//
// The application makes a window, calls CreateTaskWindow with the request
// kind and the file names, shows it and calls StartTask once.
#pragma once

#include <memory>
#include <string>

#include "Base/Application/CallParams.h"
#include "Runs/TaskWindows/OptionsPane/PrintPane.h"
#include "Base/Controls/Layout/DynamicLayoutDialog.h"
#include "OxObj/Geometry.h"
#include "OxObj/Array.h"
#include "OxObj/UnicodeString.h"
#include "Tesk/Font.h"
#include "Tesk/Menu.h"
#include "Tesk/OwnerDraw.h"
#include "Tesk/ToolTip.h"

class CUI2Frame : public CDynamicLayoutDialog {
public:
    // Control identifiers shared by the task-window templates.
    static constexpr int HeaderBandId = 1189;
    static constexpr int OpenIconId = 1149;
    static constexpr int TitleId = 1194;
    static constexpr int SubtitleId = 1195;
    static constexpr int HelpIconId = 1146;
    static constexpr int PanePlaceholderId = 1191;
    static constexpr int ShowHelpCommand = 40040;
    static constexpr int ResetDefaultsCommand = 40501;

    CUI2Frame(const std::u16string& templateName, int headerIconId);

    // Creates the window for the request kind and the file names.
    virtual void CreateTaskWindow(int kind, const OxObj::CArray<OxObj::CUnicodeString>& names) = 0;
    // Asks for what the task still lacks (a source file, or the PDF to append to).
    virtual void StartTask() = 0;

    // The pending PDF-creation request of the process (none: files only).
    void SetCreationRequest(const CPDFCCallParams* request) { creationRequest = request; }
    // Whether the request holds an office document handed over by an add-in.
    bool HasSourceObject() const;
    // That document with a reference for the caller, or null.
    IDispatch* GetSourceObject() const;

    // The caption and OK text of the template, as they were at initialisation.
    OxObj::CUnicodeString GetBaseTitle() const { return caption; }
    OxObj::CUnicodeString GetOkText() const { return okText; }
    // The tooltip of a header icon; empty for other controls.
    virtual std::u16string LoadTipText(int id) const;
    const Tesk::CToolTipCtrl& GetToolTips() const { return toolTips; }

    bool OnInitDialog(HWND focus) override;
    RECT DoRecalcLayout() override;
    void OnIdleUpdateCmdUI() override { DoUpdateUI(); }
    // Ends the task: the window is hidden, and the run of the process ends
    // when it is its main window. The result is kept for GetTaskResult.
    void EndTask(int result);
    // IDOK once a task ended with success, IDCANCEL when closed, 0 while open.
    int GetTaskResult() const { return taskResult; }
    // A run started with its OK: the first task ends it, a failed one as
    // cancelled instead of waiting for another try.
    void SetEndAfterTask(bool value) { endAfterTask = value; }
    bool EndsAfterTask() const { return endAfterTask; }

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;
    void OnClose() override { EndTask(IDCANCEL); }
    void OnHelp();
    // The caption "<source name> - <caption>".
    void ShowSourceInCaption(const OxObj::CUnicodeString& source);
    // Shows the window again with the failure of the source: its name and
    // the error's text (when there is one).
    void ShowPrintFailure(const OxObj::CUnicodeString& source, const OxObj::CUnicodeString& errorText);
    // Stores the window rectangle into the shell setting.
    void StoreWindowRect(OxObj::CRect& setting) const;
    // Gives the pane, placed over the placeholder, the height of its content,
    // and moves the OK button down and lets the window grow (its size limits
    // too) by what that adds; returns the added height.
    int GrowForPane(CPrintPane& pane, const OxObj::CRect& placeholder);
    // Places the window: at the stored rectangle's top-left corner, or
    // centred when none is stored; extraHeight is added to its height.
    void PlaceWindow(const OxObj::CRect& stored, int extraHeight);

private:
    struct CIconRelease {
        void operator()(CIconBody* icon) const { DestroyIcon(icon); }
    };
    using CIconHolder = std::unique_ptr<CIconBody, CIconRelease>;

    void SetUpHeader();
    // Loads the icon resource at the size its control takes (48, 36 or 24
    // pixels; a smaller control grows to it) and shows it there.
    void SetHeaderIcon(int control, CIconHolder& icon, int resource);
    void CreateToolTips();

    int headerIconId;
    CIconHolder helpIcon;
    CIconHolder openIcon;
    OxObj::CUnicodeString caption;
    OxObj::CUnicodeString okText;
    Tesk::CFont boldFont;
    Tesk::CToolTipCtrl toolTips;
    const CPDFCCallParams* creationRequest = nullptr;
    int taskResult = 0;
    bool endAfterTask = false;
};

// The name of the key of a command in an accelerator table ("Ctrl+Up"),
// empty when the table (or none) has no key for it.
std::u16string GetCommandKeyName(const Tesk::CAcceleratorTable* table, int command);

// A task window's OK run: the flag is set while the run lasts, whatever way
// it ends.
class CBusyFlag {
public:
    explicit CBusyFlag(bool& flag) : flag(flag) { flag = true; }
    ~CBusyFlag() { flag = false; }
    CBusyFlag(const CBusyFlag&) = delete;
    CBusyFlag& operator=(const CBusyFlag&) = delete;

private:
    bool& flag;
};
