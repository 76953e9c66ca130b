// The option panes of the conversion targets under "Advanced Options": each
// edits its part of the conversion pane's working copy of the export
// settings; the PDF pane adds the Bates stamping choice of the shell
// settings. The container shows the pane of the chosen target.
#pragma once

#include <memory>

#include "DialogPane.h"
#include "ExportOptions.h"
#include "OxObj/UnicodeString.h"

// The common base of the main window's option panes: created from its
// template as a child of its parent.
class CTransDialogPane : public CLocateDialogPane {
public:
    using CLocateDialogPane::CLocateDialogPane;
    bool CreatePane(HWND parent) override { return Create(parent); }
};

// Layout or text flow (radio buttons 1120 and 1121, optional) and pictures
// (check box 1122): the word-processor, rich-text, HTML and open-document panes.
class CPicturedOptionsPane : public CTransDialogPane {
public:
    // format may be null (the open-document pane has no layout choice);
    // layoutValue and flowValue are what the two radio buttons stand for.
    CPicturedOptionsPane(const std::u16string& templateName, int* format, DWORD* options, int layoutValue,
                         int flowValue);
    void DoDataExchange(Tesk::CDataExchange& exchange) override;

private:
    int* format;
    DWORD* options;
    int layoutValue;
    int flowValue;
};

// Spreadsheet options: 1123 ignores text outside tables (bit 1), 1124 makes
// numeric values numbers (bit 0).
class CXLSOptionsPane : public CTransDialogPane {
public:
    explicit CXLSOptionsPane(DWORD* options);
    void DoDataExchange(Tesk::CDataExchange& exchange) override;

private:
    DWORD* options;
};

// The Bates profile dialogs are the stamp dialogs' own; the pane reaches them
// through these two calls, which the program wires to those dialogs. A new
// profile dialog gets the proposed name and answers whether the user kept a
// new profile (it adds it to the shell settings' list); the manager may
// change the list in any way. Unwired, neither does anything.
using TNewBatesProfileDialog = bool (*)(HWND owner, const OxObj::CUnicodeString& proposedName);
using TManageBatesProfilesDialog = void (*)(HWND owner);
void SetBatesProfileDialogs(TNewBatesProfileDialog newProfile, TManageBatesProfilesDialog manage);

// "New profile", or "New profile (n)" with the smallest n from 1 that no
// profile of the shell settings is named.
OxObj::CUnicodeString ProposeBatesProfileName();

// MRC compression (1102, only in the searchable-PDF pane) and Bates stamping
// (1103) with its profile list (1099).
class CPDFOptionsPane : public CTransDialogPane {
public:
    CPDFOptionsPane(CPdfExportOptions* options, bool withCompression);
    bool OnInitDialog(HWND focus) override;
    void DoDataExchange(Tesk::CDataExchange& exchange) override;
    void DoUpdateUI() override;
    bool HasCompressionBox() const { return withCompression; }

    // Refills the profile list keeping the name (the list's text when empty):
    // the first name that begins with it, else the first name.
    void FillProfiles(const OxObj::CUnicodeString& keep);
    // The actions of "Create new..." and "Manage Profiles...".
    void CreateNewProfile();
    void ManageProfiles();

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;

private:
    OxObj::CUnicodeString GetComboText() const;

    CPdfExportOptions* options;
    bool withCompression;
};

class CExportOptionsPane : public CTransDialogPane {
public:
    explicit CExportOptionsPane(CExportSettings* settings);
    ~CExportOptionsPane() override;

    // Creates, without showing them, the panes of the targets in the mask.
    void CreateSubPanes(int mask);
    // Shows the target's pane (none for plain text) after the shown one has
    // saved its values; false, with the old pane kept, when it refused.
    bool ShowTarget(int target);
    // The target's pane, null for plain text (another target: internal error).
    CTransDialogPane* GetTargetPane(int target);
    CTransDialogPane* GetShownPane() const { return shown; }
    void DoDataExchange(Tesk::CDataExchange& exchange) override;

private:
    CTransDialogPane* CreateTargetPane(int target);

    CTransDialogPane* shown = nullptr;
    CPicturedOptionsPane rtf;
    CPicturedOptionsPane doc;
    CPicturedOptionsPane wordDocument;
    CPicturedOptionsPane html;
    CPDFOptionsPane pdf;
    CPDFOptionsPane pdfA;
    CPDFOptionsPane pdfI;
    CXLSOptionsPane xls;
};
