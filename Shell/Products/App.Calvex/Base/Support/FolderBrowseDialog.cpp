// The folder-browse dialog with its smallest size.
#include "Base/Support/FolderBrowseDialog.h"

SIZE CFolderBrowseDialog::GetMinTrackSize(SIZE systemMinimum) const {
    SIZE result = systemMinimum;
    if (minTrackWidth > 0) {
        result.cx = minTrackWidth;
    }
    if (minTrackHeight > 0) {
        result.cy = minTrackHeight;
    }
    return result;
}

int CFolderBrowseDialog::DoModal() {
    // The window library keeps its own smallest size where a side is 0.
    SetMinTrackSize(GetMinTrackSize(SIZE{0, 0}));
    return Tesk::CBrowseForFolderDialog::DoModal();
}
