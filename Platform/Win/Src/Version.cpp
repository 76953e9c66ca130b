// Version blocks read from module files, and string resources of loaded modules.
#include "Win/Version.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "TextConversion.h"
#include "Win/Errors.h"
#include "Win/ModuleFiles.h"

namespace {

// Reads key and value texts from a named section of a 64-bit little-endian ELF file, and fetches
// string resources from a loaded module. For a version query GetFileVersionStrings opens the file,
// ReadVersionSection locates the section and copies its bytes, and ParseVersionBlock turns them
// into a map. The queries for one string or for the number build on that map and read the file
// afresh on each call. The helpers report failure by a code or false, and the public functions
// turn it into the last error.
const char versionSectionName[] = ".calvex_version";
// A version block holds a few short texts; anything larger is not one.
const std::uint64_t maxBlockSize = 64 * 1024;
// Bounds the header table before memory is taken for it: 65536 headers of 64 bytes are 4 MiB.
const std::uint64_t maxSectionCount = 65536;

// Reads exactly size bytes at offset; false when the file is shorter.
bool ReadAt(int fd, std::uint64_t fileSize, std::uint64_t offset, void* buffer, std::uint64_t size) {
    // Subtracting instead of adding offset and size keeps huge values from the file from wrapping
    // around. With a file of 100 bytes, offset 90 and size 20 fail, because 20 is more than 10.
    if (offset > fileSize || size > fileSize - offset) {
        return false;
    }
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        ssize_t got = pread(fd, out, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 means the file became shorter after its size was taken; without this exit
        // the loop would not end.
        if (got <= 0) {
            return false;
        }
        out += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::uint64_t>(got);
    }
    return true;
}

// Finds the version section through the section headers; the block's bytes,
// or a Win32 code.
DWORD ReadVersionSection(int fd, std::uint64_t fileSize, std::string& block) {
    Elf64_Ehdr header;
    // The structures are read straight into memory, so only files with this class, byte order and
    // header size can be interpreted.
    if (!ReadAt(fd, fileSize, 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shoff == 0) {
        return ERROR_BAD_EXE_FORMAT;
    }
    Elf64_Shdr first;
    if (!ReadAt(fd, fileSize, header.e_shoff, &first, sizeof first)) {
        return ERROR_BAD_EXE_FORMAT;
    }
    // Large section counts and name-table indexes live in the first header.
    std::uint64_t count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
    std::uint64_t namesIndex = header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx : first.sh_link;
    // The index is checked here because it selects an element of the vector below.
    if (count == 0 || count > maxSectionCount || namesIndex >= count) {
        return ERROR_BAD_EXE_FORMAT;
    }
    std::vector<Elf64_Shdr> sections(count);
    if (!ReadAt(fd, fileSize, header.e_shoff, sections.data(), count * sizeof(Elf64_Shdr))) {
        return ERROR_BAD_EXE_FORMAT;
    }
    const Elf64_Shdr& names = sections[namesIndex];
    // A section without bytes in the file cannot hold names, and the size limit applies before the
    // string is allocated.
    if (names.sh_type == SHT_NOBITS || names.sh_size > 16 * 1024 * 1024) {
        return ERROR_BAD_EXE_FORMAT;
    }
    std::string nameTable(names.sh_size, '\0');
    if (!ReadAt(fd, fileSize, names.sh_offset, nameTable.data(), names.sh_size)) {
        return ERROR_BAD_EXE_FORMAT;
    }
    for (const Elf64_Shdr& section : sections) {
        // A name offset outside the table skips just that section. Inside it, the string's own
        // terminator ends a last name that lacks one.
        if (section.sh_name >= nameTable.size()) {
            continue;
        }
        const char* name = nameTable.c_str() + section.sh_name;
        if (std::strcmp(name, versionSectionName) != 0) {
            continue;
        }
        // The first section with the matching name decides the result; a bad one is an error, and
        // no later section is tried.
        if (section.sh_type == SHT_NOBITS || section.sh_size > maxBlockSize) {
            return ERROR_INVALID_DATA;
        }
        block.assign(section.sh_size, '\0');
        if (!ReadAt(fd, fileSize, section.sh_offset, block.data(), section.sh_size)) {
            return ERROR_BAD_EXE_FORMAT;
        }
        return ERROR_SUCCESS;
    }
    return ERROR_RESOURCE_TYPE_NOT_FOUND;
}

// Splits "key=value\0" pairs; the first pair of a key holds. Zero bytes
// between pairs (alignment padding of several blocks) are skipped.
bool ParseVersionBlock(const std::string& block, std::map<std::u16string, std::u16string>& strings) {
    // Pairs are gathered here first, so the caller's map stays unchanged when a later pair is
    // malformed.
    std::map<std::u16string, std::u16string> pairs;
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find('\0', start);
        if (end == std::string::npos) {
            return false; // the last pair lacks its 0 byte
        }
        // An empty stretch is padding: "a=1", two 0 bytes, then "b=2" and its 0 byte give two
        // pairs.
        if (end > start) {
            std::string entry = block.substr(start, end - start);
            size_t equals = entry.find('=');
            std::u16string key, value;
            // The first "=" divides the entry, so "k=v=w" has the value "v=w". An empty key is
            // refused, while "k=" is a valid pair with an empty value.
            if (equals == 0 || equals == std::string::npos || !Win::Internal::FromUtf8(entry.substr(0, equals), key) ||
                !Win::Internal::FromUtf8(entry.substr(equals + 1), value)) {
                return false;
            }
            pairs.emplace(key, value);
        }
        start = end + 1;
    }
    strings = std::move(pairs);
    return true;
}

bool ParseVersionNumber(const std::u16string& text, Win::TFileVersion& version) {
    WORD parts[4];
    size_t at = 0;
    for (int i = 0; i < 4; i++) {
        if (i > 0) {
            if (at >= text.size() || text[at] != u'.') {
                return false;
            }
            at++;
        }
        size_t digits = 0;
        std::uint32_t number = 0;
        // Six digits at most keep the number within 32 bits; a seventh stays unread and fails the
        // following check for a dot or the end.
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9' && digits < 6) {
            number = number * 10 + (text[at] - u'0');
            at++, digits++;
        }
        if (digits == 0 || number > 0xFFFF) {
            return false;
        }
        parts[i] = static_cast<WORD>(number);
    }
    if (at != text.size()) {
        return false;
    }
    version = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

} // namespace

namespace Win {

// On failure the map is left as it was and the last error is set. A section of size 0 succeeds
// with an empty map.
bool GetFileVersionStrings(const std::string& path, std::map<std::u16string, std::u16string>& strings) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return false;
    }
    struct stat info;
    DWORD error = ERROR_SUCCESS;
    std::string block;
    if (fstat(fd, &info) != 0) {
        error = Win32ErrorFromErrno(errno);
    } else if (!S_ISREG(info.st_mode)) {
        error = ERROR_BAD_EXE_FORMAT;
    } else {
        error = ReadVersionSection(fd, static_cast<std::uint64_t>(info.st_size), block);
    }
    // The result is already held in a variable, so closing the file cannot disturb the error that
    // is reported.
    close(fd);
    if (error == ERROR_SUCCESS && !ParseVersionBlock(block, strings)) {
        error = ERROR_INVALID_DATA;
    }
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return false;
    }
    return true;
}

std::u16string GetFileVersionString(const std::string& path, const std::u16string& key) {
    std::map<std::u16string, std::u16string> strings;
    if (!GetFileVersionStrings(path, strings)) {
        return {};
    }
    // The map is ordered with regard to case, so a lookup without regard to case has to visit the
    // entries. If two keys differ only in case, the first in map order is returned.
    for (const auto& [name, value] : strings) {
        if (Internal::EqualNoCase(name, key)) {
            return value;
        }
    }
    return {};
}

bool GetFileVersionNumber(const std::string& path, TFileVersion& version) {
    std::map<std::u16string, std::u16string> strings;
    if (!GetFileVersionStrings(path, strings)) {
        return false;
    }
    // Unlike GetFileVersionString, this lookup needs the exact spelling of the key.
    auto found = strings.find(u"FileVersion");
    if (found == strings.end() || !ParseVersionNumber(found->second, version)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    return true;
}

} // namespace Win

int LoadStringW(HMODULE module, UINT id, LPWSTR buffer, int bufferMax) {
    using TGetString = const char16_t* (*)(unsigned);
    auto getString = reinterpret_cast<TGetString>(Win::GetProcAddress(module, "OxGetStringResource"));
    const char16_t* text = getString ? getString(id) : nullptr;
    if (!text) {
        // A missing string leaves an empty text in the buffer, not its former contents.
        if (buffer && bufferMax > 0) {
            buffer[0] = 0;
        }
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    int length = static_cast<int>(std::char_traits<char16_t>::length(text));
    if (!buffer) {
        return 0;
    }
    // With size 0 the buffer receives a pointer to the module's own text instead of a copy, so it
    // must have room for a pointer.
    if (bufferMax == 0) {
        *reinterpret_cast<const char16_t**>(buffer) = text;
        return length;
    }
    // One unit is kept for the terminator: a text of 10 units and a buffer of 5 give 4 copied
    // units and a return value of 4.
    int copied = length < bufferMax - 1 ? length : bufferMax - 1;
    if (copied < 0) {
        copied = 0;
    }
    std::memcpy(buffer, text, static_cast<size_t>(copied) * sizeof(WCHAR));
    buffer[copied] = 0;
    return copied;
}
