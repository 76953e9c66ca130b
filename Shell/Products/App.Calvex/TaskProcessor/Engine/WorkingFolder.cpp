#include "TaskProcessor/Engine/WorkingFolder.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Messages.h"
#include "SharedToolset/SharedFileAccess.h"
#include "Win/Files.h"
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

// Whether the open lock file is still the file at its name: not one a
// process removed (a stale folder's sweep, a run at its end) between this
// process's open and its hold on it.
bool IsLockAtItsName(const OxObj::CFile& lock, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION held{};
    struct stat named {};
    if (!GetFileInformationByHandle(lock.GetHandle(), &held) || lstat(path.c_str(), &named) != 0) {
        return false;
    }
    const auto index = static_cast<unsigned long long>(named.st_ino);
    return held.nNumberOfLinks > 0 && held.dwVolumeSerialNumber == static_cast<DWORD>(named.st_dev) &&
           held.nFileIndexHigh == static_cast<DWORD>(index >> 32) && held.nFileIndexLow == static_cast<DWORD>(index);
}

// Takes the lock of the index without waiting; false when another process
// holds it. A lock file removed under the open is opened again.
bool TryLock(CSharedFileAccess& access, OxObj::CFile& lock, const std::string& path) {
    // A process that removes a lock file holds it meanwhile: the name's next
    // file is one nobody removes at once.
    constexpr int attempts = 3;
    for (int attempt = 0; attempt < attempts; attempt++) {
        if (access.TryOpen(lock, OxObj::CUnicodeString::FromUtf8(path),
                           OxObj::FileMode::Create | OxObj::FileMode::ReadWrite | OxObj::FileMode::ShareExclusive,
                           0x80) != 0) {
            return false;
        }
        if (IsLockAtItsName(lock, path)) {
            return true;
        }
        lock.Abort();
    }
    return false;
}

// The index a name of the user's folder belongs to ("CVB12" and
// "CVB12.lock" are 12's); -1 for any other name.
int IndexOfName(const std::string& name) {
    const std::string prefix = CWorkingFolder::Prefix;
    const std::string lockSuffix = ".lock";
    if (name.rfind(prefix, 0) != 0) {
        return -1;
    }
    std::string digits = name.substr(prefix.size());
    if (digits.size() > lockSuffix.size() &&
        digits.compare(digits.size() - lockSuffix.size(), std::string::npos, lockSuffix) == 0) {
        digits.resize(digits.size() - lockSuffix.size());
    }
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos ||
        (digits.size() > 1 && digits[0] == '0')) {
        return -1;
    }
    const int index = std::stoi(digits);
    return index < CWorkingFolder::IndexCount ? index : -1;
}

// Removes the folder at path: emptied and removed, or unlinked when it is no
// folder (a link is never followed). False when something stays.
bool RemoveLeftover(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISDIR(info.st_mode)) {
        return unlink(path.c_str()) == 0;
    }
    return CWorkingFolder::EmptyFolder(path) && rmdir(path.c_str()) == 0;
}

} // namespace

CWorkingFolder::~CWorkingFolder() {
    if (lockFile.IsOpen()) {
        // The folder goes while the lock still holds the index, then the lock.
        const std::string folder = path.ToUtf8();
        if (EmptyFolder(folder)) {
            rmdir(folder.c_str());
        }
        // The lock file goes while it is held, so that no other process
        // takes the index on a file that is then deleted under it.
        unlink(lockPath.ToUtf8().c_str());
        lockFile.Abort();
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
        if (!TryLock(access, lockFile, candidate + ".lock")) {
            continue; // another process holds this index
        }
        // A leftover that is not a plain folder (a link) is removed, not followed.
        struct stat info {};
        const bool exists = lstat(candidate.c_str(), &info) == 0;
        const bool usable =
                !exists || (S_ISDIR(info.st_mode) ? EmptyFolder(candidate) : unlink(candidate.c_str()) == 0);
        if (usable) {
            lockPath = OxObj::CUnicodeString::FromUtf8(candidate + ".lock");
            path = OxObj::CUnicodeString::FromUtf8(candidate);
            index = i;
            removeOnStop.Watch(Win::CTerminationCleanup::TK_Folder, candidate);
            removeLockOnStop.Watch(Win::CTerminationCleanup::TK_File, candidate + ".lock");
            RemoveStaleFolders(userFolder, i);
            return;
        }
        lockFile.Abort();
    }
    OX_INTERNAL_ERROR();
}

void CWorkingFolder::RemoveStaleFolders(const std::string& userFolder, int keptIndex) {
    std::set<int> indices;
    if (DIR* listing = opendir(userFolder.c_str())) {
        while (dirent* entry = readdir(listing)) {
            const int found = IndexOfName(entry->d_name);
            if (found >= 0 && found != keptIndex) {
                indices.insert(found);
            }
        }
        closedir(listing);
    }
    CSharedFileAccess access(lockWaitTotal, lockWaitFirst, lockWaitLongest);
    for (const int found : indices) {
        const std::string folder = userFolder + "/" + Prefix + std::to_string(found);
        OxObj::CFile lock;
        // A held lock is a live run's; a free one was left by a run that ended
        // without its clean-up (killed). Its folder goes, then its lock file,
        // both while the lock is held here.
        if (!TryLock(access, lock, folder + ".lock")) {
            continue;
        }
        if (RemoveLeftover(folder)) {
            unlink((folder + ".lock").c_str());
        }
        lock.Abort();
    }
}
