#include "StorageTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Win/Registry.h"

namespace StorageTest {

namespace {

// The whole test program keeps its registry in a folder of its own, so that
// no test reads or writes the user's hives; the folder goes at program end.
// A test program started by a test (a death test) inherits its parent's folder.
struct CProgramRegistry {
    const pid_t owner = getpid();
    const bool inherited = std::getenv("OXOBJ_TEST_REGISTRY_DIR") != nullptr;
    const std::string folder = inherited ? std::getenv("OXOBJ_TEST_REGISTRY_DIR") : MakeScratchFolder();
    CProgramRegistry() {
        setenv("OXOBJ_TEST_REGISTRY_DIR", folder.c_str(), 1);
        setenv("CALVEX_REGISTRY_DIR", folder.c_str(), 1);
    }
    ~CProgramRegistry() {
        if (!inherited && getpid() == owner) {
            RemoveFolder(folder);
        }
    }
};
const CProgramRegistry programRegistryFolder;
const std::string& programRegistry = programRegistryFolder.folder;

} // namespace

std::string MakeScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "oxobj-storage-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) {
        std::abort();
    }
    return made;
}

void RemoveFolder(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void CStorageTest::SetUp() {
    CoreTest::CCoreTest::SetUp();
    scratch = MakeScratchFolder();
    registryFolder = MakeScratchFolder();
    setenv("CALVEX_REGISTRY_DIR", registryFolder.c_str(), 1);
    Win::ResetRegistryForTests();
}

void CStorageTest::TearDown() {
    setenv("CALVEX_REGISTRY_DIR", programRegistry.c_str(), 1);
    Win::ResetRegistryForTests();
    RemoveFolder(scratch);
    RemoveFolder(registryFolder);
    CoreTest::CCoreTest::TearDown();
}

OxObj::CUnicodeString CStorageTest::Scratch(const char* name) const {
    return OxObj::CUnicodeString::FromUtf8(scratch + "/" + name);
}

int RunInChild(const std::function<int()>& step) {
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        int result = 1;
        try {
            result = step();
        } catch (OxObj::CException* exception) {
            exception->Delete();
            result = 2;
        }
        _exit(result);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace StorageTest
