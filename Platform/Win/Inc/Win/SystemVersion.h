// The operating system's version record: the kernel's release as major,
// minor and build number, and the distribution's name as the service text.
#pragma once

#include <string>

#include "Win/Types.h"

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};

// The plain record followed by the service pack, suite and product type.
struct OSVERSIONINFOEXW : OSVERSIONINFOW {
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};

static_assert(sizeof(OSVERSIONINFOW) == 276 && sizeof(OSVERSIONINFOEXW) == 284);

// Fills the record whose size field says which of the two it is: the
// kernel's release numbers ("6.1.12-amd64" gives 6, 1, 12), platform
// VER_PLATFORM_WIN32_NT and the distribution's PRETTY_NAME of os-release;
// the extended record adds a workstation product type. FALSE with
// ERROR_INVALID_PARAMETER for another size, or with the system's error when
// the kernel does not answer.
BOOL GetVersionExW(OSVERSIONINFOW* info);

namespace Win {

// The leading numbers of a kernel release text; missing ones are 0.
void ParseKernelRelease(const std::string& release, DWORD& major, DWORD& minor, DWORD& build);

// The PRETTY_NAME value of os-release text (quotes removed), else its NAME,
// else empty.
std::string OsReleaseName(const std::string& osReleaseText);

} // namespace Win
