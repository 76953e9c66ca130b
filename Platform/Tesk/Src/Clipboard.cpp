#include "Tesk/Clipboard.h"

UINT RegisterClipboardFormatW(const WCHAR* name) {
    // Formats and registered messages are one table of names.
    return RegisterWindowMessageW(name);
}
