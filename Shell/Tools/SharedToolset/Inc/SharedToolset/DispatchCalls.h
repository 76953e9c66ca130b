// Calls into automation objects (the office programs) by name that throw a
// failure as the base library's COM exception.
#pragma once

#include <vector>

#include "Com/Com.h"
#include "OxObj/UnicodeString.h"

namespace DispatchCalls {

// A property of the object; a failure is thrown as CCOMException.
Com::CVariant Get(IDispatch* object, const WCHAR* name);
// The property as an object (null when it holds none).
Com::CComPtr<IDispatch> GetObject(IDispatch* object, const WCHAR* name);
void Put(IDispatch* object, const WCHAR* name, const VARIANT& value);
// Calls a method with the arguments first to last, and frees the arguments.
Com::CVariant Call(IDispatch* object, const WCHAR* name, const std::vector<VARIANT>& arguments = {});
// The same without throwing: the call's HRESULT.
HRESULT TryGet(IDispatch* object, const WCHAR* name, Com::CVariant& value);

// Small variants; the caller clears them, or hands them to Owned.
VARIANT Text(const OxObj::CUnicodeString& text);
VARIANT Long(LONG value);
VARIANT Bool(bool value);
VARIANT Missing();
VARIANT Object(IDispatch* object);
// A CVariant that takes the value over (a CVariant made from a VARIANT
// copies it, which would leave the value's own reference or string behind).
Com::CVariant Owned(VARIANT value);

OxObj::CUnicodeString TextOf(const VARIANT& value);
LONG LongOf(const VARIANT& value);
bool BoolOf(const VARIANT& value);

} // namespace DispatchCalls
