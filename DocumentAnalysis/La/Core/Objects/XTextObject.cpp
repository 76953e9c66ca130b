/*
 * Sets the text-specific values of a supplied word under range checks and derives the height of
 * its text from them.
 */
#include "Core/Objects/XTextObject.h"

#include "OxObj/Exception.h"

void CXTextObject::SetDirection(int value, bool isKnown) {
    // The unknown direction is a permitted value, and the known mark is stored as given, without
    // being compared with it.
    if (value < XTD_Normal || value > XTD_Unknown) {
        OX_INTERNAL_ERROR_AT("XTextObject", 231);
    }
    direction = value;
    directionKnown = isKnown;
}

void CXTextObject::SetBaseline(std::int32_t value, bool isKnown) {
    SetCheckedValue(baseline, baselineKnown, value, isKnown, "XTextObject", 239);
}

void CXTextObject::SetAscender(std::int32_t value, bool isKnown) {
    SetCheckedValue(ascender, ascenderKnown, value, isKnown, "XTextObject", 247);
}

void CXTextObject::SetSize(std::int32_t value, bool isKnown) {
    SetCheckedValue(size, sizeKnown, value, isKnown, "XTextObject", 255);
}

int CXTextObject::GetTextHeight() const {
    if (baseline == Unset || ascender == Unset || direction == XTD_Unknown) {
        return -1;
    }
    // The difference is taken so that a proper word is positive: baseline 120 and ascender 100
    // give 20 for direction 0, but -20 and so -1 for direction 2.
    const int height = (direction == XTD_Normal || direction == XTD_Up) ? baseline - ascender : ascender - baseline;
    return height < 0 ? -1 : height;
}
