// A frame's docked panes and work area share its client area by the order
// they were docked; a top-level frame reports and restores its placement.
#include "TeskTestSupport.h"

#include "Tesk/FrameWindow.h"

#include <QApplication>

#include <algorithm>
#include <vector>

namespace {

using TeskTests::TeskTest;

// RECT has no comparison of its own, so the four edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& rect) {
    return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " + std::to_string(rect.right) +
           ", " + std::to_string(rect.bottom) + ")";
}

// A child of the frame with a given size; its position is the frame's to choose.
void MakePane(Tesk::CWindow& pane, HWND parent, int width, int height) {
    // A failed ASSERT here leaves only this helper, and SetUp goes on to the next pane.
    ASSERT_TRUE(pane.Create(u"TestPane", u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, width, height}, parent));
}

// Every test starts with four child windows of which none is docked yet; only the work area is
// already known to the frame. Tests dock what they need.
class FrameDocking : public TeskTest {
protected:
    void SetUp() override {
        TeskTest::SetUp();
        // From 10 to 610 and from 10 to 410 makes 600 by 400. The tests expect the client area to
        // have that full size, so their numbers are counted from it.
        ASSERT_TRUE(frame.CreateEx(u"TestFrame", u"Frame", WS_OVERLAPPED | WS_CAPTION, RECT{10, 10, 610, 410}));
        MakePane(top, frame, 50, 30);
        MakePane(left, frame, 100, 50);
        MakePane(right, frame, 80, 50);
        MakePane(work, frame, 10, 10);
        frame.SetWorkAreaWindow(&work);
    }
    // Declared before the panes, so C++ destroys the panes first and their parent last.
    Tesk::CFrameWindow frame;
    Tesk::CWindow top, left, right, work;
};

// Each pane takes its strip from what the earlier ones left. Top takes 30 of the height, so left
// and right start at 30. Left takes 100 and right 80 of the 600, which leaves 100 to 520 for the
// work area. Docking left before top would let it reach up to 0.
TEST_F(FrameDocking, PanesTakeTheirEdgesInDockingOrderAndTheWorkAreaTheRest) {
    ASSERT_TRUE(frame.AddDockedPane(top, Tesk::DOCK_TOP));
    ASSERT_TRUE(frame.AddDockedPane(left, Tesk::DOCK_LEFT));
    ASSERT_TRUE(frame.AddDockedPane(right, Tesk::DOCK_RIGHT));
    const RECT rest = frame.DoRecalcLayout(frame.GetClientRect());

    struct Case {
        const char* name;
        Tesk::CWindow& pane;
        RECT expected;
    } cases[] = {
            {"top", top, RECT{0, 0, 600, 30}},
            {"left", left, RECT{0, 30, 100, 400}},
            {"right", right, RECT{520, 30, 600, 400}},
            {"work area", work, RECT{100, 30, 520, 400}},
    };
    for (const Case& item : cases) {
        RECT placed = item.pane.GetWindowRect();
        // Children report screen rectangles; the frame's client starts at its origin.
        POINT origin{0, 0};
        // Gives the screen position of the client area's corner, which is then taken off all four
        // edges.
        ClientToScreen(frame, &origin);
        placed = RECT{placed.left - origin.x, placed.top - origin.y, placed.right - origin.x, placed.bottom - origin.y};
        EXPECT_TRUE(SameRect(placed, item.expected)) << item.name << " at " << Describe(placed);
    }
    EXPECT_TRUE(SameRect(rest, RECT{100, 30, 520, 400})) << Describe(rest);
}

TEST_F(FrameDocking, RedockingMovesAPaneAndHiddenOrRemovedPanesTakeNoRoom) {
    frame.AddDockedPane(left, Tesk::DOCK_LEFT);
    frame.AddDockedPane(right, Tesk::DOCK_RIGHT);
    // Docking a pane again moves it and does not add it twice. Both now stand on the right, so the
    // rest ends at 600 - 80 - 100 = 420.
    frame.AddDockedPane(left, Tesk::DOCK_RIGHT);
    EXPECT_EQ(frame.GetDockSide(left), Tesk::DOCK_RIGHT);
    RECT rest = frame.DoRecalcLayout(frame.GetClientRect());
    EXPECT_TRUE(SameRect(rest, RECT{0, 0, 420, 400})) << Describe(rest);

    // A hidden pane gives up its room, and the rest grows by its 80 to 500.
    right.ShowWindow(SW_HIDE);
    rest = frame.DoRecalcLayout(frame.GetClientRect());
    EXPECT_TRUE(SameRect(rest, RECT{0, 0, 500, 400})) << Describe(rest);

    EXPECT_TRUE(frame.RemoveDockedPane(left));
    // The pane is no longer docked, so a second removal reports false and the side becomes -1.
    EXPECT_FALSE(frame.RemoveDockedPane(left));
    EXPECT_EQ(frame.GetDockSide(left), -1);
    rest = frame.DoRecalcLayout(frame.GetClientRect());
    EXPECT_TRUE(SameRect(rest, RECT{0, 0, 600, 400})) << Describe(rest);

    // Never created, so it has no window that could be docked.
    Tesk::CWindow absent;
    EXPECT_FALSE(frame.AddDockedPane(absent, Tesk::DOCK_LEFT));
}

TEST_F(FrameDocking, PlacementKeepsTheNormalRectangleWhileMaximised) {
    frame.SetPlacement(RECT{30, 40, 530, 440}, SW_SHOWNORMAL);
    Tesk::CWindowPlacement placement;
    ASSERT_TRUE(Tesk::GetWindowPlacement(frame, placement));
    EXPECT_EQ(placement.ShowCommand, SW_SHOWNORMAL);
    // Sizes are compared and not positions: 530 - 30 = 500 wide and 440 - 40 = 400 high.
    EXPECT_EQ(placement.NormalRect.right - placement.NormalRect.left, 500);
    EXPECT_EQ(placement.NormalRect.bottom - placement.NormalRect.top, 400);

    frame.ShowWindow(SW_SHOWMAXIMIZED);
    ASSERT_TRUE(Tesk::GetWindowPlacement(frame, placement));
    EXPECT_EQ(placement.ShowCommand, SW_SHOWMAXIMIZED);
    // While maximised the normal rectangle must still be the one to go back to, not the screen's
    // size.
    EXPECT_EQ(placement.NormalRect.right - placement.NormalRect.left, 500);

    EXPECT_FALSE(Tesk::GetWindowPlacement(nullptr, placement));
}

} // namespace

namespace {

// Handling one event can queue another, so a few rounds are run and not just one.
void ProcessEvents() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

// Records the messages of a top-level window that tell of its activation and moves.
class CRecordingFrame : public Tesk::CFrameWindow {
public:
    // Messages are noted before the frame handles them, and all of them still go on to the base
    // class, so recording changes nothing in the frame's behaviour.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ACTIVATE || message == WM_WINDOWPOSCHANGED || message == WM_ENTERSIZEMOVE ||
            message == WM_EXITSIZEMOVE) {
            messages.push_back({message, wParam, lParam});
        }
        return CFrameWindow::WindowProc(message, wParam, lParam);
    }
    struct CMessage {
        UINT Message;
        WPARAM WParam;
        LPARAM LParam;
    };
    std::vector<CMessage> messages;
    int Count(UINT message) const {
        return static_cast<int>(std::count_if(messages.begin(), messages.end(),
                                              [&](const CMessage& m) { return m.Message == message; }));
    }
};

TEST_F(TeskTest, AWindowHearsItMovedAndWhichWindowTookOverWhenItWentInactive) {
    CRecordingFrame first;
    CRecordingFrame second;
    ASSERT_TRUE(
            first.CreateEx(u"TestFrame", u"First", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, RECT{10, 10, 310, 210}));
    ASSERT_TRUE(
            second.CreateEx(u"TestFrame", u"Second", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, RECT{400, 10, 700, 210}));
    // Creating and showing the windows sends messages too; clearing them leaves only what the move
    // causes.
    first.messages.clear();
    ::MoveWindow(first, 30, 30, 300, 200, TRUE);
    ProcessEvents();
    // At least one is asked for, as a single move may be reported in several steps.
    EXPECT_GE(first.Count(WM_WINDOWPOSCHANGED), 1);
    // A move the program makes is no size-move loop of the user's.
    EXPECT_EQ(first.Count(WM_ENTERSIZEMOVE), 0);

    ::SetForegroundWindow(first);
    ProcessEvents();
    // The first window is made active before the list is cleared, so the WM_ACTIVATE found below
    // comes from losing that state to the second.
    first.messages.clear();
    ::SetForegroundWindow(second);
    ProcessEvents();
    const auto inactive = std::find_if(first.messages.begin(), first.messages.end(), [](const auto& m) {
        // The low word of wParam holds the activation state; the high word tells whether the
        // window is minimised and must be left out.
        return m.Message == WM_ACTIVATE && LOWORD(m.WParam) == WA_INACTIVE;
    });
    // The iterator is read on the next line, so a missing message has to end the test here.
    ASSERT_NE(inactive, first.messages.end());
    // For a window going inactive, lParam carries the handle of the one that takes over.
    EXPECT_EQ(reinterpret_cast<HWND>(inactive->LParam), second.GetSafeHwnd());
    first.DestroyWindow();
    second.DestroyWindow();
}

} // namespace
