// The main program's file dialog: the window library's file dialog, of which
// only one may exist at a time.
#pragma once

#include "Tesk/FileDialog.h"

class CFileDialogExt : public Tesk::CFileDialog {
public:
    // The window library's arguments. Constructing a second dialog while one
    // exists is an internal error.
    CFileDialogExt(bool open, HWND parent, DWORD flags, Tesk::CFileDialogContext* context, const std::u16string& title,
                   const Tesk::CDialogTemplate* childTemplate = nullptr);
    ~CFileDialogExt() override;

    // Whether a dialog of this kind exists now.
    static bool IsOneOpen();

private:
    // False for a dialog built against the rule (when the internal error did
    // not raise): its end must not free the place of the one that exists.
    bool holdsPlace = false;
};
