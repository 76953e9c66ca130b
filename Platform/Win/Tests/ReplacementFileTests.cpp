// The checked replacement of a file: whole or not at all.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sched.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FileSizeLimit.h"
#include "TestFolder.h"
#include "Win/ReplacementFile.h"

namespace {

std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The names in the folder other than the given one.
int OtherEntries(const std::string& folder, const std::string& kept) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        count += entry.path().filename() != kept ? 1 : 0;
    }
    return count;
}

// Far more than the write buffer of the stream, so that a write fails before the flush too.
const std::string bigData(256 * 1024, 'x');

} // namespace

TEST(ReplacementFile, AWholeFileReplacesTheTargetAndKeepsItsPermissions) {
    CTestFolder folder;
    const std::string target = folder / "result.bin";
    std::ofstream(target) << "old";
    chmod(target.c_str(), 0640);
    Win::CReplacementFile file(target);
    ASSERT_TRUE(file.Ready());
    EXPECT_EQ(Contents(target), "old"); // nothing shows before the commit
    ASSERT_TRUE(file.Write(bigData.data(), bigData.size()));
    std::fputs("end", file.Stream());
    ASSERT_TRUE(file.Commit()) << file.ErrorText();
    EXPECT_EQ(Contents(target), bigData + "end");
    struct stat status {};
    stat(target.c_str(), &status);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(OtherEntries(folder.Path(), "result.bin"), 0);
}

// A check of the whole temporary decides whether it replaces the target: a
// refusal keeps the target and names the check's reason.
TEST(ReplacementFile, AContentCheckSeesTheWholeFileAndItsRefusalKeepsTheTarget) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        CTestFolder folder;
        const std::string target = folder / "result.bin";
        std::ofstream(target) << "old";
        Win::CReplacementFile file(target);
        ASSERT_TRUE(file.Ready());
        file.Write(bigData.data(), bigData.size());
        std::string seen;
        const bool committed = file.Commit([&](const std::string& temporary) {
            seen = Contents(temporary);
            return refused ? std::string("the content is not sound") : std::string();
        });
        EXPECT_EQ(seen, bigData);
        EXPECT_EQ(committed, !refused);
        EXPECT_EQ(Contents(target), refused ? "old" : bigData);
        EXPECT_EQ(file.ErrorText(), refused ? target + " cannot be written: the content is not sound" : "");
        EXPECT_EQ(OtherEntries(folder.Path(), "result.bin"), 0);
    }
}

TEST(ReplacementFile, AFailedWriteLeavesTheTargetAndNoTemporary) {
    // A file-size limit fails the writes as a full disk does; the small
    // write is only refused at the flush, the big one already at the write.
    for (const size_t size : {size_t{3000}, bigData.size()}) {
        SCOPED_TRACE(size);
        CTestFolder folder;
        const std::string target = folder / "result.bin";
        std::ofstream(target) << "old";
        {
            const CFileSizeLimit limit(1000);
            Win::CReplacementFile file(target);
            ASSERT_TRUE(file.Ready());
            file.Write(bigData.data(), size);
            EXPECT_FALSE(file.Commit());
            EXPECT_EQ(file.ErrorText(), target + " cannot be written: File too large");
        }
        EXPECT_EQ(Contents(target), "old");
        EXPECT_EQ(OtherEntries(folder.Path(), "result.bin"), 0);
    }
}

TEST(ReplacementFile, AFailureFoundByTheWriterRefusesTheCommit) {
    CTestFolder folder;
    const std::string target = folder / "new.bin";
    Win::CReplacementFile file(target);
    file.Write("data", 4);
    file.Fail(ENOSPC);
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.ErrorText(), target + " cannot be written: No space left on device");
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(OtherEntries(folder.Path(), ""), 0);
}

TEST(ReplacementFile, AFullFileSystemGivesItsOwnError) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a small file system needs root";
    }
    CTestFolder folder;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A private mount namespace: the small file system is seen by this child only.
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folder.Path().c_str(), "tmpfs", 0, "size=64k") != 0) {
            _exit(2);
        }
        const std::string target = folder / "result.bin";
        std::ofstream(target) << "old";
        bool refused = false;
        {
            Win::CReplacementFile file(target);
            file.Write(bigData.data(), bigData.size());
            refused = !file.Commit() && file.ErrorText() == target + " cannot be written: No space left on device";
        }
        _exit(refused && Contents(target) == "old" && OtherEntries(folder.Path(), "result.bin") == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) {
        GTEST_SKIP() << "no private mount namespace here (unshare or mount refused)";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
