/*
 * Encodes a password as UTF-8 in two passes, one to measure and one to write.
 */
#include "Runs/PrintProcessor/PrintRequest.h"

#include "Win/CodePages.h"

bool PasswordBytes(const OxObj::CUnicodeString& text, OxObj::CString& out) {
    out.Empty();
    if (text.IsEmpty()) {
        return true;
    }
    // The explicit length leaves the terminator out: a single é measures 2 bytes, which SetLength
    // then keeps.
    const int needed = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.Ptr(), text.GetLength(), nullptr, 0,
                                           nullptr, nullptr);
    if (needed <= 0) {
        return false;
    }
    char* buffer = out.GetBuffer(needed);
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.Ptr(), text.GetLength(), buffer, needed, nullptr, nullptr);
    out.SetLength(needed);
    return true;
}
