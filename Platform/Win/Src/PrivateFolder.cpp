/*
 * Gives the user a folder of a given name that no other user can enter. When XDG_RUNTIME_DIR is
 * absolute and the result fits the length limit, the folder is made there. Otherwise it is a
 * randomly named folder in /tmp, and a record file in the user's cache folder remembers which one,
 * so later calls and other processes get the same folder. A lock next to the record is held from
 * reading it until a new folder is written to it. Failure gives an empty string and the reason in
 * failure.
 */
#include "Win/PrivateFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Win/ReplacementFile.h"
#include "Win/SpecialFolders.h"

namespace Win {

namespace {

// The shared folder the private folders are made in when the user has no
// runtime folder.
const char* const temporaryRoot = "/tmp";

// Why the folder is not the user's own private folder; empty when it is.
std::string Unsafe(const std::string& folder) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link at this path counts as no folder, even when
    // it leads to one.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return "The folder " + folder + " is not a folder";
    }
    // 077 covers the group and other bits: 0700 passes, 0750 leaves 050 and is refused.
    if (info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        return "The folder " + folder + " belongs to another user or is open to others";
    }
    return {};
}

std::string RuntimeFolder(const std::string& runtime, const std::string& name, std::string& failure) {
    const std::string folder = runtime + "/" + name;
    // EEXIST tells nothing about kind, owner or mode, so a folder that was already there goes
    // through the same check below.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        failure = "The folder " + folder + " cannot be created: " + std::strerror(errno);
        return {};
    }
    failure = Unsafe(folder);
    return failure.empty() ? folder : std::string();
}

// The kept folder when it is still a private folder of this name in /tmp.
std::string KeptFolder(const std::string& record, const std::string& name) {
    std::ifstream file(record);
    std::string folder;
    std::getline(file, folder);
    const std::string prefix = std::string(temporaryRoot) + "/" + name + "-";
    // For the name "ab", "/tmp/ab-x1" passes and "/tmp/ab-x1/y" does not. A missing record leaves
    // folder empty, which lacks the prefix.
    const bool ours = folder.rfind(prefix, 0) == 0 && folder.find('/', prefix.size()) == std::string::npos;
    return ours && Unsafe(folder).empty() ? folder : std::string();
}

std::string TemporaryFolder(const std::string& name, std::string& failure) {
    std::string cache;
    GetSpecialFolderPath(CSIDL_INTERNET_CACHE, false, cache);
    const std::string records = cache + "/calvex";
    std::error_code error;
    std::filesystem::create_directories(records, error);
    const std::string record = records + "/" + name + ".folder";
    // Processes of the user that look at once agree on one folder.
    const int lock = open((record + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        failure = "The record " + record + " of the private folder cannot be locked: " + std::strerror(errno);
        if (lock >= 0) {
            close(lock);
        }
        return {};
    }
    std::string folder = KeptFolder(record, name);
    if (folder.empty()) {
        std::string pattern = std::string(temporaryRoot) + "/" + name + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            failure = "No private folder can be made in " + std::string(temporaryRoot) + ": " + std::strerror(errno);
        } else {
            CReplacementFile written(record);
            written.Write(pattern.data(), pattern.size());
            if (written.Commit()) {
                folder = pattern;
            } else {
                failure = written.ErrorText();
                // Without a record no later call would find this folder, so it is removed again.
                rmdir(pattern.c_str());
            }
        }
    }
    // Closing releases the lock; by now the record is written, so the next process to get the lock
    // reads this folder.
    close(lock);
    return folder;
}

} // namespace

std::string PrivateFolder(const std::string& name, size_t maxLength, std::string& failure) {
    failure.clear();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A maxLength of 0 means no limit; the 1 counts the slash between folder and name.
    if (runtime != nullptr && runtime[0] == '/' &&
        (maxLength == 0 || std::strlen(runtime) + 1 + name.size() <= maxLength)) {
        return RuntimeFolder(runtime, name, failure);
    }
    std::string folder = TemporaryFolder(name, failure);
    if (!folder.empty() && maxLength != 0 && folder.size() > maxLength) {
        failure = "The private folder " + folder + " is longer than its users can take";
        folder.clear();
    }
    return folder;
}

} // namespace Win
