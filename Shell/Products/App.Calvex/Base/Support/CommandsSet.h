// The ordered command list of one toolbar, read from a command-list
// resource: a name, then 16-bit command identifiers, 0 for a separator.
#pragma once

#include <vector>

#include "OxObj/UnicodeString.h"
#include "Base/Support/ResourceSource.h"

class CCommandsSet {
public:
    // Reads the list at once; a null name leaves the set empty. A missing or
    // empty resource, or an odd number of bytes after the name, is an
    // internal error.
    explicit CCommandsSet(LPCWSTR resourceName, const IResourceSource& source = ResourceModules());
    CCommandsSet(const CResourceName& resourceName, const IResourceSource& source);

    // The command identifiers in order; 0 is a separator.
    const std::vector<int>& GetIds() const { return ids; }
    const CResourceName& GetResourceName() const { return resourceName; }
    // The list's own name (the text of its first field).
    const OxObj::CUnicodeString& GetName() const { return name; }

private:
    void Read(const IResourceSource& source);

    std::vector<int> ids;
    CResourceName resourceName;
    OxObj::CUnicodeString name;
};
