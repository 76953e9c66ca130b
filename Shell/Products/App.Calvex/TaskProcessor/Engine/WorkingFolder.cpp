#include "TaskProcessor/Engine/WorkingFolder.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Messages.h"
#include "SharedToolset/SharedFileAccess.h"
#include "Win/PrivateFolder.h"

const OxObj::CError ERR_CV_UNSAFE_WORKING_FOLDER(u"ERR_CV_UNSAFE_WORKING_FOLDER", 2,
                                                 u"The working folder %0 cannot be used: %1.");

namespace {

// Lock files are tried once each, without waiting.
constexpr int lockWaitTotal = 0;
constexpr int lockWaitFirst = 100;
constexpr int lockWaitLongest = 4000;

// The name of the user's private folder that holds the working folders.
const char* const userFolderName = "Calvex";

void Refuse(const std::string& folder, const std::string& reason) {
    OxObj::GenerateCheck(ERR_CV_UNSAFE_WORKING_FOLDER, OxObj::CUnicodeString::FromUtf8(folder),
                         OxObj::CUnicodeString::FromUtf8(reason));
}

// Empties the folder open as descriptor; closes it.
bool EmptyOpenFolder(int folder) {
    DIR* listing = fdopendir(folder);
    if (!listing) {
        close(folder);
        return false;
    }
    bool emptied = true;
    while (dirent* entry = readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        struct stat info {};
        if (fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            emptied = false;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            const int inner = openat(dirfd(listing), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0 || !EmptyOpenFolder(inner) || unlinkat(dirfd(listing), entry->d_name, AT_REMOVEDIR) != 0) {
                emptied = false;
            }
        } else if (unlinkat(dirfd(listing), entry->d_name, 0) != 0) {
            emptied = false;
        }
    }
    closedir(listing);
    return emptied;
}

} // namespace

CWorkingFolder::~CWorkingFolder() {
    if (lockFile.IsOpen()) {
        // The folder goes while the lock still holds the index, then the lock.
        const std::string folder = path.ToUtf8();
        if (EmptyFolder(folder)) {
            rmdir(folder.c_str());
        }
        lockFile.Abort();
        unlink(lockPath.ToUtf8().c_str());
    }
}

std::string CWorkingFolder::GetUserFolder() {
    std::string failure;
    const std::string folder = Win::PrivateFolder(userFolderName, 0, failure);
    if (folder.empty()) {
        Refuse(userFolderName, failure);
    }
    return folder;
}

bool CWorkingFolder::EmptyFolder(const std::string& folder) {
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        return errno == ENOENT;
    }
    return EmptyOpenFolder(descriptor);
}

void CWorkingFolder::Reserve() {
    if (lockFile.IsOpen()) {
        OX_INTERNAL_ERROR();
        return;
    }
    const std::string userFolder = GetUserFolder();
    CSharedFileAccess access(lockWaitTotal, lockWaitFirst, lockWaitLongest);
    for (int i = 0; i < IndexCount; i++) {
        const std::string candidate = userFolder + "/" + Prefix + std::to_string(i);
        const OxObj::CUnicodeString lock = OxObj::CUnicodeString::FromUtf8(candidate + ".lock");
        if (access.TryOpen(lockFile, lock,
                           OxObj::FileMode::Create | OxObj::FileMode::ReadWrite | OxObj::FileMode::ShareExclusive,
                           0x80) != 0) {
            continue; // another process holds this index
        }
        struct stat info {};
        const bool exists = lstat(candidate.c_str(), &info) == 0;
        // A leftover that is not a plain folder (a link) is removed, not followed.
        const bool usable =
                !exists || (S_ISDIR(info.st_mode) ? EmptyFolder(candidate) : unlink(candidate.c_str()) == 0);
        if (usable) {
            lockPath = lock;
            path = OxObj::CUnicodeString::FromUtf8(candidate);
            index = i;
            removeOnStop.Watch(Win::CTerminationCleanup::TK_Folder, candidate);
            removeLockOnStop.Watch(Win::CTerminationCleanup::TK_File, candidate + ".lock");
            return;
        }
        lockFile.Abort();
    }
    OX_INTERNAL_ERROR();
}
