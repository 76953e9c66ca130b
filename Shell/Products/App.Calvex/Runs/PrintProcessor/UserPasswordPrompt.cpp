/*
 * Sends a password question to a modal dialog or to the terminal. The object is the current prompt
 * from construction to destruction, so nested ones must end in reverse order.
 */
#include "Runs/PrintProcessor/UserPasswordPrompt.h"

#include "Runs/PrintProcessor/PasswordQuestionDialog.h"

CUserPasswordPrompt::CUserPasswordPrompt(bool windowsShown)
    : windowsShown(windowsShown), previous(SetPasswordPrompt(this)) {}

CUserPasswordPrompt::~CUserPasswordPrompt() { SetPasswordPrompt(previous); }

OxObj::CUnicodeString CUserPasswordPrompt::AskPassword(HWND owner, const OxObj::CUnicodeString& fileName,
                                                       bool permissionsForm) {
    if (!windowsShown) {
        return terminal.AskPassword(owner, fileName, permissionsForm);
    }
    CPasswordQuestionDialog dialog(fileName, permissionsForm);
    // An empty answer and a cancel look alike to the caller.
    return dialog.DoModal(owner) == IDOK ? dialog.GetPassword() : OxObj::CUnicodeString();
}
