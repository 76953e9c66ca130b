/*
 * Carries a password question from the PDF reader to the installed prompt and the answer back. The
 * reader calls the callback object, which asks through CGetPasswordDialog and records both that it
 * asked and the latest answer, for its creator to read after the open.
 */
#include "Runs/PrintProcessor/PasswordPrompt.h"

#include "OxObj/Exception.h"
#include "OxObj/Messages.h"
#include "OxObj/FileSystem.h"
#include "Runs/PrintProcessor/PrintRequest.h"
#include "Win/CodePages.h"

namespace {

IPasswordPrompt*& InstalledPrompt() {
    static IPasswordPrompt* prompt = nullptr;
    return prompt;
}

const OxObj::CMessage MSG_CV_PASSWORD_NOT_REPRESENTABLE(
        u"MSG_CV_PASSWORD_NOT_REPRESENTABLE", 0,
        u"The password contains characters that cannot be stored in a PDF file. Please enter it again.");

} // namespace

// The pointer is only stored, not owned, so the prompt must outlive its installation; the returned
// one lets a caller put the former prompt back.
IPasswordPrompt* SetPasswordPrompt(IPasswordPrompt* prompt) {
    IPasswordPrompt* previous = InstalledPrompt();
    InstalledPrompt() = prompt;
    return previous;
}

OxObj::CString CGetPasswordDialog::AskPassword(HWND owner, const OxObj::CUnicodeString& filePath,
                                               bool permissionsForm) {
    IPasswordPrompt* prompt = InstalledPrompt();
    if (prompt == nullptr) {
        return {};
    }
    const OxObj::CUnicodeString name = OxObj::FileSystem::GetNameExt(filePath);
    // Repeats until PasswordBytes can convert the typed text, so a caller never receives a partly
    // converted password.
    for (;;) {
        const OxObj::CUnicodeString typed = prompt->AskPassword(owner, name, permissionsForm);
        OxObj::CString bytes;
        if (PasswordBytes(typed, bytes)) {
            return bytes;
        }
        OxObj::MessageBoxW(MSG_CV_PASSWORD_NOT_REPRESENTABLE, 0x30);
    }
}

bool CGetPdfPasswordCallback::GetPassword(OxObj::CUnicodeString& password, bool permissions, int attempt) {
    OxObj::CString bytes;
    const bool given = QueryPassword(bytes, permissions, attempt);
    password = bytes.CreateUnicodeString(CP_UTF8);
    return given;
}

bool CGetPdfPasswordCallback::QueryPassword(OxObj::CString& password, bool permissions, int) {
    // Set before the prompt runs, so a declined question counts as asked too; this is how callers
    // tell a refusal from a file that failed to open.
    asked = true;
    password = CGetPasswordDialog::AskPassword(owner, path, permissions);
    // Each question overwrites the answer: after a wrong password and then a cancel, the last
    // password is empty.
    lastPassword = password;
    return !password.IsEmpty();
}
