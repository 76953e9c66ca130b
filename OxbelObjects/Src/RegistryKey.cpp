// Registry keys and their string values.
#include "OxObj/RegistryKey.h"

#include "OxObj/Exception.h"
#include "Win/Errors.h"
#include "Win/Registry.h"

namespace OxObj {


namespace {

// Read and write access of a key opened for writing.
constexpr DWORD readWriteAccess = 0x2001F;
// Value names and data are read into buffers of this size first.
constexpr DWORD nameBufferLength = 16384;

} // namespace

CRegistryKey::~CRegistryKey() { Close(); }

// A root that is not in the table gives an empty text, and the path built in Open then begins with
// the backslash.
CUnicodeString CRegistryKey::RootName(HKEY root) {
    struct CRootName {
        std::uintptr_t handle;
        const WCHAR* name;
    };
    static const CRootName names[] = {
            {0x80000000u, u"HKEY_CLASSES_ROOT"},
            {0x80000001u, u"HKEY_CURRENT_USER"},
            {0x80000002u, u"HKEY_LOCAL_MACHINE"},
            {0x80000003u, u"HKEY_USERS"},
            {0x80000004u, u"HKEY_PERFORMANCE_DATA"},
            {0x80000050u, u"HKEY_PERFORMANCE_TEXT"},
            {0x80000060u, u"HKEY_PERFORMANCE_NLSTEXT"},
            {0x80000005u, u"HKEY_CURRENT_CONFIG"},
            {0x80000006u, u"HKEY_DYN_DATA"},
    };
    for (const CRootName& entry : names) {
        if (reinterpret_cast<std::uintptr_t>(root) == entry.handle) {
            return CUnicodeString(entry.name);
        }
    }
    return CUnicodeString();
}

// Demands a closed object. A failed open also leaves the mode set, so Close has to be called
// before the next attempt even then.
bool CRegistryKey::Open(HKEY root, const WCHAR* subKey, TAccessMode accessMode) {
    if (mode != AM_Closed || key) {
        OX_INTERNAL_ERROR_AT("RegistryKey", 65);
        return false;
    }
    if (!subKey) {
        OX_INTERNAL_ERROR_AT("RegistryKey", 66);
        return false;
    }
    if (!root) {
        OX_INTERNAL_ERROR_AT("RegistryKey", 67);
        return false;
    }
    // The path serves the error messages of the write methods, for instance
    // HKEY_CURRENT_USER\Software.
    path = RootName(root);
    if (*subKey) {
        path += CUnicodeString(u"\\") + subKey;
    }
    LONG result = ERROR_SUCCESS;
    HKEY opened = nullptr;
    if (accessMode == AM_Read) {
        // Reading needs a key that exists, while the write branch below creates a missing one.
        result = RegOpenKeyExW(root, subKey, 0, KEY_READ, &opened);
    } else if (accessMode == AM_Write) {
        result = RegCreateKeyExW(root, subKey, 0, nullptr, 0, readWriteAccess, nullptr, &opened, nullptr);
    } else {
        OX_INTERNAL_ERROR_AT("RegistryKey", 95);
        return false;
    }
    // The mode is recorded before the result is examined. A failed open is thus told from a closed
    // object: reads return nothing or the default, and writes raise ERR_CANT_WRITE_TO_REGISTRY
    // with the path.
    mode = accessMode;
    // Registry functions return their error code instead of setting the last error, so it is
    // stored here for callers that ask GetLastError.
    SetLastError(static_cast<DWORD>(result));
    if (result != static_cast<LONG>(ERROR_SUCCESS)) {
        key = nullptr;
        return false;
    }
    key = opened;
    return true;
}

void CRegistryKey::Close() {
    if (key) {
        SetLastError(static_cast<DWORD>(RegCloseKey(key)));
    }
    key = nullptr;
    mode = AM_Closed;
    path.Empty();
}

// Reports misuse on behalf of the read methods. They test key themselves afterwards, since after a
// failed open the mode is set and the key is still null.
void CRegistryKey::CheckReadable(const WCHAR* name, int line) const {
    if (mode == AM_Closed || !name) {
        OX_INTERNAL_ERROR_AT("RegistryKey", line);
    }
}

// A missing value gives 0, the same number as REG_NONE.
DWORD CRegistryKey::GetValueType(const WCHAR* name) const {
    CheckReadable(name, 176);
    if (!key) {
        return 0;
    }
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, nullptr) != static_cast<LONG>(ERROR_SUCCESS)) {
        return 0;
    }
    return type;
}

// The size is in bytes; a missing value and an empty one both give 0.
DWORD CRegistryKey::GetValueSize(const WCHAR* name) const {
    CheckReadable(name, 190);
    if (!key) {
        return 0;
    }
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) != static_cast<LONG>(ERROR_SUCCESS)) {
        return 0;
    }
    return size;
}

// Returns the number of bytes read. A buffer that is too small makes the query fail with
// ERROR_MORE_DATA, which comes out as 0, not as a partial count.
DWORD CRegistryKey::ReadValue(const WCHAR* name, void* buffer, DWORD size) const {
    CheckReadable(name, 204);
    if (!buffer && size != 0) {
        OX_INTERNAL_ERROR_AT("RegistryKey", 211);
    }
    if (!key) {
        return 0;
    }
    DWORD read = size;
    if (RegQueryValueExW(key, name, nullptr, nullptr, static_cast<BYTE*>(buffer), &read) !=
        static_cast<LONG>(ERROR_SUCCESS)) {
        return 0;
    }
    return read;
}

// Asks for the type, then the size, then the data, and gives the default when one of the steps
// does not fit. References to environment variables in a REG_EXPAND_SZ value are returned
// unexpanded.
CUnicodeString CRegistryKey::GetStringValue(const WCHAR* name, const CUnicodeString& defaultValue) const {
    if (!key) {
        return defaultValue;
    }
    DWORD type = GetValueType(name);
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        return defaultValue;
    }
    DWORD size = GetValueSize(name);
    // UTF-16 data has an even number of bytes. A size of 0 has to stop here too, because
    // buffer[units - 1] is read below.
    if (size == 0 || size % 2 != 0) {
        return defaultValue;
    }
    int units = static_cast<int>(size / 2);
    CUnicodeString text;
    WCHAR* buffer = text.GetBuffer(units);
    // The value may change between the two queries; a byte count other than the one asked for
    // means the default.
    if (ReadValue(name, buffer, size) != size) {
        text.ReleaseBuffer(0);
        return defaultValue;
    }
    // The stored terminator (when there is one) ends the text.
    text.ReleaseBuffer(buffer[units - 1] == 0 ? units - 1 : units);
    return text;
}

void CRegistryKey::SetStringValue(const WCHAR* name, const CUnicodeString& text) {
    if (!name) {
        OX_INTERNAL_ERROR_AT("RegistryKey", 329);
        return;
    }
    if (mode != AM_Write) {
        OX_INTERNAL_ERROR_AT("RegistryKey", 330);
        return;
    }
    if (!key) {
        GenerateCheck(ERR_CANT_WRITE_TO_REGISTRY, path);
        return;
    }
    // In bytes and with the terminator: "ab" is stored as (2 + 1) * 2 = 6 bytes, which
    // GetStringValue reads back as 3 units and cuts to 2.
    DWORD size = static_cast<DWORD>((text.Length() + 1) * 2);
    LONG result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.Ptr()), size);
    if (result != static_cast<LONG>(ERROR_SUCCESS)) {
        SetLastError(static_cast<DWORD>(result));
        GenerateCheck(ERR_CANT_WRITE_TO_REGISTRY, path + u"\\" + name);
    }
}

void CRegistryKey::DeleteValue(const WCHAR* name) {
    if (!name || mode != AM_Write) {
        OX_INTERNAL_ERROR_AT("RegistryKey", 339);
        return;
    }
    if (!key) {
        GenerateCheck(ERR_CANT_WRITE_TO_REGISTRY, path);
        return;
    }
    LONG result = RegDeleteValueW(key, name);
    // A value that does not exist counts as deleted.
    if (result != static_cast<LONG>(ERROR_SUCCESS) && result != static_cast<LONG>(ERROR_FILE_NOT_FOUND)) {
        SetLastError(static_cast<DWORD>(result));
        GenerateCheck(ERR_CANT_WRITE_TO_REGISTRY, path + u"\\" + name);
    }
}

void CRegistryKey::GetNames(CArray<CUnicodeString>& names, bool textOnly) const {
    names.Empty();
    if (mode == AM_Closed) {
        OX_INTERNAL_ERROR_AT("RegistryKey", 360);
    }
    if (!key) {
        return;
    }
    CUnicodeString name;
    for (DWORD index = 0;; index++) {
        WCHAR* buffer = name.GetBuffer(static_cast<int>(nameBufferLength));
        // Set anew for each value: the call takes the buffer's size here and replaces it with the
        // length of the name, terminator excluded.
        DWORD length = nameBufferLength;
        DWORD type = 0;
        LONG result = RegEnumValueW(key, index, buffer, &length, nullptr, &type, nullptr, nullptr);
        // The end of the list and a real failure both finish the loop; the names gathered so far
        // are kept.
        if (result != static_cast<LONG>(ERROR_SUCCESS)) {
            name.ReleaseBuffer(0);
            break;
        }
        name.ReleaseBuffer(static_cast<int>(length));
        if (!textOnly || type == REG_SZ || type == REG_EXPAND_SZ) {
            // The entry is built from the characters, apart from name, whose 16384-unit buffer
            // serves the next round.
            names.Add(CUnicodeString(name.Ptr()));
        }
    }
}

void CRegistryKey::GetStringValueNames(CArray<CUnicodeString>& names) const { GetNames(names, true); }

void CRegistryKey::GetValueNames(CArray<CUnicodeString>& names) const { GetNames(names, false); }

} // namespace OxObj
