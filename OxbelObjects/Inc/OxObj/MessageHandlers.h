// Message handlers: where every box, report and warning of the system ends.
// A handler shows a text with a caption and message-box flags and returns the
// button chosen. The process's default handler is chosen once from the
// executable's version string "MessageHandler" (a box, the standard output
// or the event log); a thread may switch in a handler of its own.
#pragma once

#include "OxObj/UnicodeString.h"
#include "Win/Threads.h"
#include "Win/Types.h"

namespace OxObj {

class CException;

// The answer a box of these flags gives when nobody is asked: the answer of
// its default button (3, Abort, for a button kind outside the table).
int DefaultAnswer(UINT flags);
// The event type of a box of these flags: from its icon, else from its
// button kind (4, information, outside the table).
WORD EventTypeOfFlags(UINT flags);

class CMessageHandler {
public:
    virtual ~CMessageHandler();
    // Shows the text; returns the button id (IDOK 1 ... IDNO 7).
    virtual int DoMessage(HWND owner, const CUnicodeString& text, const CUnicodeString& caption, UINT flags) = 0;
    // The same with an icon resource; the base version ignores the icon.
    virtual int DoMessageWithIcon(HWND owner, const CUnicodeString& text, const CUnicodeString& caption, UINT flags,
                                  UINT iconId);
    // Reports an exception: the base version shows its report (inside the
    // report guard, so a nested report box ends the process).
    virtual void DoWarning(CException* exception);
};

// The box: the text in the system message box (the library's box hook).
class CMessageBoxHandler : public CMessageHandler {
public:
    int DoMessage(HWND owner, const CUnicodeString& text, const CUnicodeString& caption, UINT flags) override;
    int DoMessageWithIcon(HWND owner, const CUnicodeString& text, const CUnicodeString& caption, UINT flags,
                          UINT iconId) override;
    // The flags the box is shown with: the exclamation icon added when no
    // icon is given and the buttons are of kinds 0-4; topmost and
    // set-foreground added when there is no owner window.
    static UINT BoxFlags(HWND owner, UINT flags, bool withIcon);
};

// The console: the text as one line on the standard error (or the given
// descriptor), in UTF-8, whatever the output is (terminal, file or pipe).
// Answers the default button.
class CConsoleMessageHandler : public CMessageHandler {
public:
    // The kinds of output, as the system's file types.
    enum TOutputKind { OK_Unknown = 0, OK_Disk = 1, OK_Character = 2, OK_Pipe = 3 };

    explicit CConsoleMessageHandler(int descriptor = 2);
    int DoMessage(HWND owner, const CUnicodeString& text, const CUnicodeString& caption, UINT flags) override;

    TOutputKind OutputKind() const { return outputKind; }
    // The kind of an open descriptor.
    static TOutputKind KindOfDescriptor(int descriptor);
    // The text with its line ends as line feeds (a carriage return before a
    // line feed dropped), and a line feed at its end.
    static CUnicodeString ConsoleLine(const CUnicodeString& text);

private:
    int descriptor;
    TOutputKind outputKind;
    Win::CCriticalSection lock;
};

// The event log: one event per message under the application's name.
class CEventLogMessageHandler : public CMessageHandler {
public:
    CEventLogMessageHandler() = default;
    ~CEventLogMessageHandler() override;
    int DoMessage(HWND owner, const CUnicodeString& text, const CUnicodeString& caption, UINT flags) override;
    void DoWarning(CException* exception) override;

private:
    HANDLE source = nullptr;
    Win::CCriticalSection lock;

    bool Register();
    void Report(WORD type, const CUnicodeString& first, const CUnicodeString& second);
};

// The process's handler instances.
CMessageBoxHandler& GetMessageBoxHandler();
CConsoleMessageHandler& GetConsoleMessageHandler();
CEventLogMessageHandler& GetEventLogMessageHandler();

// The default handler a "MessageHandler" version string chooses:
// "EVENTLOG", "MESSAGEBOX", "CONSOLE" (case ignored); any other value the
// console when the standard error is a file, character device or pipe
// (outputKind), else the box.
CMessageHandler& ChooseDefaultMessageHandler(const CUnicodeString& versionString,
                                             CConsoleMessageHandler::TOutputKind outputKind);

// The thread's handler when one is switched in; else the process handler when
// set; else the default handler (chosen at the first call, then kept).
CMessageHandler* GetCurrentMessageHandler();

// Makes a handler current for the calling thread while it lives. With
// processWide the handler becomes the process handler instead (for every
// thread without its own); with keepOnExit the previous state is not
// restored at the end.
class CMessageHandlerSwitcher {
public:
    explicit CMessageHandlerSwitcher(CMessageHandler* handler, bool processWide = false, bool keepOnExit = false);
    ~CMessageHandlerSwitcher();
    CMessageHandlerSwitcher(const CMessageHandlerSwitcher&) = delete;
    CMessageHandlerSwitcher& operator=(const CMessageHandlerSwitcher&) = delete;

    // Under the process-wide message lock: the text goes to the message log,
    // then to the current handler's DoMessage.
    static int DoMessage(HWND owner, const CUnicodeString& text, const CUnicodeString& caption, UINT flags);

private:
    CMessageHandler* previous;
    bool processWide;
    bool keepOnExit;
};

} // namespace OxObj
