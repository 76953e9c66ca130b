// The dialog that chooses the output document of a conversion: its name,
// folder and file type among the output formats of a target (or of all
// targets). A typed name gets the chosen type's extension, and the user is
// asked before an existing file is replaced.
#pragma once

#include "Base/Support/FileDialogExt.h"
#include "OxObj/UnicodeString.h"

// The shared file-type list filled for a target index of the export
// settings (0-8), or for all targets (-1); another index is an internal
// error. The chosen type, folder and name stay as the last dialog left them.
Tesk::CFileDialogContext& GetSaveFormats(int target);
// The list a format code is named and chosen with: its target's alone in
// single-format mode, or when the all-targets list lacks it (the PDF with an
// added text layer); otherwise all targets (-1).
int GetSaveFormatsTarget(int code, bool singleFormat);

// Prepares the shared list for the next dialog: the name and folder of the
// path (when not empty), and the type with the code selected. Returns that
// type's index (the number of types, selection unchanged, when none has it).
int SetSaveDialogFile(Tesk::CFileDialogContext& formats, const OxObj::CUnicodeString& path, int code);

// The naming rule: the path unchanged when its extension is one of the
// format's patterns (case ignored); otherwise the path without extension and
// the format's extension (replaceExtension) or the path with the format's
// extension appended.
OxObj::CUnicodeString ApplyFormatExtension(const OxObj::CUnicodeString& path, const Tesk::CFileDialogFormat& format,
                                           bool replaceExtension);

// The naming rule with the first format of the code. Code 22 without a
// format gives an empty name; any other missing code is an internal error.
OxObj::CUnicodeString GetOutputFileName(const Tesk::CFileDialogContext& formats, const OxObj::CUnicodeString& path,
                                        int code, bool replaceExtension);

class CSaveToDialog : public CFileDialogExt {
public:
    CSaveToDialog(HWND parent, int target);

    const OxObj::CUnicodeString& GetOutputPath() const { return outputPath; }
    // The type box's choice while the dialog is up, else the shared list's.
    int GetSelectedFormatIndex() const;
    // The code of the chosen type; after the dialog, the one confirmed.
    int GetSelectedFormatCode() const;

protected:
    bool OnFileNameOK() override;
    void OnTypeChange() override;

private:
    const Tesk::CFileDialogFormat& SelectedFormat() const;

    Tesk::CFileDialogContext& formats;
    OxObj::CUnicodeString outputPath;
    int chosenFormatCode = -1;
};
