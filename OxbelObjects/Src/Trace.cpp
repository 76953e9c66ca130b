// Formatted debug output.

#include "OxObj/Trace.h"

#include <cstdarg>
#include <string>

#include "OxObj/WideText.h"
#include "Win/Debug.h"

namespace OxObj {

void Trace(const WCHAR* format, ...) {
    // 512 units, at most 511 of them text; doubled until the text fits. The
    // first buffer lives on the stack, so tracing works before the memory
    // managers are set up.
    const int firstSize = 512;
    WCHAR first[firstSize];
    va_list args;
    va_start(args, format);
    int length = WideFormatV(first, firstSize, format, args);
    va_end(args);
    if (length >= 0) {
        OutputDebugStringW(first);
        return;
    }
    std::u16string buffer;
    for (int size = firstSize * 2;; size *= 2) {
        buffer.assign(static_cast<size_t>(size), u'\0');
        va_start(args, format);
        length = WideFormatV(buffer.data(), size, format, args);
        va_end(args);
        if (length >= 0) {
            break;
        }
    }
    OutputDebugStringW(buffer.c_str());
}

} // namespace OxObj
