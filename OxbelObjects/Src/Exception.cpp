// The exception family, the raising functions, the report guard, the
// debugger stop modes, warnings and the library's message boxes.
#include "OxObj/Exception.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "OxObj/MessageHandlers.h"
#include "OxObj/Messages.h"
#include "OxObj/Module.h"
#include "ThreadRecord.h"
#include "Win/ConsoleBox.h"
#include "Win/Debug.h"
#include "Win/Errors.h"

namespace OxObj {

namespace {

// The code raises the library's errors, turns them into text and shows them. The raising functions
// enter a report guard and throw an exception made with new; those for internal errors, last
// errors and checks first apply a stop mode, and show a box instead where CanThrow refuses. Boxes
// go from MessageBoxW through ShowMessageBox to the message handlers, while ShowSystemMessageBox
// calls the installed handler function directly. The shared state is the thread record's raising
// and showingBox flags, the cached stop modes under their lock, and two atomic pointers.
constexpr UINT boxOk = 0x0;
constexpr UINT boxOkCancel = 0x1;
// The low four bits of the flags choose the set of buttons, and bits 8 to 11 choose the default
// one.
constexpr UINT boxButtonsMask = 0xF;
constexpr UINT boxDefaultButtonMask = 0xF00;
constexpr UINT boxSecondDefault = 0x100;
constexpr UINT boxThirdDefault = 0x200;
constexpr UINT boxStopIcon = 0x10;
constexpr UINT boxSystemModal = 0x1000;
constexpr UINT systemModalStop = boxSystemModal | boxStopIcon;
constexpr int answerCancel = 2;

// Constant initialization gives the pointer its value before any dynamic initializer runs, so
// other static objects may already use it.
constinit std::atomic<const CErrorInfoOperations*> errorInfoOperations{nullptr};

// The answer a box gives by itself: its default button.
int DefaultAnswer(UINT flags) {
    struct CRow {
        UINT buttons;
        int answers[3];
    };
    // Each row has a button set and the answers for the first, second and third default button.
    // Flags 0x104 select row 4 and column 1, which gives 7, the answer No. Where a set has only
    // one or two buttons, the columns without a button repeat the first answer.
    static const CRow rows[] = {{0, {1, 1, 1}}, {1, {1, 2, 1}}, {4, {6, 7, 6}},
                                {3, {6, 7, 2}}, {5, {4, 2, 4}}, {2, {3, 4, 5}}};
    UINT defaultBits = flags & boxDefaultButtonMask;
    // Other default values, such as 0x300, count as the first button.
    int column = defaultBits == boxSecondDefault ? 1 : (defaultBits == boxThirdDefault ? 2 : 0);
    for (const CRow& row : rows) {
        if (row.buttons == (flags & boxButtonsMask)) {
            return row.answers[column];
        }
    }
    // An unlisted button set gets 3, the Abort answer.
    return 3;
}

// Until the message handlers take over: the text on standard error and the
// default button as the answer.
int StandardErrorMessageBox(HWND, const CUnicodeString& text, const CUnicodeString& caption, UINT flags) {
    // The line is put together first and goes out in one write.
    std::string line = caption.ToUtf8() + ": " + text.ToUtf8() + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    Win::NoteConsoleBox(flags);
    return DefaultAnswer(flags);
}

// Never null, because SetMessageBoxHandler turns null into the standard function;
// ShowSystemMessageBox relies on this and calls it without a test.
constinit std::atomic<TMessageBoxHandler> messageBoxHandler{&StandardErrorMessageBox};

// The lock is never destroyed, so a warning during the destruction of static objects can still
// take it. It is recursive because a handler may warn again on the same thread.
std::recursive_mutex& WarningLock() {
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

// Stop modes, 0 while not read.
std::mutex stopModeLock;
// Zero as the unread mark needs every mode value to be non-zero, or that mode would be read again
// on each call.
int assertStopMode = 0;
int errorStopMode = 0;

// Spaces around the value and letter case do not matter. A missing or unknown value gives the
// default.
TStopMode ReadStopMode(const WCHAR* name, TStopMode defaultMode) {
    CUnicodeString value;
    if (!ReadLibraryDebugValue(false, name, value)) {
        return defaultMode;
    }
    value.Trim();
    struct CMode {
        const WCHAR* name;
        TStopMode mode;
    };
    static const CMode modes[] = {{u"Always", SM_Always}, {u"Never", SM_Never}, {u"Debug", SM_Debug}};
    for (const CMode& mode : modes) {
        if (value.CompareNoCase(mode.name) == 0) {
            return mode.mode;
        }
    }
    return defaultMode;
}

// The setting is read under the lock, so threads arriving together read it once. The lock is not
// recursive, so nothing reached from the reading may ask for a stop mode.
TStopMode CachedStopMode(int& cache, const WCHAR* name, TStopMode defaultMode) {
    std::lock_guard<std::mutex> lock(stopModeLock);
    if (cache == 0) {
        cache = ReadStopMode(name, defaultMode);
    }
    return static_cast<TStopMode>(cache);
}

// SM_Debug stops only with a debugger attached; SM_Always stops without one too.
void StopCheck(TStopMode mode) {
    if (mode == SM_Always || (mode == SM_Debug && IsDebuggerPresent())) {
        DebugBreak();
    }
}

CUnicodeString Hexadecimal(DWORD value) { return UnicodeStr(static_cast<unsigned>(value), 16); }

CUnicodeString Decimal(int value) { return UnicodeStr(value, 10); }

// The system's text of a Win32 code; false when it has none.
bool SystemText(DWORD code, CUnicodeString& text) {
    std::u16string system;
    if (!Win::FormatSystemMessage(code, system)) {
        return false;
    }
    text = CUnicodeString(std::u16string_view(system));
    return true;
}

CUnicodeString LastErrorText(DWORD code) {
    // Zero skips the system lookup, whose text for that code would announce success.
    if (code == 0) {
        return ERR_UNKNOWN_LAST_ERROR_TEXT.SubstParam(CUnicodeString(u"0"));
    }
    CUnicodeString text;
    if (SystemText(code, text)) {
        return text;
    }
    return ERR_UNKNOWN_LAST_ERROR_TEXT.SubstParam(Hexadecimal(code));
}

// The table is indexed by the kind, so its order must follow the enumeration, and a new kind needs
// its message at the same place. An index outside the table gets the generic message.
const CMessage& FileErrorMessage(CFileException::TType kind) {
    static const CMessage* const messages[] = {&ERR_FILE_GENERIC,
                                               &ERR_FILE_GENERIC,
                                               &ERR_FILE_NOT_FOUND,
                                               &ERR_FILE_BAD_PATH,
                                               &ERR_FILE_TOO_MANY_OPEN_FILES,
                                               &ERR_FILE_ACCESS_DENIED,
                                               &ERR_FILE_INVALID_FILE,
                                               &ERR_FILE_REMOVE_CURRENT_DIR,
                                               &ERR_FILE_DIRECTORY_FULL,
                                               &ERR_FILE_BAD_SEEK,
                                               &ERR_FILE_HARD_IO,
                                               &ERR_FILE_SHARING_VIOLATION,
                                               &ERR_FILE_LOCK_VIOLATION,
                                               &ERR_FILE_DISK_FULL,
                                               &ERR_FILE_END_OF_FILE,
                                               &ERR_FILE_ALREADY_EXISTS};
    int index = static_cast<int>(kind);
    if (index < 0 || index >= static_cast<int>(sizeof messages / sizeof messages[0])) {
        index = 0;
    }
    return *messages[index];
}

// The box of an error that cannot be thrown: shown system-modal, and the
// thread's error flag is set.
void ShowErrorBox(const CUnicodeString& text) {
    // The guard comes before the box, so a second error on this thread while the box is open is
    // recognized. It lasts until the error flag is set.
    CReportGuard guard(CReportGuard::RM_Box);
    MessageBoxW(text, systemModalStop);
    SetErrorFlag();
}

CUnicodeString InternalErrorBoxText(TInternalErrorType kind, const WCHAR* parameter, const WCHAR* expression,
                                    const char* sourceFile, int line, DWORD errorCode) {
    const CMessage* message = nullptr;
    switch (kind) {
    case IET_Assert:
        message = &MSG_ASSERT;
        break;
    case IET_AssertLastError:
        message = &MSG_ASSERTLASTERROR;
        break;
    case IET_Presume:
        message = &MSG_PRESUME;
        break;
    case IET_PresumeLastError:
        message = &MSG_PRESUMELASTERROR;
        break;
    default:
        // If this comes back instead of throwing, the assert message is used for the unknown kind.
        OX_INTERNAL_ERROR();
        message = &MSG_ASSERT;
        break;
    }
    // The positions are the parameter numbers of the message texts, so the order is fixed.
    CUnicodeString parameters[6] = {CUnicodeString(expression),
                                    CUnicodeString(parameter),
                                    SourceNameOfFile(sourceFile),
                                    Decimal(line),
                                    CUnicodeString(u"0x") + Hexadecimal(errorCode),
                                    CUnicodeString()};
    int count = 5;
    // Only the last-error kinds get the sixth parameter, the text of the code.
    if (kind == IET_AssertLastError || kind == IET_PresumeLastError) {
        parameters[5] = LastErrorText(errorCode);
        count = 6;
    }
    return message->SubstParam(parameters, count);
}

} // namespace

// ---- the family ----

CException::~CException() = default;

void CException::Report() { MessageBoxW(GetErrorText(), boxOk); }

// Only for an exception made with new; the object is gone when this returns.
void CException::Delete() { delete this; }

// Null is accepted, since deleting it does nothing.
void CException::Delete(CException* exception) { delete exception; }

// Until these operations are set, a COM exception keeps no error information and takes its text
// from the code.
void SetErrorInfoOperations(const CErrorInfoOperations* operations) { errorInfoOperations.store(operations); }

CCOMException::CCOMException(HRESULT code, IErrorInfo* info) : code(code), info(nullptr) {
    const CErrorInfoOperations* operations = errorInfoOperations.load();
    // The information is kept only together with a reference of its own, so the member stays null
    // when there are no operations to take one.
    if (info && operations) {
        operations->AddRef(info);
        this->info = info;
    }
}

CCOMException::~CCOMException() {
    const CErrorInfoOperations* operations = errorInfoOperations.load();
    // Gives back the reference taken in the constructor.
    if (info && operations) {
        operations->Release(info);
    }
}

// Tries three sources in turn: the description in the error information, the system's text for the
// code, and a general message with the code in hexadecimal. An empty text counts as none.
CUnicodeString CCOMException::GetErrorText() const {
    const CErrorInfoOperations* operations = errorInfoOperations.load();
    CUnicodeString text;
    if (info && operations && operations->GetDescription(info, text) && !text.IsEmpty()) {
        return text;
    }
    // A Win32 error wrapped in an HRESULT is unwrapped before the lookup: 0x80070005 has the Win32
    // facility and becomes 5. Other codes are looked up whole.
    DWORD systemCode = HRESULT_FACILITY(code) == FACILITY_WIN32 ? static_cast<DWORD>(HRESULT_CODE(code))
                                                                : static_cast<DWORD>(code);
    if (SystemText(systemCode, text) && !text.IsEmpty()) {
        // A closing CR LF is removed from the back: once the line feed is gone, the carriage
        // return is last.
        if (text.Last() == u'\n') {
            text.StrDel(text.Length() - 1);
        }
        if (text.Last() == u'\r') {
            text.StrDel(text.Length() - 1);
        }
        return text;
    }
    return ERR_UNKNOWN_COM_ERROR.SubstParam(Hexadecimal(static_cast<DWORD>(code)));
}

CUnicodeString CUserException::GetErrorText() const { return CUnicodeString(); }

// Reporting this exception shows no box, in keeping with its empty text.
void CUserException::Report() {}

CInternalError::CInternalError(const char* sourceFile, int line, TInternalErrorType kind, DWORD errorCode)
    : sourceFile(sourceFile), line(line), kind(kind), errorCode(errorCode) {}

CUnicodeString CInternalError::SourceName() const { return SourceNameOfFile(sourceFile); }

CUnicodeString CInternalError::GetErrorText() const {
    // Only the last-error kinds carry an error code worth showing.
    if (kind == IET_AssertLastError || kind == IET_PresumeLastError) {
        return MSG_INTERNAL_ERROR_WITH_CODE.SubstParam(SourceName(), Decimal(line),
                                                       CUnicodeString(u"0x") + Hexadecimal(errorCode));
    }
    return MSG_INTERNAL_ERROR.SubstParam(SourceName(), Decimal(line));
}

void CInternalError::Report() {
    // Cancel ends the process, while OK returns to the caller.
    if (MessageBoxW(GetErrorText(), systemModalStop | boxOkCancel) == answerCancel) {
        Win::AbortProcess();
    }
}

CUnicodeString CLastErrorException::GetErrorText() const { return LastErrorText(code); }

static_assert(sizeof(CMemoryException) == sizeof(void*), "the reserve holds objects of one pointer");

CUnicodeString CMemoryException::GetErrorText() const { return CUnicodeString(u"Not enough memory!"); }

// The storage comes from the reserve and not from the global operator new, so the delete below has
// to return it there.
void* CMemoryException::operator new(size_t size) { return MemoryExceptionReserveAlloc(size); }

void CMemoryException::operator delete(void* storage) { MemoryExceptionReserveFree(storage); }

// Sorts Win32 codes into kinds by searching the lists in order. Code 32 gives
// FET_SharingViolation, zero gives FET_None, and a code in no list, such as 1, gives FET_Generic.
CFileException::TType CFileException::TypeOfCode(DWORD code) {
    struct CCodes {
        TType kind;
        std::initializer_list<DWORD> codes;
    };
    static const CCodes table[] = {
            {FET_FileNotFound, {2, 6, 18, 107}},
            {FET_BadPath, {3, 15, 17, 34, 52, 53, 55, 67, 70, 85, 111, 123, 124, 125, 144, 154, 161, 206, 208, 267}},
            {FET_TooManyOpenFiles, {4, 36, 68, 113}},
            {FET_AccessDenied, {5, 12, 19, 29, 54, 58, 64, 65, 71, 80, 82, 86, 170, 999}},
            {FET_InvalidFile, {11, 26, 60, 66, 114, 182, 191, 193}},
            {FET_RemoveCurrentDir, {16, 145}},
            {FET_DirectoryFull, {62}},
            {FET_BadSeek, {24, 25, 27, 30, 131, 132}},
            {FET_HardIO, {20, 21, 22, 23, 57, 59, 88, 117, 995, 996, 997}},
            {FET_SharingViolation, {32}},
            {FET_LockViolation, {33, 108, 167}},
            {FET_DiskFull, {39, 112}},
            {FET_EndOfFile, {38}},
            {FET_AlreadyExists, {183}},
    };
    if (code == 0) {
        return FET_None;
    }
    for (const CCodes& entry : table) {
        for (DWORD listed : entry.codes) {
            if (listed == code) {
                return entry.kind;
            }
        }
    }
    return FET_Generic;
}

CFileException::CFileException(DWORD code, const CUnicodeString& fileName)
    : code(code), kind(TypeOfCode(code)), fileName(fileName) {
    // Zero means no error, so a file exception made from it is itself an internal error.
    if (code == 0) {
        OX_INTERNAL_ERROR();
    }
}

// Where no module carries the kind's text (a tool run before its language
// module is loaded, or without one), the system's text of the code says what
// happened to the file instead of the message's bare name.
CUnicodeString CFileException::GetErrorText() const {
    const CMessage& message = FileErrorMessage(kind);
    CUnicodeString system;
    if (!message.HasText() && message.GetFallbackText() == nullptr && SystemText(code, system)) {
        return fileName.IsEmpty() ? system : fileName + u": " + system;
    }
    return message.SubstParam(fileName);
}

CCheckException::CCheckException(const CError& error, const CUnicodeString& p0, const CUnicodeString& p1,
                                 const CUnicodeString& p2)
    : error(error), parameters{p0, p1, p2} {}

CUnicodeString CCheckException::GetErrorText() const {
    return error.GetText(parameters[0], parameters[1], parameters[2]);
}

// ---- report guard and stop modes ----

CReportGuard::CReportGuard(TMode mode) : defaultManager(nullptr) {
    CThreadRecord& record = GetThreadRecord();
    // The earlier flags are saved so that guards can nest.
    raising = record.raising;
    showingBox = record.showingBox;
    // Raising only marks the thread. Even with a box open, this mode does not end the process.
    if (mode == RM_Raise) {
        record.raising = true;
        return;
    }
    // A second guarded box on the same thread means that showing the first one failed. The last
    // message goes straight to MessageBoxW, since another box guard would end up here again.
    if (record.showingBox) {
        MessageBoxW(CUnicodeString(u"Double internal error!\nApplication terminated."), systemModalStop);
        Win::AbortProcess("Double internal error!");
    }
    record.showingBox = true;
}

// Restores the saved flags instead of clearing them, so an inner guard leaves the outer one's
// state intact. When an exception is thrown, this runs during unwinding, before the handler's body
// starts.
CReportGuard::~CReportGuard() {
    CThreadRecord& record = GetThreadRecord();
    record.raising = raising;
    record.showingBox = showingBox;
}

// With no setting, asserts stop only under a debugger, while the errors below do not stop at all.
TStopMode GetAssertStopMode() { return CachedStopMode(assertStopMode, u"AssertStopMode", SM_Debug); }

TStopMode GetErrorStopMode() { return CachedStopMode(errorStopMode, u"ErrorStopMode", SM_Never); }

// Zero makes the next query read both settings again.
void ResetStopModes() {
    std::lock_guard<std::mutex> lock(stopModeLock);
    assertStopMode = 0;
    errorStopMode = 0;
}

// Strips the folders and the last extension: "Src/Array.cpp" gives "Array", and "a.b.cpp" gives
// "a.b". Both slash styles count, and null gives an empty name.
CUnicodeString SourceNameOfFile(const char* sourceFile) {
    if (!sourceFile) {
        return CUnicodeString();
    }
    const char* name = sourceFile;
    for (const char* p = sourceFile; *p; p++) {
        if (*p == '/' || *p == '\\') {
            name = p + 1;
        }
    }
    std::string_view view(name);
    size_t dot = view.rfind('.');
    // A name that begins with its only dot is kept whole.
    if (dot != std::string_view::npos && dot > 0) {
        view = view.substr(0, dot);
    }
    return CUnicodeString::FromUtf8(view);
}

// ---- raising ----

bool GenerateInternalError(TInternalErrorType kind, const WCHAR* parameter, const WCHAR* expression,
                           const char* sourceFile, int line, DWORD errorCode) {
    // The stop comes before the throw, while the failing call is still on the stack.
    StopCheck(GetAssertStopMode());
    CReportGuard guard(CReportGuard::RM_Raise);
    if (CanThrow()) {
        throw new CInternalError(sourceFile, line, kind, errorCode);
    }
    // Reached only when throwing is not possible. ShowErrorBox adds its own box guard inside the
    // raising one, and null texts become empty ones.
    ShowErrorBox(InternalErrorBoxText(kind, parameter ? parameter : u"", expression ? expression : u"", sourceFile,
                                      line, errorCode));
    // Returned only after the box, so the caller goes on running with the failed condition and
    // must cope with it.
    return false;
}

// Raises whatever the code is, so deciding that the call failed is left to the caller.
void GenerateCheckLastError(DWORD code) {
    StopCheck(GetErrorStopMode());
    CReportGuard guard(CReportGuard::RM_Raise);
    if (CanThrow()) {
        throw new CLastErrorException(code);
    }
    ShowErrorBox(LastErrorText(code));
}

void GenerateCheck(const CError& error, const CUnicodeString& p0, const CUnicodeString& p1, const CUnicodeString& p2) {
    StopCheck(GetErrorStopMode());
    CReportGuard guard(CReportGuard::RM_Raise);
    if (CanThrow()) {
        throw new CCheckException(error, p0, p1, p2);
    }
    ShowErrorBox(error.GetText(p0, p1, p2));
}

// Unlike the checks above, this has neither a stop mode nor a box to fall back on: it throws in
// every case. The exception takes its own reference to the information, so the caller keeps its
// own.
void ThrowCOMException(HRESULT code, IErrorInfo* info) {
    CReportGuard guard(CReportGuard::RM_Raise);
    throw new CCOMException(code, info);
}

void ThrowFileException(DWORD code, const CUnicodeString& fileName) {
    CReportGuard guard(CReportGuard::RM_Raise);
    throw new CFileException(code, fileName);
}

void ThrowUserException() {
    CReportGuard guard(CReportGuard::RM_Raise);
    throw new CUserException;
}

void ThrowMemoryException() {
    CReportGuard guard(CReportGuard::RM_Raise);
    // Stops only when the debug flag is set and a debugger is attached, so the flag alone changes
    // nothing in a normal run.
    if ((GetDebugFlags() & DF_BreakOnMemoryException) != 0 && IsDebuggerPresent()) {
        DebugBreak();
    }
    throw new CMemoryException;
}

// Success codes are not filtered out, so the caller has to test for failure first.
void GenerateCheckHRESULT(HRESULT code) { ThrowCOMException(code, nullptr); }

// ---- warnings and boxes ----

void Warning(CException* exception) {
    if (!exception) {
        return;
    }
    // Warnings from different threads are handled one at a time, and the lock is held until the
    // handler returns.
    std::lock_guard<std::recursive_mutex> lock(WarningLock());
    // The log is written before the handler runs, so the text is kept even if the handler throws.
    // The exception is not deleted here.
    WriteToMessageLog(exception->GetErrorText());
    GetCurrentMessageHandler()->DoWarning(exception);
}

// Reads the flag set by a box guard, so it is also true while an error box is open.
bool IsInsideWarning() { return GetThreadRecord().showingBox; }

// Null brings back the standard error output. The earlier handler is returned, so a caller can
// restore it later.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler) {
    return messageBoxHandler.exchange(handler ? handler : &StandardErrorMessageBox);
}

int ShowMessageBox(HWND owner, const CUnicodeString& text, const CUnicodeString& caption, UINT flags) {
    return CMessageHandlerSwitcher::DoMessage(owner, text, caption, flags);
}

int ShowSystemMessageBox(HWND owner, const CUnicodeString& text, const CUnicodeString& caption, UINT flags) {
    return messageBoxHandler.load()(owner, text, caption, flags);
}

int MessageBoxW(const CUnicodeString& text, UINT flags) {
    // Set up before the window and the application name are fetched, and in force until the box
    // closes.
    CMemoryManagerSwitcher defaultManager(nullptr);
    return ShowMessageBox(GetMainWindow(), text, GetApplicationName(), flags);
}

int MessageBoxW(const CMessage& message, UINT flags) {
    // The message text is built before the other overload starts, so this call needs its own
    // switcher to cover it.
    CMemoryManagerSwitcher defaultManager(nullptr);
    return MessageBoxW(message.UnicodeStr(), flags);
}

} // namespace OxObj
