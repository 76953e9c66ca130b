// A combo box whose items are measured by flags: the upper part of an item is
// the height of "x" or "Ll" glyphs or the font's ascent, the lower part that
// of the "y" descender or the font's descent, with an optional margin.
#pragma once

#include "ComboBoxExt.h"

// Item-height flags.
constexpr DWORD CCB_UPPER_LL = 0x1;
constexpr DWORD CCB_UPPER_ASCENT = 0x2;
constexpr DWORD CCB_LOWER = 0x4;
constexpr DWORD CCB_LOWER_DESCENT = 0x8;
constexpr DWORD CCB_MARGIN = 0x10;
constexpr DWORD CCB_HALF_LOWER = 0x20;
constexpr DWORD CCB_LIST_ITEMS_TOO = 0x40;
constexpr DWORD CCB_FREE_TEXT = 0x100;

class CCustomComboBoxExt : public CComboBoxExt {
public:
    // Flag 2 without flag 1 and flag 8 without flag 4 are internal errors.
    CCustomComboBoxExt(const OxObj::CUnicodeString& text, DWORD flags);
    DWORD GetFlags() const { return flags; }

private:
    DWORD flags;
};
