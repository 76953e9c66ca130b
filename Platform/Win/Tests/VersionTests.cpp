// Tests of version blocks read from module files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TestFolder.h"
#include "Win/Errors.h"
#include "Win/ModuleFiles.h"
#include "Win/Version.h"

// The tests below read this block back from their own executable, so its texts and the
// expectations must change together: the four entries are the expected count, and PatchedCopy
// searches for two of them literally.
CALVEX_VERSION_INFO("FileDescription=Platform tests", "FileVersion=1.2.3.4", "MessageHandler=CONSOLE",
                    "Comments=Gr\xC3\xB6\xC3\x9F"
                    "e")

namespace {

std::string ExecutablePath() { return Win::GetModulePath(Win::GetExecutableModule()); }

// A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A copy of this executable with one text of its version block replaced by
// another of the same length.
std::string PatchedCopy(const CTestFolder& folder, const std::string& from, const std::string& to) {
    std::string bytes = ReadBytes(ExecutablePath());
    // Debug information may hold a copy of the block too: patch every one.
    size_t at = bytes.find(from + '\0');
    EXPECT_NE(at, std::string::npos);
    for (; at != std::string::npos; at = bytes.find(from + '\0', at)) {
        // The terminator is part of the search but not of the replacement, so the match ends where
        // the entry ends and its zero stays in place. Equal lengths keep every offset in the
        // module file valid.
        bytes.replace(at, from.size(), to);
    }
    // Every copy in a folder has this same name, so a later call overwrites the earlier one, which
    // must have been used by then.
    std::string path = folder / "patched";
    WriteBytes(path, bytes);
    return path;
}

} // namespace

TEST(WinVersion, ReadsTheBlockOfAModuleFile) {
    std::map<std::u16string, std::u16string> strings;
    ASSERT_TRUE(Win::GetFileVersionStrings(ExecutablePath(), strings));
    EXPECT_EQ(strings.size(), 4u);
    EXPECT_EQ(strings[u"FileDescription"], u"Platform tests");
    EXPECT_EQ(strings[u"Comments"], u"Gr\u00f6\u00dfe");
    // The lookup by name ignores case, and a name that is not in the block gives an empty text.
    EXPECT_EQ(Win::GetFileVersionString(ExecutablePath(), u"messagehandler"), u"CONSOLE");
    EXPECT_EQ(Win::GetFileVersionString(ExecutablePath(), u"ProductName"), u"");
    Win::TFileVersion version;
    ASSERT_TRUE(Win::GetFileVersionNumber(ExecutablePath(), version));
    EXPECT_EQ(version.major, 1);
    EXPECT_EQ(version.revision, 4);
}

TEST(WinVersion, FilesWithoutAGoodBlock) {
    CTestFolder folder;
    WriteBytes(folder / "text", "FileDescription=Resource DLL\n");
    // Keeps the start of the executable, but not the parts its headers refer to.
    WriteBytes(folder / "truncated", ReadBytes(ExecutablePath()).substr(0, 200));
    // The library that holds GetLastError is a well-formed module without a version block, hence
    // an error of its own in the table.
    std::string library = Win::GetModulePath(Win::GetModuleOfAddress(reinterpret_cast<void*>(&GetLastError)));
    struct Case {
        std::string path;
        DWORD error;
    } cases[] = {
            {folder / "missing", ERROR_FILE_NOT_FOUND},
            {folder.Path(), ERROR_BAD_EXE_FORMAT},
            {folder / "text", ERROR_BAD_EXE_FORMAT},
            {folder / "truncated", ERROR_BAD_EXE_FORMAT},
            {library, ERROR_RESOURCE_TYPE_NOT_FOUND},
            {PatchedCopy(folder, "MessageHandler=CONSOLE", "MessageHandler:CONSOLE"), ERROR_INVALID_DATA},
    };
    for (const Case& c : cases) {
        std::map<std::u16string, std::u16string> strings;
        // Cleared so that a code left by the previous case cannot satisfy the check.
        SetLastError(0);
        EXPECT_FALSE(Win::GetFileVersionStrings(c.path, strings)) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
        EXPECT_TRUE(strings.empty());
    }
    Win::TFileVersion version;
    // The block itself stays readable in both copies; the number fails, once for a part that is
    // not numeric and once for having three parts instead of four.
    EXPECT_FALSE(Win::GetFileVersionNumber(PatchedCopy(folder, "FileVersion=1.2.3.4", "FileVersion=1.2.3.x"), version));
    EXPECT_FALSE(Win::GetFileVersionNumber(PatchedCopy(folder, "FileVersion=1.2.3.4", "FileVersion=1.2.345"), version));
}
