// Clipboard and drag-and-drop formats known by name.
#pragma once

#include "Tesk/WinUser.h"

// The format number of a name: the same number for the same name (compared
// without regard to case) in every call, shared with the registered window
// messages as on the platform, in 0xC000..0xFFFF; 0 for an empty name.
UINT RegisterClipboardFormatW(const WCHAR* name);
