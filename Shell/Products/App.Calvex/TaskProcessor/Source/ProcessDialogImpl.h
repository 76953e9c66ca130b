// The progress and log dialog of a long operation: a caption with the
// percentage done, a step text, a bar that never moves back, Cancel that
// becomes Close at the end, and a log tree shown with its first line.
// Lines bound to a file open it on double-click; lines bound to a page ask
// the parent to show that page once the dialog is finished.
#pragma once

#include <map>
#include <string>

#include "OxObj/UnicodeString.h"
#include "TaskProcessor/Source/ProcessCancelCallback.h"
#include "TaskProcessor/Source/ProcessDialog.h"
#include "Base/Controls/Layout/DynamicLayoutDialog.h"
#include "Tesk/Dialog.h"

// The modal loop of the finished state; one at a time.
class CProcessDialogWaitMessageLoop : public Tesk::CMessageLoop {
public:
    CProcessDialogWaitMessageLoop(); // a second instance is an internal error
    ~CProcessDialogWaitMessageLoop() override;
    bool Continue() override { return Tesk::CMessageLoop::Continue() && !stop; }
    void Stop() { stop = true; }
    static CProcessDialogWaitMessageLoop* GetCurrent();

private:
    bool stop = false;
};

class CProcessDialog : public CDynamicLayoutDialog, public IProcessDialog {
public:
    // Controls of IDD_CV_PROCESS_DIALOG and the notification a page line sends.
    enum { IDC_STEP_TEXT = 1005, IDC_PROGRESS = 1006, IDC_CANCEL_CLOSE = 1007, IDC_LOG_TREE = 1008 };
    static constexpr UINT ShowPageNotification = 270;
    static constexpr WORD CopyLogCommand = 40489;

    CProcessDialog();
    ~CProcessDialog() override;

    void SetCancelCallback(IProcessCancelCallback* callback) { cancelCallback = callback; }
    // Creates the window over parent; internal error without a cancel callback.
    bool CreateWindow(HWND parent);

    void SetCaption(const OxObj::CUnicodeString& text) override;
    void SetStepText(const OxObj::CUnicodeString& text) override;
    void SetFinished() override;
    void SetSubRange(int low, int high) override;
    void SetProgress(int percent) override;
    void Complete() override;
    void SetMarquee(bool on) override;
    bool IsMarquee() const override { return marquee; }
    HTREEITEM AddLogLine(HTREEITEM parent, const OxObj::CUnicodeString& text, int image) override;
    void BindItemToFile(HTREEITEM item, const OxObj::CUnicodeString& path) override;
    void BindItemToPage(HTREEITEM item, int page) override;
    HTREEITEM GetCurrentGroup() const override { return currentGroup; }
    HTREEITEM AddGroupLine(HTREEITEM parent, const OxObj::CUnicodeString& text, int image) override;

    bool IsFinished() const { return finished; }
    // Whether the finished state waits for the user to close the window (on
    // by default). A run without a display that echoes its log on standard
    // error turns it off: nobody could close a window that is never shown.
    static void SetWaitWhenFinished(bool wait);
    static bool GetWaitWhenFinished();
    int GetPosition() const { return position; }
    // The image a line was added with (-1: none).
    int GetLineImage(HTREEITEM item) const;
    // The log as copied: from the selected line when the tree has the focus
    // (fromSelection), else the whole tree; CR LF and one tab per level below
    // the start before each line, three levels deep at most.
    OxObj::CUnicodeString GetLogText(bool fromSelection) const;
    // The lines added with the image, in the log's order, one a line; a line
    // below a top-level line (a file's group) comes after that line's text
    // and ": ".
    OxObj::CUnicodeString GetLinesWithImage(int image) const;
    // A double-click or Enter on a line.
    void ActivateLine(HTREEITEM item);

    bool OnInitDialog(HWND focus) override;
    void OnOK() override {}
    void OnCancel() override;

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;
    bool OnNotify(const NMHDR& header, LRESULT& result) override;
    void OnClose() override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR id) override;

private:
    void SetPosition(int value);
    void RefreshCaption();
    void ShowLogTree();
    Tesk::CTreeCtrl Tree() const { return Tesk::CTreeCtrl(GetDlgItem(IDC_LOG_TREE)); }

    CProcessDialogWaitMessageLoop* waitLoop = nullptr;
    IProcessCancelCallback* cancelCallback = nullptr;
    bool finished = false;
    OxObj::CUnicodeString caption;
    HTREEITEM currentGroup = nullptr;
    // The log's newest line, scrolled to when the timer comes.
    static constexpr UINT_PTR ScrollLogTimer = 1;
    static constexpr UINT ScrollLogDelayMs = 50;
    HTREEITEM newestLine = nullptr;
    bool scrollPending = false;
    std::map<HTREEITEM, int> pageLines;
    std::map<HTREEITEM, OxObj::CUnicodeString> fileLines;
    std::map<HTREEITEM, int> lineImages;
    int low = 0;
    int high = 100;
    int position = 0;
    int fullHeight = 0;
    bool marquee = false;
    bool logShown = false;
};
