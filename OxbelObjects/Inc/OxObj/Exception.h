// The exception family of the library, thrown by pointer and deleted by the
// catcher with Delete, and the raising functions every module uses.
#pragma once

#include "OxObj/Memory.h"
#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

// Error information of a failed COM call (declared by the COM layer).
class IErrorInfo;

namespace OxObj {

class CError;
class CMessage;

// Base of every exception of the system. Objects come from the runtime heap
// manager, so they survive the caller's memory-manager switches.
class CException : public CAllocatedOn<RuntimeHeap> {
public:
    virtual ~CException();
    // The user-visible text; computed when asked, in the language current then.
    virtual CUnicodeString GetErrorText() const = 0;
    // Shows the text in a box (MessageBoxW (text, 0)).
    virtual void Report();

    // Destroys the exception; every catch block ends with it.
    void Delete();
    // The same for a pointer that may be null.
    static void Delete(CException* exception);

protected:
    CException() = default;
    CException(const CException&) = delete;
    CException& operator=(const CException&) = delete;
};

// A failed COM call: the HRESULT and the error information (a reference is held).
class CCOMException : public CException {
public:
    CCOMException(HRESULT code, IErrorInfo* info);
    ~CCOMException() override;
    CUnicodeString GetErrorText() const override;
    HRESULT GetHRESULT() const { return code; }
    IErrorInfo* GetErrorInfo() const { return info; }

private:
    HRESULT code;
    IErrorInfo* info;
};

// The silent cancel: no text, no report.
class CUserException : public CException {
public:
    CUserException() = default;
    CUnicodeString GetErrorText() const override;
    void Report() override;
};

enum TInternalErrorType { IET_Assert = 0, IET_AssertLastError = 1, IET_Presume = 2, IET_PresumeLastError = 3 };

// A broken invariant with its source file and line.
class CInternalError : public CException {
public:
    CInternalError(const char* sourceFile, int line, TInternalErrorType kind, DWORD errorCode);
    CUnicodeString GetErrorText() const override;
    // Box with OK and Cancel; Cancel ends the process (exit code 3).
    void Report() override;

    TInternalErrorType ErrorType() const { return kind; }
    const char* SourceFile() const { return sourceFile; }
    // The file name without folder and extension, as the texts show it.
    CUnicodeString SourceName() const;
    int Line() const { return line; }
    DWORD ErrorCode() const { return errorCode; }

private:
    const char* sourceFile;
    int line;
    TInternalErrorType kind;
    DWORD errorCode;
};

// A failed system call by its last-error code.
class CLastErrorException : public CException {
public:
    explicit CLastErrorException(DWORD code) : code(code) {}
    CUnicodeString GetErrorText() const override;
    DWORD GetLastErrorCode() const { return code; }

private:
    DWORD code;
};

// Memory is out. Objects live only in the reserve of the memory managers.
class CMemoryException : public CException {
public:
    CMemoryException() = default;
    CUnicodeString GetErrorText() const override;
    static void* operator new(size_t size);
    static void operator delete(void* storage);
};

// A failed system call on a file or folder, with its code and path.
class CFileException : public CException {
public:
    enum TType {
        FET_None = 0,
        FET_Generic = 1,
        FET_FileNotFound = 2,
        FET_BadPath = 3,
        FET_TooManyOpenFiles = 4,
        FET_AccessDenied = 5,
        FET_InvalidFile = 6,
        FET_RemoveCurrentDir = 7,
        FET_DirectoryFull = 8,
        FET_BadSeek = 9,
        FET_HardIO = 10,
        FET_SharingViolation = 11,
        FET_LockViolation = 12,
        FET_DiskFull = 13,
        FET_EndOfFile = 14,
        FET_AlreadyExists = 15
    };

    // The kind follows from the code; code 0 is an internal error (kind 0).
    CFileException(DWORD code, const CUnicodeString& fileName);
    CUnicodeString GetErrorText() const override;
    DWORD ErrorCode() const { return code; }
    TType ErrorType() const { return kind; }
    const CUnicodeString& FileName() const { return fileName; }

    // The kind a system error code gives (0 gives FET_None without a report).
    static TType TypeOfCode(DWORD code);

private:
    DWORD code;
    TType kind;
    CUnicodeString fileName;
};

// A user-visible error: a named error with up to three parameter texts.
class CCheckException : public CException {
public:
    CCheckException(const CError& error, const CUnicodeString& p0, const CUnicodeString& p1, const CUnicodeString& p2);
    CUnicodeString GetErrorText() const override;
    const CError& GetError() const { return error; }
    const CUnicodeString& GetParameter(int index) const { return parameters[index]; }

private:
    const CError& error;
    CUnicodeString parameters[3];
};

// Raises CInternalError. Inside a static part, or while the exceptions switch
// is off, shows the error in a system-modal box, sets the thread's error flag
// and returns false.
bool GenerateInternalError(TInternalErrorType kind, const WCHAR* parameter, const WCHAR* expression,
                           const char* sourceFile, int line, DWORD errorCode);

// Raises CLastErrorException for a failed system call (a box where it cannot throw).
void GenerateCheckLastError(DWORD code);

// Raises CCheckException (a box where it cannot throw).
void GenerateCheck(const CError& error, const CUnicodeString& p0 = {}, const CUnicodeString& p1 = {},
                   const CUnicodeString& p2 = {});

// Throw always: no debugger stop, no box.
[[noreturn]] void ThrowCOMException(HRESULT code, IErrorInfo* info);
[[noreturn]] void ThrowFileException(DWORD code, const CUnicodeString& fileName);
[[noreturn]] void ThrowUserException();
// Stops in the debugger first when BreakOnMemoryException is set; the object
// comes from the reserve.
[[noreturn]] void ThrowMemoryException();
// CCOMException of a failure code (callers turn E_OUTOFMEMORY into the memory exception).
[[noreturn]] void GenerateCheckHRESULT(HRESULT code);

// Reports an exception that the caller caught and goes on from: writes its
// text to the message log and shows it. The caller still deletes it.
void Warning(CException* exception);

// Whether the calling thread is showing a report box right now.
bool IsInsideWarning();

// Shows a text with the application name as caption and the main window as
// owner; returns the button pressed.
int MessageBoxW(const CUnicodeString& text, UINT flags);
int MessageBoxW(const CMessage& message, UINT flags);

// Where every box of the library ends: shows the text and returns the button.
using TMessageBoxHandler = int (*)(HWND owner, const CUnicodeString& text, const CUnicodeString& caption, UINT flags);
// Installs a handler (null restores the default, which writes the text to
// standard error and answers OK); returns the previous one.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);
// Shows a box through the current message handler, after the text went to
// the message log (CMessageHandlerSwitcher::DoMessage).
int ShowMessageBox(HWND owner, const CUnicodeString& text, const CUnicodeString& caption, UINT flags);
// The system message box itself: the installed box handler, unconditionally
// (the box message handler ends here).
int ShowSystemMessageBox(HWND owner, const CUnicodeString& text, const CUnicodeString& caption, UINT flags);

// Access to COM error information, installed by the COM layer: without it an
// error-information object is neither held nor read.
struct CErrorInfoOperations {
    void (*AddRef)(IErrorInfo* info);
    void (*Release)(IErrorInfo* info);
    // The description; false when it cannot be read.
    bool (*GetDescription)(IErrorInfo* info, CUnicodeString& description);
};
void SetErrorInfoOperations(const CErrorInfoOperations* operations);

// Around raising and around every report box: makes the default memory
// manager current and saves the thread's two report flags. A second report
// box on a thread that shows one ends the process with the double-error box.
class CReportGuard {
public:
    enum TMode { RM_Raise, RM_Box };
    explicit CReportGuard(TMode mode);
    ~CReportGuard();
    CReportGuard(const CReportGuard&) = delete;
    CReportGuard& operator=(const CReportGuard&) = delete;

private:
    CMemoryManagerSwitcher defaultManager;
    bool raising;
    bool showingBox;
};

// The debugger stop modes: 1 "Never", 2 "Debug" (only with a debugger
// attached), 3 "Always".
enum TStopMode { SM_Never = 1, SM_Debug = 2, SM_Always = 3 };
TStopMode GetAssertStopMode();
TStopMode GetErrorStopMode();
// Forgets the stop modes read so far, so the next error reads them again.
void ResetStopModes();

// The source name shown in texts: the file name without folder and extension.
CUnicodeString SourceNameOfFile(const char* sourceFile);

} // namespace OxObj

// An internal error with the expression's text when expr is false.
#define OX_ASSERT(expr)                                                                                                \
    ((expr) ? (void)0                                                                                                  \
            : (void)::OxObj::GenerateInternalError(::OxObj::IET_Assert, u"", u"" #expr, __FILE__, __LINE__, 0))

// An unconditional internal error at this place.
#define OX_INTERNAL_ERROR() ((void)::OxObj::GenerateInternalError(::OxObj::IET_Assert, u"", u"", __FILE__, __LINE__, 0))

// An internal error under a fixed source name and line, where they are part
// of the behaviour ("Object.h" 252 and the like).
#define OX_INTERNAL_ERROR_AT(sourceName, line)                                                                         \
    ((void)::OxObj::GenerateInternalError(::OxObj::IET_Assert, u"", u"", sourceName, line, 0))
