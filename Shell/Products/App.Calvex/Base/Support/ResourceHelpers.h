// Resource helpers of the main program: texts by string number from the
// resource modules, the three texts of a command, binary resources, and the
// name-or-number fields that resource data is made of.
#pragma once

#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

// The string resource with that number from the resource modules, in their
// lookup order; empty when no module holds it.
OxObj::CUnicodeString LoadResourceText(UINT id);

// The three parts of a command's string ("status\ntooltip\ncaption"): the
// short caption, the tooltip and the status text; a missing part is empty.
void GetCommandTexts(UINT commandId, OxObj::CUnicodeString& caption, OxObj::CUnicodeString& tooltip,
                     OxObj::CUnicodeString& status);

// The bytes and the size of the binary resource of that name and type from
// the resource module that holds it; no module, no resource, no data or no
// lock is an internal error. The bytes stay valid while the module is loaded.
const BYTE* LoadCustomResource(const WCHAR* name, const WCHAR* type, DWORD& size);

// One name-or-number field read from a cursor over resource data.
class CResourceNameOrId {
public:
    // Reads the field at data and advances data and bytesLeft past it; a
    // field that does not fit into the bytes left is an internal error.
    CResourceNameOrId(const BYTE*& data, int& bytesLeft);

    bool IsId() const { return isId; }
    // Internal error for a name.
    WORD GetId() const;
    // Internal error for a number.
    const OxObj::CUnicodeString& GetName() const;
    // A number's string resource (LoadResourceText), or the name itself.
    OxObj::CUnicodeString GetText() const;

private:
    bool isId = false;
    WORD id = 0;
    OxObj::CUnicodeString name;
};
