// The version block of a module file, read from the file's section headers
// before the module is trusted or loaded.
//
// Faults: a crash or sanitizer report; an answer that is neither the strings
// nor one of the documented error codes.
#include <map>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "FuzzCheck.h"
#include "Win/Errors.h"
#include "Win/Version.h"

namespace {

// One file in memory for every input, reached by a path as a module file is.
int InputFile() {
    static int fd = memfd_create("fuzz-module", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0, "no memory file");
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = InputFile();
    FUZZ_CHECK(ftruncate(fd, 0) == 0, "the memory file cannot be emptied");
    FUZZ_CHECK(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size), "the memory file cannot be written");
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    std::map<std::u16string, std::u16string> strings;
    if (!Win::GetFileVersionStrings(path, strings)) {
        const DWORD error = GetLastError();
        FUZZ_CHECK(error == ERROR_BAD_EXE_FORMAT || error == ERROR_RESOURCE_TYPE_NOT_FOUND ||
                           error == ERROR_INVALID_DATA,
                   "a module file refused with an undocumented error");
        FUZZ_CHECK(strings.empty(), "strings given for a refused module file");
        return 0;
    }
    Win::TFileVersion version;
    Win::GetFileVersionNumber(path, version);
    Win::GetFileVersionString(path, u"FileVersion");
    return 0;
}
