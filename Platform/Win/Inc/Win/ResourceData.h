// Binary resources of resource modules (pictures, command sets, template
// files), found through the module's export OxFindResource, and the handle
// of a module that is loaded already.
#pragma once

#include <cstdint>

#include "Win/Types.h"

using HRSRC = void*;
using HGLOBAL = void*;

// The numbered resource types.
constexpr WORD RT_CURSOR = 1;
constexpr WORD RT_BITMAP = 2;
constexpr WORD RT_ICON = 3;
constexpr WORD RT_STRING = 6;
constexpr WORD RT_GROUP_CURSOR = 12;
constexpr WORD RT_GROUP_ICON = 14;

// A resource type or name given by number.
inline LPCWSTR MakeIntResource(WORD id) { return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(id)); }

// The resource of the module with that name and type (a value below 0x10000
// is a number, "#123" the number 123, another text a name compared without
// regard to case). Null with ERROR_RESOURCE_DATA_NOT_FOUND for a module
// without binary resources, ERROR_RESOURCE_TYPE_NOT_FOUND when it has no
// such resource.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);

namespace Win {

// A module's resource search (its export OxFindResource).
using TFindResourceExport = const void* (*)(const char16_t* type, const char16_t* name, unsigned* size);

// The module's export OxFindResource; null when it has none (the error as
// GetProcAddress sets it).
TFindResourceExport FindResourceExport(HMODULE module);
// FindResourceW through a module's resource search looked up before, for a
// caller that keeps the module loaded: the same result and errors (a null
// search is a module without binary resources).
HRSRC FindResourceThrough(TFindResourceExport find, LPCWSTR name, LPCWSTR type);

} // namespace Win

// The number of bytes of a found resource; 0 for null.
DWORD SizeofResource(HMODULE module, HRSRC resource);
// The data of a found resource; it stays valid while the module is loaded.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The first byte of loaded resource data.
const void* LockResource(HGLOBAL data);

// The module loaded under this name ("Tesk" or "Tesk.so"), found by its
// file name or in the program folder; it is not loaded and gets no extra
// reference. Null with ERROR_MOD_NOT_FOUND when no such module is loaded.
HMODULE GetModuleHandleW(LPCWSTR name);
