#include "TeskTestSupport.h"

#include "Tesk/Window.h"

#include "Com/Com.h"
#include "ComTestFolders.h"
#include "EmptyObjectFactory.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Tesk;
using namespace TeskTests;

namespace {

// A hidden window that records the messages it receives.
class CRecordingWindow : public CWindow {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        Received.push_back(message);
        if (message == WM_USER + 5) {
            return static_cast<LRESULT>(wParam + 1);
        }
        return CWindow::WindowProc(message, wParam, lParam);
    }

    int Count(UINT message) const {
        int count = 0;
        for (UINT each : Received) {
            count += each == message ? 1 : 0;
        }
        return count;
    }

    std::vector<UINT> Received;
    std::vector<UINT_PTR> Timers;

protected:
    void OnTimer(UINT_PTR id) override { Timers.push_back(id); }
};

bool CreateHidden(CWindow& window) { return window.Create(u"TeskTestWindow", u"test", WS_POPUP, RECT{0, 0, 100, 80}); }

// Runs until the test says stop; counts idle calls.
class CUntilLoop : public CMessageLoop {
public:
    explicit CUntilLoop(std::function<bool()> stop) : m_stop(std::move(stop)) {}
    bool Continue() override {
        ++Tests;
        return CMessageLoop::Continue() && !m_stop();
    }
    bool OnIdle(LONG idleCount) override {
        ++IdleCalls;
        WentIdle = true;
        return false;
    }
    bool PreTranslateMessage(MSG& message) override {
        return message.message == WM_USER + 9; // eaten before dispatch
    }
    int Tests = 0;
    int IdleCalls = 0;
    // Set on the loop's thread, read by others.
    std::atomic<bool> WentIdle = false;

private:
    std::function<bool()> m_stop;
};

class MessageLoopTest : public TeskTest {};

} // namespace

TEST_F(MessageLoopTest, PostedNullFromAnotherThreadWakesTheWaitingLoop) {
    CRecordingWindow window;
    ASSERT_TRUE(CreateHidden(window));
    HWND handle = window.GetSafeHwnd();
    CUntilLoop loop([&] { return window.Count(WM_NULL) > 0; });
    std::thread poster([handle, &loop] {
        // Once the loop has done its idle work it goes to wait; a little
        // later the post alone must wake it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!loop.WentIdle && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessageW(handle, WM_NULL, 0, 0);
    });
    EXPECT_EQ(loop.DoMessageLoop(), 0);
    poster.join();
    EXPECT_EQ(window.Count(WM_NULL), 1);
    EXPECT_GE(loop.IdleCalls, 1);
    // The continue test ended the loop: it was asked once more after the message.
    EXPECT_GE(loop.Tests, 2);
}

TEST_F(MessageLoopTest, PreTranslateMessageKeepsAMessageFromItsWindow) {
    CRecordingWindow window;
    ASSERT_TRUE(CreateHidden(window));
    window.PostMessage(WM_USER + 9);
    window.PostMessage(WM_NULL);
    CUntilLoop loop([&] { return window.Count(WM_NULL) > 0; });
    loop.DoMessageLoop();
    EXPECT_EQ(window.Count(WM_USER + 9), 0);
    EXPECT_EQ(window.Count(WM_NULL), 1);
}

TEST_F(MessageLoopTest, QuitMessageEndsEveryLoopWithItsCode) {
    PostQuitMessage(7);
    CMessageLoop loop;
    EXPECT_EQ(loop.DoMessageLoop(), 7);
    EXPECT_TRUE(IsQuitPosted());
    EXPECT_FALSE(PumpMessages());
    ResetMessageQueue();
    EXPECT_FALSE(IsQuitPosted());
    EXPECT_TRUE(PumpMessages());
}

TEST_F(MessageLoopTest, WindowTimerFiresUntilKilled) {
    CRecordingWindow window;
    ASSERT_TRUE(CreateHidden(window));
    EXPECT_EQ(window.SetTimer(42, 10), 42u);
    CUntilLoop loop([&] { return window.Timers.size() >= 2; });
    loop.DoMessageLoop();
    EXPECT_EQ(window.Timers[0], 42u);
    EXPECT_EQ(window.Timers[1], 42u);
    EXPECT_TRUE(window.KillTimer(42));
    EXPECT_FALSE(window.KillTimer(42));
}

TEST_F(MessageLoopTest, ThreadTimerCallsItsProcedure) {
    static int calls = 0;
    static UINT_PTR seenId = 0;
    calls = 0;
    UINT_PTR id = SetTimer(nullptr, 0, 5, [](HWND window, UINT message, UINT_PTR timer, DWORD) {
        EXPECT_EQ(window, nullptr);
        EXPECT_EQ(message, WM_TIMER);
        seenId = timer;
        ++calls;
    });
    ASSERT_NE(id, 0u);
    CUntilLoop loop([] { return calls > 0; });
    loop.DoMessageLoop();
    EXPECT_EQ(seenId, id);
    EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(MessageLoopTest, SendMessageIsSynchronousAndDeadWindowsGetNothing) {
    CRecordingWindow window;
    ASSERT_TRUE(CreateHidden(window));
    EXPECT_EQ(window.SendMessage(WM_USER + 5, 41), 42);
    HWND handle = window.GetSafeHwnd();
    EXPECT_TRUE(IsWindow(handle));
    // WM_CLOSE destroys a plain window; its object hears WM_DESTROY.
    window.SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(window.GetSafeHwnd(), nullptr);
    EXPECT_EQ(window.Count(WM_DESTROY), 1);
    EXPECT_FALSE(PostMessageW(handle, WM_NULL, 0, 0));
    EXPECT_EQ(SendMessageW(handle, WM_USER + 5, 1, 0), 0);
}

TEST_F(MessageLoopTest, PumpMessagesDispatchesAndPaintFilterLeavesMessagesQueued) {
    CRecordingWindow window;
    ASSERT_TRUE(CreateHidden(window));
    window.PostMessage(WM_COMMAND, MAKEWPARAM(40040, 0));
    EXPECT_TRUE(PumpMessages(nullptr, WM_PAINT, WM_PAINT));
    EXPECT_EQ(window.Count(WM_COMMAND), 0);
    EXPECT_TRUE(PumpMessages());
    EXPECT_EQ(window.Count(WM_COMMAND), 1);
}

TEST_F(MessageLoopTest, RegisteredMessagesAreStablePerNameAndDistinct) {
    const UINT banner = RegisterWindowMessageW(u"{1f55fa85-32ee-4bec-9f4c-92ba3b4f6a96}");
    const UINT download = RegisterWindowMessageW(u"{E04426EE-41DE-49ce-BF56-B30F17949E35}");
    EXPECT_GE(banner, RegisteredMessageFirst);
    EXPECT_LE(banner, RegisteredMessageLast);
    EXPECT_NE(banner, download);
    EXPECT_EQ(RegisterWindowMessageW(u"{1F55FA85-32EE-4BEC-9F4C-92BA3B4F6A96}"), banner);
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);

    CRecordingWindow window;
    ASSERT_TRUE(CreateHidden(window));
    window.PostMessage(download, 1);
    PumpMessages();
    EXPECT_EQ(window.Count(download), 1);
}

TEST_F(MessageLoopTest, FindWindowByClassFindsTheLiveWindow) {
    CRecordingWindow window;
    ASSERT_TRUE(window.Create(u"Zentu PDF Calvex 3.0 App Window", u"Zentu PDF Calvex 3.0", WS_POPUP, RECT{0, 0, 0, 0}));
    EXPECT_EQ(FindWindowByClass(u"Zentu PDF Calvex 3.0 App Window"), window.GetSafeHwnd());
    EXPECT_EQ(window.GetWindowText(), u"Zentu PDF Calvex 3.0");
    window.DestroyWindow();
    EXPECT_EQ(FindWindowByClass(u"Zentu PDF Calvex 3.0 App Window"), nullptr);
}

namespace {

constexpr CLSID CLSID_TeskLoopServer = {0x7D2E4A10, 0x5B3C, 0x4E2F, {0x8A, 0x61, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71}};

using CCountingFactory = ComTest::CEmptyObjectFactory;

} // namespace

// A client reaches a class object of this thread through its socket (a
// single-use class is never served in process): the window loop serves the
// creation and the release while it waits for window-system events.
TEST_F(MessageLoopTest, LoopServesCallsOfLocalServerClients) {
    CComTestFolders folders;
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    CCountingFactory factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_TeskLoopServer, &factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie),
              S_OK);
    ASSERT_GE(Com::GetPendingCallsDescriptor(), 0);

    std::atomic<bool> done = false;
    std::atomic<HRESULT> created = E_FAIL;
    std::thread client([&] {
        CoInitialize(nullptr);
        IDispatch* object = nullptr;
        created = CoCreateInstance(CLSID_TeskLoopServer, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&object));
        if (object != nullptr) {
            object->Release();
        }
        CoUninitialize();
        done = true;
        // The loop may have served the last call and gone back to waiting
        // before the flag was set: a posted message makes it look again.
        PostMessageW(nullptr, WM_NULL, 0, 0);
    });
    // A loop that does not serve the socket would wait for ever: give up
    // after a long while, and serve by hand so that the client ends.
    bool gaveUp = false;
    AfterDelay(20000, [&] { gaveUp = true; });
    CUntilLoop loop([&] { return done.load() || gaveUp; });
    loop.DoMessageLoop();
    if (!done) {
        while (!done) {
            Com::ProcessPendingCalls();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    client.join();
    EXPECT_FALSE(gaveUp);
    EXPECT_EQ(created.load(), S_OK);
    EXPECT_EQ(factory.creatingThread, std::this_thread::get_id());
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    CoUninitialize();
}
