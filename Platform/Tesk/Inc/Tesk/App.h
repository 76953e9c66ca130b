// The application object and the application run.
#pragma once

#include "Tesk/CmdTarget.h"
#include "Tesk/MessageLoop.h"

#include <string>

namespace Tesk {

// One application object per process; constructing it makes it the current
// application, destroying it clears that.
class CWinApp : public CCmdTarget, public CMessageLoop {
public:
    CWinApp();
    ~CWinApp() override;

    // True to run the message loop, false to end at once.
    virtual bool InitInstance();
    // Returns the exit code of the run; the base returns the quit code.
    virtual int ExitInstance();
    bool PreTranslateMessage(MSG& message) override;
    // The first idle pass updates the command state of every window.
    bool OnIdle(LONG idleCount) override;

    const std::u16string& GetUserRegistryRoot() const { return m_userRoot; }
    const std::u16string& GetMachineRegistryRoot() const { return m_machineRoot; }

private:
    friend int TeskMain(const WCHAR*, const WCHAR*);
    std::u16string m_userRoot;
    std::u16string m_machineRoot;
};

CWinApp* GetApp();

// The application run: keeps the registry roots, calls InitInstance, the
// message loop when it returned true, and ExitInstance, whose result is returned.
// -1 when no application object exists.
int TeskMain(const WCHAR* userRegistryRoot, const WCHAR* machineRegistryRoot);

// The application title: the caption of message boxes that are given none.
void TeskSetAppTitle(const std::u16string& title);
const std::u16string& TeskGetAppTitle();

// OLE start and end for the process; calls nest, and only the outermost pair counts.
bool TeskOleInit();
void TeskOleExit();
bool TeskIsOleInitialized();

// Makes sure the process has its windowing application. Without DISPLAY and
// WAYLAND_DISPLAY it runs the offscreen platform: windows exist and work but
// are not shown.
void EnsureApplication();
// True when windows are not shown (offscreen platform).
bool IsHeadless();
// True when a user can see the windows: the process has a display, or its
// environment chose the windowing platform itself (QT_QPA_PLATFORM, as the
// offscreen runs of tests do). False when the offscreen platform was only
// taken for want of a display.
bool CanShowWindows();
// The default beep of the user's desktop when the program runs on one (the
// session a user sits at); nothing when windows are not shown.
void BeepIfConsoleSession();

// The base library's message handler kind for message boxes.
class CTeskMessageHandler {
public:
    static void SetMessageBoxType(int type);
    static int GetMessageBoxType();
};

} // namespace Tesk

namespace Tesk {

// Exceptions that leave a handler of the program (a window procedure, a data
// exchange) and are not standard exceptions pass through this filter; it
// returns true when it reported the exception (the handler then counts as
// failed). Without a filter, or when it returns false, the exception goes on.
using TExceptionFilter = bool (*)();
void SetExceptionFilter(TExceptionFilter filter);
TExceptionFilter GetExceptionFilter();

} // namespace Tesk
