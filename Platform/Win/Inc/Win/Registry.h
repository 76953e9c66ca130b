// The registry: keys and typed values kept in text hives on disk.
//
// HKEY_CURRENT_USER lives in $XDG_CONFIG_HOME/Zentu/user.reg (default
// ~/.config/Zentu/user.reg); HKEY_LOCAL_MACHINE in the program folder's
// machine.reg, with HKEY_CLASSES_ROOT as its key "Software\Classes";
// HKEY_USERS and HKEY_CURRENT_CONFIG in users.reg and config.reg beside it.
// When the program folder cannot be written by the process (an installed
// program of another owner), these three hives live in $XDG_DATA_HOME/Zentu
// (~/.local/share/Zentu) instead, starting as copies of the program folder's.
// The environment variable CALVEX_REGISTRY_DIR moves every hive into one folder.
//
// Every change re-reads the hive under an exclusive lock (flock on "<hive>.lock"),
// applies the change and replaces the file atomically (temporary file + rename),
// so processes writing the same hive lose nothing; every read sees the file as
// the last writer left it. Key paths use "\" and compare without regard to case;
// a key or value name keeps the case it was created with.
//
// Results are Win32 codes: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND (missing key or
// value), ERROR_NO_MORE_ITEMS (enumeration end), ERROR_MORE_DATA (short buffer),
// ERROR_ACCESS_DENIED (a change through a key opened without write access, or
// deleting a key that has sub-keys), ERROR_KEY_DELETED (the key of the handle
// was deleted), ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER, ERROR_INVALID_NAME,
// ERROR_BADDB (a hive file that does not parse: it is never overwritten).
#pragma once

#include <string>

#include "Win/Types.h"

// Predefined keys: valid handles that need no opening and are never closed.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000003u));
inline const HKEY HKEY_CURRENT_CONFIG = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000005u));

// Access rights of a key handle.
constexpr DWORD KEY_QUERY_VALUE = 0x0001;
constexpr DWORD KEY_SET_VALUE = 0x0002;
constexpr DWORD KEY_CREATE_SUB_KEY = 0x0004;
constexpr DWORD KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr DWORD KEY_NOTIFY = 0x0010;
constexpr DWORD KEY_CREATE_LINK = 0x0020;
constexpr DWORD KEY_WOW64_64KEY = 0x0100;
constexpr DWORD KEY_WOW64_32KEY = 0x0200;
constexpr DWORD KEY_DELETE = 0x00010000;
constexpr DWORD KEY_READ = 0x00020019;
constexpr DWORD KEY_WRITE = 0x00020006;
constexpr DWORD KEY_EXECUTE = KEY_READ;
constexpr DWORD KEY_ALL_ACCESS = 0x000F003F;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Options of RegCreateKeyExW (accepted; every key is kept on disk).
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;

// Dispositions of RegCreateKeyExW.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key below key (an empty or null sub-key opens key itself
// again) with the given access.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, DWORD access, HKEY* result);

// Opens the key below key, creating it and every missing key on its path
// (creating needs KEY_CREATE_SUB_KEY on key). keyClass and security are ignored;
// disposition (may be null) tells whether the key was created.
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, DWORD access,
                     void* security, HKEY* result, DWORD* disposition);

// Closes a handle from RegOpenKeyExW or RegCreateKeyExW; predefined keys stay.
LONG RegCloseKey(HKEY key);

// Reads a value (null or empty name: the key's default value). type, data and
// size may each be null, but data needs size. Sizes are in bytes; text data
// holds the terminating 0 unit as it was stored. A short buffer gives
// ERROR_MORE_DATA with the needed size in *size.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);

// Stores a value of the given type with exactly the given bytes.
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);

// Deletes one value of the key.
LONG RegDeleteValueW(HKEY key, LPCWSTR name);

// Deletes the sub-key (an empty sub-key: the key itself) when it has no
// sub-keys of its own; otherwise ERROR_ACCESS_DENIED. Predefined keys stay.
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);

// Deletes the sub-key with everything below it; a null sub-key deletes every
// value and sub-key of key itself and keeps key.
LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey);

// The name of the index-th sub-key (sub-keys in ascending order without regard
// to case). *nameLength: the buffer's size in characters on entry, the name's
// length without terminator on return. The class arguments get an empty class;
// lastWriteTime, when not null, points to a FILETIME that is set to zero.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* reserved, LPWSTR keyClass,
                   DWORD* classLength, void* lastWriteTime);

// The index-th value (values in the order they were first stored): name as for
// RegEnumKeyExW, type, data and size as for RegQueryValueExW.
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* reserved, DWORD* type, BYTE* data,
                   DWORD* size);

namespace Win {

// Reads a REG_SZ or REG_EXPAND_SZ value as text (without its terminator; no
// expansion). False when the key or value is missing or of another type.
bool RegGetString(HKEY root, const std::u16string& subKey, const std::u16string& name, std::u16string& value);

// Creates the key when missing and stores the text as REG_SZ with its terminator.
LONG RegSetString(HKEY root, const std::u16string& subKey, const std::u16string& name, const std::u16string& value);

// Full path of the hive file that holds the predefined key (empty for a handle
// that is not a predefined key).
std::string RegistryHivePath(HKEY root);

// Between these two calls (nested pairs count once) the changes to a hive are
// kept in its cached tree, under its cross-process write lock, and the hive
// is written once at the end of the outermost pair, and only when its text
// changed. The end returns the first error of those writes.
void BeginRegistryWriteBatch();
LONG EndRegistryWriteBatch();

// Forgets the hive locations and cached contents, so that a changed
// CALVEX_REGISTRY_DIR takes effect (tests). Open handles stay usable.
void ResetRegistryForTests();

} // namespace Win
