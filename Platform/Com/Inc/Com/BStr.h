// BSTR: a length-prefixed UTF-16 text. The pointer addresses the first unit;
// the 32-bit byte length sits just before it and a 0 unit follows the text, so
// a BSTR is also a terminated string. Embedded 0 units are allowed. A null
// BSTR is the empty text.
#pragma once

#include <string>

#include "Com/Guid.h"

using BSTR = OLECHAR*;

// A new BSTR holding the terminated text; null for a null text or when memory
// runs out.
BSTR SysAllocString(const OLECHAR* text);
// A new BSTR of length units copied from text (uninitialised when text is null).
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Frees a BSTR; null is allowed.
void SysFreeString(BSTR text);
// Length in units (0 for null).
UINT SysStringLen(BSTR text);
// Length in bytes (0 for null).
UINT SysStringByteLen(BSTR text);

namespace Com {

// A BSTR with the units of text (embedded zeros kept).
BSTR AllocBStr(const std::u16string& text);
// The units of a BSTR (empty for null).
std::u16string BStrToString(BSTR text);

} // namespace Com
