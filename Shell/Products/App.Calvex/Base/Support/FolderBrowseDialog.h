// The main program's folder-browse dialog: the window library's dialog with
// a smallest size of its own.
#pragma once

#include "Tesk/FileDialog.h"

class CFolderBrowseDialog : public Tesk::CBrowseForFolderDialog {
public:
    using Tesk::CBrowseForFolderDialog::CBrowseForFolderDialog;

    // The smallest width and height the dialog may be given; 0 or less keeps
    // the system's value.
    int minTrackWidth = 0;
    int minTrackHeight = 0;

    // The answer to WM_GETMINMAXINFO: the system's smallest size with the
    // positive fields in place of its width or height.
    SIZE GetMinTrackSize(SIZE systemMinimum) const;

    // Runs the dialog with its smallest size; IDOK when a folder was chosen.
    int DoModal();
};
