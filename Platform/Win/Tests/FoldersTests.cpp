// Tests of folder listings, folder creation and the path functions.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>

#include "TestFolder.h"
#include "Win/Errors.h"
#include "Win/Folders.h"

namespace {

// Runs the UTF-16 folder calls on a CTestFolder made for each test. U widens a narrow path one
// char at a time, which is right for ASCII only. List walks a whole find and returns the entries
// with the error that ended it, and Names strips these to names when attributes don't matter. The
// current folder and TMPDIR belong to the process, so the tests that change them save the old
// value first and put it back at the end.
std::u16string U(const std::string& text) { return std::u16string(text.begin(), text.end()); }

struct TListed {
    std::u16string name;
    DWORD attributes;
    // Lets a test compare a name and its attributes in one expectation.
    bool operator==(const TListed&) const = default;
};

// The error comes from FindFirstFileW if nothing could be listed, otherwise from the FindNextFileW
// that ran out of entries.
std::vector<TListed> List(const std::string& pattern, DWORD& error) {
    std::vector<TListed> listed;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(U(pattern).c_str(), &data);
    error = GetLastError();
    if (find == INVALID_HANDLE_VALUE) {
        return listed;
    }
    do {
        listed.push_back({data.cFileName, data.dwFileAttributes});
    } while (FindNextFileW(find, &data));
    // Read before FindClose, so that closing the find cannot replace the code.
    error = GetLastError();
    FindClose(find);
    return listed;
}

std::vector<std::u16string> Names(const std::vector<TListed>& listed) {
    std::vector<std::u16string> names;
    for (const TListed& entry : listed) {
        names.push_back(entry.name);
    }
    return names;
}

} // namespace

TEST(WinFolders, ListingsWithMasksAndAttributes) {
    CTestFolder folder;
    for (const char* name : {"a.txt", "B.TXT", "c.dat", "noext", "ab.txt.bak"}) {
        // The temporary stream closes at the end of the statement, so the five bytes counted below
        // are written before any listing.
        std::ofstream(folder / name) << "12345";
    }
    ASSERT_TRUE(CreateDirectoryW(U(folder / "sub").c_str(), nullptr));
    std::ofstream(folder / "sub/inner") << "x";

    // Order matters in the expected names: they sort without regard to case, so B.TXT stands
    // between ab.txt.bak and c.dat. "*.*" also matches names without a dot, and "*.txt" must match
    // the end, which leaves out ab.txt.bak. A mask without a match and a missing parent folder
    // give different errors.
    struct Case {
        const char* mask;
        std::vector<std::u16string> names;
        DWORD endError;
    } cases[] = {
            {"*", {u".", u"..", u"a.txt", u"ab.txt.bak", u"B.TXT", u"c.dat", u"noext", u"sub"}, ERROR_NO_MORE_FILES},
            {"*.*", {u".", u"..", u"a.txt", u"ab.txt.bak", u"B.TXT", u"c.dat", u"noext", u"sub"}, ERROR_NO_MORE_FILES},
            {"*.txt", {u"a.txt", u"B.TXT"}, ERROR_NO_MORE_FILES},
            {"?.dat", {u"c.dat"}, ERROR_NO_MORE_FILES},
            {"a*", {u"a.txt", u"ab.txt.bak"}, ERROR_NO_MORE_FILES},
            {"noext", {u"noext"}, ERROR_NO_MORE_FILES},
            {"*.none", {}, ERROR_FILE_NOT_FOUND},
            {"missing", {}, ERROR_FILE_NOT_FOUND},
            {"nofolder/*", {}, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        DWORD error = 0;
        EXPECT_EQ(Names(List(folder / c.mask, error)), c.names) << c.mask;
        EXPECT_EQ(error, c.endError) << c.mask;
    }
    DWORD error;
    std::vector<TListed> all = List(folder / "*", error);
    // Two dot entries, five files and "sub". Stops the test here, as fixed indexes follow.
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all[0], (TListed{u".", FILE_ATTRIBUTE_DIRECTORY}));
    EXPECT_EQ(all[2], (TListed{u"a.txt", FILE_ATTRIBUTE_NORMAL}));
    EXPECT_EQ(all[7], (TListed{u"sub", FILE_ATTRIBUTE_DIRECTORY}));

    WIN32_FIND_DATAW data;
    // Joined with a backslash to show that both separators are accepted.
    HANDLE find = FindFirstFileW(U(folder.Path() + "\\c.dat").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    FindClose(find);

    ASSERT_TRUE(CreateDirectoryW(U(folder / "empty").c_str(), nullptr));
    // An empty folder still lists its dot entries, so the find succeeds.
    EXPECT_EQ(Names(List(folder / "empty/*", error)), (std::vector<std::u16string>{u".", u".."}));
}

TEST(WinFolders, CreateAndRemoveFolders) {
    CTestFolder folder;
    ASSERT_TRUE(CreateDirectoryW(U(folder / "one").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(U(folder / "one").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Only the last part of a path is created; "two" is missing, so this fails.
    EXPECT_FALSE(CreateDirectoryW(U(folder / "two/three").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    std::ofstream(folder / "one/file") << "x";
    EXPECT_FALSE(RemoveDirectoryW(U(folder / "one").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_TRUE(DeleteFileW(U(folder / "one/file").c_str()));
    EXPECT_TRUE(RemoveDirectoryW(U(folder / "one").c_str()));
    EXPECT_FALSE(RemoveDirectoryW(U(folder / "one").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(WinFolders, FullPathsAndCurrentFolder) {
    CTestFolder folder;
    char saved[PATH_MAX];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_TRUE(SetCurrentDirectoryW(U(folder.Path()).c_str()));
    WCHAR current[PATH_MAX];
    // The length excludes the terminator, so it bounds the string exactly.
    DWORD length = GetCurrentDirectoryW(PATH_MAX, current);
    char resolved[PATH_MAX];
    // The folder may be reached through a link, while the current folder is reported resolved.
    ASSERT_NE(realpath(folder.Path().c_str(), resolved), nullptr);
    std::u16string here = U(resolved);
    EXPECT_EQ(std::u16string(current, length), here);

    // In the fourth case "x" is entered and left, the second ".." stays at the root, and "y" gives
    // "/y". Relative paths start at the current folder set above.
    struct Case {
        const char* path;
        std::u16string full;
    } cases[] = {
            {"a/./b/../c", here + u"/a/c"},
            {"name", here + u"/name"},
            {"/x//y/", u"/x/y/"},
            {"\\x\\..\\..\\y", u"/y"},
            {"/", u"/"},
    };
    for (const Case& c : cases) {
        WCHAR buffer[PATH_MAX];
        LPWSTR filePart = nullptr;
        DWORD got = GetFullPathNameW(U(c.path).c_str(), PATH_MAX, buffer, &filePart);
        EXPECT_EQ(std::u16string(buffer, got), c.full) << c.path;
    }
    WCHAR buffer[PATH_MAX];
    LPWSTR filePart = nullptr;
    DWORD got = GetFullPathNameW(u"dir\\file.txt", PATH_MAX, buffer, &filePart);
    ASSERT_NE(filePart, nullptr);
    EXPECT_EQ(std::u16string(filePart), u"file.txt");
    // A buffer that is too short returns the length with its terminator, one more than the length
    // returned on success.
    EXPECT_EQ(GetFullPathNameW(u"dir\\file.txt", 3, buffer, nullptr), got + 1); // the size needed
    EXPECT_EQ(GetFullPathNameW(u"", PATH_MAX, buffer, nullptr), 0u);
    EXPECT_FALSE(SetCurrentDirectoryW(U(folder / "missing").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(chdir(saved), 0);
}

TEST(WinFolders, TemporaryFolderAndFreeSpace) {
    CTestFolder folder;
    const char* previous = std::getenv("TMPDIR");
    // Copied, because setenv may invalidate the pointer getenv returned.
    std::string saved = previous ? previous : "";
    WCHAR buffer[PATH_MAX];
    setenv("TMPDIR", folder.Path().c_str(), 1);
    DWORD length = GetTempPathW(PATH_MAX, buffer);
    EXPECT_EQ(std::u16string(buffer, length), U(folder.Path() + "/"));
    setenv("TMPDIR", (folder / "missing").c_str(), 1);
    length = GetTempPathW(PATH_MAX, buffer);
    // A TMPDIR that names no existing folder is passed over for /tmp.
    EXPECT_EQ(std::u16string(buffer, length), u"/tmp/");
    // A variable that was unset must become unset again, not empty.
    if (previous) {
        setenv("TMPDIR", saved.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }

    ULONGLONG available = 0, total = 0, free = 0;
    ASSERT_TRUE(GetDiskFreeSpaceExW(U(folder.Path()).c_str(), &available, &total, &free));
    EXPECT_GT(total, 0u);
    // Space open to the caller can be smaller than the free space, since a file system may reserve
    // blocks.
    EXPECT_LE(available, free);
    EXPECT_LE(free, total);
    EXPECT_FALSE(GetDiskFreeSpaceExW(U(folder / "missing").c_str(), &available, &total, &free));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}
