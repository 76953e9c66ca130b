// The Merge window ("Combine Multiple Files"): several files, PDFs and any
// printable documents, become one PDF in the order of its list. The user
// adds, removes and reorders the files; OK hands them one by one to the
// print processor under a progress dialog, the first creating the target
// and each further one appended to it. A run that does not finish leaves
// no partial target behind.
#pragma once

#include <vector>

#include "OxObj/AnsiString.h"
#include "OxObj/Array.h"
#include "Runs/TaskWindows/OptionsPane/PrintPane.h"
#include "Runs/TaskWindows/UI2Frame.h"

struct CMergeFileEntry {
    OxObj::CUnicodeString Path;
    OxObj::CUnicodeString Name;
    OxObj::CUnicodeString SizeText;
    OxObj::CUnicodeString Folder;
    // The open password of a protected PDF (UTF-8), empty for others.
    OxObj::CString Password;
};

class CMergeFrame : public CUI2Frame {
public:
    static constexpr int AddFilesId = 1002;
    static constexpr int RemoveId = 1100;
    static constexpr int UpId = 1192;
    static constexpr int DownId = 1193;
    static constexpr int ListId = 1190;

    CMergeFrame();

    void CreateTaskWindow(int kind, const OxObj::CArray<OxObj::CUnicodeString>& names) override;
    // Adds the names handed over at creation.
    void StartTask() override;
    void OnOK() override;

    // Appends the files in order; a PDF whose password the user would not
    // give, or that cannot be read, is left out. No names is an internal error.
    void AddFiles(const OxObj::CArray<OxObj::CUnicodeString>& names);
    void AddFilesFromDialog();
    void RemoveSelected();
    void MoveSelectedUp();
    void MoveSelectedDown();
    void SelectAll();
    // The size as "1023 Bytes", "1 KB" ... ("-" when the file cannot be read).
    static OxObj::CUnicodeString FormatFileSize(const OxObj::CUnicodeString& path);

    const OxObj::CArray<CMergeFileEntry>& GetEntries() const { return entries; }
    std::vector<int> GetSelection() const;
    void SetSelection(const std::vector<int>& indexes);
    CPrintPane& GetPrintPane() { return printPane; }
    // The run of OK; true when the target was written.
    bool RunMerge();
    // Stores the options, refuses a source that is the target, and merges.
    bool MergeChecked();

    bool OnInitDialog(HWND focus) override;
    void DoUpdateUI() override;
    std::u16string LoadTipText(int id) const override;

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;
    // The window stays open for more merges: closing it after one succeeded
    // ends the task with success.
    void OnClose() override { EndTask(merged ? IDOK : IDCANCEL); }

private:
    void UpdateOptionPanes();
    void RefreshList();
    void MoveSelected(bool up);
    bool CanMove(bool up) const;

    CPrintPane printPane;
    OxObj::CArray<CMergeFileEntry> entries;
    OxObj::CArray<OxObj::CUnicodeString> names;
    bool busy = false;
    // A merge of this window wrote its target.
    bool merged = false;
};
