/*
 * Reads and writes properties and calls methods of automation objects by name. Get, Put and Call
 * pass their HRESULT to Check, which throws on failure; TryGet returns it instead. Arguments for
 * Call are built with makers such as Text and Object, and results are read back with TextOf,
 * LongOf and BoolOf, which fall back to an empty or zero value.
 */
#include "SharedToolset/DispatchCalls.h"

#include "OxObj/Exception.h"
#include "SharedToolset/ComSupport.h"

namespace DispatchCalls {

namespace {

void Check(HRESULT hr) {
    if (FAILED(hr)) {
        ThrowComErrorWithInfo(hr);
    }
}

} // namespace

HRESULT TryGet(IDispatch* object, const WCHAR* name, Com::CVariant& value) {
    if (object == nullptr) {
        OX_INTERNAL_ERROR();
    }
    VariantClear(&value);
    return Com::InvokeByName(object, name, DISPATCH_PROPERTYGET, {}, &value);
}

Com::CVariant Get(IDispatch* object, const WCHAR* name) {
    Com::CVariant value;
    Check(TryGet(object, name, value));
    return value;
}

// A result of any other type, VT_UNKNOWN included, gives an empty pointer instead of an error.
Com::CComPtr<IDispatch> GetObject(IDispatch* object, const WCHAR* name) {
    const Com::CVariant value = Get(object, name);
    if (value.vt == VT_DISPATCH) {
        return Com::CComPtr<IDispatch>(value.pdispVal);
    }
    return {};
}

void Put(IDispatch* object, const WCHAR* name, const VARIANT& value) {
    if (object == nullptr) {
        OX_INTERNAL_ERROR();
    }
    Check(PutDispatchProperty(object, name, value));
}

Com::CVariant Call(IDispatch* object, const WCHAR* name, const std::vector<VARIANT>& arguments) {
    if (object == nullptr) {
        OX_INTERNAL_ERROR();
    }
    Com::CVariant result;
    const HRESULT hr = Com::InvokeByName(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, arguments, &result);
    // Call consumes its arguments: clearing each bitwise copy frees the string or reference the
    // caller's VARIANT shares. This happens before Check, which may throw. The caller must neither
    // clear nor reuse them.
    for (VARIANT argument : arguments) {
        VariantClear(&argument);
    }
    Check(hr);
    return result;
}

// The assignment copies only the bits, so the strings and references in value pass to the result
// and must not be cleared by the caller.
Com::CVariant Owned(VARIANT value) {
    Com::CVariant owner;
    static_cast<VARIANT&>(owner) = value;
    return owner;
}

VARIANT Text(const OxObj::CUnicodeString& text) { return Com::MakeVariantBStr(text.Ptr()); }
VARIANT Long(LONG value) { return Com::MakeVariantI4(value); }
VARIANT Bool(bool value) { return Com::MakeVariantBool(value); }
VARIANT Missing() { return Com::MakeVariantMissing(); }

VARIANT Object(IDispatch* object) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_DISPATCH;
    value.pdispVal = object;
    if (object != nullptr) {
        object->AddRef();
    }
    return value;
}

OxObj::CUnicodeString TextOf(const VARIANT& value) {
    if (value.vt == VT_BSTR && value.bstrVal != nullptr) {
        return OxObj::CUnicodeString(value.bstrVal);
    }
    return {};
}

LONG LongOf(const VARIANT& value) {
    switch (value.vt) {
    case VT_I4:
    case VT_INT:
    case VT_UI4:
    case VT_UINT:
        return value.lVal;
    case VT_I2:
    case VT_BOOL:
        return value.iVal;
    default:
        return 0;
    }
}

// VARIANT_TRUE arrives from LongOf as -1, so the test is against 0 and not for 1.
bool BoolOf(const VARIANT& value) { return LongOf(value) != 0; }

} // namespace DispatchCalls
