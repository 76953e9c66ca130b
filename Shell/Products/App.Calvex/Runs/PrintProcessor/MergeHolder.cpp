/*
 * Joins, rotates and password-checks PDF files. Changes are made on a local CXChangeDocument and
 * go to the file with the closing Write, so a stop before that call has written nothing.
 * Exceptions are caught by pointer and deleted here, and callers get a return value with an error
 * text, a log line or a warning.
 */
#include "Runs/PrintProcessor/MergeHolder.h"

#include "Engine/PdfReader.h"
#include "OxObj/Exception.h"
#include "OxObj/Messages.h"
#include "OxObj/FileSystem.h"
#include "Runs/PrintProcessor/PasswordPrompt.h"
#include "SharedToolset/FileLog.h"
#include "Runs/PrintProcessor/XChangeSDK.h"

namespace {

constexpr int pageOutsideLine = 112;

// The error led by the file's name ("name.pdf:" and a line break), in place
// of the exception (deleted).
OxObj::CCheckException* WithFileName(const OxObj::CUnicodeString& path, OxObj::CException* exception) {
    // The text has to be built before Delete, which ends the old exception. The caller owns the
    // new one and must delete it; for C:\in\a.pdf its text starts with "a.pdf:".
    const OxObj::CUnicodeString text = OxObj::FileSystem::GetNameExt(path) + u":\r\n" + exception->GetErrorText();
    exception->Delete();
    return new OxObj::CCheckException(ERR_CV_TEXT_AS_GIVEN, text, {}, {});
}

} // namespace

bool JoinPdfIntoTarget(const CPrintRequest& request, OxObj::CUnicodeString& errorText) {
    errorText.Empty();
    try {
        CXChangeDocument target;
        // With Append on but no accessible file at OutputPath, the target starts empty, just as
        // with Append off.
        if (request.Append && OxObj::FileSystem::AccessFile(request.OutputPath, 0xFF00FF00)) {
            try {
                // The permissions password goes first when there is one; otherwise the open
                // password is used, which may be empty.
                target.Read(request.OutputPath,
                            request.PermissionsPassword.IsEmpty() ? request.OpenPassword : request.PermissionsPassword);
            } catch (OxObj::CCheckException* exception) {
                // The inner catch exists to put the target's name before the error. Errors from
                // the later steps reach the outer catch and keep their text without this prefix.
                OxObj::CCheckException* named = WithFileName(request.OutputPath, exception);
                errorText = named->GetErrorText();
                named->Delete();
                return false;
            }
        }
        target.AppendPages(request.SourceName, request.SourcePassword);
        // Set before Write so that the file is written with the request's passwords and flags.
        target.SetSecurity(request.OpenPassword, request.PermissionsPassword, request.Flags);
        target.Write(request.OutputPath);
        return true;
    } catch (OxObj::CException* exception) {
        errorText = exception->GetErrorText();
        exception->Delete();
        return false;
    }
}

bool RotatePdfPageInPlace(const OxObj::CUnicodeString& path, const OxObj::CString& password, int page, bool clockwise) {
    try {
        CXChangeDocument document;
        document.Read(path, password);
        // Pages count from 0: a file of 3 pages accepts 0 to 2.
        if (page < 0 || page >= document.GetPageCount()) {
            OX_INTERNAL_ERROR_AT("MergeHolder", pageOutsideLine);
        }
        if (!document.RotatePage(clockwise, page)) {
            // Leaving before Write keeps the file unchanged when the page was not turned.
            return false;
        }
        document.Write(path);
        return true;
    } catch (OxObj::CException* exception) {
        GetTraceLog().Write(exception->GetErrorText() + u"\r\n");
        exception->Delete();
        return false;
    }
}

bool CheckMergeSourcePassword(const OxObj::CUnicodeString& path, HWND parent, OxObj::CString& password) {
    try {
        OxObj::CPtr<Image::IPDFReader> reader = OxObj::CreateObject<Image::IPDFReader>(u"Image.PdfReader");
        OxObj::CPtr<CGetPdfPasswordCallback> question(new CGetPdfPasswordCallback(parent, path));
        try {
            OxObj::CPtr<Image::IPDFDocument> document;
            reader->Open(document, path, question.Get());
        } catch (OxObj::CException* exception) {
            exception->Delete();
            // A failure after a question counts as declined and ends without a warning. A failure
            // before any question goes on with an empty password, so that the check below can
            // report what is wrong with the file.
            if (question->WasAsked()) {
                return false;
            }
        }
        password = question->GetLastPassword();
        try {
            return CheckPdfOpenPassword(path, parent, password);
        } catch (OxObj::CCheckException* exception) {
            OxObj::CCheckException* named = WithFileName(path, exception);
            OxObj::Warning(named);
            named->Delete();
            return false;
        }
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
        return false;
    }
}

int CheckAppendTargetPassword(const OxObj::CUnicodeString& path, HWND parent) {
    OxObj::CString password;
    try {
        // The password serves this check alone and is not handed to the caller, who learns only
        // the outcome.
        return CheckPdfOpenPassword(path, parent, password) ? 0 : 1;
    } catch (OxObj::CCheckException* exception) {
        exception->Delete();
        return 2;
    }
}
