/*
 * Manages the life of a VARIANT: emptying it, releasing what it owns, copying it deeply and
 * building filled ones. The vt tag decides ownership: without VT_BYREF, an array, a BSTR or an
 * interface pointer belongs to the VARIANT. VariantCopy empties its target through VariantClear,
 * which ends in VariantInit, and CVariant's assignment goes through VariantCopy. VariantClear
 * reads vt, so a VARIANT must be initialised before it is first cleared or copied into.
 */
#include "Com/Variant.h"

#include "Com/Dispatch.h"
#include "Com/SafeArray.h"

void VariantInit(VARIANT* value) {
    value->vt = VT_EMPTY;
    value->wReserved1 = value->wReserved2 = value->wReserved3 = 0;
    value->byref = nullptr;
}

namespace {

bool IsKnownType(VARTYPE vt) {
    // Either flag is enough here; the element type in the low bits is not looked at.
    if (vt & VT_BYREF) {
        return true;
    }
    if (vt & VT_ARRAY) {
        return true;
    }
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

} // namespace

HRESULT VariantClear(VARIANT* value) {
    if (value == nullptr) {
        return E_INVALIDARG;
    }
    if (!IsKnownType(value->vt)) {
        return DISP_E_BADVARTYPE;
    }
    // A VT_BYREF value points at storage that belongs to someone else, so it is reset without
    // freeing anything.
    if ((value->vt & VT_BYREF) == 0) {
        if (value->vt & VT_ARRAY) {
            if (value->parray != nullptr) {
                SafeArrayDestroy(value->parray);
            }
        } else if (value->vt == VT_BSTR) {
            SysFreeString(value->bstrVal);
        } else if (value->vt == VT_UNKNOWN || value->vt == VT_DISPATCH) {
            if (value->punkVal != nullptr) {
                value->punkVal->Release();
            }
        }
    }
    VariantInit(value);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
    if (target == nullptr || source == nullptr) {
        return E_INVALIDARG;
    }
    if (!IsKnownType(source->vt)) {
        return DISP_E_BADVARTYPE;
    }
    if (target == source) {
        return S_OK;
    }
    // From here the old value is gone: if a later step fails, target stays VT_EMPTY, because it is
    // written once, at the very end.
    HRESULT hr = VariantClear(target);
    if (FAILED(hr)) {
        return hr;
    }
    VARIANT copy = *source;
    if ((source->vt & VT_BYREF) == 0) {
        if (source->vt & VT_ARRAY) {
            copy.parray = nullptr;
            if (source->parray != nullptr) {
                hr = SafeArrayCopy(source->parray, &copy.parray);
                if (FAILED(hr)) {
                    return hr;
                }
            }
        } else if (source->vt == VT_BSTR) {
            if (source->bstrVal != nullptr) {
                // Passing the length keeps characters after an embedded null.
                copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
                if (copy.bstrVal == nullptr) {
                    return E_OUTOFMEMORY;
                }
            }
        } else if (source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) {
            if (copy.punkVal != nullptr) {
                copy.punkVal->AddRef();
            }
        }
    }
    *target = copy;
    return S_OK;
}

namespace Com {

VARIANT MakeVariantI4(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT MakeVariantBool(bool value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

VARIANT MakeVariantBStr(const std::u16string& text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = AllocBStr(text);
    return v;
}

VARIANT MakeVariantMissing() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

CVariant& CVariant::operator=(const CVariant& source) {
    if (this != &source) {
        VariantCopy(this, &source);
    }
    return *this;
}

VARIANT CVariant::Detach() {
    // The bits move to the caller, who now has to clear them; VariantInit forgets the value here,
    // where VariantClear would free it under the caller.
    VARIANT result = *this;
    VariantInit(this);
    return result;
}

} // namespace Com
