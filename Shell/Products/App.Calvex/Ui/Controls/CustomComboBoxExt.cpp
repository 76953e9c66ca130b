/*
 * Keeps the item-height flags after checking that a refining flag has its base flag: 0x2 alone is
 * an internal error, 0x3 passes.
 */
#include "CustomComboBoxExt.h"

#include "OxObj/Exception.h"

CCustomComboBoxExt::CCustomComboBoxExt(const OxObj::CUnicodeString& text, DWORD flags)
    : CComboBoxExt(text), flags(flags) {
    if ((flags & CCB_UPPER_ASCENT) != 0 && (flags & CCB_UPPER_LL) == 0) {
        OX_INTERNAL_ERROR_AT("CustomComboBoxExt", 35);
    }
    if ((flags & CCB_LOWER_DESCENT) != 0 && (flags & CCB_LOWER) == 0) {
        OX_INTERNAL_ERROR_AT("CustomComboBoxExt", 36);
    }
}
