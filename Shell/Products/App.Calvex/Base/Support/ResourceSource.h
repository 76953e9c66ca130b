// Where the command sets and their pictures are read from: the program's
// resource modules, or resource data at hand; and resource names that are
// texts or numbers.
#pragma once

#include "OxObj/UnicodeString.h"
#include "Base/Support/ResourceHelpers.h"
#include "Win/Types.h"

// Resource types of the command sets in the language-neutral module.
constexpr WORD ResourceTypeBitmap = 2;
constexpr WORD ResourceTypeCategory = 256;
constexpr WORD ResourceTypeCategoriesList = 257;
constexpr WORD ResourceTypeCommandList = 258;

class IResourceSource {
public:
    virtual ~IResourceSource() = default;
    // The bytes and the size of the resource of that name and type; a
    // resource that cannot be found or loaded is an internal error.
    virtual const BYTE* Load(LPCWSTR name, WORD type, DWORD& size) const = 0;
};

// The resource modules of the program, through LoadCustomResource.
const IResourceSource& ResourceModules();

// The bytes of a resource of fields and, in left, how many there are. A
// missing or empty resource is an internal error at the caller's place
// (sourceName, line) and gives null.
const BYTE* LoadResourceFields(const IResourceSource& source, LPCWSTR name, WORD type, int& left,
                               const char* sourceName, int line);

// A resource name that is a text or a number, kept by value.
class CResourceName {
public:
    // A number below 0x10000 given as a pointer, or a text; null stays null.
    explicit CResourceName(LPCWSTR name);
    // The name a name-or-number field of resource data gives.
    explicit CResourceName(const CResourceNameOrId& field);

    bool IsNull() const { return isNull; }
    bool IsId() const { return isId; }
    // The name as the resource functions take it: a number as a pointer
    // value, a text as its characters; null for a null name.
    LPCWSTR Get() const;

private:
    bool isId = false;
    bool isNull = false;
    WORD id = 0;
    OxObj::CUnicodeString text;
};
