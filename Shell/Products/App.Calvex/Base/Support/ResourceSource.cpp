// Resource sources and resource names.
#include "Base/Support/ResourceSource.h"

#include <cstdint>

#include "OxObj/Exception.h"
#include "Win/ResourceData.h"

namespace {

// Pointer values below this are numbers, not addresses of texts.
constexpr std::uintptr_t firstNamePointer = 0x10000;

class CResourceModulesSource : public IResourceSource {
public:
    const BYTE* Load(LPCWSTR name, WORD type, DWORD& size) const override {
        return LoadCustomResource(name, MakeIntResource(type), size);
    }
};

} // namespace

// The one shared object is created at the first call and lives until the program ends, so callers
// may keep the reference.
const IResourceSource& ResourceModules() {
    static const CResourceModulesSource modules;
    return modules;
}

const BYTE* LoadResourceFields(const IResourceSource& source, LPCWSTR name, WORD type, int& left,
                               const char* sourceName, int line) {
    DWORD size = 0;
    const BYTE* data = source.Load(name, type, size);
    if (data == nullptr || size == 0) {
        OX_INTERNAL_ERROR_AT(sourceName, line);
        // Callers that go by the count alone then find nothing to read.
        left = 0;
        return nullptr;
    }
    left = static_cast<int>(size);
    return data;
}

CResourceName::CResourceName(LPCWSTR name) {
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    // Null is tested first because its value, 0, would otherwise pass as the number 0.
    if (name == nullptr) {
        isNull = true;
    } else if (value < firstNamePointer) {
        isId = true;
        id = static_cast<WORD>(value);
    } else {
        text = OxObj::CUnicodeString(name);
    }
}

CResourceName::CResourceName(const CResourceNameOrId& field) : isId(field.IsId()) {
    if (isId) {
        id = field.GetId();
    } else {
        text = field.GetName();
    }
}

// For a text the pointer comes from this object's own member, so the object must outlive its use.
LPCWSTR CResourceName::Get() const {
    if (isId) {
        return MakeIntResource(id);
    }
    return isNull ? nullptr : static_cast<const WCHAR*>(text);
}
