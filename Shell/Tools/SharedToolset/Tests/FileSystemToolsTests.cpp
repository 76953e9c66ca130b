/*
 * Runs the path and folder helpers on real files in a temporary folder that is removed after each
 * test, and the bit check on plain values. The folder tests look at the disk as well as the
 * returned result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>

#include "OxObj/File.h"
#include "SharedToolset/FileSystemTools.h"
#include "ToolsetTestSupport.h"

using OxObj::CUnicodeString;
using ToolsetTest::CTempFolder;

namespace fs = std::filesystem;

TEST(MakeUniquePathTest, FreeNameIsKeptTakenNamesGetTheFirstFreeNumber) {
    CTempFolder folder;
    CUnicodeString path = folder.File("Report.pdf");
    EXPECT_EQ(std::u16string(MakeUniquePath(path).View()), std::u16string(path.View()));
    ToolsetTest::WriteBytes(path, "x");
    // A folder takes a name just as a file does, so number 1 is passed over and 2 is the first
    // free one.
    fs::create_directory(folder.Path() + "/Report(1).pdf");
    EXPECT_EQ(std::u16string(MakeUniquePath(path).View()), std::u16string(folder.File("Report(2).pdf").View()));
}

TEST(DeleteFolderContentsTest, DeletesNestedAndReadOnlyFilesButKeepsTheNamedFile) {
    CTempFolder folder;
    std::string top = folder.Path();
    fs::create_directories(top + "/a/b/c");
    // keep.txt exists twice. Only the one directly in the given folder is spared; the one in /a
    // goes with its folder.
    for (const char* name : {"/keep.txt", "/other.txt", "/a/keep.txt", "/a/b/one.txt", "/a/b/c/two.txt"}) {
        ToolsetTest::WriteBytes(CUnicodeString::FromUtf8(top + name), "data");
    }
    // A file without write permission must not stop the deletion.
    chmod((top + "/a/b/one.txt").c_str(), 0444);
    EXPECT_TRUE(DeleteFolderContents(CUnicodeString::FromUtf8(top), CUnicodeString(u"keep.txt")));
    EXPECT_TRUE(fs::exists(top));
    EXPECT_TRUE(fs::exists(top + "/keep.txt"));
    EXPECT_FALSE(fs::exists(top + "/other.txt"));
    EXPECT_FALSE(fs::exists(top + "/a"));
}

TEST(DeleteFolderContentsTest, EmptyNameKeepsNothing) {
    CTempFolder folder;
    ToolsetTest::WriteBytes(folder.File("keep.txt"), "data");
    EXPECT_TRUE(DeleteFolderContents(CUnicodeString::FromUtf8(folder.Path()), CUnicodeString()));
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}

TEST(DeleteFolderContentsTest, LockedFileStopsWithFalse) {
    CTempFolder folder;
    CUnicodeString locked = folder.File("locked.bin");
    OxObj::CFile holder;
    // The exclusive hold stays until holder is destroyed at the end of the test, so the deletion
    // meets a file it cannot remove.
    holder.Open(locked, OxObj::FileMode::ReadWrite | OxObj::FileMode::ShareExclusive | OxObj::FileMode::Create);
    EXPECT_FALSE(DeleteFolderContents(CUnicodeString::FromUtf8(folder.Path()), CUnicodeString()));
    EXPECT_TRUE(fs::exists(locked.ToUtf8()));
}

TEST(HasExactlyOneBitTest, CountsBitsZeroToTwentyEight) {
    struct Case {
        DWORD value;
        bool one;
    };
    // Only bits 0 to 28 are counted. Bit 29 alone therefore gives false, and bits 31 and 1
    // together give true, because only bit 1 counts.
    for (Case c : {Case{0, false}, Case{4, true}, Case{6, false}, Case{1u << 28, true}, Case{1u << 29, false},
                   Case{(1u << 31) | 2u, true}, Case{0xE0000000u, false}}) {
        EXPECT_EQ(HasExactlyOneBit(c.value), c.one) << std::hex << c.value;
    }
}
