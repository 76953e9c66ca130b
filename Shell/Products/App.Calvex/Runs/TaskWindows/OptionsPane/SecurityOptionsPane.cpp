/*
 * Holds the two password restrictions and opens the dialogs that set them. Ticks and passwords are
 * stored separately, so unticking a box keeps its password for later. Switching the section off
 * clears the boxes on screen but not the stored ticks, and the getters then return empty
 * passwords. The permission flags go straight into the caller's options object.
 */
#include "Runs/TaskWindows/OptionsPane/SecurityOptionsPane.h"

#include "Runs/TaskWindows/Dialogs/SetPasswordDialog.h"

using OxObj::CUnicodeString;

// The pointer is kept and used when the permissions dialog opens, so the options must outlive this
// pane.
CSecurityOptionsPane::CSecurityOptionsPane(CCreatePDFOptions* options)
    : CLocateDialogPane(u"IDD_CV_PRINT_SECURITY"), options(options) {}

CUnicodeString CSecurityOptionsPane::GetOpenPassword() const {
    // Callers get the password just while its box is ticked and the section is on; the stored one
    // is not erased.
    return restrictOpening && enabled ? openPassword : CUnicodeString();
}

CUnicodeString CSecurityOptionsPane::GetPermissionsPassword() const {
    return restrictEditing && enabled ? permissionsPassword : CUnicodeString();
}

void CSecurityOptionsPane::SetEnabled(bool enable) {
    if (enable == enabled) {
        return;
    }
    // The save must run before the flag changes. When switching off, it stores the real ticks
    // while saving still works; when switching on, DoDataExchange ignores it, so the cleared boxes
    // can't overwrite the stored ticks. The load afterwards shows the new state.
    if (IsWindow()) {
        SaveData();
    }
    enabled = enable;
    if (IsWindow()) {
        LoadData();
    }
}

void CSecurityOptionsPane::DoDataExchange(Tesk::CDataExchange& exchange) {
    // While off, a load shows both boxes empty and a save does nothing, which protects the stored
    // ticks.
    if (!enabled) {
        if (exchange.Status == Tesk::UDS_Load) {
            CheckDlgButton(RestrictOpeningId, 0);
            CheckDlgButton(RestrictEditingId, 0);
        }
        return;
    }
    if (exchange.Status == Tesk::UDS_Load) {
        CheckDlgButton(RestrictOpeningId, restrictOpening ? 1 : 0);
        CheckDlgButton(RestrictEditingId, restrictEditing ? 1 : 0);
    } else if (exchange.Status == Tesk::UDS_Save) {
        restrictOpening = IsDlgButtonChecked(RestrictOpeningId) != 0;
        restrictEditing = IsDlgButtonChecked(RestrictEditingId) != 0;
    }
}

// The links follow the boxes on screen, so they also vanish when the section is off and its boxes
// are cleared.
void CSecurityOptionsPane::DoUpdateUI() {
    ::ShowWindow(GetDlgItem(OpenPasswordLinkId), IsDlgButtonChecked(RestrictOpeningId) != 0 ? SW_SHOW : SW_HIDE);
    ::ShowWindow(GetDlgItem(PermissionsPasswordLinkId), IsDlgButtonChecked(RestrictEditingId) != 0 ? SW_SHOW : SW_HIDE);
    CLocateDialogPane::DoUpdateUI();
}

bool CSecurityOptionsPane::OnCommand(WORD id, WORD notifyCode, HWND control) {
    switch (id) {
    case RestrictOpeningId:
    case RestrictEditingId:
        OnRestrictionTicked();
        return true;
    case OpenPasswordLinkId:
        AskOpenPassword();
        return true;
    case PermissionsPasswordLinkId:
        AskPermissionsPassword();
        return true;
    default:
        return CLocateDialogPane::OnCommand(id, notifyCode, control);
    }
}

void CSecurityOptionsPane::OnRestrictionTicked() {
    if (!enabled) {
        return;
    }
    // Saved first because the dialogs below end with LoadData, which would otherwise undo the tick
    // just made.
    SaveData();
    // Asks just when no password is stored yet, so unticking and ticking again reuses the earlier
    // one.
    if (restrictOpening && openPassword.IsEmpty()) {
        AskOpenPassword();
    }
    if (restrictEditing && permissionsPassword.IsEmpty()) {
        AskPermissionsPassword();
    }
}

void CSecurityOptionsPane::AskOpenPassword() {
    CPDFOpenPasswordDialog dialog(openPassword);
    if (dialog.DoModal(m_hWnd) == IDOK) {
        openPassword = dialog.GetPassword();
        restrictOpening = true;
    } else if (openPassword.IsEmpty()) {
        restrictOpening = false;
    }
    // Brings the box back into line, for instance unticking it after a cancelled first entry.
    LoadData();
}

void CSecurityOptionsPane::AskPermissionsPassword() {
    CPDFPermissionPasswordDialog dialog(options->Flags, permissionsPassword);
    if (dialog.DoModal(m_hWnd) == IDOK) {
        permissionsPassword = dialog.GetPassword();
        // The flags are stored together with the password on OK, so Cancel doesn't reach this
        // assignment.
        options->Flags = dialog.GetRestrictions();
        restrictEditing = true;
    } else if (permissionsPassword.IsEmpty()) {
        restrictEditing = false;
    }
    // As with the opening password, the box is reloaded from the outcome, whether the dialog was
    // confirmed or cancelled.
    LoadData();
}
