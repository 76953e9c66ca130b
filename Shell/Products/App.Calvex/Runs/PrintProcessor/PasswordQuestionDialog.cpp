#include "Runs/PrintProcessor/PasswordQuestionDialog.h"

namespace {

// The file name stands out from the explanation by this much more weight.
constexpr int fileNameExtraWeight = 300;

} // namespace

CPasswordQuestionDialog::CPasswordQuestionDialog(const OxObj::CUnicodeString& fileName, bool permissionsForm)
    : Tesk::CDialog(permissionsForm ? u"IDD_CV_PASSWORD_OWNER" : u"IDD_CV_PASSWORD_OPEN"), fileName(fileName) {}

bool CPasswordQuestionDialog::OnInitDialog(HWND focus) {
    SetDlgItemText(FileNameId, fileName.Ptr());
    if (boldFont.CreateFromWindow(m_hWnd)) {
        boldFont.SetWeight(boldFont.GetWeight() + fileNameExtraWeight);
        boldFont.ApplyTo(GetDlgItem(FileNameId));
    }
    Tesk::CDialog::OnInitDialog(focus);
    // The focus is set here: the password edit, not the first control.
    GotoDlgCtrl(GetDlgItem(PasswordId));
    return false;
}

void CPasswordQuestionDialog::DoUpdateUI() {
    ::EnableWindow(GetDlgItem(IDOK), GetDlgItemText(PasswordId).empty() ? FALSE : TRUE);
}

void CPasswordQuestionDialog::OnOK() {
    const std::u16string typed = GetDlgItemText(PasswordId);
    if (typed.empty()) {
        return; // OK is not offered without a password
    }
    password = OxObj::CUnicodeString(typed.c_str());
    EndDialog(IDOK);
}
