// The print request a quick-task window builds from its print pane, and the
// Bates pass of the Create and E-mail windows.
#pragma once

#include "OxObj/AnsiString.h"
#include "OxObj/UnicodeString.h"
#include "Runs/TaskWindows/OptionsPane/PrintPane.h"
#include "Runs/PrintProcessor/PrintRequest.h"
#include "Options/Stamps/StampTemplates.h"

// The bytes of a password as PDF files take them (UTF-8); a password that
// has no such form is the check error ERR_CV_PASSWORD_NOT_REPRESENTABLE.
OxObj::CString RequestPassword(const OxObj::CUnicodeString& password);

// Size, Flags, the output of the save pane and the two passwords of the
// security pane (each empty unless its restriction is on).
CPrintRequest MakePrintRequest(CPrintPane& pane);

// ERR_CV_CHECK_WRITE_ACCESS with the output's name when its folder is not writable.
void CheckOutputFolder(const OxObj::CUnicodeString& output);

// The shell settings' current Bates profile; an index outside the list is
// an internal error.
CBatesTemplate& GetCurrentBatesProfile();

// The Bates pass: stamps the unprotected PDF (a file of a private folder)
// with the current profile, then writes it to target with the request's
// security, so that the stamps are inside the encrypted file. False with
// the reason when it stopped; target is then as it was.
bool ApplyBatesPass(const OxObj::CUnicodeString& unprotectedPdf, const CPrintRequest& security,
                    const OxObj::CUnicodeString& target, OxObj::CUnicodeString& errorText);

// Equal open and permissions passwords protect nothing: raised as
// ERR_CV_ENTER_DIFFERENT_PASSWORDS (but for PDF/A, which has none).
void CheckDifferentPasswords(const CPrintRequest& request);
