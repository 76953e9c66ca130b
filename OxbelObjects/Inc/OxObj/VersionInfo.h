// CVersionInfo: the version strings of a module file, read once.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

namespace OxObj {

class CVersionInfo {
public:
    // Reads the file's version block; a file without one has none (every
    // string is then empty).
    explicit CVersionInfo(const CUnicodeString& path);

    bool IsPresent() const { return present; }
    // The value of the key ("FileDescription", "MessageHandler" ...); empty
    // when there is no block or no such key.
    CUnicodeString GetString(const WCHAR* key) const;

private:
    CArray<CUnicodeString> keys;
    CArray<CUnicodeString> values;
    bool present = false;
};

} // namespace OxObj
