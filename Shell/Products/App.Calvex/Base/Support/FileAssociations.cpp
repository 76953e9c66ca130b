/*
 * Looks up file types under HKEY_CLASSES_ROOT in two steps: the default value of the extension's
 * key names a class, and the default value of that class's command key tells whether the verb has
 * a command. A key that cannot be opened counts as an empty value.
 */
#include "Base/Support/FileAssociations.h"

#include "OxObj/FileSystem.h"
#include "OxObj/RegistryKey.h"
#include "Win/Registry.h"

using OxObj::CUnicodeString;

namespace {

CUnicodeString DefaultValue(const CUnicodeString& key) {
    OxObj::CRegistryKey opened;
    if (!opened.Open(HKEY_CLASSES_ROOT, key.Ptr(), OxObj::CRegistryKey::AM_Read)) {
        return {};
    }
    return opened.GetStringValue(u"");
}

} // namespace

CUnicodeString ClassWithCommand(const CUnicodeString& extension, const char16_t* verb) {
    const CUnicodeString className = DefaultValue(extension);
    if (className.IsEmpty()) {
        return {};
    }
    // Class "txtfile" with verb "open" gives "txtfile\shell\open\command".
    const CUnicodeString command = className + u"\\shell\\" + verb + u"\\command";
    return DefaultValue(command).IsEmpty() ? CUnicodeString() : className;
}

bool HasOpenCommand(const CUnicodeString& path) {
    const CUnicodeString extension = OxObj::FileSystem::GetExt(path);
    return !extension.IsEmpty() && !ClassWithCommand(extension, u"open").IsEmpty();
}
