// Message maps chained to their base, command routing to the handler, the
// command-state update with and without automatic disabling, and toolbars
// that send their commands, drop-downs and tooltip requests to their target.
#include "TeskTestSupport.h"

#include "Tesk/FrameWindow.h"
#include "Tesk/QtAccess.h"
#include "Tesk/ToolBar.h"

#include <QToolButton>
#include <QWidget>

#include <vector>

namespace {

using TeskTests::TeskTest;

// Each handler leaves its own number in Seen, so the vector shows which one ran and in what order.
// The derived class maps 101 again, so a 2 from OnOverridden would mean that the base map was
// asked first.
class CBaseTarget : public Tesk::CFrameWindow {
public:
    std::vector<int> Seen;
    void OnBase() { Seen.push_back(1); }
    void OnOverridden() { Seen.push_back(2); }
    // Adds one to wParam so that the sender can tell a returned result from an echoed argument: 41
    // comes back as 42.
    LRESULT OnCustom(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam) + 1; }
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CBaseTarget, Tesk::CFrameWindow)
    ON_COMMAND(100, OnBase)
    ON_COMMAND(101, OnOverridden)
    ON_MESSAGE(WM_APP + 5, OnCustom)
END_MESSAGE_MAP()
// clang-format on

class CDerivedTarget : public CBaseTarget {
public:
    void OnDerived() { Seen.push_back(3); }
    // Stores the id itself, since one handler serves 200 to 210 and the test must see which of
    // them arrived.
    void OnRange(UINT id) { Seen.push_back(static_cast<int>(id)); }
    void OnUpdateDisabled(Tesk::CCmdUI* state) { state->Enable(false); }
    // The header is the first member of the larger structure, which makes the cast valid. The text
    // is a literal, so the pointer stays good after the handler returns.
    void OnTooltip(UINT id, NMHDR* header, LRESULT* result) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        info->lpszText = u"Tip";
        *result = TRUE;
    }
    void OnDropDown(NMHDR* header, LRESULT*) { DropDowns.push_back(reinterpret_cast<NMTOOLBARW*>(header)->iItem); }
    std::vector<int> DropDowns;
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
    ON_COMMAND(101, OnDerived)
    ON_COMMAND_RANGE(200, 210, OnRange)
    ON_UPDATE_COMMAND_UI(100, OnUpdateDisabled)
    ON_NOTIFY_RANGE(TTN_GETDISPINFOW, 0, 0xFFFF, OnTooltip)
    ON_NOTIFY(TBN_DROPDOWN, 7, OnDropDown)
END_MESSAGE_MAP()
// clang-format on

class CommandRouting : public TeskTest {};

TEST_F(CommandRouting, CommandsReachTheMostDerivedHandler) {
    CDerivedTarget target;
    ASSERT_TRUE(target.CreateEx(u"RoutingTest", u"", WS_OVERLAPPED, RECT{0, 0, 100, 100}));
    target.SendMessage(WM_COMMAND, MAKEWPARAM(100, BN_CLICKED), 0);
    target.SendMessage(WM_COMMAND, MAKEWPARAM(101, BN_CLICKED), 0);
    target.SendMessage(WM_COMMAND, MAKEWPARAM(205, 1), 0);
    target.SendMessage(WM_COMMAND, MAKEWPARAM(211, BN_CLICKED), 0);
    // 100 runs the inherited handler (1), 101 the derived one (3), and 205 falls into the range
    // and records itself, even with notification code 1. 211 lies just past the range and leaves
    // no trace.
    EXPECT_EQ(target.Seen, (std::vector<int>{1, 3, 205}));
    EXPECT_EQ(target.SendMessage(WM_APP + 5, 41, 0), 42);
    // The range includes its upper end, 210; no map has an entry for 300.
    EXPECT_TRUE(target.OnCmdMsg(210, Tesk::CN_COMMAND, nullptr, true));
    EXPECT_FALSE(target.OnCmdMsg(300, Tesk::CN_COMMAND, nullptr, true));
}

class CRecordingCmdUI : public Tesk::CCmdUI {
public:
    using CCmdUI::CCmdUI;
    void Enable(bool enable) override {
        CCmdUI::Enable(enable);
        Enabled = enable;
    }
    // Starts at -1 so that "Enable was never called" differs from disabled (0) and enabled (1).
    int Enabled = -1;
};

TEST_F(CommandRouting, UpdateDisablesOnlyWhereAsked) {
    CDerivedTarget target;
    struct Case {
        UINT id;
        bool disableIfNoHandler;
        bool handled;
        int enabled;
    } cases[] = {{100, true, true, 0},
                 {100, false, true, 0},
                 {101, true, false, 1},
                 {300, true, false, 0},
                 {300, false, false, -1}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.id);
        CRecordingCmdUI state(0, each.id);
        EXPECT_EQ(state.DoUpdate(&target, each.disableIfNoHandler), each.handled);
        EXPECT_EQ(state.Enabled, each.enabled);
    }
}

TEST_F(CommandRouting, ToolbarSendsCommandsAndUpdatesAtIdle) {
    CDerivedTarget target;
    ASSERT_TRUE(target.CreateEx(u"RoutingTest", u"", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 300, 100}));
    Tesk::CToolBar bar;
    ASSERT_TRUE(bar.CreateEx(target, WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | TBSTYLE_FLAT, 0, 7, SIZE{16, 16}));
    // Id 0 stands for the separator. Position -1 appends, so the indexes used further down are 0
    // for 100, 1 for 101, 2 for the separator, 3 for 205 and 4 for 300.
    for (int id : {100, 101, 0, 205, 300}) {
        TBBUTTON button{};
        button.idCommand = id;
        button.fsState = TBSTATE_ENABLED;
        button.fsStyle = id == 0 ? BTNS_SEP : (id == 205 ? BTNS_WHOLEDROPDOWN : BTNS_BUTTON);
        ASSERT_TRUE(bar.InsertButton(-1, button));
    }
    bar.AutoSize();
    SIZE ideal{0, 0};
    ASSERT_TRUE(bar.GetIdealSize(ideal));
    // Four buttons, each the 16 pixel image plus 7 pixels around it, make 92; the separator adds
    // its default width.
    EXPECT_EQ(ideal.cx, 4 * (16 + 7) + Tesk::CToolBar::GetDefaultSeparatorWidth());

    // The idle pass: a command without any handler is disabled, the update
    // handler disables 100, 101 stays.
    Tesk::UpdateWindowsAtIdle();
    EXPECT_FALSE(bar.IsButtonEnabled(100));
    EXPECT_TRUE(bar.IsButtonEnabled(101));
    EXPECT_TRUE(bar.IsButtonEnabled(205));
    EXPECT_FALSE(bar.IsButtonEnabled(300));
    // With automatic disabling off, the idle pass no longer touches a command that has no handler,
    // so the state set by EnableButton survives it.
    bar.SetAutoDisable(false);
    bar.EnableButton(300, true);
    Tesk::UpdateWindowsAtIdle();
    EXPECT_TRUE(bar.IsButtonEnabled(300));

    // A click reaches the target; a disabled button sends nothing; a whole
    // drop-down asks for its menu.
    auto* tool = Tesk::GetWidget(bar)->findChild<QToolButton*>(QStringLiteral("ToolButton101"));
    ASSERT_NE(tool, nullptr);
    tool->click();
    bar.ClickButton(100);
    bar.ClickButton(205, true);
    // Just the click on 101 arrived, as 3. 100 was disabled by the idle pass, and 205 asked for
    // its menu with TBN_DROPDOWN instead of sending a command, or 205 would be in Seen too.
    EXPECT_EQ(target.Seen, std::vector<int>{3});
    EXPECT_EQ(target.DropDowns, std::vector<int>{205});
    // Tooltips come from the notify target.
    EXPECT_EQ(bar.RequestToolTipText(1), u"Tip");
    // Index 2 is the separator. The target's tooltip handler covers every id from 0 to 0xFFFF, so
    // the empty text shows that the answer does not come from the target.
    EXPECT_EQ(bar.RequestToolTipText(2), u"");

    // Narrower than its buttons: the last ones go behind the chevron.
    EXPECT_FALSE(bar.IsChevronShown());
    ::MoveWindow(bar, 0, 0, 40, static_cast<int>(ideal.cy), TRUE);
    // At 40 pixels there is room for the first button of 23 but not for a second one, so the last
    // item, index 4, is hidden.
    EXPECT_TRUE(bar.IsChevronShown());
    EXPECT_TRUE(bar.IsItemShown(0));
    EXPECT_FALSE(bar.IsItemShown(4));
}

} // namespace
