// Modules (executables and shared modules): handles, paths, loading, exports.
// A module handle is the loader's handle of the module; the executable has one too.
#pragma once

#include <string>

#include "Win/Types.h"

// Marks a function a module is loaded by (found with GetProcAddress): modules are
// built with hidden symbols, so only what carries this mark is exported.
#define WIN_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace Win {

// The module that holds the given code or data address; null when none does.
HMODULE GetModuleOfAddress(const void* address);

// The executable's module.
HMODULE GetExecutableModule();

// Whether the handle names a module that is loaded now.
bool IsModuleLoaded(HMODULE module);

// Full path of a loaded module (UTF-8); empty when the module is not loaded.
std::string GetModulePath(HMODULE module);

// The folder of the executable, without a trailing slash.
std::string GetProgramFolder();

// The platform's file name of a module named as on the original platform:
// "LA" and "LA.dll" give "LA.so", "Res.Shared.Calvex" gives "Res.Shared.Calvex.so";
// a name that ends in ".so" is kept.
std::string ModuleFileName(const std::string& name);

// Finds a module file in the executable search order: a name with a slash is
// taken as it is; otherwise the program folder, the working folder, then the
// folders of LD_LIBRARY_PATH and PATH. Empty when not found.
std::string SearchExecutablePath(const std::string& name);

// Loads a module by full path (its own dependencies are found beside it
// through its run path). Null on failure, with the last error set and the
// loader's text kept for LastLoadErrorText.
HMODULE LoadLibraryPath(const std::string& path);

// The loader's text of the last failed load on this thread.
std::string LastLoadErrorText();

// Releases one load of the module.
bool FreeLibrary(HMODULE module);

// An exported symbol of the module; null when absent.
void* GetProcAddress(HMODULE module, const char* name);

} // namespace Win
