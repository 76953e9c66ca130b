/*
 * Checks PDF joining, page turning, password questions and print jobs by running them on files in
 * a test folder and reading the written PDF files back. The fixture writes a two-page and a
 * one-page PDF before each of its tests, and afterwards puts the process-wide printer settings
 * back and expects no toolkit document to be left open. Password questions go to a scripted prompt
 * that is installed for one scope. Raised errors are caught and turned into plain strings to
 * compare. Some tests play the printer themselves and send its events to the holder by hand;
 * others let the print processor do a whole job.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport/AppTestSupport.h"
#include "TestFolder.h"
#include "Options/Settings/CreatePdfOptions.h"
#include "Runs/PrintProcessor/FilePasswords.h"
#include "Runs/PrintProcessor/MergeHolder.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"
#include "OxObj/Setup.h"
#include "Runs/PrintProcessor/PasswordPrompt.h"
#include "PdfTestFiles.h"
#include "Runs/PrintProcessor/PrintProcessor.h"
#include "Runs/PrintProcessor/PrinterHolder.h"
#include "Printer/VirtualPrinter.h"
#include "Base/Application/StartupMessages.h"
#include "FileSizeLimit.h"
#include "Win/ModuleFiles.h"
#include "Win/CodePages.h"
#include "Runs/PrintProcessor/XChangeSDK.h"

using namespace PdfTestFiles;
using OxObj::CString;
using OxObj::CUnicodeString;

namespace {

CUnicodeString U(const std::string& text) { return CUnicodeString::FromUtf8(text); }

// Answers the password questions from a script; an exhausted script cancels.
class CScriptedPrompt : public IPasswordPrompt {
public:
    // The prompt in force is replaced while this object lives and put back by the destructor, so
    // nested prompts must end in the reverse order of their creation.
    CScriptedPrompt() { previous = SetPasswordPrompt(this); }
    ~CScriptedPrompt() { SetPasswordPrompt(previous); }
    CUnicodeString AskPassword(HWND, const CUnicodeString& fileName, bool permissionsForm) override {
        // The question is recorded before the script is looked at, so a question that ends in a
        // cancel is counted in asked too.
        asked.push_back(fileName.ToUtf8());
        permissionForms += permissionsForm ? 1 : 0;
        if (answers.empty()) {
            return {};
        }
        const std::string answer = answers.front();
        answers.pop_front();
        return U(answer);
    }
    std::deque<std::string> answers;
    std::vector<std::string> asked;
    int permissionForms = 0;

private:
    IPasswordPrompt* previous;
};

// Writes source protected with the passwords.
void Protect(const std::string& source, const std::string& target, const std::string& open,
             const std::string& owner = {}) {
    // Append keeps its default here, so the target is made from the source alone and takes the
    // passwords of the request. An empty owner password leaves just the open password set.
    CPrintRequest request;
    request.SourceName = U(source);
    request.OutputPath = U(target);
    request.OpenPassword = open.c_str();
    request.PermissionsPassword = owner.c_str();
    CUnicodeString error;
    // A failed ASSERT leaves this helper only. The test that called it goes on and fails later on
    // the file that was not written.
    ASSERT_TRUE(JoinPdfIntoTarget(request, error)) << error.ToUtf8();
}

// The fixture of the tests that work on files: two.pdf and one.pdf are written anew for each test,
// so a test may change or replace them freely.
class PrintTasks : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        OxObj::LoadModule(U(Win::GetProgramFolder() + "/" + Win::ModuleFileName("Engine")));
    }
    void SetUp() override {
        WritePdf(folder / "two.pdf", {"Alpha page", "Beta page"});
        WritePdf(folder / "one.pdf", {"Gamma page"});
    }
    void TearDown() override {
        // The tool path and the wait limit are static settings that outlive a test, so they are
        // set back here even for tests that never touched them.
        Printer::SetToolSearchPath("");
        CPrinterHolder::SetWaitLimit(0);
        // Every document a call opened must be closed again by now, on its failure paths as well.
        // A leak shows up in the test that caused it.
        EXPECT_EQ(PdfToolkit::LiveDocumentCount(), 0);
    }
    std::string WriteText(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before the path is handed out.
        std::ofstream(folder / name) << text;
        return folder / name;
    }
    CTestFolder folder;
};

// The error a call raised: its name and parameters; empty name when none.
struct CRaised {
    std::string Name, P0, P1;
};
// Runs the call and reports a check exception as strings. Exceptions of other types are not caught
// here and fail the test.
template <class F>
CRaised Raised(F call) {
    try {
        call();
    } catch (OxObj::CCheckException* exception) {
        // The name and parameters are copied out first, because the exception is caught by pointer
        // and is gone after Delete.
        CRaised raised{CUnicodeString(exception->GetError().GetName()).ToUtf8(), exception->GetParameter(0).ToUtf8(),
                       exception->GetParameter(1).ToUtf8()};
        exception->Delete();
        return raised;
    }
    return {};
}

} // namespace

// The upper half of a code leads to the error family and the whole code to the message. 0x82082711
// is listed and gives the DPro error, while 0x820801F4 has the same upper half but is not listed,
// so it falls back to the PXC error with the unknown message.
TEST(ToolkitResults, FailuresBecomeTheirFamilysErrorWithMessageAndCode) {
    struct {
        std::uint32_t code;
        const char* error;
        const char* message;
    } const cases[] = {
            {0x820F27AD, "ERR_CV_SDK_TITLE_PS", "MSG_CV_SDK_PS_ERR_DocEncrypted"},
            {0x820F27AA, "ERR_CV_SDK_TITLE_PS", "MSG_CV_SDK_PS_ERR_WrongPassword"},
            {0x82082711, "ERR_CV_SDK_TITLE_DPro", "MSG_CV_SDK_DPro_Err_WrongPageNumber"},
            {0xC20801F4, "ERR_CV_SDK_TITLE_DPro", "MSG_CV_SDK_DPro_ERR_USER_BREAK"},
            {0x820801F4, "ERR_CV_SDK_TITLE_PXC", "MSG_CV_SDK_UNKNOWN_ERROR"}, // only listed under 0xC208
            {0x80004005, "ERR_CV_SDK_TITLE_PXC", "MSG_CV_SDK_UNKNOWN_ERROR"},
            {0x82040001, "ERR_CV_SDK_TITLE_PXC", "MSG_CV_SDK_PXC_ERR_INV_ARG"},
            {0x820F27B8, "ERR_CV_SDK_TITLE_PS", "MSG_CV_SDK_PS_ERR_InvalidStreamOffset"},
    };
    for (const auto& row : cases) {
        const auto code = static_cast<PXCPResult>(row.code);
        EXPECT_EQ(CUnicodeString(XChangeMessageName(code)).ToUtf8(), row.message);
        const CRaised raised = Raised([&] { CheckXChangeResult(code); });
        EXPECT_EQ(raised.Name, row.error) << std::hex << row.code;
        // The second parameter is the code written in base 16 from its unsigned value, so a code
        // with the top bit set does not come out as a negative number.
        EXPECT_EQ(raised.P1, OxObj::UnicodeStr(static_cast<unsigned>(row.code), 16).ToUtf8());
        EXPECT_FALSE(raised.P0.empty());
    }
    // Results that are no failure come back unchanged, so a caller can check a call and use its
    // positive result in one expression.
    EXPECT_EQ(CheckXChangeResult(0), 0);
    EXPECT_EQ(CheckXChangeResult(7), 7);
}

TEST(ToolkitResults, PermissionMasksAndQuarterTurns) {
    // The argument holds what is forbidden and the result what stays allowed. With nothing
    // forbidden the mask is 0xF3C; flag 0x2 takes away 0x100 and leaves 0xE3C, and the other three
    // flags together leave just that 0x100.
    EXPECT_EQ(PermissionMask(0), 0xF3Cu);
    EXPECT_EQ(PermissionMask(0x1 | 0x4 | 0x8), 0x100u);
    EXPECT_EQ(PermissionMask(0xF), 0u);
    EXPECT_EQ(PermissionMask(0x2), 0xE3Cu);
    // Document assembly is forbidden with editing only, as the printer's road does it.
    EXPECT_EQ(PermissionMask(0x4 | 0x8) & 0x400u, 0x400u);
    EXPECT_EQ(PermissionMask(0x1) & 0x400u, 0u);
    // A turn adds or takes 90 degrees and brings the result into 0 to 270. So 450 clockwise is
    // 540, which becomes 180, and 0 anticlockwise is -90, which becomes 270.
    struct {
        int angle;
        bool clockwise;
        int turned;
    } const turns[] = {{0, true, 90},  {270, true, 0}, {0, false, 270},
                       {90, false, 0}, {-90, true, 0}, {450, true, 180}};
    for (const auto& row : turns) {
        EXPECT_EQ(QuarterTurn(row.angle, row.clockwise), row.turned) << row.angle;
    }
}

TEST_F(PrintTasks, APageTurnsInPlaceAndABadPageLeavesTheFileAlone) {
    const std::string file = folder / "two.pdf";
    EXPECT_TRUE(RotatePdfPageInPlace(U(file), CString(), 1, true));
    EXPECT_TRUE(RotatePdfPageInPlace(U(file), CString(), 0, false));
    // Pages are counted from 0: the second page was turned clockwise to 90 and the first
    // anticlockwise to 270, each call leaving the other page as it was.
    EXPECT_EQ(Rotations(file), (std::vector<int>{270, 90}));
    EXPECT_TRUE(PassesCheck(file));
    EXPECT_FALSE(RotatePdfPageInPlace(U(file), CString(), 2, true)); // the page count itself
    EXPECT_FALSE(RotatePdfPageInPlace(U(folder / "missing.pdf"), CString(), 0, true));
    // The two refused calls above must not have written anything, so the angles are still those of
    // the successful turns.
    EXPECT_EQ(Rotations(file), (std::vector<int>{270, 90}));
}

TEST_F(PrintTasks, AProtectedFileTurnsWithItsPasswordAndStaysProtected) {
    Protect(folder / "two.pdf", folder / "locked.pdf", "pw");
    // A wrong password makes the call return false, with no question to the user.
    EXPECT_FALSE(RotatePdfPageInPlace(U(folder / "locked.pdf"), "wrong", 0, true));
    EXPECT_TRUE(RotatePdfPageInPlace(U(folder / "locked.pdf"), "pw", 0, true));
    EXPECT_TRUE(RequiresPassword(folder / "locked.pdf"));
    // The file is written back under the same password: it still needs one, and "pw" still opens
    // it.
    EXPECT_EQ(Rotations(folder / "locked.pdf", "pw"), (std::vector<int>{90, 0}));
}

TEST_F(PrintTasks, JoiningMakesANewTargetWithTheRequestsSecurity) {
    CPrintRequest request;
    request.SourceName = U(folder / "two.pdf");
    request.OutputPath = U(folder / "new.pdf");
    request.OpenPassword = "open";
    request.PermissionsPassword = "perm";
    // Just these two rights are taken away. The checks below also look at extracting and form
    // filling, which must stay allowed because their flags are not set.
    request.Flags = PR_PreventEditing | PR_PreventPrinting;
    CUnicodeString error;
    ASSERT_TRUE(JoinPdfIntoTarget(request, error)) << error.ToUtf8();
    const std::string out = folder / "new.pdf";
    EXPECT_TRUE(RequiresPassword(out));
    const std::string shown = ShowEncryption(out, "open");
    EXPECT_NE(shown.find("print low resolution: not allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("modify other: not allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("extract for any purpose: allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("modify forms: allowed"), std::string::npos) << shown;
    EXPECT_EQ(InfoField(out, "Pages", "open"), "2");
}

TEST_F(PrintTasks, AnAppendFollowsTheTargetsPagesAndAppendOffStartsEmpty) {
    CPrintRequest request;
    request.SourceName = U(folder / "one.pdf");
    request.OutputPath = U(folder / "two.pdf");
    request.Append = true;
    CUnicodeString error;
    ASSERT_TRUE(JoinPdfIntoTarget(request, error)) << error.ToUtf8();
    std::string text = TextOf(folder / "two.pdf");
    EXPECT_LT(text.find("Beta"), text.find("Gamma"));
    // The two pages of the target and the one page of the source make three, and the text order
    // above shows that the appended page comes last.
    EXPECT_EQ(InfoField(folder / "two.pdf", "Pages"), "3");

    // The same request again without Append: the three-page target is replaced, not extended, and
    // holds the single page of the source.
    request.Append = false;
    ASSERT_TRUE(JoinPdfIntoTarget(request, error)) << error.ToUtf8();
    EXPECT_EQ(InfoField(folder / "two.pdf", "Pages"), "1");
}

TEST_F(PrintTasks, AJoinOntoAFullDiskNamesTheReasonAndKeepsTheTarget) {
    CPrintRequest request;
    request.SourceName = U(folder / "one.pdf");
    request.OutputPath = U(folder / "two.pdf");
    // Both ways of writing the target are tried, since each must leave the earlier file usable
    // when the write fails.
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append);
        request.Append = append;
        const std::string before = InfoField(folder / "two.pdf", "Pages");
        CUnicodeString error;
        {
            // The limit holds for this block only and is gone before the target is read again. At
            // 100 bytes no PDF fits, so the write is certain to fail.
            const CFileSizeLimit limit(100);
            EXPECT_FALSE(JoinPdfIntoTarget(request, error));
        }
        EXPECT_EQ(error.ToUtf8(), folder / "two.pdf" + " cannot be written: File too large.");
        EXPECT_EQ(InfoField(folder / "two.pdf", "Pages"), before);
    }
}

// print-file as the user runs it, with its output on a small full file
// system (a tmpfs in a mount namespace of its own), its trace log and
// temporary folder on the system's disk or its trace log's folder on the full
// file system too: the reasons it gives are sentences, and the target is kept.
TEST_F(PrintTasks, ATextPrintedOntoAFullDiskNamesTheReasonAndKeepsTheTarget) {
    // Without root the mount below would be refused, so the test is skipped rather than failed.
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a small file system needs root";
    }
    const std::string source = WriteText("letter.txt", "Dear reader,\nthe letter's text.\n");
    const std::string full = folder / "full";
    const std::string target = full + "/letter.pdf";
    const std::string errors = folder / "errors.txt";
    const std::string program = Win::GetProgramFolder() + "/print-file";
    const std::string written = "print-file: The file " + target + " cannot be written: No space left on device.\n";
    struct CCase {
        const char* What;
        std::string Data; // the user's data folder (the trace log's); empty: the test's own
        std::string Errors;
    } const cases[] = {
            {"the log on the system's disk", "", written},
            {"the log on the full disk", full + "/data",
             full + "/data/Zentu/print-file/print-file.log: There is not enough space on the disk.\n" + written},
    };
    for (const CCase& c : cases) {
        // On the second pass the folder is already there and the call fails without harm. The file
        // system of the first pass was mounted in the child's namespace and went away with it, so
        // the folder is empty again here.
        mkdir(full.c_str(), 0700);
        // The mounting is done in a child process, so the namespace of the test process, and with
        // it the later tests, is not affected.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The mounts are made private first, because a shared one would pass the new tmpfs on
            // to the parent's namespace. Exit code 2 tells the parent that the set-up was refused.
            if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") != 0) {
                _exit(2);
            }
            // The target is written before the filler takes the remaining room, otherwise there
            // would be no earlier letter to keep.
            std::ofstream(target) << "the earlier letter";
            {
                // The rest of the room taken (the write stops at the full disk).
                std::ofstream filler(full + "/filler", std::ios::binary);
                const std::string block(4096, 'x');
                // 32 blocks of 4096 bytes are 128 KiB, twice the size of the file system, so the
                // loop meets the full disk before it runs out. The flush makes each block reach
                // the disk at once, so the stream's state shows the failure.
                for (int i = 0; i < 32 && filler; i++) {
                    filler << block << std::flush;
                }
            }
            if (!c.Data.empty()) {
                // Set in the child only, so the environment of the test process stays as it is.
                setenv("XDG_DATA_HOME", c.Data.c_str(), 1);
            }
            // A second process runs the program, because this one must remain to read the target
            // afterwards: the small file system can be seen only inside this namespace.
            const pid_t run = fork();
            if (run == 0) {
                // The messages go to a file outside the full file system, where there is room for
                // them and where the parent can read them.
                const int output = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                dup2(output, STDERR_FILENO);
                execl(program.c_str(), program.c_str(), source.c_str(), target.c_str(), nullptr);
                // Reached only when the program could not be started. The check below wants exit
                // code 1, so 127 counts as a failure.
                _exit(127);
            }
            int status = 0;
            waitpid(run, &status, 0);
            std::ifstream kept(target);
            const std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
            // 0: it failed and the target is as it was; 1 otherwise.
            _exit(WIFEXITED(status) && WEXITSTATUS(status) == 1 && content == "the earlier letter" ? 0 : 1);
        }
        int status = 0;
        // The child leaves with _exit on each of its paths, so it never runs the destructors that
        // belong to this process, such as that of the test folder.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 2) {
            GTEST_SKIP() << "no private mount namespace here (unshare or mount refused)";
        }
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.What << ": print-file succeeded or changed the target";
        std::ifstream shown(errors);
        const std::string text((std::istreambuf_iterator<char>(shown)), std::istreambuf_iterator<char>());
        // The whole text is compared, so a further line would fail the test. With the log on the
        // full disk its own message comes first, then the one about the target.
        EXPECT_EQ(text, c.Errors) << c.What;
    }
}

// A failed job's error is the printer's own reason where it gives one, else
// the general message with the printer's code.
TEST_F(PrintTasks, AFailedJobsErrorIsThePrintersReasonOrItsCode) {
    struct CCase {
        const char16_t* Reason; // null: no text argument
        std::string Error;
    } const cases[] = {
            {u"The file /x/out.pdf cannot be written: No space left on device.",
             "The file /x/out.pdf cannot be written: No space left on device."},
            {u"", MSG_CV_PRINTER_ERROR.SubstParam(u"3").ToUtf8()},
            {nullptr, MSG_CV_PRINTER_ERROR.SubstParam(u"3").ToUtf8()},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Error);
        CPrinterHolder holder;
        CPrintRequest request;
        request.OutputPath = U(folder / "failed.pdf");
        holder.CreatePrinter(request);
        VARIANT code{};
        code.vt = VT_UI4;
        code.ulVal = Printer::JF_WriteFailed;
        VARIANT job{};
        job.vt = VT_UI4;
        job.ulVal = 1;
        std::vector<Com::CVariant> arguments;
        // The reason is an optional first argument. Without it the event carries just the code and
        // the job number.
        if (c.Reason != nullptr) {
            VARIANT reason = Com::MakeVariantBStr(c.Reason);
            arguments.emplace_back(reason);
            VariantClear(&reason);
        }
        arguments.emplace_back(code);
        arguments.emplace_back(job);
        // The holder's own Invoke is private, so the event is sent through the interface, the way
        // the printer reaches it.
        Printer::IPrinterEvents& events = holder;
        EXPECT_EQ(events.Invoke(Printer::EventFailed, arguments), S_OK);
        // The failure came in before the wait began, so the wait must report the state already
        // reached instead of waiting for a further event.
        EXPECT_EQ(holder.WaitWhilePrinting(), PST_Failed);
        EXPECT_EQ(holder.GetErrorText().ToUtf8(), c.Error);
    }
}

TEST_F(PrintTasks, AProtectedTargetIsReadWithTheRequestsPasswords) {
    Protect(folder / "two.pdf", folder / "target.pdf", "open", "perm");
    CPrintRequest request;
    request.SourceName = U(folder / "one.pdf");
    request.OutputPath = U(folder / "target.pdf");
    request.Append = true;
    // This password does not open the target, which was protected with "open" and "perm", and no
    // other is given yet, so the join has to fail.
    request.OpenPassword = "other";
    CUnicodeString error;
    EXPECT_FALSE(JoinPdfIntoTarget(request, error));
    // The message begins with the bare name of the file that could not be read, here the target
    // and not the source, followed by a line break.
    EXPECT_EQ(error.ToUtf8().rfind("target.pdf:\r\n", 0), 0u) << error.ToUtf8();
    EXPECT_EQ(InfoField(folder / "target.pdf", "Pages", "open"), "2"); // untouched

    // The permissions password now opens the target. The joined file gets the passwords of the
    // request, so afterwards it is "other" that opens it, and 2 + 1 pages are found.
    request.PermissionsPassword = "perm";
    ASSERT_TRUE(JoinPdfIntoTarget(request, error)) << error.ToUtf8();
    EXPECT_EQ(InfoField(folder / "target.pdf", "Pages", "other"), "3");
}

TEST_F(PrintTasks, TheOpenPasswordIsAskedForUntilItIsRightOrTheUserGivesUp) {
    Protect(folder / "two.pdf", folder / "locked.pdf", "right");
    CScriptedPrompt prompt;
    CString password = "right";
    // A password that already fits is accepted without a question.
    EXPECT_TRUE(CheckPdfOpenPassword(U(folder / "locked.pdf"), nullptr, password));
    EXPECT_TRUE(prompt.asked.empty());

    // The stale password fails, which brings the first question; "wrong" fails too and brings the
    // second. The accepted answer comes back through the password argument, and the prompt sees
    // the file name without its folder.
    prompt.answers = {"wrong", "right"};
    password = "stale";
    EXPECT_TRUE(CheckPdfOpenPassword(U(folder / "locked.pdf"), nullptr, password));
    EXPECT_EQ(std::string(password.Ptr()), "right");
    EXPECT_EQ(prompt.asked, (std::vector<std::string>{"locked.pdf", "locked.pdf"}));
    EXPECT_EQ(prompt.permissionForms, 0);

    password = "stale";
    // The script is used up, so the question is cancelled: the call returns false and clears the
    // password, and the stale value cannot be used by mistake.
    EXPECT_FALSE(CheckPdfOpenPassword(U(folder / "locked.pdf"), nullptr, password));
    EXPECT_TRUE(password.IsEmpty());
    // The three results of this check: 1 when the user gave up, 0 when the password was found, 2
    // when there is no such file.
    EXPECT_EQ(CheckAppendTargetPassword(U(folder / "locked.pdf"), nullptr), 1);
    prompt.answers = {"right"};
    EXPECT_EQ(CheckAppendTargetPassword(U(folder / "locked.pdf"), nullptr), 0);
    EXPECT_EQ(CheckAppendTargetPassword(U(folder / "missing.pdf"), nullptr), 2);
    CString unprotected;
    EXPECT_TRUE(CheckPdfOpenPassword(U(folder / "one.pdf"), nullptr, unprotected));
}

TEST_F(PrintTasks, CollectingPasswordsDropsTheFileWhosePromptWasCancelled) {
    for (const char* name : {"a", "b", "c"}) {
        Protect(folder / "one.pdf", folder / (std::string(name) + ".pdf"), std::string("pw-") + name);
    }
    CScriptedPrompt prompt;
    // The last file is asked for first; the middle one is given up.
    prompt.answers = {"pw-c", "", "pw-a"};
    OxObj::CArray<CUnicodeString> names;
    for (const char* name : {"a", "b", "c"}) {
        names.Add(U(folder / (std::string(name) + ".pdf")));
    }
    OxObj::CArray<CString> passwords;
    // Both arrays are results: a cancelled file leaves names, and passwords stays in step with it.
    // Here c.pdf moves from index 2 to index 1, and its password "pw-c" is found at index 1 as
    // well.
    CollectPdfPasswords(nullptr, names, passwords);
    ASSERT_EQ(names.Size(), 2);
    ASSERT_EQ(passwords.Size(), 2);
    EXPECT_EQ(names[0].ToUtf8(), folder / "a.pdf");
    EXPECT_EQ(names[1].ToUtf8(), folder / "c.pdf");
    EXPECT_EQ(std::string(passwords[0].Ptr()), "pw-a");
    EXPECT_EQ(std::string(passwords[1].Ptr()), "pw-c");
}

TEST_F(PrintTasks, AMergeSourceIsCheckedAndADamagedOneRefused) {
    Protect(folder / "one.pdf", folder / "locked.pdf", "pw");
    CScriptedPrompt prompt;
    prompt.answers = {"pw"};
    CString password;
    EXPECT_TRUE(CheckMergeSourcePassword(U(folder / "locked.pdf"), nullptr, password));
    EXPECT_EQ(std::string(password.Ptr()), "pw");
    EXPECT_EQ(prompt.asked.size(), 1u); // the reader's accepted answer is not asked again
    // The file has a PDF header but nothing a reader could use after it, so it gets past a look at
    // the first bytes and must be refused on its content.
    WriteText("broken.pdf", "%PDF-1.4\nthis is no PDF body");
    EXPECT_FALSE(CheckMergeSourcePassword(U(folder / "broken.pdf"), nullptr, password));
}

TEST_F(PrintTasks, EqualPasswordsAreRefusedButForPdfA) {
    CPrintProcessor processor;
    CPrintRequest request;
    // The extension is in capitals on purpose: a PDF source must be recognised whatever the case
    // of its name.
    request.SourceName = U(folder / "REPORT.PDF");
    WritePdf(folder / "REPORT.PDF", {"Report page"});
    request.OutputPath = U(folder / "out.pdf");
    request.OpenPassword = "same";
    request.PermissionsPassword = "same";
    for (int size : {0, 1}) {
        request.Size = size;
        // Equal passwords are reported by a raised error, not by a false result with an error text
        // as a failed job is.
        EXPECT_EQ(Raised([&] { processor.Process(request, nullptr); }).Name, "ERR_CV_ENTER_DIFFERENT_PASSWORDS");
    }
    // For PDF/A the same two passwords are accepted, and the written file is still protected.
    request.Size = PS_PdfA;
    EXPECT_TRUE(processor.Process(request, nullptr)) << processor.GetErrorText().ToUtf8();
    EXPECT_TRUE(RequiresPassword(folder / "out.pdf"));
    // With no open password the two differ, so the ordinary size goes through as well.
    request.OpenPassword = "";
    request.Size = 1;
    EXPECT_TRUE(processor.Process(request, nullptr));
}

TEST_F(PrintTasks, PrintableFileKinds) {
    // The kind follows from the extension alone, without regard to case; none of these files
    // exists. A PDF is not printable in this sense.
    struct {
        const char* name;
        TPrintableKind kind;
    } const cases[] = {{"a.txt", PK_ShellPrint},         {"a.TXT", PK_ShellPrint},   {"a.rtf", PK_ShellPrint},
                       {"a.doc", PK_NotPrintable},       {"a.html", PK_Html},        {"a.HTM", PK_Html},
                       {"noextension", PK_NotPrintable}, {"a.pdf", PK_NotPrintable}, {"a.xlsx", PK_NotPrintable}};
    for (const auto& row : cases) {
        EXPECT_EQ(ClassifyPrintableFile(U(row.name)), row.kind) << row.name;
    }
    EXPECT_EQ(GetPrintToClass(U("x.txt")).ToUtf8(), "txtfile");
    EXPECT_EQ(GetPrintToClass(U("x.rtf")).ToUtf8(), "rtffile");
    // The extension may come with or without its dot, and an empty one is not printable.
    EXPECT_TRUE(IsExtensionPrintable(U("txt")));
    EXPECT_TRUE(IsExtensionPrintable(U(".rtf")));
    EXPECT_FALSE(IsExtensionPrintable(U("")));
    EXPECT_TRUE(IsAnyFileTypePrintable());
}

TEST_F(PrintTasks, ATextFileBecomesAProtectedPdfWithItsText) {
    CPrintProcessor processor;
    CPrintRequest request;
    request.SourceName = U(WriteText("minutes.txt", "Minutes of the meeting\nAll agreed.\n"));
    request.OutputPath = U(folder / "minutes.pdf");
    request.OpenPassword = "open";
    request.PermissionsPassword = "perm";
    request.Flags = PR_PreventExtracting;
    ASSERT_TRUE(processor.Process(request, nullptr)) << processor.GetErrorText().ToUtf8();
    EXPECT_TRUE(processor.GetErrorText().IsEmpty());
    const std::string out = folder / "minutes.pdf";
    EXPECT_TRUE(RequiresPassword(out));
    EXPECT_NE(TextOf(out, "open").find("Minutes of the meeting"), std::string::npos);
    // Plain text carries no title of its own, so the file name is used. The author only has to be
    // present, since its value is not fixed by the test.
    EXPECT_EQ(InfoField(out, "Title", "open"), "minutes.txt");
    EXPECT_FALSE(InfoField(out, "Author", "open").empty());
    EXPECT_EQ(InfoField(out, "Creator", "open"), MSG_CV_PROGRAM_NAME_FOR_INFO.UnicodeStr().ToUtf8());
    const std::string shown = ShowEncryption(out, "open");
    EXPECT_NE(shown.find("extract for any purpose: not allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("print high resolution: allowed"), std::string::npos) << shown;
}

TEST_F(PrintTasks, RichTextAndWebPagesBecomePdfFiles) {
    CPrintProcessor processor;
    CPrintRequest request;
    // The info group of the rich text supplies the title and the author expected below, which
    // differ from the file name so that a fallback would be noticed.
    request.SourceName = U(WriteText("memo.rtf", "{\\rtf1\\ansi{\\info{\\title Memo title}{\\author Memo Author}}"
                                                 "\\f0 The memo body text.\\par}"));
    request.OutputPath = U(folder / "memo.pdf");
    ASSERT_TRUE(processor.Process(request, nullptr)) << processor.GetErrorText().ToUtf8();
    EXPECT_NE(TextOf(folder / "memo.pdf").find("The memo body text."), std::string::npos);
    EXPECT_EQ(InfoField(folder / "memo.pdf", "Title"), "Memo title");
    EXPECT_EQ(InfoField(folder / "memo.pdf", "Author"), "Memo Author");

    request.SourceName = U(WriteText("page.htm", "<html><head><title>Opening hours</title></head>"
                                                 "<body><p>Open from nine to five.</p></body></html>"));
    request.OutputPath = U(folder / "page.pdf");
    ASSERT_TRUE(processor.Process(request, nullptr)) << processor.GetErrorText().ToUtf8();
    EXPECT_NE(TextOf(folder / "page.pdf").find("Open from nine to five."), std::string::npos);
    EXPECT_EQ(InfoField(folder / "page.pdf", "Title"), "Opening hours");

    request.SourceName = U(folder / "absent.html");
    request.OutputPath = U(folder / "absent.pdf");
    // The same processor is used for all three jobs, so the error text looked at next must come
    // from this failed job and not from the earlier ones.
    EXPECT_FALSE(processor.Process(request, nullptr));
    EXPECT_NE(processor.GetErrorText().ToUtf8().find("absent.html"), std::string::npos);
}

TEST_F(PrintTasks, TheCompressedSizeResamplesAndCompressesAWebPagesPhotograph) {
    // 1600 × 1200 pixels shown 4 inches wide: 400 pixels per inch.
    WritePngPicture(folder / "harbour.png", 1600, 1200);
    // The page names the picture by a relative path, so both files have to lie in the same folder.
    const std::string page = WriteText("album.html", "<html><head><title>Holiday album</title></head><body>"
                                                     "<p>The harbour at dawn, taken from the hill.</p>"
                                                     "<img src=\"harbour.png\" style=\"width:4in;height:3in\">"
                                                     "</body></html>");
    struct {
        int size;
        int width;
        int resolution;
        const char* encoding;
    } const cases[] = {
            // Colour pictures above 128 ppi go to 96 ppi, as JPEG.
            {PS_Compressed, 384, 96, "jpeg"},
            // Every pixel kept, without loss.
            {PS_NotCompressed, 1600, 400, "image"},
    };
    CPrintProcessor processor;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        CPrintRequest request;
        request.SourceName = U(page);
        request.OutputPath = U(folder / ("album-" + std::to_string(c.size) + ".pdf"));
        request.Size = c.size;
        ASSERT_TRUE(processor.Process(request, nullptr)) << processor.GetErrorText().ToUtf8();
        const std::string out = request.OutputPath.ToUtf8();
        EXPECT_NE(TextOf(out).find("The harbour at dawn, taken from the hill."), std::string::npos);
        const std::vector<CListedPicture> pictures = Pictures(out);
        ASSERT_EQ(pictures.size(), 1u);
        // The picture is shown 4 inches wide: 4 × 96 gives 384 pixels when it is resampled, and 4
        // × 400 gives the full 1600 when it is not.
        EXPECT_EQ(pictures[0].Width, c.width);
        EXPECT_EQ(pictures[0].XResolution, c.resolution);
        EXPECT_EQ(pictures[0].Encoding, c.encoding);
    }
}

TEST_F(PrintTasks, APrinterThatNeverAnswersEndsAtTheTimeLimit) {
    mkdir((folder / "tools").c_str(), 0700);
    {
        // The stream must be closed before the script is run, since a file still open for writing
        // cannot be executed. The script stands in for the converter and outlasts the limit by
        // far; exec makes the sleep take the place of the shell, so there is one process to end.
        std::ofstream script(folder / "tools/soffice");
        script << "#!/bin/sh\nexec sleep 60\n";
    }
    chmod((folder / "tools/soffice").c_str(), 0700);
    Printer::SetToolSearchPath(folder / "tools");
    CPrinterHolder::SetWaitLimit(1);
    CPrintProcessor processor;
    CPrintRequest request;
    request.SourceName = U(WriteText("slow.rtf", "{\\rtf1 slow}"));
    request.OutputPath = U(folder / "slow.pdf");
    EXPECT_FALSE(processor.Process(request, nullptr));
    // The message names the limit in force, here the 1 second set above.
    EXPECT_NE(processor.GetErrorText().ToUtf8().find("within 1 seconds"), std::string::npos)
            << processor.GetErrorText().ToUtf8();
    struct stat status {};
    EXPECT_NE(stat((folder / "slow.pdf").c_str(), &status), 0);
}

TEST_F(PrintTasks, AMissingConverterIsNamedInTheError) {
    // This folder is never made, so no converter can be found in it.
    Printer::SetToolSearchPath(folder / "no-tools");
    CPrintProcessor processor;
    CPrintRequest request;
    request.SourceName = U(WriteText("letter.rtf", "{\\rtf1 letter}"));
    request.OutputPath = U(folder / "letter.pdf");
    EXPECT_FALSE(processor.Process(request, nullptr));
    EXPECT_NE(processor.GetErrorText().ToUtf8().find("LibreOffice"), std::string::npos)
            << processor.GetErrorText().ToUtf8();
}

TEST_F(PrintTasks, AStopAbandonsASpooledJobAndLeavesNoFile) {
    CPrinterHolder holder;
    CPrintRequest request;
    request.OutputPath = U(folder / "stopped.pdf");
    const CUnicodeString name = holder.CreatePrinter(request);
    // Marked before printing starts: a stop then waits for the Spooled event, and the job is
    // abandoned there.
    holder.SetNotSpooled();
    const std::string source = WriteText("stop.txt", "stop");
    ASSERT_EQ(Printer::PrintTo(Win::Utf8ToUtf16(source), std::u16string(name.Ptr())), S_OK);
    // Must come after the holder is built, because its constructor clears the flag.
    SetPrintStop(true);
    EXPECT_EQ(holder.WaitWhilePrinting(), PST_Failed);
    EXPECT_NE(holder.GetErrorText().ToUtf8().find("cancelled"), std::string::npos) << holder.GetErrorText().ToUtf8();
    struct stat status {};
    EXPECT_NE(stat((folder / "stopped.pdf").c_str(), &status), 0);
    // The flag belongs to the whole process, so it is not left set for the tests that follow.
    SetPrintStop(false);
}

// A job that completes with code 0 is a success only when the printer said
// Saved first; otherwise the user is told and the file the job began is gone.
TEST_F(PrintTasks, CompletedWithoutSavedIsAFailureAndRemovesThePartialFile) {
    const auto number = [](ULONG value) {
        VARIANT plain{};
        plain.vt = VT_UI4;
        plain.ulVal = value;
        return Com::CVariant(plain);
    };
    struct CCase {
        bool Saved;
        int State;
        bool FileKept;
    };
    for (const CCase& c : {CCase{false, PST_Failed, false}, CCase{true, PST_Saved, true}}) {
        SCOPED_TRACE(c.Saved ? "saved first" : "completed only");
        const std::string output = folder / "partial.pdf";
        CPrinterHolder holder;
        CPrintRequest request;
        request.OutputPath = U(output);
        holder.CreatePrinter(request);
        // Written after CreatePrinter, so the file counts as made by the job. A file that was
        // there before would not be removed when the job fails.
        std::ofstream(output) << "%PDF-1.7 half written";
        Printer::IPrinterEvents& events = holder;
        if (c.Saved) {
            EXPECT_EQ(events.Invoke(Printer::EventSaved, {Com::CVariant(), number(1)}), S_OK);
        }
        EXPECT_EQ(events.Invoke(Printer::EventCompleted, {number(1), number(0)}), S_OK);
        EXPECT_EQ(holder.WaitWhilePrinting(), c.State);
        // Completed without a save: a failure with no text, which the task windows end quietly.
        EXPECT_TRUE(holder.GetErrorText().IsEmpty()) << holder.GetErrorText().ToUtf8();
        struct stat status {};
        EXPECT_EQ(stat(output.c_str(), &status) == 0, c.FileKept);
        // The saved case keeps its file, so it is removed by hand; each pass has to start without
        // one, or the holder would take it for an earlier file.
        std::remove(output.c_str());
    }
}

TEST(CreatePdfOptions, SizeAndFlagsAreStoredByName) {
    CCreatePDFOptions options;
    EXPECT_EQ(options.Size, 1);
    EXPECT_EQ(options.Flags, 0);
    // The size is stored as a word and the flags as a number: "pdfadocument" is read back as size
    // 2.
    OxObj::CSetup<OxObj::CUnicodeString>(CreatePdfSection, u"Size", u"").Set(u"pdfadocument");
    OxObj::CSetup<int>(CreatePdfSection, u"Flags", 0).Set(12);
    options.RequestKind = 3;
    options.Load();
    EXPECT_EQ(options.Size, 2);
    EXPECT_EQ(options.Flags, 12);
    options.Reset();
    EXPECT_EQ(options.Size, 1);
    EXPECT_EQ(options.Flags, 0);
    // RequestKind is not among the stored values: neither Load nor Reset changes it.
    EXPECT_EQ(options.RequestKind, 3);
    // Size 0 must be written under its own word too, and not be taken for an unset value.
    options.Size = 0;
    options.Store();
    EXPECT_EQ(std::u16string(OxObj::CSetup<OxObj::CUnicodeString>(CreatePdfSection, u"Size", u"").Get().Ptr()),
              u"compression");
}
