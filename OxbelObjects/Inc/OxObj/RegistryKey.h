// CRegistryKey: a registry key opened for reading or for writing, with the
// string values the settings keep. Opening and reading never throw (results
// say what failed, the system code stays as last error); a refused write is
// the check error ERR_CANT_WRITE_TO_REGISTRY. Texts are stored as the UTF-16
// strings they are: this system is of the NT family, so the encoded form of
// registries without Unicode is never written.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/Messages.h"
#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

namespace OxObj {

class CRegistryKey {
public:
    enum TAccessMode { AM_Read = 0, AM_Write = 1, AM_Closed = 2 };

    CRegistryKey() = default;
    ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Read: opens the existing key. Write: opens it for reading and writing,
    // creating it when missing (an empty sub-key is the root itself). False
    // when it cannot be opened. An open key, a null sub-key or root are
    // internal errors.
    bool Open(HKEY root, const WCHAR* subKey, TAccessMode mode);
    void Close();
    bool IsOpen() const { return key != nullptr; }
    TAccessMode GetMode() const { return mode; }
    // The root's name, "\" and the sub-key (empty when closed).
    const CUnicodeString& GetPath() const { return path; }

    // The value's system type; 0 when absent.
    DWORD GetValueType(const WCHAR* name) const;
    // The value's size in bytes; 0 when absent.
    DWORD GetValueSize(const WCHAR* name) const;
    // Reads the raw value into buffer (null only with size 0); bytes read, 0 on failure.
    DWORD ReadValue(const WCHAR* name, void* buffer, DWORD size) const;

    // The stored text, or the default when the key is not open, the value is
    // missing, not text, or of a bad size.
    CUnicodeString GetStringValue(const WCHAR* name, const CUnicodeString& defaultValue = {}) const;
    // Stores the text as REG_SZ (write mode only); raises ERR_CANT_WRITE_TO_REGISTRY.
    void SetStringValue(const WCHAR* name, const CUnicodeString& text);
    void SetValue(const WCHAR* name, const CUnicodeString& text) { SetStringValue(name, text); }
    // Deletes a value (write mode only); a missing value is no error; a
    // refused delete raises ERR_CANT_WRITE_TO_REGISTRY.
    void DeleteValue(const WCHAR* name);
    // The names of the key's text values, in the order they were first stored.
    void GetStringValueNames(CArray<CUnicodeString>& names) const;
    // The names of every value of the key.
    void GetValueNames(CArray<CUnicodeString>& names) const;

    // The name of a predefined root (HKEY_CURRENT_USER ...); empty for others.
    static CUnicodeString RootName(HKEY root);

private:
    void CheckReadable(const WCHAR* name, int line) const;
    void GetNames(CArray<CUnicodeString>& names, bool textOnly) const;

    HKEY key = nullptr;
    TAccessMode mode = AM_Closed;
    CUnicodeString path;
};

} // namespace OxObj
