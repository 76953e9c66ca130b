// Which file defines a symbol as the libraries the program loads find it: the
// program itself, for the entry points it exports ahead of a library's.
#pragma once

#include <dlfcn.h>

#include <string>

namespace EngineHost::Testing {

// The file that defines the symbol `name` as a library would find it; empty
// where nothing defines it.
inline std::string DefiningFile(const char* name) {
    Dl_info info{};
    void* entry = ::dlsym(RTLD_DEFAULT, name);
    return entry != nullptr && ::dladdr(entry, &info) != 0 && info.dli_fname != nullptr ? info.dli_fname : "";
}

// The file of the running program (the test program itself).
inline std::string ProgramFile() {
    Dl_info program{};
    return ::dladdr(reinterpret_cast<void*>(&ProgramFile), &program) != 0 && program.dli_fname != nullptr
                   ? program.dli_fname
                   : "";
}

} // namespace EngineHost::Testing
