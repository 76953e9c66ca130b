// Binary resources through the resource modules' export, and the handles of
// loaded modules.
#include "Win/ResourceData.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "TextConversion.h"
#include "Win/Errors.h"
#include "Win/ModuleFiles.h"

namespace {

// A found resource: its bytes and their count. Records live for the process,
// one per resource address, so that a handle stays valid.
struct TResourceRecord {
    const void* data = nullptr;
    DWORD size = 0;
};

std::mutex recordsLock;
std::map<const void*, TResourceRecord>& Records() {
    static auto* records = new std::map<const void*, TResourceRecord>();
    return *records;
}

} // namespace

HRSRC Win::FindResourceThrough(TFindResourceExport find, LPCWSTR name, LPCWSTR type) {
    if (!find) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    unsigned size = 0;
    const void* data = find(type, name, &size);
    if (!data) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(recordsLock);
    TResourceRecord& record = Records()[data];
    record.data = data;
    record.size = size;
    return &record;
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    auto find = module ? Win::FindResourceExport(module) : nullptr;
    return Win::FindResourceThrough(find, name, type);
}

Win::TFindResourceExport Win::FindResourceExport(HMODULE module) {
    return reinterpret_cast<TFindResourceExport>(GetProcAddress(module, "OxFindResource"));
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    return resource ? static_cast<const TResourceRecord*>(resource)->size : 0;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<void*>(static_cast<const TResourceRecord*>(resource)->data);
}

const void* LockResource(HGLOBAL data) { return data; }

HMODULE GetModuleHandleW(LPCWSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string file = Win::ModuleFileName(Win::Internal::ToUtf8(name));
    for (const std::string& candidate : {file, Win::GetProgramFolder() + "/" + file}) {
        // RTLD_NOLOAD finds a loaded module only; the extra reference it takes is given back at once.
        if (void* handle = dlopen(candidate.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
            dlclose(handle);
            return handle;
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}
