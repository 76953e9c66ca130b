// Modules on the dynamic loader.
#include "Win/ModuleFiles.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Win/Errors.h"

namespace {

thread_local std::string lastLoadError;

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return {};
    }
    return std::string(buffer, static_cast<size_t>(length));
}

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

void AppendSearchFolders(std::string& folders, const char* variable) {
    const char* value = std::getenv(variable);
    if (value && *value) {
        folders += ':';
        folders += value;
    }
}

} // namespace

namespace Win {

HMODULE GetExecutableModule() { return dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD); }

bool IsModuleLoaded(HMODULE module) {
    if (!module) {
        return false;
    }
    // Walk the loader's list of loaded modules instead of asking the handle,
    // which may already be gone.
    link_map* map = static_cast<link_map*>(GetExecutableModule());
    while (map && map->l_prev) {
        map = map->l_prev;
    }
    for (; map; map = map->l_next) {
        if (map == module) {
            return true;
        }
    }
    return false;
}

HMODULE GetModuleOfAddress(const void* address) {
    Dl_info info;
    link_map* map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) {
        return nullptr;
    }
    return map;
}

std::string GetModulePath(HMODULE module) {
    if (!IsModuleLoaded(module)) {
        return {};
    }
    link_map* map = static_cast<link_map*>(module);
    if (map == GetExecutableModule() || !map->l_name || !*map->l_name) {
        return ExecutablePath();
    }
    char resolved[PATH_MAX];
    if (realpath(map->l_name, resolved)) {
        return resolved;
    }
    return map->l_name;
}

std::string GetProgramFolder() { return FolderOf(ExecutablePath()); }

std::string ModuleFileName(const std::string& name) {
    auto endsWith = [&name](const char* suffix) {
        size_t length = std::strlen(suffix);
        return name.size() >= length && strcasecmp(name.c_str() + name.size() - length, suffix) == 0;
    };
    if (endsWith(".dll")) {
        return name.substr(0, name.size() - 4) + ".so";
    }
    if (endsWith(".so")) {
        return name;
    }
    // Module names may hold dots of their own ("Res.Shared.Calvex").
    return name + ".so";
}

std::string SearchExecutablePath(const std::string& name) {
    if (name.empty()) {
        return {};
    }
    if (name.find('/') != std::string::npos) {
        return IsRegularFile(name) ? name : std::string();
    }
    std::string folders = GetProgramFolder();
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) {
        folders += std::string(":") + cwd;
    }
    AppendSearchFolders(folders, "LD_LIBRARY_PATH");
    AppendSearchFolders(folders, "PATH");
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            std::string candidate = folder + "/" + name;
            if (IsRegularFile(candidate)) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return {};
}

HMODULE LoadLibraryPath(const std::string& path) {
    if (!IsRegularFile(path)) {
        lastLoadError = path + ": no such file";
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = dlerror();
        lastLoadError = text ? text : "the module could not be loaded";
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    return handle;
}

std::string LastLoadErrorText() { return lastLoadError; }

bool FreeLibrary(HMODULE module) { return module && dlclose(module) == 0; }

void* GetProcAddress(HMODULE module, const char* name) {
    if (!module || !name || !IsModuleLoaded(module)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // A module linked at start-up is known by its entry in the loader's list,
    // which the symbol search takes as a handle only once the module was
    // opened by name; opening it again by its own name (nothing is loaded)
    // gives the loader's handle for every module alike.
    link_map* map = static_cast<link_map*>(module);
    void* handle = map->l_name && *map->l_name ? dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD)
                                               : dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(handle, name);
    dlclose(handle);
    // The search also covers the modules this one depends on (for the
    // executable: every module of the start-up); only the module's own
    // exports count.
    if (symbol && GetModuleOfAddress(symbol) != module) {
        symbol = nullptr;
    }
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
    }
    return symbol;
}

} // namespace Win
