// The private folder of a harness run, for the harnesses whose code under
// test reads and writes files: made on first use, removed when the program
// ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace FuzzDetail {
// The folder's name, kept where the removal at the program's end still finds it.
inline char folderName[64];
} // namespace FuzzDetail

// (Nothing here has a static destructor: the folder's name is plain characters.)
inline std::string FuzzFolder() {
    static const bool made = [] {
        // In memory where the system has a memory file system: the code under
        // test syncs what it writes, which on a disk costs more than the input.
        std::error_code absent;
        const char* base = std::filesystem::is_directory("/dev/shm", absent) && access("/dev/shm", W_OK) == 0
                                   ? "/dev/shm"
                                   : "/tmp";
        std::snprintf(FuzzDetail::folderName, sizeof FuzzDetail::folderName, "%s/calvex-fuzz-XXXXXX", base);
        if (mkdtemp(FuzzDetail::folderName) == nullptr) {
            std::perror("the harness's private folder cannot be made");
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FuzzDetail::folderName, ignored);
        });
        return true;
    }();
    (void)made;
    return FuzzDetail::folderName;
}

// Writes the input to the file of that name in the folder; its path.
inline std::string WriteFuzzInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = FuzzFolder() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}
