// The exception family, its texts, the raising functions and the boxes of
// errors that cannot be thrown.
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "OxObj/Exception.h"
#include "OxObj/Messages.h"
#include "OxObj/Module.h"
#include "Win/Errors.h"

using namespace OxObj;
using namespace CoreTest;

namespace {

// Boxes and events are emptied and the box answer goes back to 1 before each test, so the box
// counts checked below belong to one test alone.
class ExceptionTest : public CCoreTest {};

// Takes two parameters. With no provider to give it a text, the message reads as its own name
// followed by the parameters, so "a" and "b" give "ERR_TEST_WITH_PARAMETERS a b".
const CError ERR_TEST_WITH_PARAMETERS(u"ERR_TEST_WITH_PARAMETERS", 2);

// Runs the action and hands back the exception it threw. The library throws pointers, so the catch
// takes a pointer and the object outlives the handler: the caller owns it and has to call Delete.
// Null means that nothing was thrown; a throw of another type passes through.
template <class Raise>
CException* Caught(Raise raise) {
    try {
        raise();
    } catch (CException* exception) {
        return exception;
    }
    return nullptr;
}

// The source name is the file name without its folders and extension, so "/src/dir/Sample.cpp"
// becomes "Sample", and the text joins it with the line as "Sample, 42.".
TEST_F(ExceptionTest, InternalError_ThrownWithSourceAndLine) {
    CException* exception = Caught([] { GenerateInternalError(IET_Assert, u"", u"", "/src/dir/Sample.cpp", 42, 0); });
    // A dynamic_cast of null gives null, so the check that follows catches both an action that
    // raised nothing and one that raised another kind.
    CInternalError* error = dynamic_cast<CInternalError*>(exception);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Line(), 42);
    EXPECT_EQ(error->SourceName(), CUnicodeString(u"Sample"));
    EXPECT_EQ(TextOf(error), u"Internal Program Error:\nSample, 42.");
    error->Delete();

    // The macros name this file and their own line.
    int line = __LINE__ + 1;
    // Has to stay directly below the declaration of line, which is worked out as its own __LINE__
    // plus one; a line put between them breaks the comparison.
    exception = Caught([] { OX_ASSERT(1 == 2); });
    error = dynamic_cast<CInternalError*>(exception);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->SourceName(), CUnicodeString(u"ExceptionTests"));
    EXPECT_EQ(error->Line(), line);
    error->Delete();

    // Here the caller gives the place, so the text names "Errors" and 128 instead of this file.
    exception = Caught([] { OX_INTERNAL_ERROR_AT("Errors.h", 128); });
    EXPECT_EQ(TextOf(exception), u"Internal Program Error:\nErrors, 128.");
    CException::Delete(exception);
}

TEST_F(ExceptionTest, InternalError_WithLastErrorCarriesTheCode) {
    // The code is written in hexadecimal, 5 as 0x5. The thrown text stops there, while the box of
    // the static part goes on with the system's description of the code.
    CException* exception = Caught([] { GenerateInternalError(IET_AssertLastError, u"", u"", "File.cpp", 7, 5); });
    EXPECT_EQ(TextOf(exception), u"Internal Program Error:\nFile, 7.\nError code: 0x5");
    CException::Delete(exception);
}

TEST_F(ExceptionTest, InsideStaticPart_InternalErrorShowsBoxAndSetsFlag) {
    // The fixture has already ended the static part, so it is opened again here. Until
    // EndStaticPart an internal error is not thrown: it shows a box, sets the error flag and
    // returns false, and the code after it goes on.
    BeginStaticPart();
    EXPECT_FALSE(GenerateInternalError(IET_Assert, u"", u"", "/src/Sample.cpp", 42, 0));
    OX_ASSERT(1 == 2);
    EXPECT_TRUE(GenerateInternalError(IET_PresumeLastError, u"param", u"x > 0", "Sample.cpp", 9, 5) == false);
    EndStaticPart();
    EXPECT_TRUE(GetErrorFlag());
    ASSERT_EQ(Boxes().size(), 3u);
    // The box says more than the exception: the kind of check with its condition, the place, then
    // the parameter in brackets. Both texts were passed empty here, which leaves two bare pairs of
    // brackets. In the third box "x > 0" fills the first pair and "param" the second.
    EXPECT_EQ(Boxes()[0].text, u"Internal Program Error:\nAssertion failed: ()\nSample, 42.\n().");
    EXPECT_EQ(Boxes()[0].flags, 0x1010u);
    EXPECT_EQ(Boxes()[0].caption, u"Oxbel Objects");
    // Only a part is looked for, because the line number after the file name changes whenever code
    // above the assertion is added or removed.
    EXPECT_NE(Boxes()[1].text.find(u"Assertion failed: (1 == 2)\nExceptionTests, "), std::u16string::npos);
    EXPECT_EQ(Boxes()[2].text, u"Internal Program Error:\nPresumption failed: (x > 0)\nSample, 9.\n(param).\nError "
                               u"code: 0x5 - Access is denied.");
}

TEST_F(ExceptionTest, ExceptionsSwitchOff_ErrorsAreShown) {
    // With the switch off both calls return after showing their box, so the second one is reached.
    // The switch goes back on before the checks, since a failed ASSERT leaves the test at once.
    SetExceptionsSwitch(false);
    GenerateCheck(ERR_TEST_WITH_PARAMETERS, CUnicodeString(u"a"), CUnicodeString(u"b"));
    GenerateCheckLastError(ERROR_FILE_NOT_FOUND);
    SetExceptionsSwitch(true);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text, u"ERR_TEST_WITH_PARAMETERS a b");
    EXPECT_EQ(Boxes()[1].text, u"The system cannot find the file specified.");
    EXPECT_TRUE(GetErrorFlag());
}

// What each kind of exception reports as its text.
TEST_F(ExceptionTest, Texts) {
    struct Case {
        const char* what;
        CException* exception;
        std::u16string text;
    };
    // The exceptions are made with new because the loop frees them through Delete. For the COM
    // cases, 0x80070005 is an HRESULT that wraps Win32 code 5 and so gets that code's system text,
    // while 0x8123ABCD wraps none and is printed in lower-case hexadecimal. An unknown last error
    // is printed the same way, 0xD431 as d431.
    const Case cases[] = {
            // Without a module's text of its kind, a file error names the
            // file and the system's text of its code (a log on a full disk),
            // never the message's bare name; a code the system has no text
            // for keeps the stand-in.
            {"file 32", new CFileException(32, CUnicodeString(u"c:\\a.txt")),
             u"c:\\a.txt: The process cannot access the file because it is being used by another process."},
            {"file 5000", new CFileException(5000, CUnicodeString(u"b")), u"ERR_FILE_GENERIC b"},
            {"file 2", new CFileException(2, CUnicodeString(u"c")), u"c: The system cannot find the file specified."},
            {"disk full", new CFileException(112, CUnicodeString(u"/home/u/.local/share/print-file.log")),
             u"/home/u/.local/share/print-file.log: There is not enough space on the disk."},
            {"disk full, no name", new CFileException(112, CUnicodeString()),
             u"There is not enough space on the disk."},
            {"COM Win32", new CCOMException(static_cast<HRESULT>(0x80070005u), nullptr), u"Access is denied."},
            {"COM unknown", new CCOMException(static_cast<HRESULT>(0x8123ABCDu), nullptr),
             u"ERR_UNKNOWN_COM_ERROR 8123abcd"},
            {"last error 0", new CLastErrorException(0), u"ERR_UNKNOWN_LAST_ERROR_TEXT 0"},
            {"last error 2", new CLastErrorException(2), u"The system cannot find the file specified."},
            {"last error unknown", new CLastErrorException(0xD431), u"ERR_UNKNOWN_LAST_ERROR_TEXT d431"},
            {"memory", new CMemoryException, u"Not enough memory!"},
            {"user", new CUserException, u""},
            {"check", new CCheckException(ERR_TEST_WITH_PARAMETERS, CUnicodeString(u"x"), CUnicodeString(u"y"), {}),
             u"ERR_TEST_WITH_PARAMETERS x y"},
    };
    for (const Case& c : cases) {
        // EXPECT lets the loop go on after a wrong text, so the Delete below is still reached and
        // the remaining kinds are still compared.
        EXPECT_EQ(TextOf(c.exception), c.text) << c.what;
        c.exception->Delete();
    }
}

TEST_F(ExceptionTest, FileException_KindsOfCodes) {
    struct Case {
        DWORD code;
        CFileException::TType kind;
    };
    // Several codes may share a kind, and a code with no kind of its own, such as 5000, falls to
    // FET_Generic. The original code stays readable from the exception in either case.
    const Case cases[] = {{32, CFileException::FET_SharingViolation}, {5000, CFileException::FET_Generic},
                          {2, CFileException::FET_FileNotFound},      {267, CFileException::FET_BadPath},
                          {999, CFileException::FET_AccessDenied},    {183, CFileException::FET_AlreadyExists},
                          {38, CFileException::FET_EndOfFile},        {112, CFileException::FET_DiskFull}};
    for (const Case& c : cases) {
        CException* exception = Caught([&c] { ThrowFileException(c.code, CUnicodeString(u"f")); });
        CFileException* file = dynamic_cast<CFileException*>(exception);
        ASSERT_NE(file, nullptr) << c.code;
        EXPECT_EQ(file->ErrorType(), c.kind) << c.code;
        EXPECT_EQ(file->ErrorCode(), c.code);
        file->Delete();
    }
    // Code 0 is a misuse.
    CException* exception = Caught([] { ThrowFileException(0, CUnicodeString(u"f")); });
    // Zero is no error code, so an internal error comes out in place of a file exception.
    EXPECT_NE(dynamic_cast<CInternalError*>(exception), nullptr);
    CException::Delete(exception);
}

TEST_F(ExceptionTest, MessageTexts_ComeFromTheProviderWhenItCarriesThem) {
    // A message is recognised by the address of its object, not by its name. Returning false says
    // that the provider has no text for it, and the message then falls back to its name, as
    // ERR_FILE_GENERIC does below.
    TMessageTextProvider previous = SetMessageTextProvider([](const CMessage& message, CUnicodeString& text) {
        if (&message != &ERR_FILE_NOT_FOUND) {
            return false;
        }
        text = u"File %0 not found";
        return true;
    });
    // Lives on the stack and is never thrown, so it needs no Delete. Its file name fills %0 in the
    // exception's text, while UnicodeStr returns the text with the placeholder still in it.
    CFileException exception(2, CUnicodeString(u"c:\\a"));
    EXPECT_EQ(TextOf(&exception), u"File c:\\a not found");
    EXPECT_EQ(ERR_FILE_NOT_FOUND.UnicodeStr(), CUnicodeString(u"File %0 not found"));
    EXPECT_TRUE(ERR_FILE_NOT_FOUND.HasText());
    EXPECT_FALSE(ERR_FILE_GENERIC.HasText());
    EXPECT_EQ(ERR_FILE_GENERIC.UnicodeStr(), CUnicodeString(u"ERR_FILE_GENERIC"));
    SetMessageTextProvider(previous);
}

// At namespace scope because the operations below are lambdas without captures, which can count
// only in variables of static lifetime.
int addRefs = 0;
int releases = 0;
// Supplies nothing but an address. The operations installed by the test never look behind the
// pointer, so the object needs no COM methods.
struct IErrorInfoStandIn {};

// Puts the process-wide error info operations back however the test ends.
struct CScopedErrorInfoOperations {
    explicit CScopedErrorInfoOperations(const CErrorInfoOperations* operations) { SetErrorInfoOperations(operations); }
    ~CScopedErrorInfoOperations() { SetErrorInfoOperations(nullptr); }
};

TEST_F(ExceptionTest, COMException_HoldsErrorInfoUntilDeleted) {
    // The counters live past the test: start them afresh on every run.
    addRefs = 0;
    releases = 0;
    // Static, so the table outlives the scope object that installs it by address.
    static const CErrorInfoOperations operations = {
            [](IErrorInfo*) { addRefs++; },
            [](IErrorInfo*) { releases++; },
            [](IErrorInfo*, CUnicodeString& description) {
                description = u"Described by the server";
                return true;
            },
    };
    {
        // Declared before the exception is raised and destroyed after it is deleted. The release
        // is counted through these operations, so Delete has to run while they are still
        // installed.
        CScopedErrorInfoOperations installed(&operations);
        IErrorInfoStandIn standIn;
        IErrorInfo* info = reinterpret_cast<IErrorInfo*>(&standIn);
        CException* exception = Caught([info] { ThrowCOMException(E_FAIL, info); });
        CCOMException* com = dynamic_cast<CCOMException*>(exception);
        ASSERT_NE(com, nullptr);
        EXPECT_EQ(com->GetHRESULT(), E_FAIL);
        // Raising the exception takes one reference, and Delete gives it back. Between the two the
        // description can still be asked for, and it is used as the text of E_FAIL.
        EXPECT_EQ(addRefs, 1);
        EXPECT_EQ(TextOf(com), u"Described by the server");
        com->Delete();
        EXPECT_EQ(releases, 1);
    }

    // By now the scope has removed the operations and no error info is passed, so the text comes
    // from the system: 0x80070002 wraps Win32 code 2.
    CException* exception = Caught([] { GenerateCheckHRESULT(static_cast<HRESULT>(0x80070002u)); });
    EXPECT_EQ(TextOf(exception), u"The system cannot find the file specified.");
    CException::Delete(exception);
}

TEST_F(ExceptionTest, Delete_ReturnsMemoryExceptionsToTheReserve) {
    // The count is compared with its value at the start, not with zero, so exceptions still held
    // elsewhere do not disturb the result.
    int before = MemoryExceptionReserveInUse();
    CException* exception = Caught([] { ThrowMemoryException(); });
    EXPECT_NE(dynamic_cast<CMemoryException*>(exception), nullptr);
    EXPECT_EQ(MemoryExceptionReserveInUse(), before + 1);
    exception->Delete();
    EXPECT_EQ(MemoryExceptionReserveInUse(), before);
    // Deleting null has to be accepted and do nothing.
    CException::Delete(nullptr);
}

TEST_F(ExceptionTest, Report_UserExceptionShowsNothingOthersShowTheirText) {
    CUserException user;
    user.Report();
    EXPECT_TRUE(Boxes().empty());
    CLastErrorException lastError(5);
    lastError.Report();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, u"Access is denied.");
    EXPECT_EQ(Boxes()[0].flags, 0u);
    CInternalError internal("Sample.cpp", 3, IET_Assert, 0);
    internal.Report();
    ASSERT_EQ(Boxes().size(), 2u);
    // An internal error is reported with other flags than the 0 of an ordinary one. They also
    // differ by one bit from the 0x1010 of the static-part box, and the answer to this box
    // matters: 2 ends the process.
    EXPECT_EQ(Boxes()[1].flags, 0x1011u);
}

TEST_F(ExceptionTest, InternalErrorReport_CancelEndsTheProcess) {
    // The block runs in a child process, because Report is expected not to return. The answer set
    // there does not reach the other tests.
    EXPECT_EXIT(
            {
                SetBoxAnswer(2);
                CInternalError error("Sample.cpp", 3, IET_Assert, 0);
                error.Report();
            },
            ::testing::ExitedWithCode(3), "");
}

TEST_F(ExceptionTest, Warning_ShowsTheTextInsideABox) {
    // Static because a lambda without captures can still reach it. The handler notes the state
    // while the box is up, then passes the box on so that it is recorded as usual.
    static bool insideWarning = false;
    SetMessageBoxHandler([](HWND owner, const CUnicodeString& text, const CUnicodeString& caption, UINT flags) {
        insideWarning = IsInsideWarning();
        return RecordingMessageBox(owner, text, caption, flags);
    });
    EXPECT_FALSE(IsInsideWarning());
    CLastErrorException exception(2);
    Warning(&exception);
    EXPECT_TRUE(insideWarning);
    EXPECT_FALSE(IsInsideWarning());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, u"The system cannot find the file specified.");
}

TEST_F(ExceptionTest, Warning_InsideAWarningBoxEndsTheProcess) {
    EXPECT_EXIT(
            {
                SetMessageBoxHandler([](HWND, const CUnicodeString& text, const CUnicodeString&, UINT) {
                    // Runs while the box of the first warning is up, so this Warning is a nested
                    // one. It has to end the process with code 3 and the expected words on the
                    // error output, before the handler returns its answer.
                    if (text == u"first") {
                        CCheckException second(ERR_TEST_WITH_PARAMETERS, CUnicodeString(u"second"), {}, {});
                        Warning(&second);
                    }
                    return 1;
                });
                CCheckException first(ERR_TEST_WITH_PARAMETERS, {}, {}, {});
                TMessageTextProvider provider = [](const CMessage&, CUnicodeString& text) {
                    text = u"first";
                    return true;
                };
                SetMessageTextProvider(provider);
                Warning(&first);
            },
            ::testing::ExitedWithCode(3), "Double internal error");
}

TEST_F(ExceptionTest, StopModes_ReadOnceByName) {
    struct Case {
        const char* assertValue;
        TStopMode assertMode;
        const char* errorValue;
        TStopMode errorMode;
    };
    // Names are read without regard to case or surrounding blanks, so " DEBUG " gives SM_Debug. A
    // missing value gives SM_Debug for assertions but SM_Never for errors, and so does an unknown
    // name such as "bogus" for errors.
    const Case cases[] = {
            {"never", SM_Never, "Always", SM_Always},
            {nullptr, SM_Debug, nullptr, SM_Never},
            {" DEBUG ", SM_Debug, "bogus", SM_Never},
    };
    for (const Case& c : cases) {
        CScopedDebugValue assertValue("AssertStopMode", c.assertValue);
        CScopedDebugValue errorValue("ErrorStopMode", c.errorValue);
        // Comes after both values are set. The modes are kept once read, so without the reset the
        // second round would still see those of the first.
        ResetStopModes();
        EXPECT_EQ(GetAssertStopMode(), c.assertMode);
        EXPECT_EQ(GetErrorStopMode(), c.errorMode);
    }
    // Kept for the process until reset.
    CScopedDebugValue never("AssertStopMode", "Never");
    // The last round left SM_Debug behind, so the new "Never" has no effect until the modes are
    // reset.
    EXPECT_EQ(GetAssertStopMode(), SM_Debug);
    ResetStopModes();
}

} // namespace
