// Version information of modules and the string resources of resource modules.
//
// A module's version block is the ELF section ".calvex_version": UTF-8 pairs
// "key=value", each ended by a 0 byte ("FileDescription", "FileVersion",
// "ProductVersion", "ProductName", "CompanyName", "InternalName",
// "OriginalFilename", "MessageHandler" ...). A module states it once with
//     CALVEX_VERSION_INFO("FileDescription=Resource DLL", "FileVersion=9.0.102.46");
// at namespace scope of one of its sources. The block is read from the file
// without loading it, so that a file is checked before it is trusted.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>

#include "Win/Types.h"

namespace Win {

// The bytes of a version block: every "key=value" text with its 0 byte.
template <std::size_t... Sizes>
consteval std::array<char, (Sizes + ...)> MakeVersionBlock(const char (&... entries)[Sizes]) {
    std::array<char, (Sizes + ...)> block{};
    std::size_t at = 0;
    auto append = [&](const char* entry, std::size_t size) {
        for (std::size_t i = 0; i < size; i++) {
            block[at++] = entry[i];
        }
    };
    (append(entries, Sizes), ...);
    return block;
}

// Reads the version strings of a module file: true when the file is an ELF
// file with a well-formed version block, whose pairs are then in strings
// (keys as written); false otherwise (last error: ERROR_FILE_NOT_FOUND,
// ERROR_BAD_EXE_FORMAT for a file that is not a 64-bit ELF file or whose
// headers are damaged, ERROR_RESOURCE_TYPE_NOT_FOUND for a file without a
// block, ERROR_INVALID_DATA for a block that is not "key=value" UTF-8 pairs).
bool GetFileVersionStrings(const std::string& path, std::map<std::u16string, std::u16string>& strings);

// One version string of a module file; empty when the file has no block or
// the block has no such key (the key compares without regard to case).
std::u16string GetFileVersionString(const std::string& path, const std::u16string& key);

// The fixed version of a module: its "FileVersion" as four numbers "a.b.c.d".
struct TFileVersion {
    WORD major = 0;
    WORD minor = 0;
    WORD build = 0;
    WORD revision = 0;
};

// False when the file has no block, no "FileVersion" or one that is not four
// numbers 0-65535 joined by dots.
bool GetFileVersionNumber(const std::string& path, TFileVersion& version);

} // namespace Win

// Loads the string resource id of a resource module (its export
// OxGetStringResource) into buffer, truncated to bufferMax - 1 units and
// ended by 0; returns the units copied (0 when the module carries no such
// string, with last error ERROR_RESOURCE_DATA_NOT_FOUND). With bufferMax 0
// the buffer receives the address of the module's own read-only text (not
// ended by 0 in general) and the result is its full length.
int LoadStringW(HMODULE module, UINT id, LPWSTR buffer, int bufferMax);

#define CALVEX_VERSION_CONCAT2(a, b) a##b
#define CALVEX_VERSION_CONCAT(a, b) CALVEX_VERSION_CONCAT2(a, b)

// States the module's version block (once per module).
#define CALVEX_VERSION_INFO(...)                                                                                       \
    namespace {                                                                                                        \
    [[gnu::section(".calvex_version"), gnu::used, gnu::retain]] constexpr auto                                         \
            CALVEX_VERSION_CONCAT(calvexVersionBlock, __LINE__) = ::Win::MakeVersionBlock(__VA_ARGS__);                \
    }
