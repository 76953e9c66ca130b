// Clipboard and drag-and-drop formats known by name, and the system
// clipboard of the window system.
#pragma once

#include <string>
#include <vector>

#include "Tesk/WinUser.h"

// The format number of a name: the same number for the same name (compared
// without regard to case) in every call, shared with the registered window
// messages as on the platform, in 0xC000..0xFFFF; 0 for an empty name.
UINT RegisterClipboardFormatW(const WCHAR* name);

namespace Tesk {

// What one copy puts on the clipboard; it replaces everything the clipboard
// held. Text goes as plain text. A picture is a packed device-independent
// bitmap (the bitmap information header, its colour table, the pixel rows
// bottom-up). Named formats carry bytes under their registered name.
struct CClipboardContent {
    std::u16string Text;
    bool HasText = false;
    std::vector<unsigned char> PackedBitmap;
    std::vector<std::pair<std::u16string, std::vector<unsigned char>>> NamedFormats;
};

// False when there is no clipboard (no window system), when a picture does
// not read as a bitmap, or when the content is empty; the clipboard then
// keeps what it held.
bool SetClipboardContent(const CClipboardContent& content);
// The clipboard's plain text (empty when it holds none).
std::u16string GetClipboardText();
// The bytes of a named format on the clipboard (empty when it has none).
std::vector<unsigned char> GetClipboardFormat(const std::u16string& name);

} // namespace Tesk
