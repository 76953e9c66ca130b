// The file dialogs of the quick-task windows: the open dialog of the files
// to turn into PDF (one, or several for the Merge window), the save dialog
// of the PDF to write, and the dialog of the existing PDF to append to.
// Each checks the chosen name before the dialog may close. Two filter
// contexts live for the whole process: the printable files (rebuilt before
// every open dialog, keeping the user's last filter) and the PDF files.
#pragma once

#include <string>

#include "Base/Support/FileDialogExt.h"
#include "OxObj/UnicodeString.h"

class CPrintOpenFileDialog : public CFileDialogExt {
public:
    // No printable file type at all is an internal error.
    CPrintOpenFileDialog(HWND parent, bool severalFiles);

protected:
    // Every chosen file must be printable (a PDF passes in the several-files
    // dialog); the first that is not shows MSG_CV_FORMAT_NOT_SUPPORTED.
    bool OnFileNameOK() override;

private:
    bool severalFiles;
};

class CPrintSaveFileDialog : public CFileDialogExt {
public:
    explicit CPrintSaveFileDialog(HWND parent);
    // The name accepted: the chosen one with ".pdf" when it did not end so.
    const OxObj::CUnicodeString& GetAcceptedName() const { return acceptedName; }

protected:
    // An existing file is replaced only when the user confirms.
    bool OnFileNameOK() override;

private:
    OxObj::CUnicodeString acceptedName;
};

class CAppendSaveFileDialog : public CFileDialogExt {
public:
    explicit CAppendSaveFileDialog(HWND parent);

protected:
    // The chosen PDF must open, with its password asked for when it needs one.
    bool OnFileNameOK() override;
};

// Before the save or append dialog opens: the PDF context starts in the
// path's folder with its name (nothing for an empty path).
void SetInitialPdfPath(const OxObj::CUnicodeString& path);

// The process's filter contexts (built on first use).
Tesk::CFileDialogContext& GetPrintableFilesContext();
Tesk::CFileDialogContext& GetPdfFilesContext();
// Rebuilds the printable-files filters, keeping the chosen filter when it
// is still offered, else selecting the all-formats filter.
void RebuildPrintableFilesContext(bool severalFiles);
