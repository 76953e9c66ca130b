// The column of options of every quick-task window: up to four titled
// sections, each a pane placed over a placeholder of the template
// IDD_CV_PRINT: "Save As" (the output file), "PDF Saving Options" (the size
// choice or its note), "Security Options" (passwords and restrictions) and
// "Bates Stamping". The window owns one print pane, hands it the stored
// PDF-creation options, reads the output and the passwords at OK and stores
// the options back.
#pragma once

#include "Runs/TaskWindows/OptionsPane/BatesOptionsPane.h"
#include "Options/Settings/CreatePdfOptions.h"
#include "Base/Controls/Layout/DialogPane.h"
#include "Runs/TaskWindows/OptionsPane/PrintOptionsPane.h"
#include "Runs/TaskWindows/OptionsPane/SaveOptionsPane.h"
#include "Runs/TaskWindows/OptionsPane/SecurityOptionsPane.h"

// The print pane's mode bits.
constexpr int PPM_NoSaveAs = 0x1;
constexpr int PPM_Bates = 0x2;
constexpr int PPM_Append = 0x4;

class CPrintPane : public CLocateDialogPane {
public:
    static constexpr int SaveTitleId = 1130;

    explicit CPrintPane(int mode);

    bool CreatePane(HWND parent) override;
    // Copies the options; the controls are loaded from them when the window exists.
    void SetOptions(const CCreatePDFOptions& options);
    const CCreatePDFOptions& GetOptions() const { return options; }
    // The lowest bottom edge of the pane's children below the pane's top, in pixels.
    int GetContentHeight() const;
    // The "Save As" title; the pane's window must exist (internal error).
    void SetSaveTitle(const OxObj::CUnicodeString& title);

    CSaveOptionsPane& GetSavePane() { return savePane; }
    CPrintOptionsPane& GetOptionsPane() { return optionsPane; }
    CSecurityOptionsPane& GetSecurityPane() { return securityPane; }
    CBatesOptionsPane& GetBatesPane() { return batesPane; }
    bool HasBates() const { return (mode & PPM_Bates) != 0; }

    bool OnInitDialog(HWND focus) override;
    void DoDataExchange(Tesk::CDataExchange& exchange) override;
    void DoUpdateUI() override;

private:
    void PlaceSection(CLocateDialogPane& pane, int placeholderId, int titleId);
    void RemoveSaveSection();

    CCreatePDFOptions options;
    CSaveOptionsPane savePane;
    CPrintOptionsPane optionsPane;
    CSecurityOptionsPane securityPane;
    CBatesOptionsPane batesPane;
    int mode;
};

// The reset-to-defaults command of the task windows: the shell settings and
// the options go back to their defaults and the pane shows them.
void ResetTaskWindowDefaults(CCreatePDFOptions& options, CPrintPane& pane);
