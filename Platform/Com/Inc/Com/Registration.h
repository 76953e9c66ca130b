// Class registration in HKEY_CLASSES_ROOT and the registrar that writes and
// removes it from a script.
#pragma once

#include <map>
#include <string>

#include "Com/Guid.h"
#include "Com/HResults.h"

// The class id registered for a ProgID (HKCR\<ProgID>\CLSID, following CurVer
// for a version-independent ProgID that has no CLSID of its own), or the
// braced class-id text itself. CO_E_CLASSSTRING when it is not registered.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
// The ProgID of a class (HKCR\CLSID\{clsid}\ProgID), allocated with
// CoTaskMemAlloc. REGDB_E_CLASSNOTREG when the class has none.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);

namespace Com {

// Runs registrar scripts. A script is a list of root blocks:
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove {CB102396-1553-44AA-8F59-4746B11BFA63} = s 'Name'
//           {
//               LocalServer32 = s '%MODULE% -Automation'
//               val ThreadingModel = s 'Apartment'
//           }
//       }
//   }
//
// Roots: HKCR, HKCU, HKLM, HKU, HKCC or their long names. A key is a bare
// word or a quoted text, may be preceded by ForceRemove (removed with its
// subtree first on registration and on removal), NoRemove (never removed) or
// Delete (removed on registration), may have a default value "= <value>" and
// a block of keys and "val <name> = <value>" entries. Values: s 'text'
// (REG_SZ), e 'text' (REG_EXPAND_SZ), d 'number' or d number (REG_DWORD,
// decimal or 0x hexadecimal), b 'hexdigits' (REG_BINARY). Inside a quoted text
// '' is one quote. %NAME% anywhere in a word or text is replaced by the value
// of the replacement NAME (%% is one percent sign); a replacement value is
// taken as plain text, never read as script.
//
// Registration creates what the script names; removal deletes the values it
// names and the keys it names that are not NoRemove, a plain key only when no
// sub-key is left in it. Errors: DISP_E_EXCEPTION for a script that does not
// parse or names an unknown replacement (nothing is written; the thread's
// error information says where), the registry's code as an HRESULT for a
// failed write.
class CRegistrar {
public:
    void AddReplacement(const std::u16string& name, const std::u16string& value);
    // Sets %MODULE% to the full path of the module that holds address.
    void AddModuleReplacement(const void* address);

    HRESULT RegisterScript(const std::u16string& script);
    HRESULT UnregisterScript(const std::u16string& script);

private:
    HRESULT Run(const std::u16string& script, bool registering);
    std::map<std::u16string, std::u16string> replacements;
};

} // namespace Com
