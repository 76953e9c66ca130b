// The single-instance file dialog.
#include "Base/Support/FileDialogExt.h"

#include "OxObj/Exception.h"

namespace {

// The dialogs run modally on the user-interface thread; this flag tells
// whether one exists.
bool dialogExists = false;

} // namespace

CFileDialogExt::CFileDialogExt(bool open, HWND parent, DWORD flags, Tesk::CFileDialogContext* context,
                               const std::u16string& title, const Tesk::CDialogTemplate* childTemplate)
    : Tesk::CFileDialog(open, parent, flags, context, title, childTemplate) {
    if (dialogExists) {
        OX_INTERNAL_ERROR();
        return;
    }
    dialogExists = true;
    holdsPlace = true;
}

CFileDialogExt::~CFileDialogExt() {
    if (holdsPlace) {
        dialogExists = false;
    }
}

bool CFileDialogExt::IsOneOpen() { return dialogExists; }
