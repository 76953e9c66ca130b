// The private folders that programs made in /tmp for a test's own cache
// folder (when there is no runtime folder, Win::PrivateFolder records each
// in <cache>/calvex/<name>.folder and makes it as /tmp/<name>-XXXXXX): a
// test folder that held such a cache removes them with itself, so that runs
// of the tests leave no folders in /tmp. Only a folder the record names at
// exactly that place, a folder of the user's own, is removed.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline void RemoveRecordedPrivateFolders(const std::string& testFolder) {
    namespace fs = std::filesystem;
    const std::string suffix = ".folder";
    std::vector<std::string> recorded;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(testFolder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (entry->path().parent_path().filename() != "calvex" || !entry->is_regular_file(error) ||
            name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        std::ifstream record(entry->path());
        std::string folder;
        std::getline(record, folder);
        const std::string prefix = "/tmp/" + name.substr(0, name.size() - suffix.size()) + "-";
        struct stat info {};
        if (folder.rfind(prefix, 0) == 0 && folder.find('/', prefix.size()) == std::string::npos &&
            lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid()) {
            recorded.push_back(folder);
        }
    }
    for (const std::string& folder : recorded) {
        fs::remove_all(folder, error);
    }
}
