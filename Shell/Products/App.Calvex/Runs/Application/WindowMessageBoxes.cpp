#include "Runs/Application/WindowMessageBoxes.h"

#include "Tesk/MessageBox.h"

namespace {

// Without a display the window library's box writes its text to the
// standard error and answers with the default button.
int ShowInWindow(HWND owner, const OxObj::CUnicodeString& text, const OxObj::CUnicodeString& caption, UINT flags) {
    return Tesk::TeskMessageBox(owner, text.Ptr(), caption.Ptr(), flags);
}

} // namespace

CWindowMessageBoxes::CWindowMessageBoxes()
    : previous(OxObj::SetMessageBoxHandler(&ShowInWindow)), boxes(&OxObj::GetMessageBoxHandler(), true) {}

CWindowMessageBoxes::~CWindowMessageBoxes() { OxObj::SetMessageBoxHandler(previous); }
