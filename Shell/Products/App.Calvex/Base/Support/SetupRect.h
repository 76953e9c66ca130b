// Rectangles as setting values: "[left, top, right, bottom]".
#pragma once

#include "OxObj/Geometry.h"
#include "OxObj/Setup.h"

namespace OxObj {

template <>
struct CSetupTextForm<CRect> {
    static CUnicodeString Format(const CRect& value) { return UnicodeStr(value); }
    static bool Parse(const CUnicodeString& text, CRect& value) { return CUnicodeString::Value(text, value); }
};

} // namespace OxObj
