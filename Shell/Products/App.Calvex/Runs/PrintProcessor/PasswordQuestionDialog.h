// The dialog that asks for the password of a protected PDF file: the file's
// name in bold, the explanation of its form (the open password, or the
// permissions password that allows taking text and pictures out), one
// password edit, OK while the edit holds text, and Cancel.
#pragma once

#include "OxObj/UnicodeString.h"
#include "Tesk/Dialog.h"
#include "Tesk/Font.h"

class CPasswordQuestionDialog : public Tesk::CDialog {
public:
    static constexpr int FileNameId = 1150;
    static constexpr int PasswordId = 1152;

    CPasswordQuestionDialog(const OxObj::CUnicodeString& fileName, bool permissionsForm);

    // The text typed when the dialog ended with OK.
    const OxObj::CUnicodeString& GetPassword() const { return password; }

    void DoUpdateUI() override;
    void OnOK() override;

protected:
    bool OnInitDialog(HWND focus) override;

private:
    OxObj::CUnicodeString fileName;
    OxObj::CUnicodeString password;
    Tesk::CFont boldFont;
};
