/*
 * Writes through the global trace log or a local CFileLog and reads the UTF-16 file back, so most
 * expectations are about what is on disk. The fixture tests share the global log, which is opened
 * in a fresh temporary folder for each test, while the others build their own CFileLog. The last
 * tests fork a child that holds the same file, and a pipe makes sure that the parent tries to open
 * it only after the child has it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "SharedToolset/FileLog.h"
#include "ToolsetTestSupport.h"
#include "Win/Files.h"

using OxObj::CUnicodeString;
using ToolsetTest::CTempFolder;
using ToolsetTest::CTraceLogTest;
using ToolsetTest::ReadBytes;
using ToolsetTest::ReadLogText;

namespace {

std::u16string Utf16(const std::string& text) { return std::u16string(CUnicodeString::FromUtf8(text).View()); }

std::u16string LineNumber(int line) { return Utf16(std::to_string(line)); }

// Hands back in line the number that the trace will log. It is computed as __LINE__ + 1 directly
// above the trace, so the two statements must stay adjacent: a line put between them makes the
// expected text wrong.
void TracedLeaf(bool fail, int& line) {
    line = __LINE__ + 1;
    CScopeTrace trace(u"CSample::Leaf", __FILE__, __LINE__);
    if (fail) {
        // Leaving here skips MarkSuccess, so the scope ends unmarked and the log gets FAILED in
        // place of OK.
        OxObj::ThrowUserException();
    }
    trace.MarkSuccess();
}

} // namespace

using FileLogTest = CTraceLogTest;

TEST_F(FileLogTest, ScopeTrace_NestedScopesAreIndentedAndAFailureIsMarked) {
    int outerLine = 0;
    int okLeafLine = 0;
    int failedLeafLine = 0;
    {
        // Has to stay on the line directly above the trace, as in TracedLeaf.
        outerLine = __LINE__ + 1;
        CScopeTrace outer(u"CSample::Outer", __FILE__, __LINE__);
        TracedLeaf(false, okLeafLine);
        try {
            TracedLeaf(true, failedLeafLine);
        } catch (OxObj::CUserException* cancel) {
            // The library throws exceptions as pointers, so a handler that swallows one must
            // delete it.
            cancel->Delete();
        }
        outer.MarkSuccess();
    }
    // The indent is shared by all scopes. Both the successful and the failed leaf must give their
    // tab back, or every later line would be shifted.
    EXPECT_TRUE(GetTraceIndent().IsEmpty());
    std::u16string expected = u"START : CSample::Outer : FileLogTests.cpp (" + LineNumber(outerLine) + u").\r\n" +
                              u"\tSTART : CSample::Leaf : FileLogTests.cpp (" + LineNumber(okLeafLine) + u").\r\n" +
                              u"\tOK : CSample::Leaf.\r\n" + u"\tSTART : CSample::Leaf : FileLogTests.cpp (" +
                              LineNumber(failedLeafLine) + u").\r\n" + u"\tFAILED : CSample::Leaf.\r\n" +
                              u"OK : CSample::Outer.\r\n";
    std::u16string text = LogText();
    // Searched for rather than compared whole, because the log begins with its header.
    EXPECT_NE(text.find(expected), std::u16string::npos) << CUnicodeString(text).ToUtf8();
}

TEST_F(FileLogTest, Open_NewFileHasMarkHeaderAndHiddenAttribute) {
    std::string bytes = ReadBytes(logPath);
    ASSERT_GE(bytes.size(), 2u);
    // FF FE is the UTF-16 little-endian byte-order mark. LogText leaves it out, so it is checked
    // on the raw bytes.
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    std::u16string text = LogText();
    // rfind with position 0 can match only at the very start, which makes this a starts-with
    // check.
    EXPECT_EQ(text.rfind(u"\r\n\r\n\r\nStarted at : ", 0), 0u);
    EXPECT_NE(text.find(u". Application = "), std::u16string::npos);
    EXPECT_NE(text.find(u", module = "), std::u16string::npos);
    DWORD attributes = GetFileAttributesW(logPath.Ptr());
    // INVALID_FILE_ATTRIBUTES has all its bits set, so without this assertion the hidden check
    // below would pass for a file that does not exist.
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(FileLogTest, Open_ExistingLogGetsOnlyAnotherHeader) {
    GetTraceLog().Print(CUnicodeString(u"first run\r\n"));
    CloseTraceLog();
    OpenTraceLog(logPath);
    ASSERT_TRUE(IsTraceLogOpen());
    std::string bytes = ReadBytes(logPath);
    // The search starts behind the opening mark, so it would find a second one written when the
    // log was reopened.
    EXPECT_EQ(bytes.find("\xFF\xFE", 2), std::string::npos);
    std::u16string text = LogText();
    size_t closed = text.find(u"first run\r\nClosed at : ");
    ASSERT_NE(closed, std::u16string::npos);
    // Searching from the closing line proves the order: the second header follows the end of the
    // first run.
    EXPECT_NE(text.find(u"\r\n\r\n\r\nStarted at : ", closed), std::u16string::npos);
}

TEST_F(FileLogTest, Print_KeepsPercentSignsAndPrintfFormats) {
    // Print takes its text literally, so %s stays although there is no argument for it. Only
    // Printf formats.
    GetTraceLog().Print(CUnicodeString(u"100% done %s\r\n"));
    GetTraceLog().Printf(u"%s has %d pages\r\n", u"Report", 12);
    std::u16string text = LogText();
    EXPECT_NE(text.find(u"100% done %s\r\n"), std::u16string::npos);
    EXPECT_NE(text.find(u"Report has 12 pages\r\n"), std::u16string::npos);
}

TEST(FileLogClosedTest, WritesToAClosedLogAreDropped) {
    CFileLog log;
    EXPECT_FALSE(log.IsOpen());
    // Print and Close have no expectation of their own here: they pass by returning without an
    // exception.
    log.Print(CUnicodeString(u"nothing\r\n"));
    log.Close();
    EXPECT_TRUE(ToolsetTest::RaisesInternalError([] { CFileLog badLimit(0); }));
}

TEST(FileLogSizeTest, LongLogIsCutBackToItsHeader) {
    CTempFolder folder;
    CUnicodeString path = folder.File("Limited.log");
    const long long limit = 4000;
    CFileLog log(limit);
    log.Open(path, true, true);
    ASSERT_TRUE(log.IsOpen());
    for (int i = 0; i < 100; i++) {
        log.Printf(u"line %d of the limited log\r\n", i);
    }
    // Read before Close, so the measured size is what the printed lines left, without a closing
    // line.
    std::string bytes = ReadBytes(path);
    log.Close();
    EXPECT_LE(static_cast<long long>(bytes.size()), limit);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    std::u16string text = ReadLogText(path);
    EXPECT_EQ(text.rfind(u"\r\n\r\n\r\nStarted at : ", 0), 0u);
    EXPECT_NE(text.find(u"Trancated at "), std::u16string::npos);
    // The oldest lines go with the cut, while the mark and the header stay at the start.
    EXPECT_EQ(text.find(u"line 0 of"), std::u16string::npos);
}

TEST(TraceLogPathTest, NamedAfterTheModuleWithItsExtension) {
    CUnicodeString path = GetTraceLogPath(nullptr, true);
    CUnicodeString exe = OxObj::FileSystem::GetNameExt(OxObj::FileSystem::GetEXEFileName());
    // The extension is added to the full module name and does not replace the old one: a.exe would
    // give a.exe.log.
    EXPECT_EQ(std::u16string(OxObj::FileSystem::GetNameExt(path).View()), std::u16string((exe + u".log").View()));
}

// Two processes and one log file: while one holds it, the other moves on to
// the numbered sibling; a brief hold is waited out and both runs land in the
// same file.
namespace {

// Runs a second process that holds the log. Start returns once the child has reported that its
// lines are written, and Finish must follow to release the child, collect its exit status and
// close the pipes. One byte travels each way: through opened from the child, through release back
// to it.
struct CChildLog {
    pid_t pid = -1;
    int opened[2] = {-1, -1};
    int release[2] = {-1, -1};

    // The child opens the log, writes lines, reports, waits for the word
    // (or holdMs) and closes.
    void Start(const CUnicodeString& path, int lines, int holdMs) {
        // Both pipes must exist before the fork, so that the two processes inherit the same ends.
        ASSERT_EQ(pipe(opened), 0);
        ASSERT_EQ(pipe(release), 0);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            CFileLog log;
            log.Open(path, false, true);
            for (int i = 0; i < lines; i++) {
                log.Printf(u"child line %d\r\n", i);
            }
            // Sent only after the lines are printed, so the parent cannot reach its own open
            // before the child has the file.
            char ok = log.IsOpen() ? '1' : '0';
            (void)!write(opened[1], &ok, 1);
            // A child with a time limit lets go by itself. A parent that is waiting inside Open
            // needs this, as it cannot call Finish until Open returns.
            if (holdMs > 0) {
                usleep(static_cast<useconds_t>(holdMs) * 1000);
            } else {
                char word;
                (void)!read(release[0], &word, 1);
            }
            log.Close();
            // _exit ends the child without the exit handlers and static destructors copied from
            // the parent, and without running the remaining tests a second time.
            _exit(0);
        }
        char ok = 0;
        ASSERT_EQ(read(opened[0], &ok, 1), 1);
        ASSERT_EQ(ok, '1');
    }

    void Finish() {
        // A child with a time limit never reads this byte. The write still succeeds, because the
        // parent keeps its own copy of the read end open until the loop below.
        char word = 'x';
        (void)!write(release[1], &word, 1);
        int status = 0;
        waitpid(pid, &status, 0);
        for (int fd : {opened[0], opened[1], release[0], release[1]}) {
            close(fd);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
};

} // namespace

TEST(FileLogProcessesTest, LogHeldByAnotherProcessGoesToNumberedSibling) {
    CTempFolder folder;
    CUnicodeString path = folder.File("Shared.log");
    CChildLog child;
    // With holdMs 0 the child keeps the file until Finish, so waiting cannot help and the parent
    // has to take another name.
    child.Start(path, 3, 0);
    CFileLog log;
    log.Open(path, false, true);
    ASSERT_TRUE(log.IsOpen());
    EXPECT_EQ(std::u16string(OxObj::FileSystem::GetNameExt(log.GetPath()).View()), u"Shared(1).log");
    log.Print(CUnicodeString(u"parent line\r\n"));
    log.Close();
    // Comes after the parent's log is closed, so the child held the file for the parent's whole
    // run.
    child.Finish();
    std::u16string childText = ReadLogText(path);
    for (int i = 0; i < 3; i++) {
        EXPECT_NE(childText.find(u"child line " + LineNumber(i) + u"\r\n"), std::u16string::npos);
    }
    EXPECT_NE(ReadLogText(folder.File("Shared(1).log")).find(u"parent line\r\n"), std::u16string::npos);
}

TEST(FileLogProcessesTest, BriefHoldIsWaitedOutAndNoLineIsLost) {
    CTempFolder folder;
    CUnicodeString path = folder.File("Shared.log");
    CChildLog child;
    // The child keeps the file for 250 ms after its report, short enough for the parent's Open to
    // wait out.
    child.Start(path, 50, 250);
    CFileLog log;
    log.Open(path, false, true);
    ASSERT_TRUE(log.IsOpen());
    // An unchanged path shows that Open waited and did not move on to a numbered name.
    EXPECT_EQ(std::u16string(log.GetPath().View()), std::u16string(path.View()));
    for (int i = 0; i < 50; i++) {
        log.Printf(u"parent line %d\r\n", i);
    }
    log.Close();
    child.Finish();
    std::u16string text = ReadLogText(path);
    for (int i = 0; i < 50; i++) {
        EXPECT_NE(text.find(u"child line " + LineNumber(i) + u"\r\n"), std::u16string::npos) << i;
        EXPECT_NE(text.find(u"parent line " + LineNumber(i) + u"\r\n"), std::u16string::npos) << i;
    }
    // The parent gets the file only after the child has closed it, so the two runs follow each
    // other and do not mix.
    EXPECT_LT(text.find(u"child line 49"), text.find(u"parent line 0"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/Shared(1).log"));
}
