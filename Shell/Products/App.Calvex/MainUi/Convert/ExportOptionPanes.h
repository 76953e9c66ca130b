// The option panes of the conversion targets under "Advanced Options": each
// edits its part of the conversion pane's working copy of the export
// settings; the PDF pane adds the Bates stamping choice of the shell
// settings. The container shows the pane of the chosen target.
#pragma once

#include <memory>

#include "Base/Controls/Layout/DynamicControlSet.h"
#include "Options/Settings/ExportOptions.h"
#include "Base/Controls/Buttons/LinkButton.h"
#include "OxObj/UnicodeString.h"
#include "SharedToolset/Timer.h"
#include "Options/Stamps/StampPreview.h"
#include "MainUi/Convert/TransDialogPane.h"

// Layout or text flow (radio buttons 1120 and 1121, optional) and pictures
// (check box 1122): the word-processor, rich-text, HTML and open-document
// panes. Left of the template's controls the pane shows a picture of the
// source page (1163) and one of the result the choices give (1162); a click
// on either steps to the next choice.
class CPicturedOptionsPane : public CTransDialogPane {
public:
    // format may be null (the open-document pane has no layout choice);
    // layoutValue and flowValue are what the two radio buttons stand for.
    CPicturedOptionsPane(const std::u16string& templateName, int* format, DWORD* options, int layoutValue,
                         int flowValue);
    bool OnInitDialog(HWND focus) override;
    void DoDataExchange(Tesk::CDataExchange& exchange) override;
    // Shows the result picture of the choices, enabled or disabled with the pane.
    void DoUpdateUI() override;
    // The next choice of the pictures' cycle: kept layout, kept layout with
    // pictures, text flow with pictures, text flow; the open-document pane
    // only turns pictures on and off.
    void StepChoice();
    const CPaneBitmapStatic& GetSourcePicture() const { return sourcePicture; }
    const CPaneBitmapStatic& GetResultPicture() const { return resultPicture; }

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;

private:
    int* format;
    DWORD* options;
    int layoutValue;
    int flowValue;
    CPaneBitmapStatic sourcePicture;
    CPaneBitmapStatic resultPicture;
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
// through these two calls, which the program wires to those dialogs. The
// profile dialog edits the named profile of the shell settings' list, or
// makes a new one of that name when none has it (adding it to the list), and
// answers whether the user saved it; the manager may change the list in any
// way. Unwired, neither does anything.
using TBatesProfileDialog = bool (*)(HWND owner, const OxObj::CUnicodeString& name);
using TManageBatesProfilesDialog = void (*)(HWND owner);
void SetBatesProfileDialogs(TBatesProfileDialog profile, TManageBatesProfilesDialog manage);

// "New profile", or "New profile (n)" with the smallest n from 1 that no
// profile of the shell settings is named.
OxObj::CUnicodeString ProposeBatesProfileName();

// MRC compression (1102, only in the searchable-PDF pane) and Bates stamping
// (1103) with its profile list (1099), the "Create new..." link (1001) and
// the preview of the chosen profile's stamp (1003). The preview follows the
// profile's counter: it is read again every second. Every change of the
// choice posts the main window's Bates preview command.
class CPDFOptionsPane : public CTransDialogPane, public CTimer {
public:
    CPDFOptionsPane(CPdfExportOptions* options, bool withCompression);
    bool OnInitDialog(HWND focus) override;
    void DoDataExchange(Tesk::CDataExchange& exchange) override;
    void DoUpdateUI() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HasCompressionBox() const { return withCompression; }

    // Refills the profile list keeping the name (the list's text when empty):
    // the first name that begins with it, else the first name.
    void FillProfiles(const OxObj::CUnicodeString& keep);
    // The actions of "Create new...", "Manage Profiles..." and a click on the preview.
    void CreateNewProfile();
    void ManageProfiles();
    void EditShownProfile();
    // Fills the preview with the chosen profile's first stamp and repaints it.
    void RefreshPreview();
    // The stamp the preview draws.
    const CStampBlock& GetPreviewBlock() const { return previewBlock; }

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;
    void OnTimer() override;

private:
    OxObj::CUnicodeString GetComboText() const;
    // The first profile named as the list's choice; null when none is.
    CBatesTemplate* FindShownProfile() const;
    // After the choice changed: the preview, and the main window's.
    void ChoiceChanged();

    CPdfExportOptions* options;
    bool withCompression;
    CLinkButton newProfileLink{false};
    CStampPreview preview;
    CStampBlock previewBlock;
    bool previewActive = false;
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
