// Typed settings bound to registry string values.
#include "OxObj/Setup.h"

#include "OxObj/Exception.h"
#include "OxObj/Module.h"
#include "OxObj/RegistryKey.h"
#include "Win/Registry.h"

namespace OxObj {

// Turns typed settings into text and back, and keeps that text as string values in the registry.
// The base class picks the hive and key path from the setting's type, then reads, writes or
// deletes one named value, using the default text when the key cannot be opened. The text forms
// and the enumeration and colour classes convert between that text and typed values, and the array
// functions pack several texts into one with escapes. Settings hold no open key: each access
// resolves the path again and opens its own.
template class CSetup<bool>;
template class CSetup<int>;
template class CSetup<DWORD>;
template class CSetup<unsigned long>;
template class CSetup<CSize>;
template class CSetup<CPoint>;
template class CSetup<CUnicodeString>;
template class CSetupArray<CArray<int>>;
template class CSetupArray<CArray<CUnicodeString>>;

// The static is built once, on the first call, and later calls return the same object. It is never
// deleted, so it stays usable while other statics are being destroyed.
Win::CCriticalSection& CacheSetupSection() {
    // Lives to process end, so it is made under the process's own manager even
    // when the first cached read comes inside a call's private memory.
    static Win::CCriticalSection* section = [] {
        // Must be constructed before the allocation below, because it decides which manager that
        // memory comes from.
        CMemoryManagerSwitcher defaultManager(nullptr);
        return new Win::CCriticalSection;
    }();
    return *section;
}

// ---- enumeration tables ----

bool FindEnumValue(const CEnumItem* table, const CUnicodeString& name, int& value) {
    CUnicodeString trimmed = name;
    trimmed.Trim();
    for (const CEnumItem* item = table; item && item->Name; item++) {
        if (trimmed.CompareNoCase(item->Name) == 0) {
            value = item->Value;
            return true;
        }
    }
    return false;
}

// Where several names share a value, the first row wins, so row order decides which name gets
// written. A value without a row is an internal error, not a normal result.
CUnicodeString FindEnumName(const CEnumItem* table, int value) {
    for (const CEnumItem* item = table; item && item->Name; item++) {
        if (item->Value == value) {
            return CUnicodeString(item->Name);
        }
    }
    OX_INTERNAL_ERROR();
    return CUnicodeString();
}

// ---- the binding ----

CUnicodeString JoinRegistryPath(const CUnicodeString& root, const CUnicodeString& section) {
    if (root.IsEmpty()) {
        return section;
    }
    if (section.IsEmpty()) {
        return root;
    }
    return root + u"\\" + section;
}

CSetupBase::CSetupBase(const CUnicodeString& section, const CUnicodeString& name, TSetupType type)
    : type(type), section(section), name(name) {}

CSetupBase::~CSetupBase() = default;

// The absolute types share a hive with their plain counterparts; they differ only in GetKeyPath.
// Callers check for the null returned for an unknown type.
HKEY CSetupBase::GetRootKey() const {
    switch (type) {
    case ST_Machine:
    case ST_MachineAbsolute:
        return HKEY_LOCAL_MACHINE;
    case ST_User:
    case ST_UserAbsolute:
        return HKEY_CURRENT_USER;
    case ST_Users:
        return HKEY_USERS;
    case ST_ClassesRoot:
        return HKEY_CLASSES_ROOT;
    case ST_CurrentConfig:
        return HKEY_CURRENT_CONFIG;
    }
    OX_INTERNAL_ERROR();
    return nullptr;
}

// Only ST_Machine and ST_User are placed under the application's registry section. For the other
// types section is already the full path below the hive.
CUnicodeString CSetupBase::GetKeyPath() const {
    switch (type) {
    case ST_Machine:
        return JoinRegistryPath(GetMachineRegistrySection(), section);
    case ST_User:
        return JoinRegistryPath(GetUserRegistrySection(), section);
    case ST_MachineAbsolute:
    case ST_UserAbsolute:
    case ST_Users:
    case ST_ClassesRoot:
    case ST_CurrentConfig:
        return section;
    }
    OX_INTERNAL_ERROR();
    return CUnicodeString();
}

CUnicodeString CSetupBase::GetString() const {
    HKEY root = GetRootKey();
    CUnicodeString path = GetKeyPath();
    CRegistryKey key;
    // With no root the key stays closed, so the test below covers both an unknown type and a key
    // that failed to open.
    if (root) {
        key.Open(root, path, CRegistryKey::AM_Read);
    }
    if (!key.IsOpen()) {
        return DefaultString();
    }
    // The default is passed again for the case where the key exists but the value does not.
    return key.GetStringValue(name, DefaultString());
}

void CSetupBase::SetString(const CUnicodeString& text) const {
    HKEY root = GetRootKey();
    CUnicodeString path = GetKeyPath();
    if (!root) {
        return;
    }
    CRegistryKey key;
    key.Open(root, path, CRegistryKey::AM_Write);
    key.SetStringValue(name, text);
}

void CSetupBase::RemoveValue() const {
    HKEY root = GetRootKey();
    CUnicodeString path = GetKeyPath();
    CRegistryKey key;
    // Opening for reading first probes for the key, so a missing one ends the call before anything
    // is opened for writing.
    if (!root || !key.Open(root, path, CRegistryKey::AM_Read)) {
        return; // nothing stored
    }
    key.Close();
    key.Open(root, path, CRegistryKey::AM_Write);
    key.DeleteValue(name);
}

// ---- text forms ----

CUnicodeString CSetupTextForm<bool>::Format(const bool& value) { return UnicodeStr(value); }

bool CSetupTextForm<bool>::Parse(const CUnicodeString& text, bool& value) { return text.Value(value); }

CUnicodeString CSetupTextForm<int>::Format(const int& value) { return UnicodeStr(value); }

bool CSetupTextForm<int>::Parse(const CUnicodeString& text, int& value) { return text.Value(value, 10); }

CUnicodeString CSetupTextForm<DWORD>::Format(const DWORD& value) { return UnicodeStr(static_cast<unsigned>(value)); }

// Parses into a temporary, so value changes only on success. DWORD and unsigned long each have a
// specialisation, which requires them to be distinct types in this build.
bool CSetupTextForm<DWORD>::Parse(const CUnicodeString& text, DWORD& value) {
    unsigned parsed = 0;
    if (!text.Value(parsed, 10)) {
        return false;
    }
    value = parsed;
    return true;
}

CUnicodeString CSetupTextForm<unsigned long>::Format(const unsigned long& value) { return UnicodeStr(value); }

bool CSetupTextForm<unsigned long>::Parse(const CUnicodeString& text, unsigned long& value) {
    return text.Value(value, 10);
}

CUnicodeString CSetupTextForm<CSize>::Format(const CSize& value) { return UnicodeStr(value); }

bool CSetupTextForm<CSize>::Parse(const CUnicodeString& text, CSize& value) {
    return CUnicodeString::Value(text, value);
}

CUnicodeString CSetupTextForm<CPoint>::Format(const CPoint& value) { return UnicodeStr(value); }

bool CSetupTextForm<CPoint>::Parse(const CUnicodeString& text, CPoint& value) {
    return CUnicodeString::Value(text, value);
}

CUnicodeString CSetupTextForm<CUnicodeString>::Format(const CUnicodeString& value) { return value; }

// Any text is valid, including an empty one, so parsing cannot fail.
bool CSetupTextForm<CUnicodeString>::Parse(const CUnicodeString& text, CUnicodeString& value) {
    value = text;
    return true;
}

// ---- enumerations ----

CSetupEnum::CSetupEnum(const CUnicodeString& section, const CUnicodeString& name, int defaultValue,
                       const CEnumItem* table, TSetupType type)
    : CSetup<int>(section, name, defaultValue, type), table(table) {
    // Reported at construction because without a table every read would yield the default and
    // every write would find no name.
    if (!table) {
        OX_INTERNAL_ERROR();
    }
}

// Text that matches no name gives the default rather than an error, so a hand-edited value does no
// harm to the read.
int CSetupEnum::StringToValue(const CUnicodeString& text) const {
    int value = 0;
    if (!FindEnumValue(table, text, value)) {
        return GetDefault();
    }
    return value;
}

CUnicodeString CSetupEnum::ValueToString(const int& value) const { return FindEnumName(table, value); }

// ---- colours ----

namespace {

struct CSystemColorName {
    const WCHAR* name;
    int index;
};

// Some indexes have several names. All are accepted on reading, but ValueToString writes the first
// row with the index, so 15 is written as 3DFACE, not BTNFACE. Reordering rows changes the stored
// text.
const CSystemColorName systemColorNames[] = {
        {u"3DDKSHADOW", 21},
        {u"3DFACE", 15},
        {u"BTNFACE", 15},
        {u"3DHILIGHT", 20},
        {u"3DHIGHLIGHT", 20},
        {u"BTNHILIGHT", 20},
        {u"BTNHIGHLIGHT", 20},
        {u"3DLIGHT", 22},
        {u"3DSHADOW", 16},
        {u"BTNSHADOW", 16},
        {u"ACTIVEBORDER", 10},
        {u"ACTIVECAPTION", 2},
        {u"APPWORKSPACE", 12},
        {u"BACKGROUND", 1},
        {u"DESKTOP", 1},
        {u"BTNTEXT", 18},
        {u"CAPTIONTEXT", 9},
        {u"GRAYTEXT", 17},
        {u"HIGHLIGHT", 13},
        {u"HIGHLIGHTTEXT", 14},
        {u"INACTIVEBORDER", 11},
        {u"INACTIVECAPTION", 3},
        {u"INACTIVECAPTIONTEXT", 19},
        {u"INFOBK", 24},
        {u"INFOTEXT", 23},
        {u"MENU", 4},
        {u"MENUTEXT", 7},
        {u"SCROLLBAR", 0},
        {u"WINDOW", 5},
        {u"WINDOWFRAME", 6},
        {u"WINDOWTEXT", 8},
};

constexpr int colorComponentMaximum = 255;

} // namespace

CSetupColor::CSetupColor(const CUnicodeString& section, const CUnicodeString& name, DWORD defaultColor, TSetupType type)
    : CSetup<DWORD>(section, name, defaultColor, type) {}

// Returns -1 when nothing matches, since 0 is a real index (SCROLLBAR).
int CSetupColor::SystemColorIndex(const CUnicodeString& name) {
    CUnicodeString trimmed = name;
    trimmed.Trim();
    for (const CSystemColorName& entry : systemColorNames) {
        if (trimmed.CompareNoCase(entry.name) == 0) {
            return entry.index;
        }
    }
    return -1;
}

// Tries a colour name first, then the bracketed form; anything malformed gives the default.
DWORD CSetupColor::StringToValue(const CUnicodeString& text) const {
    int index = SystemColorIndex(text);
    if (index >= 0) {
        return SystemColorFlag | static_cast<DWORD>(index);
    }
    // "[r, g, b]": the three components, each 0-255.
    CUnicodeString trimmed = text;
    trimmed.Trim();
    if (trimmed.First() != u'[' || trimmed.Last() != u']') {
        return GetDefault();
    }
    CArray<CUnicodeString> parts;
    CUnicodeString inner = trimmed.Mid(1, trimmed.Length() - 2);
    int start = 0;
    // Yields one part more than there are commas, keeping empty parts, so "[]" gives one part and
    // "[1,2,3,4]" four, and both fail the count below.
    for (;;) {
        int comma = inner.Find(u',', start);
        parts.Add(comma < 0 ? inner.Mid(start) : inner.Mid(start, comma - start));
        if (comma < 0) {
            break;
        }
        start = comma + 1;
    }
    if (parts.Size() != 3) {
        return GetDefault();
    }
    DWORD color = 0;
    for (int i = 0; i < 3; i++) {
        int component = 0;
        // The range check must come before the shift: 256 would spill into the next component's
        // byte.
        if (!parts[i].Value(component, 10) || component < 0 || component > colorComponentMaximum) {
            return GetDefault();
        }
        // The first component goes in the lowest byte: "[255, 128, 0]" gives 255 + 128 * 256 =
        // 33023, or 0x80FF.
        color |= static_cast<DWORD>(component) << (8 * i);
    }
    return color;
}

CUnicodeString CSetupColor::ValueToString(const DWORD& value) const {
    // The flag must not overlap the three component bytes, or a plain colour would be taken for a
    // system index.
    if (value & SystemColorFlag) {
        int index = static_cast<int>(value & ~SystemColorFlag);
        for (const CSystemColorName& entry : systemColorNames) {
            if (entry.index == index) {
                return CUnicodeString(entry.name);
            }
        }
        OX_INTERNAL_ERROR();
        return CUnicodeString();
    }
    // Takes the bytes out lowest first, mirroring StringToValue: 0x80FF becomes "[255, 128, 0]".
    return CUnicodeString(u"[") + UnicodeStr(static_cast<int>(value & 0xFF)) + u", " +
           UnicodeStr(static_cast<int>((value >> 8) & 0xFF)) + u", " +
           UnicodeStr(static_cast<int>((value >> 16) & 0xFF)) + u"]";
}

// ---- array text ----

CUnicodeString JoinSetupArrayText(const CArray<CUnicodeString>& elements) {
    CUnicodeString text;
    for (int i = 0; i < elements.Size(); i++) {
        if (i > 0) {
            text += u',';
        }
        CUnicodeString element = elements[i];
        element.Trim();
        for (int k = 0; k < element.Length(); k++) {
            WCHAR c = element[k];
            if (c == u',' || c == u'\\') {
                text += u'\\';
            }
            text += c;
        }
    }
    return text;
}

// Undoes the escaping of JoinSetupArrayText. Earlier contents of elements are dropped, and empty
// text means no elements.
bool SplitSetupArrayText(const CUnicodeString& text, CArray<CUnicodeString>& elements) {
    elements.Empty();
    if (text.IsEmpty()) {
        return true;
    }
    CUnicodeString current;
    for (int i = 0; i < text.Length(); i++) {
        WCHAR c = text[i];
        if (c == u'\\') {
            // A backslash at the very end has nothing to escape, so the whole text is rejected and
            // no partial list is left.
            if (i + 1 >= text.Length()) {
                elements.Empty();
                return false;
            }
            // Advancing i here consumes the escaped character, so an escaped comma is never seen
            // as a separator.
            current += text[++i];
        } else if (c == u',') {
            elements.Add(current);
            current.Empty();
        } else {
            current += c;
        }
    }
    // The last element has no comma after it and is added here; "a," therefore gives "a" and an
    // empty element.
    elements.Add(current);
    return true;
}

} // namespace OxObj
