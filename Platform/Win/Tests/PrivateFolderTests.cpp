// The user's private folder: under the runtime folder, or made in /tmp at a
// name nobody can take first and found again.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ScopedEnvironment.h"
#include "TestFolder.h"
#include "Win/PrivateFolder.h"

namespace {

bool IsPrivate(const std::string& folder) {
    struct stat info {};
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

} // namespace

TEST(PrivateFolder, TheRuntimeFolderHoldsItAndAnOpenOneIsRefused) {
    CTestFolder folder;
    chmod(folder.Path().c_str(), 0700);
    const CScopedEnvironment runtime("XDG_RUNTIME_DIR", folder.Path());
    std::string failure;
    EXPECT_EQ(Win::PrivateFolder("calvex-x", 0, failure), folder / "calvex-x");
    EXPECT_TRUE(IsPrivate(folder / "calvex-x"));
    chmod((folder / "calvex-x").c_str(), 0755);
    EXPECT_EQ(Win::PrivateFolder("calvex-x", 0, failure), "");
    EXPECT_EQ(failure, "The folder " + folder / "calvex-x" + " belongs to another user or is open to others");
}

TEST(PrivateFolder, WithoutARuntimeFolderOneMadeInTmpIsFoundAgain) {
    CTestFolder folder;
    const CScopedEnvironment runtime("XDG_RUNTIME_DIR", "");
    const CScopedEnvironment cache("XDG_CACHE_HOME", folder / "cache");
    // The old fixed name, taken first by somebody else, changes nothing.
    const std::string fixed = "/tmp/calvex-x-" + std::to_string(geteuid());
    mkdir(fixed.c_str(), 0777);
    std::string failure;
    const std::string first = Win::PrivateFolder("calvex-x", 0, failure);
    ASSERT_FALSE(first.empty()) << failure;
    EXPECT_EQ(first.rfind("/tmp/calvex-x-", 0), 0u);
    EXPECT_NE(first, fixed);
    EXPECT_TRUE(IsPrivate(first));
    EXPECT_EQ(Win::PrivateFolder("calvex-x", 0, failure), first);
    // A kept folder opened to others is given up for a new one.
    chmod(first.c_str(), 0777);
    const std::string second = Win::PrivateFolder("calvex-x", 0, failure);
    EXPECT_NE(second, first);
    EXPECT_TRUE(IsPrivate(second));
    // A record that names another folder is not followed.
    std::ofstream(folder / "cache/calvex/calvex-x.folder") << folder.Path();
    const std::string third = Win::PrivateFolder("calvex-x", 0, failure);
    EXPECT_EQ(third.rfind("/tmp/calvex-x-", 0), 0u);
    for (const std::string& made : {fixed, first, second, third}) {
        rmdir(made.c_str());
    }
}
