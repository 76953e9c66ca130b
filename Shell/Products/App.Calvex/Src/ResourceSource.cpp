// Resource sources and resource names.
#include "ResourceSource.h"

#include <cstdint>

#include "Win/ResourceData.h"

namespace {

// Win32 passes integer resource ids in pointer form with values below 0x10000, so this is the
// lowest value taken as a real string.
constexpr std::uintptr_t firstNamePointer = 0x10000;

class CResourceModulesSource : public IResourceSource {
public:
    const BYTE* Load(LPCWSTR name, WORD type, DWORD& size) const override
    {
        return LoadCustomResource(name, MakeIntResource(type), size);
    }
};

} // namespace

const IResourceSource& ResourceModules()
{
    static const CResourceModulesSource modules;
    return modules;
}

CResourceName::CResourceName(LPCWSTR name)
{
    // The order of tests matters: null is also below the limit and would otherwise become id 0. A
    // value of 0x29 becomes id 41, while 0x10000 and above is read as text.
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    if (name == nullptr) {
        isNull = true;
    } else if (value < firstNamePointer) {
        isId = true;
        id = static_cast<WORD>(value);
    } else {
        text = OxObj::CUnicodeString(name);
    }
}

CResourceName::CResourceName(const CResourceNameOrId& field)
    : isId(field.IsId())
{
    if (isId)
        id = field.GetId();
    else
        text = field.GetName();
}

// For a name the pointer belongs to text, so use it only while this object lives.
LPCWSTR CResourceName::Get() const
{
    if (isId)
        return MakeIntResource(id);
    return isNull ? nullptr : static_cast<const WCHAR*>(text);
}
