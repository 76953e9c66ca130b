// Command lists of the command sets.
#include "Base/Support/CommandsSet.h"

#include <cstring>

#include "OxObj/Exception.h"

CCommandsSet::CCommandsSet(LPCWSTR name, const IResourceSource& source) : CCommandsSet(CResourceName(name), source) {}

CCommandsSet::CCommandsSet(const CResourceName& name, const IResourceSource& source) : resourceName(name) {
    if (!resourceName.IsNull()) {
        Read(source);
    }
}

// A field read through CResourceNameOrId moves data on and lowers left, so the name must be read
// first; what is left is the identifiers.
void CCommandsSet::Read(const IResourceSource& source) {
    int left = 0;
    const BYTE* data = LoadResourceFields(source, resourceName.Get(), ResourceTypeCommandList, left, "CommandsSet", 47);
    if (data == nullptr) {
        return;
    }
    name = CResourceNameOrId(data, left).GetText();
    // Checked before the loop, which steps by two: 5 bytes would make it read a sixth, while 6
    // bytes give three identifiers.
    if (left % 2 != 0) {
        OX_INTERNAL_ERROR_AT("CommandsSet", 54);
        return;
    }
    for (; left > 0; data += 2, left -= 2) {
        WORD id = 0;
        std::memcpy(&id, data, sizeof(id));
        ids.push_back(id);
    }
}
