// The conversion pane at the side of the main window: the Open and Convert
// buttons, the combo box of conversion targets, and the sections that host
// the output pane and the export option panes. It owns the working copy of
// the export settings that its panes edit.
#pragma once

#include <functional>
#include <map>

#include "Base/Controls/Buttons/ButtonExt.h"
#include "Base/Controls/Buttons/CursorStatic.h"
#include "Tesk/ToolTip.h"

#include "MainUi/Convert/ExportOptionPanes.h"
#include "MainUi/Convert/LanguageAndTipsPanes.h"

// The output document: its file name and folder, chosen with the save dialog.
class COutputOptionsPane : public CTransDialogPane {
public:
    explicit COutputOptionsPane(CExportSettings* settings);

    const OxObj::CUnicodeString& GetOutputPath() const { return outputPath; }
    int GetFormatCode() const { return formatCode; }
    // The folder and name of the path (its extension dropped) become the
    // base of the output; an empty path empties the output.
    void SetOutputPath(const OxObj::CUnicodeString& path);
    // Takes the output format of the target from the working copy.
    void SetFormat(int target);
    // The save dialog offers only the current target's file types.
    void SetSingleFormat() { singleFormat = true; }
    // Called with the target of a file type the user chose in the save dialog.
    void SetTargetChangedHandler(std::function<void(int)> handler) { targetChanged = std::move(handler); }
    // The save dialog over the current output ("Change...").
    void ChangeOutput();
    // True while the output is a name the user chose in the save dialog
    // (where an existing file was asked about before).
    bool IsOutputChosen() const { return chosen; }
    // The output becomes the first free name of the base again (after a
    // result was written under the current one).
    void ProposeFreeName() { Recompute(); }

    void DoUpdateUI() override;
    bool OnInitDialog(HWND focus) override;
    const Tesk::CToolTipCtrl& GetToolTip() const { return toolTip; }

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;

private:
    void Recompute();
    // Shows the text shortened to the label, and in full in its tooltip.
    void ShowPathInLabel(int id, const OxObj::CUnicodeString& text);

    CExportSettings* settings;
    int formatCode = 1;
    OxObj::CUnicodeString basePath;
    OxObj::CUnicodeString outputPath;
    bool singleFormat = false;
    bool chosen = false;
    std::function<void(int)> targetChanged;
    CLinkButton changeLink{false};
    CLinkButton folderLink{false};
    Tesk::CToolTipCtrl toolTip;
};

// The output path of a base path (folder and name without extension) for a
// format code: the save dialog's naming rule with the types of all targets,
// or of the code's target alone, then the first of name, name(1), name(2)...
// that exists neither as file nor folder. Empty for an empty base, and for
// the open-document code 22 among all targets' types.
OxObj::CUnicodeString MakeOutputPath(const OxObj::CUnicodeString& basePath, int formatCode, bool singleFormat);

class CConvertOptionsPane : public CTransDialogPane {
public:
    CConvertOptionsPane();
    ~CConvertOptionsPane() override;
    CConvertOptionsPane(const CConvertOptionsPane&) = delete;
    CConvertOptionsPane& operator=(const CConvertOptionsPane&) = delete;

    // Before the window exists only (internal error otherwise); a mask
    // without any bit of 0xFB is an internal error.
    void SetFormatMask(int mask);
    void SetSettings(const CExportSettings& settings);
    const CExportSettings& GetSettings() const { return settings; }
    int GetTarget() const { return settings.target; }
    void SetTarget(int target);
    COutputOptionsPane& GetOutputPane() { return outputPane; }
    CExportOptionsPane& GetExportPane() { return exportPane; }
    CLanguageOptionsPane& GetLanguagePane() { return languagePane; }
    CTipsOptionsPane& GetTipsPane() { return tipsPane; }
    // The first call starts the news banner and shows the tips section (when
    // the controls are enabled and the user wants tips); later calls do nothing.
    void StartBanner();
    // Enables the Convert button and the sections for a document (the output
    // section only for a target that writes a file), disables them without
    // one, and shows the tips section only while enabled. The Open button
    // stays as it is.
    void EnableControls(bool enabled);
    bool IsBannerStarted() const { return bannerStarted; }
    // The icon the Convert button shows: the target's, or the disabled one.
    int GetConvertIconId() const;
    // Shows the Convert button's icon for its state and the target.
    void UpdateConvertIcon();
    // The tooltips of the Open and Convert buttons.
    const Tesk::CToolTipCtrl& GetToolTip() const { return toolTip; }

    bool OnInitDialog(HWND focus) override;
    void DoDataExchange(Tesk::CDataExchange& exchange) override;
    // The pane's own controls are enabled by the frame, not by the update pass.
    void DoUpdateUI() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Keeps the tips section at the bottom of a pane taller than the
    // template, never above its place in the template.
    void LayoutTipsSection();

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;

private:
    void SelectTarget(int target);
    void SelectComboTarget(int target);
    // Shows or hides a section's pane, moving the sections below, when it changes.
    void ShowSectionPane(Tesk::CWindow& pane, bool& shown, bool show);
    void ShowTipsSection(bool show);
    // Shows the tips section when the controls are enabled, the banner has
    // started and the user wants tips; hides it otherwise.
    void UpdateTipsSection();

    CExportSettings settings;
    int formatMask = 0xFB;
    COutputOptionsPane outputPane;
    CExportOptionsPane exportPane;
    CLanguageOptionsPane languagePane;
    CTipsOptionsPane tipsPane;
    bool bannerStarted = false;
    // As the last EnableControls left the sections; a pane nobody enables
    // keeps its template's enabled controls.
    bool controlsEnabled = true;
    // The lowest the tips pane's bottom may be placed (0 before the dialog is made).
    int reservedTipsHeight = 0;
    bool languagesShown = false;
    Tesk::CToolTipCtrl toolTip;
    // The Open and Convert buttons draw their icons and texts themselves.
    CButtonExt openButton{false};
    CButtonExt convertButton{false};
    // The section icons of output, languages, advanced options and tips.
    CIconStatic outputIcon{125, 133, 16};
    CIconStatic languagesIcon{127, 134, 16};
    CIconStatic optionsIcon{126, 135, 16};
    CIconStatic tipsIcon{152, 153, 16};
    void CreateSectionIcons();
    // The buttons' 48-pixel icons by resource, loaded once.
    std::map<int, HICON> icons;
    HICON Icon(int id);
    bool outputShown = false;
    bool optionsShown = false;
};
