// A fresh temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "RecordedPrivateFolders.h"

// Makes a uniquely named folder under TMPDIR, or under /tmp when that is unset or empty, and
// deletes it in the destructor; an empty Path() means that none could be made.
class CTestFolder {
public:
    CTestFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/calvex-test-XXXXXX";
        char* made = mkdtemp(pattern.data());
        path = made ? made : "";
    }
    ~CTestFolder() {
        if (!path.empty()) {
            // Must come first, as the records it reads lie inside the folder deleted next.
            RemoveRecordedPrivateFolders(path);
            // Contents go before their folder, and symbolic links are removed, not followed.
            nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        }
    }
    CTestFolder(const CTestFolder&) = delete;
    CTestFolder& operator=(const CTestFolder&) = delete;

    const std::string& Path() const { return path; }
    std::string operator/(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;

    static int RemoveEntry(const char* entry, const struct stat*, int, struct FTW*) {
        std::remove(entry);
        return 0;
    }
};
