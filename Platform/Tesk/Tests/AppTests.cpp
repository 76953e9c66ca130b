/*
 * Exercises the application object's run, the path of key presses to commands, accelerator tables,
 * and the modal and wait-cursor states. The helper classes keep what the library calls on them in
 * vectors and flags; the tests feed in Qt key events or a posted message and compare those records
 * afterwards. An application object is the current one just while it lives, so a test that needs
 * one holds it in a local scope. The key tests pump the message queue after sending their events
 * and before they read the records.
 */
#include "TeskTestSupport.h"

#include "Tesk/Menu.h"
#include "Tesk/ModalState.h"
#include "Tesk/QtAccess.h"
#include "Tesk/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <new>
#include <string>
#include <utility>
#include <vector>

using namespace Tesk;
using namespace TeskTests;

namespace {

// An application that records its hooks, as the main program's does.
class CRecordingApp : public CWinApp {
public:
    explicit CRecordingApp(bool run) : m_run(run) {}
    bool InitInstance() override {
        Calls.push_back("InitInstance");
        return m_run;
    }
    int ExitInstance() override {
        Calls.push_back("ExitInstance");
        return CWinApp::ExitInstance();
    }
    bool PreTranslateMessage(MSG& message) override {
        // GetKeyState reports a held key in its top bit, so a negative value means Shift is down.
        if (message.message == WM_KEYF1 && GetKeyState(VK_SHIFT) < 0) {
            ShiftF1 = true;
            return true;
        }
        // A WM_NULL without a window is the message OnIdle posted. Its quit code 3 is what
        // TeskMain returns in the run test.
        if (message.hwnd == nullptr && message.message == WM_NULL) {
            Calls.push_back("WM_NULL");
            PostQuitMessage(3);
            return true;
        }
        return CWinApp::PreTranslateMessage(message);
    }
    bool OnIdle(LONG idleCount) override {
        // The short circuit leaves IdlePasses alone on later passes of the same idle period, and
        // the comparison with 1 lets the message be posted once per object. Without that, each new
        // idle period would post another WM_NULL.
        if (idleCount == 0 && ++IdlePasses == 1) {
            // The first idle pass gives the loop its work, which ends the run.
            Calls.push_back("OnIdle");
            PostMessageW(nullptr, WM_NULL, 0, 0);
        }
        return CWinApp::OnIdle(idleCount);
    }
    std::vector<std::string> Calls;
    int IdlePasses = 0;
    bool ShiftF1 = false;

private:
    // What InitInstance answers; false makes TeskMain skip the message loop and go to
    // ExitInstance.
    bool m_run;
};

class CCommandWindow : public CWindow {
public:
    std::vector<WORD> Commands;

protected:
    // Answers true for every id, so no command is passed on to CWindow. The notification code and
    // the control are not recorded.
    bool OnCommand(WORD id, WORD code, HWND control) override {
        Commands.push_back(id);
        return true;
    }
};

// A window that records the keys it is offered and takes Enter.
class CKeyWindow : public CWindow {
public:
    std::vector<WPARAM> Keys;
    // The key is recorded before the decision, so Enter shows up in Keys although it is taken
    // here. Any other key is answered with false and may go on to the parent's accelerators.
    bool PreTranslateMessage(MSG& message) override {
        if (message.message != WM_KEYDOWN) {
            return false;
        }
        Keys.push_back(message.wParam);
        return message.wParam == VK_RETURN;
    }
};

class AppTest : public TeskTest {};

} // namespace

TEST_F(AppTest, ApplicationRunCallsItsHooksInOrder) {
    {
        CRecordingApp app(true);
        EXPECT_EQ(GetApp(), &app);
        // The 3 travels from PostQuitMessage in the WM_NULL branch through the loop and
        // ExitInstance to the caller.
        EXPECT_EQ(TeskMain(u"Software\\Zentu\\PDFCalvex\\3.00", u"Software\\Zentu\\PDFCalvex\\3.00"), 3);
        EXPECT_EQ(app.Calls, (std::vector<std::string>{"InitInstance", "OnIdle", "WM_NULL", "ExitInstance"}));
        EXPECT_EQ(app.GetUserRegistryRoot(), u"Software\\Zentu\\PDFCalvex\\3.00");
    }
    EXPECT_EQ(GetApp(), nullptr);
    // The first run ended through a quit message; the queue is reset so that nothing left of that
    // run can reach the next application.
    ResetMessageQueue();
    {
        // Nothing to do: no loop, straight to ExitInstance.
        CRecordingApp app(false);
        EXPECT_EQ(TeskMain(u"u", u"m"), 0);
        EXPECT_EQ(app.Calls, (std::vector<std::string>{"InitInstance", "ExitInstance"}));
    }
    // Both application objects are gone by now, and without one TeskMain answers -1 instead of
    // running.
    EXPECT_EQ(TeskMain(u"u", u"m"), -1);
}

TEST_F(AppTest, TitleOleAndMessageHandlerSettingsAreKept) {
    TeskSetAppTitle(u"Zentu PDF Calvex 3.0");
    EXPECT_EQ(TeskGetAppTitle(), u"Zentu PDF Calvex 3.0");
    // Initialisation is counted: two TeskOleInit calls need two TeskOleExit calls, so the state is
    // still on after the first exit and off after the second.
    EXPECT_TRUE(TeskOleInit());
    EXPECT_TRUE(TeskOleInit());
    TeskOleExit();
    EXPECT_TRUE(TeskIsOleInitialized());
    TeskOleExit();
    EXPECT_FALSE(TeskIsOleInitialized());
    CTeskMessageHandler::SetMessageBoxType(0);
    EXPECT_EQ(CTeskMessageHandler::GetMessageBoxType(), 0);
}

TEST_F(AppTest, KeysReachPreTranslateMessageAndAccelerators) {
    CRecordingApp app(false);
    CCommandWindow window;
    ASSERT_TRUE(window.Create(u"TeskKeys", u"keys", WS_POPUP, RECT{0, 0, 50, 50}));
    // Ctrl+D is listed twice on purpose, with 40002 ahead of 40057, to show which entry wins. The
    // 3 passed with the array is its number of entries.
    const ACCEL view[] = {
            {FVIRTKEY | FCONTROL, 'D', 40002}, {FVIRTKEY | FCONTROL, 'D', 40057}, {FVIRTKEY | FSHIFT, 'L', 40497}};
    window.SetAccelerators(CAcceleratorTable(CAcceleratorTemplate{u"IDR_CV_VIEW", view, 3}));
    QWidget* widget = GetWidget(window.GetSafeHwnd());

    QKeyEvent ctrlD(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    QApplication::sendEvent(widget, &ctrlD);
    QKeyEvent plainD(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier);
    QApplication::sendEvent(widget, &plainD);
    // No press of the Shift key itself is sent. The application's hook asks GetKeyState(VK_SHIFT),
    // so the key state has to follow the modifiers carried by this event.
    QKeyEvent shiftF1(QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier);
    QApplication::sendEvent(widget, &shiftF1);
    PumpMessages();
    // The first entry for a key acts; a key without an entry does nothing.
    EXPECT_EQ(window.Commands, (std::vector<WORD>{40002}));
    EXPECT_TRUE(app.ShiftF1);
}

TEST_F(AppTest, KeysInOneEventObjectAreEachTranslatedOnceAtTheirFirstReceiver) {
    CRecordingApp app(false);
    CCommandWindow frame;
    ASSERT_TRUE(frame.Create(u"TeskKeys", u"keys", WS_POPUP, RECT{0, 0, 80, 80}));
    const ACCEL table[] = {{FVIRTKEY | FCONTROL, 'D', 40002}};
    frame.SetAccelerators(CAcceleratorTable(CAcceleratorTemplate{u"IDR_CV_VIEW", table, 1}));
    CKeyWindow edit;
    ASSERT_TRUE(edit.Create(u"TeskKeys", u"edit", WS_CHILD | WS_VISIBLE, RECT{0, 0, 40, 20}, frame.GetSafeHwnd()));
    QWidget* widget = GetWidget(edit.GetSafeHwnd());

    // The window system delivers every key in an event object at the same
    // address; the keys the edit ignores travel on to the frame.
    alignas(QKeyEvent) unsigned char storage[sizeof(QKeyEvent)];
    const std::pair<int, Qt::KeyboardModifiers> keys[] = {{Qt::Key_1, Qt::NoModifier},
                                                          {Qt::Key_5, Qt::NoModifier},
                                                          {Qt::Key_Return, Qt::NoModifier},
                                                          {Qt::Key_D, Qt::ControlModifier},
                                                          {Qt::Key_D, Qt::ControlModifier}};
    for (const auto& [key, modifiers] : keys) {
        // Each event is built in the same storage after the previous one was destroyed, so all
        // five share one address. Code that recognised an already translated event by its address
        // alone would drop the keys after the first.
        auto* event = new (storage) QKeyEvent(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(widget, event);
        event->~QKeyEvent();
    }
    PumpMessages();
    // Five events give five entries: no key is skipped, and none is offered to the edit twice.
    // Enter stops here, while both Ctrl+D presses go on to the frame's table.
    EXPECT_EQ(edit.Keys, (std::vector<WPARAM>{'1', '5', VK_RETURN, 'D', 'D'}));
    // Each Ctrl+D is one command, not one per window it travelled through.
    EXPECT_EQ(frame.Commands, (std::vector<WORD>{40002, 40002}));
}

TEST_F(AppTest, AcceleratorTablesFindFirstEntriesAndNameKeys) {
    const ACCEL help[] = {{FVIRTKEY | FSHIFT, VK_F1, 40040}};
    const ACCEL zoom[] = {{FVIRTKEY | FCONTROL | FSHIFT, VK_ADD, 40021},
                          {FVIRTKEY | FCONTROL, '0', 40036},
                          {FVIRTKEY | FCONTROL, VK_NEXT, 40038},
                          {FVIRTKEY | FALT, VK_BACK, 40000}};
    const CAcceleratorTemplate tables[] = {{u"IDR_CV_HELP_HIDDEN", help, 1}, {u"IDR_CV_ZOOM", zoom, 4}};
    // The first two pointer and count pairs are left empty; this set brings accelerator tables
    // alone, two of them.
    const CTemplateSet set = {nullptr, 0, nullptr, 0, tables, 2};
    AddTemplateSet(&set);
    CAcceleratorTable hidden;
    ASSERT_TRUE(hidden.Load(u"IDR_CV_HELP_HIDDEN"));
    EXPECT_EQ(hidden.GetKeyName(40040), u"Shift+F1");
    // A command without an entry has no key name, which gives an empty string and not an error.
    EXPECT_EQ(hidden.GetKeyName(40031), u"");
    CAcceleratorTable table;
    ASSERT_TRUE(table.Load(u"IDR_CV_ZOOM"));
    struct Case {
        WORD Command;
        const char16_t* Name;
    };
    // The expected names put the modifiers first, Ctrl before Shift, and then the key. VK_ADD is
    // the plus of the number pad, hence "Num +".
    for (const Case& c : {Case{40021, u"Ctrl+Shift+Num +"}, Case{40036, u"Ctrl+0"}, Case{40038, u"Ctrl+Page Down"},
                          Case{40000, u"Alt+Backspace"}}) {
        EXPECT_EQ(table.GetKeyName(c.Command), c.Name);
    }
    EXPECT_EQ(table.FindCommand(VK_ADD, FCONTROL | FSHIFT), 40021);
    // Modifiers must match exactly: the entry asks for Ctrl and Shift, so Ctrl alone finds
    // nothing, and nothing found is 0.
    EXPECT_EQ(table.FindCommand(VK_ADD, FCONTROL), 0);
    EXPECT_FALSE(table.Load(u"IDR_NOT_THERE"));
    // The set was registered by address and points at arrays on this function's stack, so it has
    // to be taken out before they go out of scope.
    RemoveTemplateSet(&set);
}

TEST_F(AppTest, ModalStateDisablesTheParentWhileItLasts) {
    CWindow parent;
    CWindow popup;
    ASSERT_TRUE(parent.Create(u"TeskParent", u"parent", WS_POPUP, RECT{0, 0, 50, 50}));
    ASSERT_TRUE(popup.Create(u"TeskPopup", u"popup", WS_POPUP, RECT{0, 0, 20, 20}, parent));
    CWindow parentControl, popupControl, disabledControl;
    ASSERT_TRUE(parentControl.Create(u"TeskChild", u"control", WS_CHILD, RECT{0, 0, 10, 10}, parent));
    ASSERT_TRUE(disabledControl.Create(u"TeskChild", u"off", WS_CHILD | WS_DISABLED, RECT{0, 0, 10, 10}, parent));
    ASSERT_TRUE(popupControl.Create(u"TeskChild", u"button", WS_CHILD, RECT{0, 0, 10, 10}, popup));
    // Plain handles, so the checks below can use the global IsWindowEnabled on controls that were
    // never disabled themselves and see the effect of their parent.
    const HWND control = parentControl, button = popupControl;
    {
        CModalState outer;
        EXPECT_TRUE(outer.Begin(popup, parent));
        // A second Begin on a state that has already begun is refused and leaves the parent
        // disabled.
        EXPECT_FALSE(outer.Begin(popup, parent));
        EXPECT_FALSE(parent.IsWindowEnabled());
        // The window over it, and its controls, stay usable.
        EXPECT_TRUE(popup.IsWindowEnabled());
        EXPECT_TRUE(::IsWindowEnabled(button));
        EXPECT_FALSE(::IsWindowEnabled(control)) << "the parent's own controls take no input";
        EXPECT_EQ(CModalState::GetCurrent(), &outer);
        {
            // When the inner state ends it must do two things: leave the parent disabled, because
            // the outer one still needs that, and make the outer one current again. The checks
            // after this block test both.
            CModalState inner;
            inner.Begin(popup, parent); // parent already disabled: not its to enable
            EXPECT_EQ(CModalState::GetCurrent(), &inner);
        }
        EXPECT_FALSE(parent.IsWindowEnabled());
        EXPECT_EQ(CModalState::GetCurrent(), &outer);
    }
    EXPECT_TRUE(parent.IsWindowEnabled());
    EXPECT_TRUE(::IsWindowEnabled(control));
    EXPECT_FALSE(disabledControl.IsWindowEnabled()) << "a control disabled before stays disabled";
    EXPECT_EQ(CModalState::GetCurrent(), nullptr);
    EXPECT_TRUE(popup.IsEnabledWithParents());

    EXPECT_FALSE(CWaitCursor::IsShown());
    {
        // Wait cursors nest: the end of the inner one leaves the cursor shown because the outer
        // object is still alive, and it goes away with the last.
        CWaitCursor outer;
        {
            CWaitCursor inner;
            EXPECT_TRUE(CWaitCursor::IsShown());
        }
        outer.Restore();
        EXPECT_TRUE(CWaitCursor::IsShown());
    }
    EXPECT_FALSE(CWaitCursor::IsShown());
}
