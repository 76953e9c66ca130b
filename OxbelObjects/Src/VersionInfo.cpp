// Version strings of module files.
#include "OxObj/VersionInfo.h"

#include <map>

#include "Win/Version.h"

namespace OxObj {

// Copies a file's version strings once into two parallel lists, so keys[i] belongs to values[i],
// and answers lookups from that copy.
CVersionInfo::CVersionInfo(const CUnicodeString& path) {
    std::map<std::u16string, std::u16string> strings;
    present = Win::GetFileVersionStrings(path.ToUtf8(), strings);
    if (!present) {
        return;
    }
    for (const auto& [key, value] : strings) {
        keys.Add(CUnicodeString(std::u16string_view(key)));
        values.Add(CUnicodeString(std::u16string_view(value)));
    }
}

CUnicodeString CVersionInfo::GetString(const WCHAR* key) const {
    if (!present || !key) {
        return CUnicodeString();
    }
    for (int i = 0; i < keys.Size(); i++) {
        // Keys were added in map order, so of two that differ only in case the earlier one wins.
        if (keys[i].CompareNoCase(key) == 0) {
            return values[i];
        }
    }
    return CUnicodeString();
}

} // namespace OxObj
