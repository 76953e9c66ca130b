// The main frame's toolbar panes built from their command sets: pictures and
// tooltips from the resource modules, commands routed to the frame, button
// states updated at idle, and buttons that do not fit behind the chevron.
#include "Base/Toolbars/CalvexDownPane.h"
#include "Base/Toolbars/CalvexUpPane.h"
#include "OxObj/Array.h"
#include "Tesk/QtAccess.h"
#include "Base/Toolbars/UICategories.h"
#include "Base/Controls/Bound/ViewCategories.h"
#include "TestSupport/UiTestSupport.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QToolButton>
#include <QWidget>

#include <memory>

namespace {

using UiTest::CTestFrame;

// Hosts the up pane and both forms of the down pane in one test frame, all fed from a single
// command family. The frame is the owner of that family and records the commands and drop-downs
// that reach it, which is what the tests check.
class ToolbarPanes : public UiTest::CUiTest {
protected:
    void SetUp() override {
        CUiTest::SetUp();
        ASSERT_TRUE(frame.Create(900, 200));
        // The family comes before the panes because each pane is given a pointer to its
        // categories; the owner is set before any pane window exists.
        factory = std::make_unique<CUICategories>();
        factory->SetOwner(&frame);
        up = std::make_unique<CCalvexUpPane>(&factory->GetCategories());
        help = std::make_unique<CCalvexDownPane>(&factory->GetCategories(), true);
        strip = std::make_unique<CCalvexDownPane>(&factory->GetCategories(), false);
        ASSERT_TRUE(up->Create(frame));
        ASSERT_TRUE(help->Create(frame));
        ASSERT_TRUE(strip->Create(frame));
        Place(900);
    }
    void TearDown() override {
        // The panes point into the categories of the factory, so they are released before it, and
        // the frame that holds their windows goes last.
        strip.reset();
        help.reset();
        up.reset();
        factory.reset();
        frame.DestroyWindow();
        CUiTest::TearDown();
    }
    // The panes stacked in a frame of that width.
    void Place(int width) {
        ::MoveWindow(frame, 0, 0, width, 200, TRUE);
        // The up pane's height is the row unit: the help pane starts at one such height and the
        // strip pane at two, whatever height the help pane has itself.
        const int upHeight = static_cast<int>(up->GetPaneSize().cy);
        ::MoveWindow(*up, 0, 0, width, upHeight, TRUE);
        ::MoveWindow(*help, 0, upHeight, width, static_cast<int>(help->GetPaneSize().cy), TRUE);
        ::MoveWindow(*strip, 0, 2 * upHeight, width, static_cast<int>(strip->GetPaneSize().cy), TRUE);
        // Lets the pending layout and paint events run, so that the tests read settled positions.
        UiTest::Pump();
    }
    // Looks the Qt button up by its object name, for example "ToolButton40002"; the result is null
    // when the bar has no button for that id.
    QToolButton* Button(CCommandBar& bar, int id) {
        return Tesk::GetWidget(bar)->findChild<QToolButton*>(QStringLiteral("ToolButton%1").arg(id));
    }

    CTestFrame frame;
    std::unique_ptr<CUICategories> factory;
    std::unique_ptr<CCalvexUpPane> up;
    std::unique_ptr<CCalvexDownPane> help;
    std::unique_ptr<CCalvexDownPane> strip;
};

// Walks every bar against its command set, which is read again from the resource here, so a lost,
// added or reordered button shows up as a mismatch at its index.
TEST_F(ToolbarPanes, BarsCarryTheCommandSetsWithPicturesAndTexts) {
    struct Case {
        CCalvexToolbar* bar;
        const WCHAR* list;
    } cases[] = {{&up->GetInnerPane().GetAreaBar(), u"IDR_CV_SELECT_AREA"},
                 {&up->GetInnerPane().GetUndoBar(), u"IDR_CV_SELECT_UNDO"},
                 {&up->GetInnerPane().GetStampBar(), u"IDR_CV_SELECT_STAMP"},
                 {&help->GetInnerPane().GetToolbar(), u"IDR_CV_SELECT_HELP"},
                 {&strip->GetInnerPane().GetToolbar(), u"IDR_CV_SELECT_VIEW"}};
    for (const Case& each : cases) {
        // Names the failing list in the output; copying unit by unit is enough because these
        // resource names are plain ASCII.
        SCOPED_TRACE(std::string(each.list, each.list + std::char_traits<char16_t>::length(each.list)));
        const CCommandsSet set(each.list);
        ASSERT_EQ(each.bar->GetButtonCount(), static_cast<int>(set.GetIds().size()));
        for (int i = 0; i < each.bar->GetButtonCount(); ++i) {
            TBBUTTON button{};
            ASSERT_TRUE(each.bar->GetButton(i, button));
            const int id = set.GetIds()[static_cast<size_t>(i)];
            // An id of 0 in a command set stands for a separator, which has neither picture nor
            // tooltip, so the remaining checks are passed over.
            if (id == 0) {
                EXPECT_NE(button.fsStyle & BTNS_SEP, 0);
                continue;
            }
            EXPECT_EQ(button.idCommand, id);
            QToolButton* tool = Button(*each.bar, id);
            ASSERT_NE(tool, nullptr);
            EXPECT_FALSE(tool->icon().isNull()) << id;
            // The expected text comes from the family and not from the bar, so the tooltip is
            // compared with an independent source.
            const CCommand* command = factory->GetCategories().FindCommand(id);
            ASSERT_NE(command, nullptr);
            EXPECT_FALSE(command->GetTooltip().IsEmpty()) << id;
            // The tooltip is the command's text, with the accelerator the frame names.
            const std::u16string expected = id == 40002 ? std::u16string(command->GetTooltip().Ptr()) + u" (Ctrl+T)"
                                                        : std::u16string(command->GetTooltip().Ptr());
            EXPECT_EQ(each.bar->RequestToolTipText(i), expected) << id;
        }
    }
    // The page-strip bar shows its caption beside the picture.
    QToolButton* pages = Button(strip->GetInnerPane().GetToolbar(), ID_PAGE_STRIP_COMMAND);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

TEST_F(ToolbarPanes, ClicksAndDropDownsReachTheFrame) {
    CCalvexToolbar& area = up->GetInnerPane().GetAreaBar();
    // Clicks the Qt button itself, so the whole way from the widget to the frame's command handler
    // is covered.
    Button(area, 40002)->click();
    UiTest::Pump();
    EXPECT_EQ(frame.Commands, std::vector<int>{40002});
    // The help button is a drop-down: its arrow asks the frame for the menu.
    CCalvexToolbar& helpBar = help->GetInnerPane().GetToolbar();
    // The two clicks differ: the first, with true, goes to the arrow and adds to DropDowns, the
    // second presses the button face and adds 40040 to Commands. No events are pumped in between,
    // so both must have arrived by the time the calls return.
    helpBar.ClickButton(ID_HELP_COMMAND, true);
    Button(helpBar, ID_HELP_COMMAND)->click();
    EXPECT_EQ(frame.DropDowns, std::vector<int>{ID_HELP_COMMAND});
    EXPECT_EQ(frame.Commands, (std::vector<int>{40002, 40040}));
    EXPECT_EQ(helpBar.GetDlgCtrlID(), static_cast<int>(ID_HELP_TOOLBAR));
}

TEST_F(ToolbarPanes, IdleUpdateGreysADisabledCommand) {
    CCalvexToolbar& undo = up->GetInnerPane().GetUndoBar();
    // Before the first idle update the button is still enabled although the frame would refuse the
    // command; the state is only asked for at idle.
    EXPECT_TRUE(undo.IsButtonEnabled(40000));
    Tesk::UpdateWindowsAtIdle();
    EXPECT_FALSE(undo.IsButtonEnabled(40000));
    EXPECT_FALSE(Button(undo, 40000)->isEnabled());
    // Commands without handler stay enabled on the program's bars.
    EXPECT_TRUE(undo.IsButtonEnabled(40001));
    // The change in the frame shows on the button only after another idle pass.
    frame.UndoEnabled = true;
    Tesk::UpdateWindowsAtIdle();
    EXPECT_TRUE(Button(undo, 40000)->isEnabled());
}

TEST_F(ToolbarPanes, ANarrowWindowMovesButtonsBehindTheChevron) {
    CCalvexToolbar& area = up->GetInnerPane().GetAreaBar();
    // The same array is handed in three times and ends up empty at the last call, so
    // GetClippedCommands has to replace the old content and not append to it.
    OxObj::CArray<int> clipped;
    area.GetClippedCommands(clipped);
    EXPECT_EQ(clipped.GetSize(), 0);
    EXPECT_FALSE(area.IsChevronShown());

    SIZE ideal{0, 0};
    // Half of the ideal width cannot hold all buttons, whatever the pictures measure, so the test
    // needs no fixed pixel numbers.
    area.GetIdealSize(ideal);
    ::MoveWindow(area, 0, 0, static_cast<int>(ideal.cx) / 2, static_cast<int>(ideal.cy), TRUE);
    UiTest::Pump();
    EXPECT_TRUE(area.IsChevronShown());
    area.GetClippedCommands(clipped);
    ASSERT_GT(clipped.GetSize(), 0);
    Tesk::CMenu menu;
    const std::vector<int> listed = area.FillOverflowMenu(menu);
    std::vector<int> commands;
    // The menu list contains 0 for separators, which the clipped list does not count; they are
    // dropped before the two are compared.
    for (int id : listed) {
        if (id != 0) {
            commands.push_back(id);
        }
    }
    EXPECT_EQ(static_cast<int>(commands.size()), clipped.GetSize());
    // The menu starts with the first button that did not fit, so it continues the bar in the same
    // order.
    EXPECT_EQ(commands.front(), clipped[0]);
    EXPECT_EQ(Button(area, clipped[0])->isVisible(), false);

    // Widened again, every button shows.
    ::MoveWindow(area, 0, 0, static_cast<int>(ideal.cx), static_cast<int>(ideal.cy), TRUE);
    UiTest::Pump();
    EXPECT_FALSE(area.IsChevronShown());
    area.GetClippedCommands(clipped);
    EXPECT_EQ(clipped.GetSize(), 0);
}

// Window rectangles are in screen coordinates, so the corners are converted to the pane's client
// area before they are compared with its edges: the undo bar ends at the right edge and the area
// bar begins at 0.
TEST_F(ToolbarPanes, UpPaneKeepsTheUndoBarAtTheRightEdge) {
    CClavexUpToolbar& pane = up->GetInnerPane();
    const RECT client = pane.GetClientRect();
    const RECT undo = pane.GetUndoBar().GetWindowRect();
    POINT undoRight{undo.right, undo.top};
    ::ScreenToClient(pane, &undoRight);
    EXPECT_EQ(undoRight.x, client.right);
    const RECT area = pane.GetAreaBar().GetWindowRect();
    POINT areaLeft{area.left, area.top};
    ::ScreenToClient(pane, &areaLeft);
    EXPECT_EQ(areaLeft.x, 0);
}

} // namespace

namespace {

// Checks wrap-around in both directions. The positions are found by probing, because FocusItem
// refuses some items and the test should not depend on where those are.
TEST_F(ToolbarPanes, KeyboardMovesAlongTheBarAndClicksWithEnter) {
    CCalvexToolbar& area = up->GetInnerPane().GetAreaBar();
    ASSERT_EQ(area.CommandToIndex(40002), 0);
    UiTest::Focus(area);
    int last = area.GetButtonCount() - 1;
    // From the end downwards, the first item that accepts the focus is the last stop of the
    // keyboard.
    while (last > 0 && !area.FocusItem(last)) {
        --last;
    }
    ASSERT_GT(last, 0);
    int second = 1;
    // Likewise upwards from index 1: the stop that follows the first button.
    while (second < last && !area.FocusItem(second)) {
        ++second;
    }
    // Right from the last button wraps to the first; Enter clicks it.
    ASSERT_TRUE(area.FocusItem(last));
    // Probing has moved the focus, which is why the last item was focused again before this key.
    UiTest::PressKey(area, Qt::Key_Right);
    EXPECT_EQ(area.GetFocusedItem(), 0);
    UiTest::PressKey(area, Qt::Key_Return);
    EXPECT_EQ(frame.Commands, std::vector<int>{40002});
    // Enter left the focus on item 0, so Right goes on to the second stop.
    UiTest::PressKey(area, Qt::Key_Right);
    EXPECT_EQ(area.GetFocusedItem(), second);
    // The first Left goes from the second stop to item 0, the next one wraps from there to the
    // last.
    UiTest::PressKey(area, Qt::Key_Left);
    UiTest::PressKey(area, Qt::Key_Left);
    EXPECT_EQ(area.GetFocusedItem(), last);
}

// The zoom bar of the view family in a frame.
class ViewToolbar : public UiTest::CUiTest {
protected:
    void SetUp() override {
        CUiTest::SetUp();
        ASSERT_TRUE(frame.Create(600, 100));
        // The family is read from the resource modules the set-up loads.
        family = std::make_unique<CViewCategories>();
        family->SetOwner(&frame);
        toolbar = std::make_unique<CCalvexToolbar>(&family->GetCategories());
        ASSERT_TRUE(toolbar->Create(u"IDR_CV_VIEWS_ZOOM", frame, frame, false));
    }
    void TearDown() override {
        // The frame window is destroyed first, with the toolbar in it; the toolbar object follows
        // before the family, because it points to the family's categories.
        frame.DestroyWindow();
        toolbar.reset();
        family.reset();
        CUiTest::TearDown();
    }
    UiTest::CTestFrame frame;
    std::unique_ptr<CViewCategories> family;
    std::unique_ptr<CCalvexToolbar> toolbar;
};

TEST_F(ViewToolbar, TabReachesTheEmbeddedZoomBoxWhoseArrowsStayItsOwn) {
    CCalvexToolbar& bar = *toolbar;
    ::MoveWindow(bar, 0, 0, 600, 40, TRUE);
    UiTest::Focus(bar);
    const int zoomIndex = bar.CommandToIndex(40020);
    ASSERT_GE(zoomIndex, 0);
    // From the item before the zoom box, Tab goes into it.
    int before = zoomIndex - 1;
    while (before >= 0 && !bar.FocusItem(before)) {
        --before;
    }
    // When nothing before the zoom box takes the focus, the search begins at the last button
    // instead, and Tab then has to wrap around to the zoom box. In the usual case the loop below
    // ends at once, as that item has just accepted the focus.
    int start = before >= 0 ? before : bar.GetButtonCount() - 1;
    while (!bar.FocusItem(start)) {
        --start;
    }
    ASSERT_NE(start, zoomIndex);
    UiTest::PressKey(bar, Qt::Key_Tab);
    EXPECT_EQ(bar.GetFocusedItem(), zoomIndex);
    // Arrows in the zoom box belong to it.
    UiTest::PressKey(bar, Qt::Key_Right);
    EXPECT_EQ(bar.GetFocusedItem(), zoomIndex);
    // Shift+Tab goes back to where the focus came from.
    QKeyEvent backTab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    // Goes to the widget that has the focus, which is now inside the zoom box and not the bar. Qt
    // reports Shift+Tab as its own key, Key_Backtab.
    QApplication::sendEvent(QApplication::focusWidget(), &backTab);
    UiTest::Pump();
    EXPECT_EQ(bar.GetFocusedItem(), start);
}

TEST_F(ViewToolbar, ZoomBarEmbedsTheZoomBoxFromTheViewFamily) {
    CCalvexToolbar& bar = *toolbar;
    CViewCategories& views = *family;
    const CCommandsSet set(u"IDR_CV_VIEWS_ZOOM");
    ASSERT_EQ(bar.GetButtonCount(), static_cast<int>(set.GetIds().size()));
    const int zoomIndex = bar.CommandToIndex(40020);
    ASSERT_GE(zoomIndex, 0);
    HWND zoom = bar.GetButtonControl(zoomIndex);
    ASSERT_NE(zoom, nullptr);
    // The embedded control is a direct child of the bar and carries the command id as its control
    // id, so messages from it can be matched to the command.
    EXPECT_EQ(::GetParent(zoom), bar.GetSafeHwnd());
    EXPECT_EQ(::GetDlgCtrlID(zoom), 40020);
    // The zoom box shows what the frame's update handler sets.
    EXPECT_EQ(::GetWindowTextW(zoom), u"100%");
    // Its tooltip is asked by window.
    const CCommand* command = views.GetCategories().FindCommand(40020);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(bar.RequestToolTipText(zoomIndex), std::u16string(command->GetTooltip().Ptr()));
    // Both misuses are internal errors: asking for a control for 40018, which has none, and
    // creating the scale box without a parent.
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { views.CreateControl(40018, bar); }));
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { views.CreateScaleCombo(nullptr); }));
}

} // namespace
