// VARIANT: the self-describing value of OLE Automation calls.
#pragma once

#include "Com/BStr.h"
#include "Com/HResults.h"

class IUnknown;
class IDispatch;
struct SAFEARRAY;

using VARTYPE = WORD;
using VARIANT_BOOL = std::int16_t;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI4 = 19,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        std::int16_t iVal;
        INT intVal;
        UINT uintVal;
        ULONG ulVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        LONG* plVal;
        std::int16_t* piVal;
        INT* pintVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        void* byref;
    };
};

using VARIANTARG = VARIANT;

// Makes the variant VT_EMPTY without looking at what it held.
void VariantInit(VARIANT* value);
// Frees what the variant owns (text, interface reference, array; nothing for
// VT_BYREF) and makes it VT_EMPTY. DISP_E_BADVARTYPE for a type this layer
// does not know (the variant is left as it was).
HRESULT VariantClear(VARIANT* value);
// Clears target, then makes it a deep copy of source: a new BSTR, an added
// interface reference, a copied array; a VT_BYREF value copies the reference.
HRESULT VariantCopy(VARIANT* target, const VARIANT* source);

namespace Com {

// Small constructors of initialised variants (the caller clears them).
VARIANT MakeVariantI4(LONG value);
VARIANT MakeVariantBool(bool value);
VARIANT MakeVariantBStr(const std::u16string& text);
// VT_ERROR with DISP_E_PARAMNOTFOUND: an optional argument left out.
VARIANT MakeVariantMissing();

// A variant that clears itself: owns what it holds.
class CVariant : public VARIANT {
public:
    CVariant() { VariantInit(this); }
    explicit CVariant(const VARIANT& source) {
        VariantInit(this);
        VariantCopy(this, &source);
    }
    CVariant(const CVariant& source) : CVariant(static_cast<const VARIANT&>(source)) {}
    CVariant& operator=(const CVariant& source);
    ~CVariant() { VariantClear(this); }
    // Gives up ownership to a plain VARIANT; this becomes VT_EMPTY.
    VARIANT Detach();
};

} // namespace Com
