// Tests of opening documents and addresses: a stand-in xdg-open in a private
// folder at the front of PATH records the argument it was given.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>

#include "ScopedEnvironment.h"
#include "Shell/ShellExecute.h"
#include "Win/Errors.h"
#include "Win/CodePages.h"

namespace {

// Runs ShellExecuteExW against a shell script named xdg-open that sits in a fresh temporary folder
// placed first in PATH. The script writes its arguments to a file beside itself and ends with a
// chosen exit code, so a test can check both what was handed over and how the exit code is
// answered. Open makes the call in its waiting form, which lets a test read the recorded arguments
// as soon as it returns. The last test makes the call itself, because it needs the form that does
// not wait.
class ShellOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name into this array, so it must be writable and not a string
        // literal.
        char pattern[] = "/tmp/calvex-shell-XXXXXX";
        folder = mkdtemp(pattern);
        const char* original = std::getenv("PATH");
        path.emplace("PATH", folder + ":" + (original ? original : ""));
        InstallOpener(0);
    }
    void TearDown() override {
        path.reset();
        std::filesystem::remove_all(folder);
    }

    // The stand-in handler writes its arguments, one a line, and exits with the code.
    void InstallOpener(int exitCode) {
        const std::string script = folder + "/xdg-open";
        // Each run truncates the arguments file, so it holds the last call only. The temporary
        // stream closes at the end of this statement, before the script can be started; a script
        // still open for writing could fail to start.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments\"\nexit " << exitCode
                              << "\n";
        chmod(script.c_str(), 0755);
    }
    void RemoveOpener() { std::filesystem::remove(folder + "/xdg-open"); }

    std::string Arguments() const {
        std::ifstream file(folder + "/arguments");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // The script creates this file on every run, so its absence means the handler was not started
    // since SetUp.
    bool OpenerRan() const { return std::filesystem::exists(folder + "/arguments"); }

    std::string MakeFile(const std::string& name) const {
        const std::string path = folder + "/" + name;
        std::ofstream(path) << "x";
        return path;
    }

    BOOL Open(const std::u16string& file, const char16_t* verb = nullptr, const char16_t* parameters = nullptr) {
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof(info);
        // SEE_MASK_NOASYNC makes the call wait up to five seconds for the handler's exit code;
        // without it the arguments might not be written yet when the call returns.
        info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
        info.lpVerb = verb;
        info.lpFile = file.c_str();
        info.lpParameters = parameters;
        // "." counts as no directory: relative names are not prefixed and the child's folder is
        // not changed.
        info.lpDirectory = u".";
        info.nShow = 5;
        BOOL done = ShellExecuteExW(&info);
        answer = reinterpret_cast<std::intptr_t>(info.hInstApp);
        return done;
    }

    std::string folder;
    std::optional<CScopedEnvironment> path;
    std::intptr_t answer = 0;
};

} // namespace

TEST_F(ShellOpenTest, ExistingFileIsHandedOverVerbatimAsOneArgument) {
    // Characters a command interpreter would act on reach the handler unchanged.
    const std::string path = MakeFile("report; touch pwned $(id) 'x'.pdf");
    ASSERT_TRUE(Open(Win::Utf8ToUtf16(path)));
    EXPECT_GT(answer, 32);
    // The handler receives the path as realpath resolved it, so this comparison needs a temporary
    // folder without symbolic links in its path.
    EXPECT_EQ(Arguments(), path + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder + "/pwned"));
}

TEST_F(ShellOpenTest, ADocumentWithTheExecutePermissionIsOpenedNeverRun) {
    const std::string path = MakeFile("notes.txt");
    // The content starts with "#!/b" and not with the ELF signature, so the file counts as a
    // document despite its execute permission. Were it run, it would leave "pwned" beside itself.
    std::ofstream(path) << "#!/bin/sh\ntouch \"$(dirname \"$0\")/pwned\"\n";
    chmod(path.c_str(), 0755);
    ASSERT_TRUE(Open(Win::Utf8ToUtf16(path)));
    EXPECT_EQ(Arguments(), path + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder + "/pwned"));
}

TEST_F(ShellOpenTest, FolderAndBackslashPathsOpen) {
    MakeFile("a.txt");
    // Every slash becomes a backslash, the leading one too, so the path counts as absolute only
    // after ExistingPath has turned them back.
    std::u16string backslashed = Win::Utf8ToUtf16(folder) + u"\\a.txt";
    for (char16_t& c : backslashed) {
        if (c == u'/') {
            c = u'\\';
        }
    }
    ASSERT_TRUE(Open(backslashed));
    EXPECT_EQ(Arguments(), folder + "/a.txt\n");
    // The capital in "Open" also checks that verbs are compared without regard to case. A folder
    // is not a regular file, so it goes to the handler.
    ASSERT_TRUE(Open(Win::Utf8ToUtf16(folder), u"Open"));
    EXPECT_EQ(Arguments(), folder + "\n");
}

TEST_F(ShellOpenTest, AllowedAddressesPassUnchanged) {
    for (const char* address : {"https://example.org/a?b=1&c=2", "HTTP://example.org", "mailto:someone@example.org"}) {
        ASSERT_TRUE(Open(Win::Utf8ToUtf16(address))) << address;
        EXPECT_EQ(Arguments(), std::string(address) + "\n");
    }
}

TEST_F(ShellOpenTest, RefusedRequestsNeverStartTheHandler) {
    struct Case {
        std::u16string file;
        const char16_t* verb;
        const char16_t* parameters;
        DWORD error;
    };
    // The cases stop at different checks. An empty name has no scheme and resolves to no path. The
    // address with a line break fails on its control character before its scheme is looked up.
    // "printto" without parameters names no printer and fails before the file is looked at.
    // "--help" is refused because a document takes no parameters.
    const Case cases[] = {
            {Win::Utf8ToUtf16(folder) + u"/missing.pdf", nullptr, nullptr, ERROR_FILE_NOT_FOUND},
            {u"", nullptr, nullptr, ERROR_FILE_NOT_FOUND},
            {u"javascript:alert(1)", nullptr, nullptr, ERROR_NO_ASSOCIATION},
            {u"file:///etc/passwd", nullptr, nullptr, ERROR_NO_ASSOCIATION},
            {u"https://example.org/\nx", nullptr, nullptr, ERROR_INVALID_PARAMETER},
            {Win::Utf8ToUtf16(MakeFile("b.txt")), u"printto", nullptr, ERROR_NO_ASSOCIATION},
            {Win::Utf8ToUtf16(MakeFile("c.txt")), nullptr, u"--help", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Open(c.file, c.verb, c.parameters));
        EXPECT_EQ(GetLastError(), c.error);
        // Answers up to 32 mean failure by the Windows convention.
        EXPECT_LE(answer, 32);
    }
    EXPECT_FALSE(OpenerRan());
}

TEST_F(ShellOpenTest, HandlerFailuresAndMissingHandlerAreErrors) {
    const std::u16string file = Win::Utf8ToUtf16(MakeFile("d.pdf"));
    // Exit code 3 stands for the general case: a code other than 0 and 2 is answered as no
    // association.
    InstallOpener(3);
    EXPECT_FALSE(Open(file));
    EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
    EXPECT_EQ(answer, SE_ERR_NOASSOC);
    // Code 2 is answered as a missing file even though the file exists, since the handler's word
    // decides here.
    InstallOpener(2);
    EXPECT_FALSE(Open(file));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    RemoveOpener();
    // The fixture's PATH still lists the machine's own folders, where a real xdg-open might be
    // found. With only the emptied folder left, the start itself fails.
    setenv("PATH", folder.c_str(), 1);
    EXPECT_FALSE(Open(file));
    EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
}

TEST(ShellAddress, AllowedSchemes) {
    EXPECT_TRUE(Shell::IsAllowedAddress(u"https://x"));
    EXPECT_TRUE(Shell::IsAllowedAddress(u"MailTo:a@b"));
    // The colon at index 1 marks a drive, so the scheme is empty and matches no allowed one. In
    // "/tmp/a:b" the leading slash rules a scheme out.
    EXPECT_FALSE(Shell::IsAllowedAddress(u"C:\\x.pdf"));
    EXPECT_FALSE(Shell::IsAllowedAddress(u"ftp://x"));
    EXPECT_FALSE(Shell::IsAllowedAddress(u"/tmp/a:b"));
    EXPECT_FALSE(Shell::IsAllowedAddress(nullptr));
}

// With no viewer installed the handler names every program it tried on its
// standard error; the user sees one line that no program opened the document.
// The handler waits a moment before it fails, so that it ends after the call
// returned even on a busy machine (a handler that fails at once, before the
// call returns, is the call's own failure).
TEST_F(ShellOpenTest, AFailedOpenThatNoOneWaitedForIsOneLineOnStandardError) {
    const std::string script = folder + "/xdg-open";
    std::ofstream(script)
            << "#!/bin/sh\nsleep 0.5\nfor i in 1 2 3 4 5 6 7 8; do echo \"xdg-open: viewer$i: not found\" >&2; done\n"
            << "exit 3\n";
    chmod(script.c_str(), 0755);
    const std::string document = MakeFile("result.pdf");
    const std::string errors = folder + "/errors";
    std::fflush(stderr);
    // The line comes from a thread of this process, so the process's own descriptor is redirected,
    // and the old one is kept to put back.
    const int savedError = dup(STDERR_FILENO);
    const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(errorFile, STDERR_FILENO);
    close(errorFile);
    // fMask stays zero, so the call waits 0 ms and returns TRUE while the script sleeps. The
    // caller is then recorded as gone first, and the handler's exit code 3 triggers the line.
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    const std::u16string file = Win::Utf8ToUtf16(document);
    info.lpFile = file.c_str();
    info.lpDirectory = u".";
    EXPECT_TRUE(ShellExecuteExW(&info));
    // The handler ends after the call returned; its failure arrives when it does.
    std::string text;
    // Waits up to 100 times 50 ms, about 5 seconds, rereading the whole file each time. The line
    // break ends the message, so a half-written line does not stop the loop.
    for (int tries = 0; tries < 100 && text.find('\n') == std::string::npos; tries++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(errors);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::fflush(stderr);
    // Put back only after the wait, because the watching thread writes to whatever descriptor is
    // current when the handler ends.
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("no program opened " + document), std::string::npos) << text;
    // The script's eight "viewer" lines must be absent, as StartOpener sends the handler's
    // standard error to /dev/null.
    EXPECT_EQ(text.find("viewer"), std::string::npos) << text;
}
