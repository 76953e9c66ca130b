// Fresh folders for the registry hives and the server sockets of one test, so
// that no test touches the user's own registry or sockets.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Win/Registry.h"
#include "RecordedPrivateFolders.h"

class CComTestFolders {
public:
    CComTestFolders() {
        char pattern[] = "/tmp/calvex-com-test-XXXXXX";
        root = mkdtemp(pattern);
        std::filesystem::create_directory(root + "/registry");
        std::filesystem::create_directory(root + "/runtime");
        chmod((root + "/runtime").c_str(), 0700);
        setenv("CALVEX_REGISTRY_DIR", (root + "/registry").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
        Win::ResetRegistryForTests();
    }
    ~CComTestFolders() {
        RemoveRecordedPrivateFolders(root);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        Win::ResetRegistryForTests();
    }
    CComTestFolders(const CComTestFolders&) = delete;
    CComTestFolders& operator=(const CComTestFolders&) = delete;

    const std::string& Root() const { return root; }

private:
    std::string root;
};
