// The two dialogs that set a password of the PDF being made: the open
// password ("Restrict PDF Opening") and the permissions password with the
// operations it prevents ("Restrict PDF Editing & Printing"). The password
// is typed twice; OK is offered only while both edits hold text, and two
// entries that differ (case counts) empty the confirmation and keep the
// dialog open.
#pragma once

#include "OxObj/UnicodeString.h"
#include "Tesk/Dialog.h"

class CSetPasswordDialog : public Tesk::CDialog {
public:
    static constexpr int PasswordId = 1152;
    static constexpr int ConfirmationId = 1209;

    // The accepted password; asking before one was accepted is an internal error.
    const OxObj::CUnicodeString& GetPassword() const;

    void DoUpdateUI() override;
    void OnOK() override;

protected:
    CSetPasswordDialog(const std::u16string& templateName, const OxObj::CUnicodeString& current);
    bool OnInitDialog(HWND focus) override;
    // The dialog's own values beyond the password, taken at OK.
    virtual void SaveExtra() {}

private:
    OxObj::CUnicodeString password;
};

class CPDFOpenPasswordDialog : public CSetPasswordDialog {
public:
    explicit CPDFOpenPasswordDialog(const OxObj::CUnicodeString& current);
};

class CPDFPermissionPasswordDialog : public CSetPasswordDialog {
public:
    // restrictions: the PR_ bits of the operations prevented.
    CPDFPermissionPasswordDialog(int restrictions, const OxObj::CUnicodeString& current);
    // The restriction word as the boxes left it; before OK an internal error.
    int GetRestrictions() const;

protected:
    bool OnInitDialog(HWND focus) override;
    void SaveExtra() override;

private:
    int restrictions;
    bool accepted = false;
};
