/*
 * Finds free file names by counting upwards, in two ways. MakeUniqueFileName looks for a name
 * nobody uses and creates nothing, while CPrivateTempFolder::NewFile claims its name by creating
 * the file in a folder that lives as long as the object. Both build their candidates with
 * NumberedName.
 */
#include "Runs/TaskWindows/TaskFiles.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"

using OxObj::CUnicodeString;

namespace {

// The most numbered names tried before giving up.
constexpr int maxNameNumber = 16777215;

// The number goes between name and extension: "/a/report.pdf" with 2 becomes "/a/report(2).pdf".
CUnicodeString NumberedName(const CUnicodeString& path, int number) {
    const CUnicodeString folder = OxObj::FileSystem::GetDrivePath(path);
    const CUnicodeString name = OxObj::FileSystem::GetName(path);
    const CUnicodeString extension = OxObj::FileSystem::GetExt(path);
    return folder + name + u"(" + CUnicodeString::FromUtf8(std::to_string(number)) + u")" + extension;
}

} // namespace

CUnicodeString MakeUniqueFileName(const CUnicodeString& path) {
    if (!OxObj::FileSystem::Exists(path)) {
        return path;
    }
    for (int number = 1; number <= maxNameNumber; number++) {
        const CUnicodeString candidate = NumberedName(path, number);
        if (!OxObj::FileSystem::Exists(candidate)) {
            return candidate;
        }
    }
    OX_INTERNAL_ERROR();
    return path;
}

CPrivateTempFolder::CPrivateTempFolder() {
    std::string pattern = OxObj::TempFile::GetTemporaryDir().ToUtf8();
    if (pattern.empty() || pattern.back() != '/') {
        pattern += '/';
    }
    pattern += "calvex-task-XXXXXX";
    // mkdtemp makes the folder with mode 0700 under a name nobody could guess.
    if (mkdtemp(pattern.data()) == nullptr) {
        OxObj::ThrowFileException(static_cast<DWORD>(errno), CUnicodeString::FromUtf8(pattern));
    }
    path = CUnicodeString::FromUtf8(pattern + "/");
}

CPrivateTempFolder::~CPrivateTempFolder() {
    // The overload with an error code is used because an exception leaving a destructor would end
    // the program.
    std::error_code ignored;
    // remove_all removes links inside without following them.
    std::filesystem::remove_all(std::filesystem::path(path.ToUtf8()), ignored);
}

CUnicodeString CPrivateTempFolder::NewFile(const CUnicodeString& name) {
    // Just the last part of the given name is used, so a full path also ends up inside the private
    // folder.
    const CUnicodeString first = OxObj::FileSystem::MergePath(path, OxObj::FileSystem::GetNameExt(name));
    for (int number = 0; number <= maxNameNumber; number++) {
        const CUnicodeString candidate = number == 0 ? first : NumberedName(first, number);
        // O_EXCL makes the existence test and the creation one step: a taken name fails with
        // EEXIST.
        const int descriptor = open(candidate.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor >= 0) {
            close(descriptor);
            return candidate;
        }
        // Another number helps only against a taken name; a full disk or a missing folder would
        // fail again for each candidate.
        if (errno != EEXIST) {
            OxObj::ThrowFileException(static_cast<DWORD>(errno), candidate);
        }
    }
    OxObj::ThrowFileException(static_cast<DWORD>(EEXIST), first);
}
