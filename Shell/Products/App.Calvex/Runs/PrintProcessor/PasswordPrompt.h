// Asking the user for the password of a protected PDF file, in one of two
// forms: the open password (needed to read the file at all) and the
// permissions password (needed to take text and pictures out of it).
//
// The question itself is asked by a prompt that the program's windows
// install; until one is installed every question is declined, as a user who
// cancels declines it.
#pragma once

#include "Engine/PdfReader.h"
#include "OxObj/AnsiString.h"
#include "OxObj/Object.h"
#include "OxObj/UnicodeString.h"
#include "Tesk/WinUser.h"

class IPasswordPrompt {
public:
    // Shows the question for the file (its name with extension) modally
    // over owner; the typed text, empty when the user cancelled.
    virtual OxObj::CUnicodeString AskPassword(HWND owner, const OxObj::CUnicodeString& fileName,
                                              bool permissionsForm) = 0;

protected:
    ~IPasswordPrompt() = default;
};

// Installs the prompt (null: none); returns the one installed before.
IPasswordPrompt* SetPasswordPrompt(IPasswordPrompt* prompt);

class CGetPasswordDialog {
public:
    // The typed password as the bytes PDF files take (UTF-8); empty when the
    // user cancelled or no prompt is installed. Text without such a form is
    // refused with a message and asked for again.
    static OxObj::CString AskPassword(HWND owner, const OxObj::CUnicodeString& filePath, bool permissionsForm);
};

// The password question of one open of one file by the engine's PDF reader.
class CGetPdfPasswordCallback : public Image::IPDFPasswordCallback, public OxObj::CObject {
public:
    CGetPdfPasswordCallback(HWND owner, const OxObj::CUnicodeString& path) : path(path), owner(owner) {}

    // The reader's question: the answer of QueryPassword as text.
    bool GetPassword(OxObj::CUnicodeString& password, bool permissions, int attempt) override;
    // Asks the user; the answer becomes the last password. False when the
    // user cancelled.
    bool QueryPassword(OxObj::CString& password, bool permissions, int attempt) override;

    bool WasAsked() const { return asked; }
    OxObj::CString GetLastPassword() const { return lastPassword; }

private:
    bool asked = false;
    OxObj::CUnicodeString path;
    OxObj::CString lastPassword;
    HWND owner;
};
