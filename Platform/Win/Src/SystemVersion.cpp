// The operating system's version record from uname and os-release.
#include "Win/SystemVersion.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <fstream>
#include <sstream>

#include "TextConversion.h"
#include "Win/Errors.h"

namespace {

// The second path is tried only when the first cannot be opened. With neither, the text is empty
// and so is the name found in it.
std::string ReadOsRelease() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream file(path);
        if (file) {
            std::ostringstream text;
            text << file.rdbuf();
            return text.str();
        }
    }
    return {};
}

// Returns the value of the first line that starts with the key and an equals sign, so "NAME" does
// not match a PRETTY_NAME line. One pair of matching quotes is removed; escapes inside stay as
// written.
std::string ValueOf(const std::string& text, const std::string& key) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, key.size() + 1, key + "=") != 0) {
            continue;
        }
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }
    return {};
}

} // namespace

BOOL GetVersionExW(OSVERSIONINFOW* info) {
    // The caller's size field tells which of the two records it passed; any other size is refused
    // before anything is written.
    if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
                  info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    utsname system{};
    if (uname(&system) != 0) {
        Win::SetLastErrorFromErrno();
        return FALSE;
    }
    const DWORD size = info->dwOSVersionInfoSize;
    // Clearing also wipes the size field, so it is saved and put back. The zeros left behind end
    // the text copied below.
    std::memset(info, 0, size);
    info->dwOSVersionInfoSize = size;
    Win::ParseKernelRelease(system.release, info->dwMajorVersion, info->dwMinorVersion, info->dwBuildNumber);
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    const std::u16string name = Win::Internal::ToUtf16(Win::OsReleaseName(ReadOsRelease()));
    // A longer name is cut to leave room for the terminating zero.
    const size_t length = std::min(name.size(), std::size(info->szCSDVersion) - 1);
    std::memcpy(info->szCSDVersion, name.data(), length * sizeof(WCHAR));
    // Only the larger record has this field; writing it into the smaller one would go past the
    // caller's memory.
    if (size == sizeof(OSVERSIONINFOEXW)) {
        static_cast<OSVERSIONINFOEXW*>(info)->wProductType = VER_NT_WORKSTATION;
    }
    return TRUE;
}

namespace Win {

// Reads up to three numbers separated by dots and stops at the first other character.
// "6.8.0-45-generic" gives 6, 8 and 0; "6.8" leaves build at 0, and a text without a leading digit
// leaves all three at 0.
void ParseKernelRelease(const std::string& release, DWORD& major, DWORD& minor, DWORD& build) {
    DWORD* parts[] = {&major, &minor, &build};
    for (DWORD* part : parts) {
        *part = 0;
    }
    size_t at = 0;
    for (DWORD* part : parts) {
        if (at >= release.size() || release[at] < '0' || release[at] > '9') {
            return;
        }
        DWORD value = 0;
        while (at < release.size() && release[at] >= '0' && release[at] <= '9') {
            value = value * 10 + static_cast<DWORD>(release[at++] - '0');
        }
        *part = value;
        if (at >= release.size() || release[at] != '.') {
            return;
        }
        at++;
    }
}

// Falls back to NAME when PRETTY_NAME is missing or empty.
std::string OsReleaseName(const std::string& osReleaseText) {
    std::string name = ValueOf(osReleaseText, "PRETTY_NAME");
    return name.empty() ? ValueOf(osReleaseText, "NAME") : name;
}

} // namespace Win
