/*
 * Fills, checks and stores the passwords of both dialogs through one base class. The base puts the
 * current password into both edits, and its OnOK closes the dialog only when the two texts agree
 * and are not empty. Just before closing it calls SaveExtra, where the permissions dialog turns
 * its check boxes into restriction bits. Callers read the getters after the dialog has ended with
 * IDOK.
 */
#include "Runs/TaskWindows/Dialogs/SetPasswordDialog.h"

#include "OxObj/Exception.h"
#include "Runs/PrintProcessor/PrintRequest.h"
#include "Base/Application/StartupMessages.h"

using OxObj::CUnicodeString;

namespace {

// The check boxes of the permissions dialog and the bit each one sets.
struct CRestrictionBox {
    int Id;
    int Bit;
};
// Both the loading and the saving of the boxes walk this table, so a new box needs only a new row
// here.
constexpr CRestrictionBox restrictionBoxes[] = {{1211, PR_PreventEditing},
                                                {1213, PR_PreventCommenting},
                                                {1210, PR_PreventPrinting},
                                                {1212, PR_PreventExtracting}};

constexpr UINT exclamationIcon = 0x30;

} // namespace

CSetPasswordDialog::CSetPasswordDialog(const std::u16string& templateName, const CUnicodeString& current)
    : Tesk::CDialog(templateName), password(current) {}

// Only emptiness is tested: a dialog built with a current password returns that one until OK
// replaces it.
const CUnicodeString& CSetPasswordDialog::GetPassword() const {
    if (password.IsEmpty()) {
        OX_INTERNAL_ERROR();
    }
    return password;
}

bool CSetPasswordDialog::OnInitDialog(HWND focus) {
    SetDlgItemText(PasswordId, password.Ptr());
    SetDlgItemText(ConfirmationId, password.Ptr());
    return Tesk::CDialog::OnInitDialog(focus);
}

void CSetPasswordDialog::DoUpdateUI() {
    const bool bothTyped = !GetDlgItemText(PasswordId).empty() && !GetDlgItemText(ConfirmationId).empty();
    ::EnableWindow(GetDlgItem(IDOK), bothTyped ? TRUE : FALSE);
}

void CSetPasswordDialog::OnOK() {
    const std::u16string typed = GetDlgItemText(PasswordId);
    if (typed != GetDlgItemText(ConfirmationId)) {
        // Emptying the confirmation also makes DoUpdateUI disable OK until something is typed
        // there again.
        SetDlgItemText(ConfirmationId, u"");
        OxObj::MessageBoxW(MSG_CV_PASSWORDS_DIFFER, exclamationIcon);
        GotoDlgCtrl(GetDlgItem(ConfirmationId));
        return;
    }
    if (typed.empty()) {
        // OK is not offered without a password.
        return;
    }
    password = CUnicodeString(typed.c_str());
    // Runs before the dialog ends, so the derived values are ready when the caller sees IDOK.
    SaveExtra();
    EndDialog(IDOK);
}

CPDFOpenPasswordDialog::CPDFOpenPasswordDialog(const CUnicodeString& current)
    : CSetPasswordDialog(u"IDD_CV_SECURITY_OPENING", current) {}

CPDFPermissionPasswordDialog::CPDFPermissionPasswordDialog(int restrictions, const CUnicodeString& current)
    : CSetPasswordDialog(u"IDD_CV_SECURITY_EDITING", current), restrictions(restrictions) {}

int CPDFPermissionPasswordDialog::GetRestrictions() const {
    // A flag is needed because the word holds a value from construction on, and zero is a valid
    // answer too.
    if (!accepted) {
        OX_INTERNAL_ERROR();
    }
    return restrictions;
}

bool CPDFPermissionPasswordDialog::OnInitDialog(HWND focus) {
    for (const CRestrictionBox& box : restrictionBoxes) {
        // The masked value is the bit itself, which need not be 1, so it is reduced to the 1 or 0
        // of a check state.
        CheckDlgButton(box.Id, (restrictions & box.Bit) != 0 ? 1 : 0);
    }
    return CSetPasswordDialog::OnInitDialog(focus);
}

// With boxes 1211 and 1210 checked, the word gains PR_PreventEditing and PR_PreventPrinting and
// loses the other two bits of the table.
void CPDFPermissionPasswordDialog::SaveExtra() {
    // Each box sets or clears its own bit; other bits of the word stay.
    for (const CRestrictionBox& box : restrictionBoxes) {
        if (IsDlgButtonChecked(box.Id) != 0) {
            restrictions |= box.Bit;
        } else {
            restrictions &= ~box.Bit;
        }
    }
    accepted = true;
}
