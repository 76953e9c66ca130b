// Tests of files: creation modes, share modes between handles and processes,
// reading and writing, attributes, delete, move and copy.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "TestFolder.h"
#include "Win/Errors.h"
#include "Win/Files.h"

namespace {

// Exercises the Win32-style file functions against real files, checking both the result and the
// last error of each kind of refusal. Each test works in the fixture's own temporary folder,
// mostly through its Open helper, while WriteText and ReadText go around the tested layer to
// prepare and inspect contents. Several tests run a table of cases, and two bring in a second
// process or several threads to contend for one file. Paths pass through U, which widens byte by
// byte, so names have to be ASCII.
std::u16string U(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The temporary stream is closed at the end of the statement, so the text is in the file and no
// descriptor stays open when the caller goes on.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A file that cannot be opened also gives an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// GoogleTest builds a new fixture for each test, so file names can be reused between tests without
// meeting leftovers.
class FilesTest : public ::testing::Test {
protected:
    CTestFolder folder;

    // Creates the file when it is missing unless another creation mode is given, which lets the
    // sharing tests open a name without preparing it.
    HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD creation = OPEN_ALWAYS,
                DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
        return CreateFileW(U(folder / name).c_str(), access, share, nullptr, creation, attributes, nullptr);
    }
};

const DWORD R = GENERIC_READ, W = GENERIC_WRITE, RW = GENERIC_READ | GENERIC_WRITE;
const DWORD shareNone = 0, shareR = FILE_SHARE_READ, shareW = FILE_SHARE_WRITE,
            shareRW = FILE_SHARE_READ | FILE_SHARE_WRITE;

} // namespace

// Runs each creation mode with and without an existing file. The last error is checked on success
// too, because CREATE_ALWAYS and OPEN_ALWAYS report through it that the file was already there.
TEST_F(FilesTest, CreationModes) {
    struct Case {
        DWORD creation;
        bool existsBefore;
        bool opens;
        DWORD lastError;
        const char* contentAfter; // null: no file
    } cases[] = {
            {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
            {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
            {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
            {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
            {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
            {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
            {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
            {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
            {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
            {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        // The index is raised here, so the number in a failure message counts from 1: the case
        // using file0 is reported as 1.
        std::string name = "file" + std::to_string(index++);
        if (c.existsBefore) {
            WriteText(folder / name, "old");
        }
        HANDLE file = Open(name, RW, shareNone, c.creation);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << index;
        // Read before CloseHandle and the content checks, which could change the last error.
        EXPECT_EQ(GetLastError(), c.lastError) << index;
        if (file != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(file));
        }
        struct stat info;
        if (c.contentAfter) {
            EXPECT_EQ(ReadText(folder / name), c.contentAfter) << index;
        } else {
            EXPECT_NE(stat((folder / name).c_str(), &info), 0) << index;
        }
    }
    // A missing parent folder gives a different code from a missing file in an existing folder.
    EXPECT_EQ(Open("missing/file", RW, shareNone, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(CreateFileW(U(folder.Path()).c_str(), R, shareRW, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED); // a folder is no file
}

// Two handles can coexist only if each one's share mode admits the access the other asked for, so
// every case is decided in both directions. For example, W with shareR followed by R with shareR
// fails: the first admits readers, but the second does not admit the writer already there.
TEST_F(FilesTest, ShareModesBetweenHandles) {
    struct Case {
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    } cases[] = {
            {R, shareR, R, shareR, true},        {R, shareR, W, shareRW, false}, // the first refuses writers
            {R, shareRW, W, shareR, true}, // the second refuses writers, but the first only reads
            {R, shareRW, W, shareRW, true},      {W, shareR, R, shareRW, true},
            {W, shareR, R, shareR, false},  // the second refuses the first's writing
            {W, shareRW, W, shareW, true},  // the second refuses readers, and the first does not read
            {W, shareW, R, shareRW, false}, // the first refuses readers
            {RW, shareNone, R, shareRW, false},  {R, shareNone, R, shareRW, false},
            {0, shareNone, RW, shareNone, true}, // a handle without access refuses nothing
            {RW, shareRW, RW, shareRW, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        // A name of its own for each case keeps the handles of one case from affecting the next.
        std::string name = "shared" + std::to_string(index++);
        HANDLE first = Open(name, c.firstAccess, c.firstShare);
        ASSERT_NE(first, INVALID_HANDLE_VALUE) << index;
        HANDLE second = Open(name, c.secondAccess, c.secondShare);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens) << index;
        if (second == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << index;
        } else {
            CloseHandle(second);
        }
        CloseHandle(first);
        // Once the first is closed, its marks are gone.
        HANDLE again = Open(name, RW, shareNone);
        // Full access with no sharing would be refused if either earlier handle had left a mark
        // behind.
        EXPECT_NE(again, INVALID_HANDLE_VALUE) << index;
        CloseHandle(again);
    }
}

// The sharing check has to come before truncation: an open that is refused must not already have
// emptied the file.
TEST_F(FilesTest, RefusedReplaceKeepsTheData) {
    WriteText(folder / "locked", "precious");
    HANDLE holder = Open("locked", RW, shareR, OPEN_EXISTING);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open("locked", RW, shareNone, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // This one offers full sharing itself, so the refusal can only come from the holder, which
    // admits readers but no writers.
    EXPECT_EQ(Open("locked", W, shareRW, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadText(folder / "locked"), "precious");
    // The holder did not grant FILE_SHARE_DELETE, so deletion is refused as well.
    EXPECT_FALSE(DeleteFileW(U(folder / "locked").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(holder);
    // With FILE_SHARE_DELETE granted, the file can be deleted while this handle is still open.
    HANDLE deletable = Open("locked", R, shareRW | FILE_SHARE_DELETE, OPEN_EXISTING);
    EXPECT_TRUE(DeleteFileW(U(folder / "locked").c_str()));
    CloseHandle(deletable);
}

// The two pipes put the steps in order: the child opens and sends "o", the parent tries and sends
// "g", the child closes and sends "c", and the parent tries again. The first try must be refused
// and the second admitted.
TEST_F(FilesTest, ShareModesBetweenProcesses) {
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    std::string path = folder / "between";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HANDLE file =
                CreateFileW(U(path).c_str(), RW, shareNone, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        char signal = file != INVALID_HANDLE_VALUE ? 'o' : 'x';
        ssize_t ignored = write(toParent[1], &signal, 1);
        ignored = read(toChild[0], &signal, 1); // wait until the parent has tried
        CloseHandle(file);
        signal = 'c';
        ignored = write(toParent[1], &signal, 1);
        (void)ignored;
        // Leaves without running destructors, as the child's copy of the fixture would otherwise
        // delete the folder the parent is still using.
        _exit(0);
    }
    char signal = 0;
    ASSERT_EQ(read(toParent[0], &signal, 1), 1);
    ASSERT_EQ(signal, 'o');
    HANDLE refused = CreateFileW(U(path).c_str(), R, shareRW, nullptr, OPEN_EXISTING, 0, nullptr);
    // Saved at once, since the calls that follow may change the last error before it is compared.
    DWORD error = GetLastError();
    ASSERT_EQ(write(toChild[1], "g", 1), 1);
    ASSERT_EQ(read(toParent[0], &signal, 1), 1);
    HANDLE admitted = CreateFileW(U(path).c_str(), R, shareRW, nullptr, OPEN_EXISTING, 0, nullptr);
    int status;
    // The child is reaped before the outcomes are checked.
    waitpid(child, &status, 0);
    EXPECT_EQ(refused, INVALID_HANDLE_VALUE);
    EXPECT_EQ(error, ERROR_SHARING_VIOLATION);
    EXPECT_NE(admitted, INVALID_HANDLE_VALUE);
    CloseHandle(admitted);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) {
        close(fd);
    }
}

TEST_F(FilesTest, ReadWriteSeekAndLength) {
    HANDLE file = Open("data", RW, shareNone, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "hello world", 11, &done, nullptr));
    EXPECT_EQ(done, 11u);
    LONGLONG position = -1;
    struct Seek {
        LONGLONG distance;
        DWORD origin;
        LONGLONG expected;
    } seeks[] = {{0, FILE_BEGIN, 0}, {6, FILE_CURRENT, 6}, {-5, FILE_END, 6}, {-2, FILE_CURRENT, 4}};
    for (const Seek& s : seeks) {
        ASSERT_TRUE(SetFilePointerEx(file, s.distance, &position, s.origin));
        EXPECT_EQ(position, s.expected);
    }
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(file, buffer, 16, &done, nullptr));
    // Sixteen bytes are asked for from position 4, and 11 - 4 = 7 are left; a short read at the
    // end counts as success.
    EXPECT_EQ(done, 7u); // to the end of the file
    EXPECT_EQ(std::string(buffer, done), "o world");
    EXPECT_FALSE(SetFilePointerEx(file, -1, &position, FILE_BEGIN));
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);

    // Above 4,294,967,296, so a size cut to 32 bits somewhere would come back as 705,032,704.
    const LONGLONG beyondFourGigabytes = 5'000'000'000LL;
    ASSERT_TRUE(SetFilePointerEx(file, beyondFourGigabytes, &position, FILE_BEGIN));
    // Moving the pointer past the end does not change the size; this call sets the end at the
    // current position.
    ASSERT_TRUE(SetEndOfFile(file));
    LONGLONG size = 0;
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size, beyondFourGigabytes);
    // The same pair of calls also shortens the file, leaving the first five bytes, "hello".
    ASSERT_TRUE(SetFilePointerEx(file, 5, &position, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file));
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size, 5);
    EXPECT_TRUE(FlushFileBuffers(file));
    CloseHandle(file);
    EXPECT_EQ(ReadText(folder / "data"), "hello");

    HANDLE reader = Open("data", R, shareRW, OPEN_EXISTING);
    // The access asked for at opening limits the handle, even though the file itself could be
    // written.
    EXPECT_FALSE(WriteFile(reader, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(SetEndOfFile(reader));
    CloseHandle(reader);
    HANDLE writer = Open("data", W, shareRW, OPEN_EXISTING);
    EXPECT_FALSE(ReadFile(writer, buffer, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(writer);
    // Nothing was opened in between, so the stale handle has to be recognized as closed.
    EXPECT_FALSE(CloseHandle(writer));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Linux provides /dev/full as a device on which every write fails for lack of space, which tests
// the error path without filling a disk.
TEST_F(FilesTest, WriteToAFullDeviceFails) {
    HANDLE full = CreateFileW(u"/dev/full", GENERIC_WRITE, shareRW, nullptr, OPEN_EXISTING, 0, nullptr);
    if (full == INVALID_HANDLE_VALUE) {
        GTEST_SKIP() << "no /dev/full";
    }
    // Starts at 1 so that the later check for 0 shows that WriteFile reset the count on failure.
    DWORD done = 1;
    EXPECT_FALSE(WriteFile(full, "abc", 3, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(done, 0u);
    CloseHandle(full);
}

TEST_F(FilesTest, AttributesLiveInTheModeAndTheAttributeWord) {
    HANDLE file = Open(".dotted", RW, shareNone, CREATE_NEW);
    CloseHandle(file);
    EXPECT_EQ(GetFileAttributesW(U(folder / ".dotted").c_str()), FILE_ATTRIBUTE_NORMAL); // a dot hides nothing
    EXPECT_EQ(GetFileAttributesW(U(folder.Path()).c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(U(folder / "none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // Where the file system cannot store the attribute, the one accepted error is checked and the
    // rest of the test is skipped.
    if (!SetFileAttributesW(U(folder / ".dotted").c_str(), FILE_ATTRIBUTE_HIDDEN)) {
        EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
        GTEST_SKIP() << "the file system keeps no extended attributes";
    }
    EXPECT_EQ(GetFileAttributesW(U(folder / ".dotted").c_str()), FILE_ATTRIBUTE_HIDDEN);

    // Replacing a hidden file needs the hidden attribute asked for.
    EXPECT_EQ(Open(".dotted", W, shareNone, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // FILE_ATTRIBUTE_NORMAL has no effect beside another attribute: the file reads back as hidden
    // alone.
    file = Open(".dotted", W, shareNone, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(GetFileAttributesW(U(folder / ".dotted").c_str()), FILE_ATTRIBUTE_HIDDEN);

    // Read-only restricts later opens, not the handle that creates the file, so a program can fill
    // a file it creates as read-only.
    file = Open("created", W, shareNone, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done;
    EXPECT_TRUE(WriteFile(file, "x", 1, &done, nullptr)); // the creating handle still writes
    CloseHandle(file);
    EXPECT_EQ(GetFileAttributesW(U(folder / "created").c_str()), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Open("created", W, shareRW, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileW(U(folder / "created").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The read-only attribute also blocks deletion, so it has to be cleared before the last
    // DeleteFileW can succeed.
    EXPECT_TRUE(SetFileAttributesW(U(folder / "created").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(U(folder / "created").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFileW(U(folder / "created").c_str()));
}

// The steps build on each other: the replacing move takes "a" away and leaves its text in "b",
// which is then the source of the copies.
TEST_F(FilesTest, MoveAndCopy) {
    WriteText(folder / "a", "first");
    WriteText(folder / "b", "second");
    EXPECT_FALSE(MoveFileW(U(folder / "a").c_str(), U(folder / "b").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileExW(U(folder / "a").c_str(), U(folder / "b").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadText(folder / "b"), "first");
    // The source went away with the move above, so this fails on the missing "a", not on the
    // target.
    EXPECT_FALSE(MoveFileW(U(folder / "a").c_str(), U(folder / "c").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // Either outcome is accepted, because the later check compares the copy's attributes with
    // those of the source instead of a fixed value.
    ASSERT_TRUE(SetFileAttributesW(U(folder / "b").c_str(), FILE_ATTRIBUTE_HIDDEN) ||
                GetLastError() == ERROR_NOT_SUPPORTED);
    // TRUE refuses an existing target: the first copy creates the file, and the same call below
    // then fails.
    EXPECT_TRUE(CopyFileW(U(folder / "b").c_str(), U(folder / "copy").c_str(), TRUE));
    EXPECT_EQ(ReadText(folder / "copy"), "first");
    EXPECT_EQ(GetFileAttributesW(U(folder / "copy").c_str()), GetFileAttributesW(U(folder / "b").c_str()));
    EXPECT_FALSE(CopyFileW(U(folder / "b").c_str(), U(folder / "copy").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    // Replacing is allowed here, yet copying a file onto itself is refused; the copies from "b"
    // further down show that its text survived.
    EXPECT_FALSE(CopyFileW(U(folder / "b").c_str(), U(folder / "b").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(CopyFileW(U(folder / "b").c_str(), U(folder / "no/such").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // A target held by a handle that refuses writers stays as it is.
    WriteText(folder / "held", "kept");
    HANDLE holder = Open("held", R, shareR, OPEN_EXISTING);
    EXPECT_FALSE(CopyFileW(U(folder / "b").c_str(), U(folder / "held").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(holder);
    EXPECT_EQ(ReadText(folder / "held"), "kept");
    EXPECT_TRUE(CopyFileW(U(folder / "b").c_str(), U(folder / "held").c_str(), FALSE));
    EXPECT_EQ(ReadText(folder / "held"), "first");

    // Backslashes separate folders too.
    std::string withBackslashes = folder.Path() + "\\held";
    // If the backslash were taken as part of a name, the path would point to an entry beside the
    // test folder and would not be found.
    EXPECT_NE(GetFileAttributesW(U(withBackslashes).c_str()), INVALID_FILE_ATTRIBUTES);
}

// Eight threads make 40 attempts each, 320 in all, to open one file without sharing. The counter
// of holders shows whether two of them were ever inside together.
TEST_F(FilesTest, ThreadsOpeningAtOnceNeverShareAnExclusiveFile) {
    const int threadCount = 8, opensPerThread = 40;
    std::atomic<int> holders{0}, overlaps{0}, admitted{0};
    std::atomic<bool> start{false};
    std::string path = folder / "contended";
    auto work = [&] {
        // Waiting for the flag makes the threads begin together, so that their opens really
        // collide.
        while (!start.load()) {
            std::this_thread::yield();
        }
        for (int i = 0; i < opensPerThread; i++) {
            HANDLE file = CreateFileW(U(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            // Being refused is an expected outcome here, and the attempt is not repeated.
            if (file == INVALID_HANDLE_VALUE) {
                continue;
            }
            // fetch_add returns the count before the addition, so anything but 0 means another
            // thread holds the file as well.
            if (holders.fetch_add(1) != 0) {
                overlaps++;
            }
            admitted++;
            // The count must drop before the handle is closed; in the other order a thread
            // admitted right after the close could see the old count and report a false overlap.
            holders.fetch_sub(1);
            CloseHandle(file);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; i++) {
        threads.emplace_back(work);
    }
    start = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(overlaps.load(), 0);
    // Without at least one successful open, the absence of overlaps would prove nothing.
    EXPECT_GT(admitted.load(), 0);
}
