// Globally unique identifiers of classes and interfaces, with their text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <string>

#include "Win/Types.h"

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           __builtin_memcmp(a.Data4, b.Data4, sizeof(a.Data4)) == 0;
}
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }

// The zero identifier: "no interface" in IDispatch::Invoke.
constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr GUID IID_NULL = GUID_NULL;
constexpr GUID CLSID_NULL = GUID_NULL;

// Writes the braced upper-case text of the identifier with its terminating 0
// into buffer; returns the number of units written (39) or 0 when the buffer
// holds fewer than 39 units.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int bufferLength);

// Parses the braced text of a class id (hexadecimal digits in either case).
// CO_E_CLASSSTRING when the text is not of that form.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
// Parses the braced text of an interface id; E_INVALIDARG when malformed.
HRESULT IIDFromString(LPCOLESTR text, IID* iid);

namespace Com {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case.
std::u16string GuidToString(REFGUID guid);
std::string GuidToUtf8(REFGUID guid);

// Parses the braced form, case-insensitive; false (and guid untouched) when
// the text is not exactly of that form.
bool GuidFromString(const std::u16string& text, GUID& guid);

// A GUID from its braced text, for identifiers written in code; GUID_NULL
// for a malformed text.
GUID MakeGuid(const char* bracedText);

} // namespace Com
