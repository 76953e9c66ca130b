/*
 * Turns the print pane's state into a print request and checks it. MakePrintRequest collects the
 * values, CheckOutputFolder and CheckDifferentPasswords raise an error the user can correct, and
 * ApplyBatesPass stamps an unprotected PDF before a second request writes it protected to the
 * target. Stamping takes numbers from the current profile, so a failed write has to hand them
 * back.
 */
#include "Runs/TaskWindows/TaskRequest.h"

#include "Runs/PrintProcessor/MergeHolder.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "Options/Stamps/PdfStamps.h"
#include "Options/Settings/ShellSettings.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Support/EnvironmentTexts.h"

using OxObj::CUnicodeString;

namespace {

const OxObj::CError ERR_CV_PASSWORD_NOT_REPRESENTABLE(
        u"ERR_CV_PASSWORD_NOT_REPRESENTABLE", 0,
        u"The password contains characters that cannot be stored in a PDF file. Please enter it again.");

} // namespace

OxObj::CString RequestPassword(const CUnicodeString& password) {
    OxObj::CString bytes;
    if (!PasswordBytes(password, bytes)) {
        OxObj::GenerateCheck(ERR_CV_PASSWORD_NOT_REPRESENTABLE);
    }
    return bytes;
}

CPrintRequest MakePrintRequest(CPrintPane& pane) {
    CPrintRequest request;
    request.Size = pane.GetOptions().Size;
    request.Flags = pane.GetOptions().Flags;
    request.OutputPath = pane.GetSavePane().GetOutputPath();
    request.OpenPassword = RequestPassword(pane.GetSecurityPane().GetOpenPassword());
    request.PermissionsPassword = RequestPassword(pane.GetSecurityPane().GetPermissionsPassword());
    return request;
}

void CheckOutputFolder(const CUnicodeString& output) {
    // A bare name such as "out.pdf" has no folder part, so the current folder is tested. An empty
    // output is refused whatever the folder.
    CUnicodeString folder = OxObj::FileSystem::GetDrivePath(output);
    if (folder.IsEmpty()) {
        folder = u".";
    }
    if (output.IsEmpty() || !IsFolderWritable(folder)) {
        OxObj::GenerateCheck(ERR_CV_CHECK_WRITE_ACCESS, OxObj::FileSystem::GetNameExt(output));
    }
}

// The reference points to the profile held by the settings, so numbers taken or returned through
// it change that profile.
CBatesTemplate& GetCurrentBatesProfile() {
    CShellSettings& settings = GetShellSettings();
    const int current = settings.CurrentBatesTemplate;
    if (current < 0 || current >= settings.BatesTemplates.Size()) {
        OX_INTERNAL_ERROR();
        OxObj::ThrowUserException();
    }
    return *settings.BatesTemplates[current];
}

void CheckDifferentPasswords(const CPrintRequest& request) {
    // Two empty passwords are equal as well, so the comparison counts only when an open password
    // is set.
    if (request.Size != PS_PdfA && !request.OpenPassword.IsEmpty() &&
        request.OpenPassword == request.PermissionsPassword) {
        OxObj::GenerateCheck(ERR_CV_ENTER_DIFFERENT_PASSWORDS);
    }
}

bool ApplyBatesPass(const CUnicodeString& unprotectedPdf, const CPrintRequest& security, const CUnicodeString& target,
                    CUnicodeString& errorText) {
    IBatesTemplate& profile = GetCurrentBatesProfile();
    CTakenBatesNumbers taken;
    if (!StampBatesPdf(unprotectedPdf, profile, errorText, GetPdfStampWriter(), &taken)) {
        return false;
    }
    // A fresh request takes over just the size, flags and passwords; its source is the stamped
    // file and its output the target, whatever the caller's request names for these.
    CPrintRequest secure;
    secure.Size = security.Size;
    secure.Flags = security.Flags;
    secure.OpenPassword = security.OpenPassword;
    secure.PermissionsPassword = security.PermissionsPassword;
    secure.SourceName = unprotectedPdf;
    secure.OutputPath = target;
    // The stamped file reaches the target whole or not at all: not at all,
    // its numbers go back to the counter.
    if (!JoinPdfIntoTarget(secure, errorText)) {
        // The same first number and page count that stamping reported are returned; after three
        // pages from 7 that is 7 and 3.
        profile.ReturnNumbers(taken.first, taken.pageCount);
        return false;
    }
    return true;
}
