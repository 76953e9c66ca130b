// The "Security Options" section of the print pane: "Restrict opening"
// with the open password, "Restrict editing and printing" with the
// permissions password and its restrictions (the Flags of the PDF-creation
// options). Ticking a box without a password asks for one; cancelling that
// question unticks the box unless a password was set before. The passwords
// live only in memory. While the print pane's size is PDF/A the pane is
// disabled: both boxes show unticked and both passwords read as empty,
// and the earlier choices come back when another size is chosen.
#pragma once

#include "Options/Settings/CreatePdfOptions.h"
#include "Base/Controls/Layout/DialogPane.h"
#include "OxObj/UnicodeString.h"

class CSecurityOptionsPane : public CLocateDialogPane {
public:
    static constexpr int RestrictOpeningId = 1196;
    static constexpr int RestrictEditingId = 1197;
    static constexpr int OpenPasswordLinkId = 1204;
    static constexpr int PermissionsPasswordLinkId = 1205;

    explicit CSecurityOptionsPane(CCreatePDFOptions* options);

    bool CreatePane(HWND parent) override { return Create(parent); }
    // The open password when opening is restricted and the pane enabled, else empty.
    OxObj::CUnicodeString GetOpenPassword() const;
    // The permissions password when editing is restricted and the pane enabled, else empty.
    OxObj::CUnicodeString GetPermissionsPassword() const;
    // Nothing when the state stays; else the pane is saved, changed and reloaded.
    void SetEnabled(bool enabled);
    bool IsPaneEnabled() const { return enabled; }

    // The password questions (the links, and a tick without a password).
    void AskOpenPassword();
    void AskPermissionsPassword();

    void DoDataExchange(Tesk::CDataExchange& exchange) override;
    void DoUpdateUI() override;

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;

private:
    void OnRestrictionTicked();

    bool enabled = true;
    CCreatePDFOptions* options;
    bool restrictEditing = false;
    bool restrictOpening = false;
    OxObj::CUnicodeString permissionsPassword;
    OxObj::CUnicodeString openPassword;
};
