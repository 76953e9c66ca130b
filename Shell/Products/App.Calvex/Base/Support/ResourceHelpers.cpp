// Resource helpers of the main program.
#include "Base/Support/ResourceHelpers.h"

#include <cstring>

#include "OxObj/Exception.h"
#include "OxObj/ResourceInfo.h"
#include "Win/ResourceData.h"

using OxObj::CUnicodeString;

namespace {

constexpr WORD idMarker = 0xFFFF;
constexpr WCHAR commandPartSeparator = u'\n';

// The number itself becomes the pointer value, as resource functions expect it; the result must
// not be read as a text.
const WCHAR* ResourceNumber(UINT id) { return reinterpret_cast<const WCHAR*>(static_cast<std::uintptr_t>(id)); }

// Part index of a text whose parts are separated by the separator; empty
// when the text has fewer parts.
CUnicodeString TextPart(const CUnicodeString& text, int index, WCHAR separator) {
    // For part 2 of "a\nb\nc" start moves from 0 to 2 to 4; no separator follows, so the rest,
    // "c", is the part.
    int start = 0;
    for (int part = 0; part < index; part++) {
        int at = text.Find(separator, start);
        if (at < 0) {
            return CUnicodeString();
        }
        start = at + 1;
    }
    int end = text.Find(separator, start);
    return end < 0 ? text.Mid(start) : text.Mid(start, end - start);
}

} // namespace

CUnicodeString LoadResourceText(UINT id) {
    CUnicodeString text;
    // The lookup only tells which module holds the string; the text itself is then loaded from
    // that module.
    HINSTANCE module = OxObj::FindResourceW(ResourceNumber(id), ResourceNumber(OxObj::ResourceTypeString));
    if (module != nullptr) {
        CUnicodeString::LoadModuleString(module, id, text);
    }
    return text;
}

void GetCommandTexts(UINT commandId, CUnicodeString& caption, CUnicodeString& tooltip, CUnicodeString& status) {
    const CUnicodeString text = LoadResourceText(commandId);
    caption = TextPart(text, 2, commandPartSeparator);
    tooltip = TextPart(text, 1, commandPartSeparator);
    status = TextPart(text, 0, commandPartSeparator);
}

const BYTE* LoadCustomResource(const WCHAR* name, const WCHAR* type, DWORD& size) {
    // The size is set to 0 first and filled in only after the lock succeeds, so a null result
    // comes with size 0.
    size = 0;
    HINSTANCE module = OxObj::FindResourceW(name, type);
    if (module == nullptr) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    HRSRC resource = ::FindResourceW(module, name, type);
    if (resource == nullptr) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    HGLOBAL data = LoadResource(module, resource);
    if (data == nullptr) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    const void* bytes = LockResource(data);
    if (bytes == nullptr) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    size = SizeofResource(module, resource);
    return static_cast<const BYTE*>(bytes);
}

// A field is either the marker followed by a 16-bit number, or 16-bit units up to a zero unit. In
// little-endian data FF FF 05 00 gives number 5, and 41 00 00 00 gives the name "A"; both move the
// cursor by 4 bytes. On an error the cursor stays where it was.
CResourceNameOrId::CResourceNameOrId(const BYTE*& data, int& bytesLeft) {
    if (data == nullptr || bytesLeft < 2) {
        OX_INTERNAL_ERROR();
        return;
    }
    WORD first = 0;
    // Copying the bytes avoids a misaligned read, since the cursor may stand at an odd address.
    std::memcpy(&first, data, sizeof(first));
    if (first == idMarker) {
        if (bytesLeft < 4) {
            OX_INTERNAL_ERROR();
            return;
        }
        isId = true;
        std::memcpy(&id, data + 2, sizeof(id));
        data += 4;
        bytesLeft -= 4;
        return;
    }
    int units = 0;
    for (;; units++) {
        // The room for a unit is checked before it is read, so a name without its closing zero
        // ends in the error and not beyond the data.
        if ((units + 1) * 2 > bytesLeft) {
            OX_INTERNAL_ERROR();
            return;
        }
        WORD unit = 0;
        std::memcpy(&unit, data + units * 2, sizeof(unit));
        if (unit == 0) {
            break;
        }
        name += static_cast<WCHAR>(unit);
    }
    // The extra unit is the closing zero, which belongs to the field though not to the name.
    data += (units + 1) * 2;
    bytesLeft -= (units + 1) * 2;
}

WORD CResourceNameOrId::GetId() const {
    if (!isId) {
        OX_INTERNAL_ERROR();
    }
    return id;
}

const CUnicodeString& CResourceNameOrId::GetName() const {
    if (isId) {
        OX_INTERNAL_ERROR();
    }
    return name;
}

CUnicodeString CResourceNameOrId::GetText() const { return isId ? LoadResourceText(id) : name; }
