// The PDF toolkit as the program uses it: one document per task, every
// failing toolkit result turned into a named error of its family, and the
// read of a protected file that asks its user for the open password.
#pragma once

#include <cstdint>

#include "OxObj/AnsiString.h"
#include "OxObj/Messages.h"
#include "OxObj/UnicodeString.h"
#include "PdfToolkit/PdfToolkit.h"
#include "Tesk/WinUser.h"

// The error whose text is its one argument as given (the catalogue's
// "%0", with that text also where no catalogue is loaded).
extern const OxObj::CError ERR_CV_TEXT_AS_GIVEN;

// Owns one toolkit document; kept on the stack for one task.
class CXChangeDocument {
public:
    // A new document without pages.
    CXChangeDocument();
    ~CXChangeDocument() { Release(); }
    CXChangeDocument(const CXChangeDocument&) = delete;
    CXChangeDocument& operator=(const CXChangeDocument&) = delete;

    // Reads the file; a protected file is tried with the password, and one
    // it does not open raises the error of the toolkit's answer.
    void Read(const OxObj::CUnicodeString& path, const OxObj::CString& password);
    // Writes the whole document to path (also the file it was read from).
    void Write(const OxObj::CUnicodeString& path);
    int GetPageCount();
    // Turns the page (from 0) by a quarter; false, with nothing changed, when
    // its angle is no multiple of 90.
    bool RotatePage(bool clockwise, int page);
    // Security of the write: off with two empty passwords; the permission
    // mask of the restrictions is set either way.
    void SetSecurity(const OxObj::CString& openPassword, const OxObj::CString& permissionsPassword, int flags);
    // All pages of the source behind the pages of this document.
    void AppendPages(const OxObj::CUnicodeString& sourcePath, const OxObj::CString& sourcePassword);
    // Ends the toolkit document; nothing once done.
    void Release();

    PXCPDocument Handle() const { return handle; }

private:
    PXCPDocument handle = 0;
};

// The permission mask of the restriction flags (0xF3C with none; document
// assembly, 0x400, goes with editing).
std::uint32_t PermissionMask(int flags);
// The angle a quarter turn gives (0-359), from any multiple of 90.
int QuarterTurn(int angle, bool clockwise);

// The code when it is zero or positive; otherwise raises the check error of
// its family with the code's message and the code in hexadecimal.
PXCPResult CheckXChangeResult(PXCPResult code);
// The name of the message of a failure code ("MSG_CV_SDK_UNKNOWN_ERROR" for
// a code the toolkit does not list).
const WCHAR* XChangeMessageName(PXCPResult code);

// Reads the file with the password, asking the user for the open password
// while the toolkit rejects it. False when the user gave up (password then
// holds the empty answer); other failures raise their errors.
bool CheckPdfOpenPassword(const OxObj::CUnicodeString& path, HWND parent, OxObj::CString& password);
