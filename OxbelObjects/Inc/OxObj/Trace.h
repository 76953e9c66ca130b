// Formatted debug output through the system's debugger output.
#pragma once

#include "Win/Types.h"

namespace OxObj {

// Formats with printf conventions (see WideFormat) into 512 units, doubling
// the buffer until the text fits, and passes it to OutputDebugStringW.
void Trace(const WCHAR* format, ...);

} // namespace OxObj
