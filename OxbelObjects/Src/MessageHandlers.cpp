// The message handlers: the box, the console and the event log, the choice
// of the default handler and the per-thread switch.
#include "OxObj/MessageHandlers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "OxObj/AnsiString.h"
#include "OxObj/Exception.h"
#include "OxObj/Memory.h"
#include "OxObj/Module.h"
#include "OxObj/ResourceInfo.h"
#include "ProcessWide.h"
#include "Win/ConsoleBox.h"
#include "Win/Errors.h"
#include "Win/EventLog.h"
#include "Win/ModuleFiles.h"
#include "Win/Registry.h"
#include "Win/Version.h"

namespace OxObj {

namespace {

constexpr UINT buttonsMask = 0xF;
constexpr UINT iconMask = 0xF0;
constexpr UINT defaultButtonMask = 0xF00;
constexpr UINT secondDefault = 0x100;
constexpr UINT thirdDefault = 0x200;
constexpr UINT iconStop = 0x10;
constexpr UINT iconQuestion = 0x20;
constexpr UINT iconExclamation = 0x30;
constexpr UINT iconInformation = 0x40;
constexpr UINT userIcon = 0x80;
constexpr UINT topmostAndForeground = 0x50000;
constexpr UINT lastButtonKindWithIcon = 4;
constexpr int answerAbort = 3;
constexpr DWORD eventId = 1;

// The button-kind table: the event type and the answer of each default button.
struct CDefaultAnswerRow {
    UINT buttons;
    WORD eventType;
    int answers[3];
};
const CDefaultAnswerRow DefaultAnswerTable[] = {
        {0, EVENTLOG_INFORMATION_TYPE, {1, 1, 1}}, {1, EVENTLOG_WARNING_TYPE, {1, 2, 1}},
        {4, EVENTLOG_INFORMATION_TYPE, {6, 7, 6}}, {3, EVENTLOG_INFORMATION_TYPE, {6, 7, 2}},
        {5, EVENTLOG_ERROR_TYPE, {4, 2, 4}},       {2, EVENTLOG_ERROR_TYPE, {3, 4, 5}},
};

const CDefaultAnswerRow* RowOfFlags(UINT flags) {
    for (const CDefaultAnswerRow& row : DefaultAnswerTable) {
        if (row.buttons == (flags & buttonsMask)) {
            return &row;
        }
    }
    return nullptr;
}

constinit thread_local CMessageHandler* threadHandler = nullptr;
constinit std::atomic<CMessageHandler*> processHandler{nullptr};

struct CMessageOutputLockTag;
std::recursive_mutex& MessageOutputLock() { return ProcessWideObject<std::recursive_mutex, CMessageOutputLockTag>(); }

CMessageHandler* DefaultHandler() {
    static CMessageHandler* chosen = [] {
        std::string executable = Win::GetModulePath(Win::GetExecutableModule());
        CUnicodeString versionString(Win::GetFileVersionString(executable, u"MessageHandler"));
        return &ChooseDefaultMessageHandler(versionString, CConsoleMessageHandler::KindOfDescriptor(STDERR_FILENO));
    }();
    return chosen;
}

// Writes all bytes; false when the output refuses them.
bool WriteAll(int descriptor, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = write(descriptor, bytes, size);
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

int DefaultAnswer(UINT flags) {
    const CDefaultAnswerRow* row = RowOfFlags(flags);
    if (!row) {
        return answerAbort;
    }
    UINT defaultBits = flags & defaultButtonMask;
    int column = defaultBits == secondDefault ? 1 : (defaultBits == thirdDefault ? 2 : 0);
    return row->answers[column];
}

WORD EventTypeOfFlags(UINT flags) {
    switch (flags & iconMask) {
    case iconStop:
        return EVENTLOG_ERROR_TYPE;
    case iconQuestion:
        return EVENTLOG_INFORMATION_TYPE;
    case iconExclamation:
        return EVENTLOG_WARNING_TYPE;
    case iconInformation:
        return EVENTLOG_INFORMATION_TYPE;
    default:
        break;
    }
    const CDefaultAnswerRow* row = RowOfFlags(flags);
    return row ? row->eventType : EVENTLOG_INFORMATION_TYPE;
}

// ---- the base handler ----

CMessageHandler::~CMessageHandler() = default;

int CMessageHandler::DoMessageWithIcon(HWND owner, const CUnicodeString& text, const CUnicodeString& caption,
                                       UINT flags, UINT) {
    return DoMessage(owner, text, caption, flags);
}

void CMessageHandler::DoWarning(CException* exception) {
    CReportGuard guard(CReportGuard::RM_Box);
    exception->Report();
}

// ---- the box ----

UINT CMessageBoxHandler::BoxFlags(HWND owner, UINT flags, bool withIcon) {
    // The window library shows the box over the owner's last active pop-up;
    // without an owner the box must come to the front by itself.
    if (!owner) {
        flags |= topmostAndForeground;
    }
    if (!withIcon && (flags & iconMask) == 0 && (flags & buttonsMask) <= lastButtonKindWithIcon) {
        flags |= iconExclamation;
    }
    return flags;
}

int CMessageBoxHandler::DoMessage(HWND owner, const CUnicodeString& text, const CUnicodeString& caption, UINT flags) {
    CMemoryManagerSwitcher defaultManager(nullptr);
    return ShowSystemMessageBox(owner, text, caption, BoxFlags(owner, flags, false));
}

int CMessageBoxHandler::DoMessageWithIcon(HWND owner, const CUnicodeString& text, const CUnicodeString& caption,
                                          UINT flags, UINT iconId) {
    CMemoryManagerSwitcher defaultManager(nullptr);
    if (iconId == 0) {
        return DoMessage(owner, text, caption, flags);
    }
    const WCHAR* iconName = reinterpret_cast<const WCHAR*>(static_cast<std::uintptr_t>(iconId));
    const WCHAR* iconType = MakeIntResource(RT_GROUP_ICON);
    if (!FindResourceW(iconName, iconType)) {
        OX_INTERNAL_ERROR_AT("MessageHandlers", 227);
        return answerAbort;
    }
    flags = (flags & ~iconMask) | userIcon;
    return ShowSystemMessageBox(owner, text, caption, BoxFlags(owner, flags, true));
}

// ---- the console ----

CConsoleMessageHandler::CConsoleMessageHandler(int descriptor)
    : descriptor(descriptor), outputKind(KindOfDescriptor(descriptor)) {}

CConsoleMessageHandler::TOutputKind CConsoleMessageHandler::KindOfDescriptor(int descriptor) {
    struct stat status;
    if (fstat(descriptor, &status) != 0) {
        return OK_Unknown;
    }
    if (S_ISREG(status.st_mode)) {
        return OK_Disk;
    }
    if (S_ISCHR(status.st_mode)) {
        return OK_Character;
    }
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
        return OK_Pipe;
    }
    return OK_Unknown;
}

CUnicodeString CConsoleMessageHandler::ConsoleLine(const CUnicodeString& text) {
    CUnicodeString line;
    for (int i = 0; i < text.Length(); i++) {
        if (text[i] == u'\r' && i + 1 < text.Length() && text[i + 1] == u'\n') {
            continue;
        }
        line += text[i];
    }
    line += u'\n';
    return line;
}

int CConsoleMessageHandler::DoMessage(HWND, const CUnicodeString& text, const CUnicodeString&, UINT flags) {
    Win::CLock guard(lock.Get());
    CMemoryManagerSwitcher defaultManager(nullptr);
    const std::string utf8 = ConsoleLine(text).ToUtf8();
    // Write failures are ignored: nobody could be told.
    WriteAll(descriptor, utf8.data(), utf8.size());
    Win::NoteConsoleBox(flags);
    return DefaultAnswer(flags);
}

// ---- the event log ----

CEventLogMessageHandler::~CEventLogMessageHandler() {
    if (source) {
        DeregisterEventSource(source);
    }
}

// Registers the event source under the application's name, with the event
// message file beside the library; a key that cannot be written (no rights)
// leaves the message file unset.
bool CEventLogMessageHandler::Register() {
    if (source) {
        OX_INTERNAL_ERROR_AT("MessageHandlers", 432);
        return true;
    }
    CUnicodeString name = GetApplicationName();
    CUnicodeString keyPath = CUnicodeString(u"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\") + name;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.Ptr(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        CUnicodeString messageFile =
                GetLibraryFolder() + u"/" + CUnicodeString::FromUtf8(Win::ModuleFileName("OxObjEventSrc.dll"));
        RegSetValueExW(key, u"EventMessageFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(messageFile.Ptr()),
                       static_cast<DWORD>((messageFile.Length() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    }
    source = RegisterEventSourceW(nullptr, name.Ptr());
    return source != nullptr;
}

void CEventLogMessageHandler::Report(WORD type, const CUnicodeString& first, const CUnicodeString& second) {
    Win::CLock guard(lock.Get());
    CMemoryManagerSwitcher defaultManager(nullptr);
    // A failed registration drops this report; the next one tries again.
    if (!source && !Register()) {
        return;
    }
    LPCWSTR strings[] = {first.Ptr(), second.Ptr()};
    ReportEventW(source, type, 0, eventId, nullptr, 2, 0, strings, nullptr);
}

int CEventLogMessageHandler::DoMessage(HWND, const CUnicodeString& text, const CUnicodeString& caption, UINT flags) {
    Report(EventTypeOfFlags(flags), caption, text);
    return DefaultAnswer(flags);
}

void CEventLogMessageHandler::DoWarning(CException* exception) {
    Report(EVENTLOG_ERROR_TYPE, GetApplicationName(), exception->GetErrorText());
}

// ---- instances, the default handler and the switch ----

CMessageBoxHandler& GetMessageBoxHandler() { return ProcessWideObject<CMessageBoxHandler>(); }

CConsoleMessageHandler& GetConsoleMessageHandler() { return ProcessWideObject<CConsoleMessageHandler>(); }

CEventLogMessageHandler& GetEventLogMessageHandler() { return ProcessWideObject<CEventLogMessageHandler>(); }

CMessageHandler& ChooseDefaultMessageHandler(const CUnicodeString& versionString,
                                             CConsoleMessageHandler::TOutputKind outputKind) {
    if (versionString.CompareNoCase(u"EVENTLOG") == 0) {
        return GetEventLogMessageHandler();
    }
    if (versionString.CompareNoCase(u"MESSAGEBOX") == 0) {
        return GetMessageBoxHandler();
    }
    if (versionString.CompareNoCase(u"CONSOLE") == 0) {
        return GetConsoleMessageHandler();
    }
    if (outputKind != CConsoleMessageHandler::OK_Unknown) {
        return GetConsoleMessageHandler();
    }
    return GetMessageBoxHandler();
}

CMessageHandler* GetCurrentMessageHandler() {
    if (threadHandler) {
        return threadHandler;
    }
    if (CMessageHandler* handler = processHandler.load()) {
        return handler;
    }
    return DefaultHandler();
}

CMessageHandlerSwitcher::CMessageHandlerSwitcher(CMessageHandler* handler, bool processWide, bool keepOnExit)
    : previous(processWide ? processHandler.exchange(handler) : threadHandler), processWide(processWide),
      keepOnExit(keepOnExit) {
    if (!processWide) {
        threadHandler = handler;
    }
}

CMessageHandlerSwitcher::~CMessageHandlerSwitcher() {
    if (keepOnExit) {
        return;
    }
    if (processWide) {
        processHandler.store(previous);
    } else {
        threadHandler = previous;
    }
}

int CMessageHandlerSwitcher::DoMessage(HWND owner, const CUnicodeString& text, const CUnicodeString& caption,
                                       UINT flags) {
    std::lock_guard<std::recursive_mutex> guard(MessageOutputLock());
    WriteToMessageLog(text);
    return GetCurrentMessageHandler()->DoMessage(owner, text, caption, flags);
}

} // namespace OxObj
