#include "PrivateWorkFolder.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ExportErrors.h"
#include "Win/PrivateFolder.h"

namespace Engine::Export {

namespace {

// The user's private folder that holds the conversions' work folders.
const char* const rootName = "calvex-convert";
// Each work folder's name starts so; its lock file is beside it.
const char* const folderPrefix = "run.";
const char* const lockSuffix = ".lock";
// A folder made a moment ago may not have its lock yet: only older ones
// count as left behind. Making a folder and taking its lock takes far less.
constexpr auto youngestStaleFolder = std::chrono::seconds(10);

[[noreturn]] void Refuse(const std::string& shownTarget, const std::string& reason) {
    RaiseExportError(ERR_ENGINE_EXPORT_WRITE_FAILED, OxObj::CUnicodeString::FromUtf8(shownTarget),
                     OxObj::CUnicodeString::FromUtf8(reason));
}

bool IsOldEnough(const std::filesystem::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return false;
    }
    const auto made = std::chrono::system_clock::from_time_t(info.st_mtime);
    return std::chrono::system_clock::now() - made > youngestStaleFolder;
}

} // namespace

CPrivateWorkFolder::CPrivateWorkFolder(const std::string& shownTarget) {
    std::string failure;
    const std::string root = Win::PrivateFolder(rootName, 0, failure);
    if (root.empty()) {
        Refuse(shownTarget, failure);
    }
    RemoveStaleFolders(root);
    std::string pattern = root + "/" + folderPrefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        Refuse(shownTarget, std::strerror(errno));
    }
    path = pattern;
    removeOnStop.Watch(Win::CTerminationCleanup::TK_Folder, path);
    removeLockOnStop.Watch(Win::CTerminationCleanup::TK_File, path + lockSuffix);
    lockDescriptor = open((path + lockSuffix).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockDescriptor < 0 || flock(lockDescriptor, LOCK_EX | LOCK_NB) != 0) {
        const std::string reason = std::strerror(errno);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
        Refuse(shownTarget, reason);
    }
}

CPrivateWorkFolder::~CPrivateWorkFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    unlink((path + lockSuffix).c_str());
    close(lockDescriptor);
}

void CPrivateWorkFolder::RemoveStaleFolders(const std::string& root) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
        std::string name = entry.path().filename().string();
        const bool isLock = name.size() > std::strlen(lockSuffix) &&
                            name.compare(name.size() - std::strlen(lockSuffix), std::string::npos, lockSuffix) == 0;
        if (isLock) {
            name.resize(name.size() - std::strlen(lockSuffix));
        }
        // A folder with its lock beside it, or a lock whose folder has gone.
        const std::filesystem::path folder = entry.path().parent_path() / name;
        if (name.rfind(folderPrefix, 0) != 0 || entry.is_symlink() || !IsOldEnough(entry.path()) ||
            (isLock ? std::filesystem::exists(folder, error) : !entry.is_directory())) {
            continue;
        }
        const std::string lock = folder.string() + lockSuffix;
        const int descriptor = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (descriptor < 0) {
            continue;
        }
        // A free lock: the run that made the folder has ended.
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            unlink(lock.c_str());
        }
        close(descriptor);
    }
}

} // namespace Engine::Export
