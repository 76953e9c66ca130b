#include "Tesk/App.h"
#include "Tesk/CommandIcons.h"
#include "Tesk/Menu.h"
#include "Tesk/Window.h"

#include "Win/Errors.h"
#include "Win/PrivateFolder.h"
#include "Win/SessionDisplay.h"

#include <QApplication>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace Tesk {

namespace {

CWinApp*& CurrentApp() {
    static CWinApp* app = nullptr;
    return app;
}

std::u16string& AppTitle() {
    static std::u16string title;
    return title;
}

int& OleInitCount() {
    static int count = 0;
    return count;
}

int& MessageBoxType() {
    static int type = 0;
    return type;
}

TExceptionFilter& ExceptionFilter() {
    static TExceptionFilter filter = nullptr;
    return filter;
}

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Whether the environment named the windowing platform before the process changed it.
bool PlatformChosenByEnvironment() {
    static const bool chosen = [] {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        return platform != nullptr && *platform != '\0';
    }();
    return chosen;
}

// The message handler of a process without a display: the windowing
// layer's notes and warnings are dropped, its errors written as the default
// handler writes them.
void DropQtNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    }
}

// While it starts, the windowing layer looks into the user's runtime folder
// (to learn whether it runs in a sandbox). Without $XDG_RUNTIME_DIR it would
// make that folder at the fixed name runtime-<user> in the temporary folder,
// where another user can make it first (a link, a folder of their own). For
// that moment it is shown the user's own private folder instead; then the
// variable is as before, as the program's own parts and its child processes
// find their folders through it and must agree with their peers.
class CRuntimeFolderForStart {
public:
    CRuntimeFolderForStart() {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime != nullptr && runtime[0] == '/') {
            return;
        }
        std::string failure;
        const std::string folder = Win::PrivateFolder("calvex-runtime", 0, failure);
        if (folder.empty()) {
            return;
        }
        if (runtime != nullptr) {
            previous = runtime;
        }
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        replaced = true;
    }
    ~CRuntimeFolderForStart() {
        if (!replaced) {
            return;
        }
        if (previous) {
            setenv("XDG_RUNTIME_DIR", previous->c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }
    CRuntimeFolderForStart(const CRuntimeFolderForStart&) = delete;
    CRuntimeFolderForStart& operator=(const CRuntimeFolderForStart&) = delete;

private:
    bool replaced = false;
    std::optional<std::string> previous;
};

QApplication* MakeApplication(int& argc, char** argv) {
    const CRuntimeFolderForStart runtime;
    return new QApplication(argc, argv);
}

} // namespace

bool CanShowWindows() { return HasDisplay() || PlatformChosenByEnvironment(); }

void EnsureApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    PlatformChosenByEnvironment();
    if (!HasDisplay()) {
        // Without a display the windows still exist and work, unseen. What
        // the windowing layer says of them then (sizes it cannot hint, the
        // runtime folder it picked) is not for the user's terminal: its
        // notes and warnings are dropped, its errors still shown.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        qInstallMessageHandler(DropQtNotes);
    } else {
        // Print jobs of the printer queue open their windows on this display.
        Win::RecordSessionDisplay();
    }
    // QApplication keeps references to the argument count and vector.
    static int argc = 1;
    static char name[] = "Calvex";
    static char* argv[] = {program_invocation_short_name != nullptr ? program_invocation_short_name : name, nullptr};
    static QApplication* application = MakeApplication(argc, argv);
    application->setQuitOnLastWindowClosed(false);
    Tesk::UseProgramIcon();
}

bool IsHeadless() {
    EnsureApplication();
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void BeepIfConsoleSession() {
    if (!IsHeadless()) {
        QApplication::beep();
    }
}

CWinApp::CWinApp() { CurrentApp() = this; }

CWinApp::~CWinApp() {
    if (CurrentApp() == this) {
        CurrentApp() = nullptr;
    }
}

bool CWinApp::InitInstance() { return true; }

int CWinApp::ExitInstance() { return GetQuitCode(); }

bool CWinApp::PreTranslateMessage(MSG& message) {
    // Accelerators of the window the key went to, or of the nearest parent
    // that has a table.
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) {
        return false;
    }
    BYTE modifiers = 0;
    if (GetKeyState(VK_SHIFT) < 0) {
        modifiers |= FSHIFT;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        modifiers |= FCONTROL;
    }
    if (GetKeyState(VK_MENU) < 0) {
        modifiers |= FALT;
    }
    for (HWND window = message.hwnd; window != nullptr; window = ::GetParent(window)) {
        CWindow* object = CWindow::FromHandle(window);
        const CAcceleratorTable* table = object != nullptr ? object->GetAccelerators() : nullptr;
        if (table == nullptr) {
            continue;
        }
        WORD command = table->FindCommand(static_cast<WORD>(message.wParam), modifiers);
        if (command != 0) {
            // The command arrives as from an accelerator: notification code 1.
            ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(command, 1), 0);
            return true;
        }
    }
    return false;
}

bool CWinApp::OnIdle(LONG idleCount) {
    if (idleCount == 0) {
        UpdateWindowsAtIdle();
    }
    return false;
}

CWinApp* GetApp() { return CurrentApp(); }

int TeskMain(const WCHAR* userRegistryRoot, const WCHAR* machineRegistryRoot) {
    CWinApp* app = CurrentApp();
    if (app == nullptr) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return -1;
    }
    EnsureApplication();
    app->m_userRoot = userRegistryRoot != nullptr ? userRegistryRoot : u"";
    app->m_machineRoot = machineRegistryRoot != nullptr ? machineRegistryRoot : u"";
    if (app->InitInstance()) {
        app->DoMessageLoop();
    }
    return app->ExitInstance();
}

void TeskSetAppTitle(const std::u16string& title) { AppTitle() = title; }

const std::u16string& TeskGetAppTitle() { return AppTitle(); }

bool TeskOleInit() {
    EnsureApplication();
    ++OleInitCount();
    return true;
}

void TeskOleExit() {
    if (OleInitCount() > 0) {
        --OleInitCount();
    }
}

bool TeskIsOleInitialized() { return OleInitCount() > 0; }

void CTeskMessageHandler::SetMessageBoxType(int type) { MessageBoxType() = type; }

int CTeskMessageHandler::GetMessageBoxType() { return MessageBoxType(); }

void SetExceptionFilter(TExceptionFilter filter) { ExceptionFilter() = filter; }

TExceptionFilter GetExceptionFilter() { return ExceptionFilter(); }

} // namespace Tesk
