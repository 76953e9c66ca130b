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

// Small variants; the caller's CVariant clears them.
VARIANT Text(const OxObj::CUnicodeString& text);
VARIANT Long(LONG value);
VARIANT Bool(bool value);
VARIANT Missing();
VARIANT Object(IDispatch* object);

OxObj::CUnicodeString TextOf(const VARIANT& value);
LONG LongOf(const VARIANT& value);
bool BoolOf(const VARIANT& value);

} // namespace DispatchCalls
