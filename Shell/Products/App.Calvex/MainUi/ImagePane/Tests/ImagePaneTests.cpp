// The page image pane over the real engine with the scanned sample: the
// first page shown, scrolling on past a page's end, the zoom box, Ctrl+wheel
// and the fits, areas marked with the mouse with undo and redo, and the
// thumbnail strip drawn at idle time.
#include <gtest/gtest.h>

#include "TestSupport/AppTestSupport.h"
#include "Base/Controls/Bound/ControlNotifications.h"
#include "Engine/Batch.h"
#include "MainUi/ImagePane/ImageViewPane.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"
#include "OxbelUI/PacketView.h"
#include "TaskProcessor/Source/ProcessDialogImpl.h"
#include "TestSupport/ProgramResourceModules.h"
#include "Options/Settings/ShellSettings.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/RegisteredNames.h"
#include "TaskProcessor/Include/TaskProcessor.h"
#include "Tesk/App.h"
#include "Tesk/FrameWindow.h"
#include "Tesk/MessageLoop.h"
#include "Tesk/QtAccess.h"
#include "Win/ModuleFiles.h"

// Qt after the library's headers: its keyword macros would change their code.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace {

using OxObj::CUnicodeString;

// Runs both the library's queue and Qt's several times, since handling one message may post
// another.
void Pump() {
    for (int i = 0; i < 5; ++i) {
        Tesk::PumpMessages();
        QApplication::processEvents();
    }
}

// The state an update handler leaves for a command.
class CRecordedCmdUI : public Tesk::CCmdUI {
public:
    explicit CRecordedCmdUI(UINT id) : Tesk::CCmdUI(0, id) {}
    void Enable(bool on) override { enabled = on; }
    void SetCheck(int value) override { check = value; }
    void SetText(const std::u16string& value) override { text = value; }
    // Starts as false, so a test that expects true also proves that the update handler called
    // Enable.
    bool enabled = false;
    int check = 0;
    std::u16string text;
};

void Mouse(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Qt reports the buttons still held after the event, so a release must not list the button
    // that was just let go.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), button, held, modifiers);
    QApplication::sendEvent(widget, &event);
}

// The move halfway gives the widget a real drag to follow: from (200, 100) to (300, 160) it passes
// (250, 130) before the end point.
void Drag(QWidget* widget, QPoint from, QPoint to) {
    Mouse(widget, QEvent::MouseButtonPress, from);
    Mouse(widget, QEvent::MouseMove, (from + to) / 2);
    Mouse(widget, QEvent::MouseMove, to);
    Mouse(widget, QEvent::MouseButtonRelease, to);
}

// notches > 0 turns the wheel away from the user (towards the document's top).
void Wheel(QWidget* widget, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF point(widget->width() / 2.0, widget->height() / 2.0);
    // Qt counts wheel turns in eighths of a degree and a usual notch is 15 degrees, hence 120 for
    // each notch.
    QWheelEvent event(point, widget->mapToGlobal(point), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Each test starts on the first page of a two-page document, in a 640 by 480 pane that has already
// had one idle pass. The pane works on the fixture's own task processor, so the tests can check a
// page switch on both sides.
class ImagePaneTest : public AppTest::CProgramResourceModulesTest {
protected:
    void SetUp() override {
        AppTest::CProgramResourceModulesTest::SetUp();
        Tesk::EnsureApplication();
        // Static, so the engine module is loaded once for the whole test run and not again for
        // each test.
        static const HINSTANCE engine = OxObj::LoadModule(
                CUnicodeString::FromUtf8(Win::GetProgramFolder() + "/" + Win::ModuleFileName("Engine")));
        ASSERT_NE(engine, nullptr);
        LinkTaskProcessorClasses();
        // This setting is shared by the whole process; TearDown puts it back to true for the tests
        // that follow.
        CProcessDialog::SetWaitWhenFinished(false);
        processor = OxObj::CreateObject<ITaskProcessor>(TaskProcessorClassName);
        OxObj::CArray<CUnicodeString> files;
        files.Add(CUnicodeString::FromUtf8(std::string(CALVEX_SAMPLES_DIR) + "/scanned.pdf"));
        ASSERT_TRUE(processor->OpenFiles(nullptr, files, OxObj::CArray<OxObj::CString>()));
        // The page indexes and bar positions expected by the tests are worked out for exactly two
        // pages.
        ASSERT_EQ(processor->GetPageCount(), 2);
        ASSERT_TRUE(host.CreateEx(u"ImagePaneTestHost", u"Pages", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 640, 480}));
        pane = std::make_unique<CImageViewPane>(processor.Get());
        ASSERT_TRUE(pane->CreatePane(host));
        pane->MoveWindow(RECT{0, 0, 640, 480});
        // The view is set before a page is selected, so that the selection has a view to show the
        // page in.
        processor->SetPageView(View());
        processor->SelectPageByIndex(0);
        Pump();
        // The pages bar is brought up to date at idle time, and some tests check its state
        // straight away.
        pane->OnIdleUpdateCmdUI();
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp failed, so the processor may not exist
        // yet.
        if (processor) {
            processor->SetPageView(nullptr);
            processor->SetImageView(nullptr);
        }
        // The pane holds a plain pointer to the processor, so it has to go before the processor is
        // released. The views were taken away from the processor above, before the pane that owns
        // the page view is destroyed.
        pane.reset();
        host.DestroyWindow();
        processor.Release();
        CProcessDialog::SetWaitWhenFinished(true);
        Tesk::ResetMessageQueue();
        AppTest::CProgramResourceModulesTest::TearDown();
    }

    IOverViewBase* View() { return pane->GetCmdTarget().GetOverViewBase(); }
    OxbelUI::IImageView& ImageView() { return *pane->GetCmdTarget().GetImageView(); }
    OxbelUI::IBoxImageView& BoxView() { return *pane->GetCmdTarget().GetBoxImageView(); }
    QWidget* Canvas() { return Tesk::GetWidget(pane->GetCmdTarget().GetViewWindow()); }
    void Command(UINT id) { ASSERT_TRUE(pane->OnCmdMsg(id, Tesk::CN_COMMAND, nullptr)) << id; }
    // Uses EXPECT because a function that returns a value cannot contain GoogleTest's ASSERT
    // macros.
    CRecordedCmdUI Update(UINT id) {
        CRecordedCmdUI state(id);
        EXPECT_TRUE(pane->OnCmdMsg(id, Tesk::CN_UPDATE_COMMAND_UI, &state)) << id;
        return state;
    }
    // Sends the scale as a control notification to the command target instead of setting it on the
    // view, so the target's own handling is tested as well.
    void SetPercent(int percent) {
        NMCTLSETSCALE apply;
        apply.hdr = NMHDR{nullptr, 0, CTLN_SETSCALE};
        apply.Scale = OxObj::CreateObject<OxbelUI::IScale>(OxbelUI::ScaleClassName);
        apply.Scale->Set(OxbelUI::SK_Percent, percent);
        ASSERT_TRUE(SendControlNotify(&pane->GetCmdTarget(), apply.hdr));
    }
    // Drops the answer whether the view scrolls at all; the tests call it at 100 percent, where
    // the page is taller than the view.
    OxbelUI::CScrollState Vertical() {
        OxbelUI::CScrollState state;
        ImageView().GetScrollState(true, state);
        return state;
    }
    // Looks the list up afresh on each call, so after a page switch it gives the blocks of the new
    // page.
    ILABlockList* Blocks() { return processor->GetCurrentPage()->GetLayoutPage()->GetLayout()->GetBlocks(); }

    // Declared first, so it is built before the processor, the host and the pane and destroyed
    // after them.
    CShellSettings settings;
    OxObj::CPtr<ITaskProcessor> processor;
    Tesk::CFrameWindow host;
    std::unique_ptr<CImageViewPane> pane;
};

TEST_F(ImagePaneTest, ShowsTheFirstPageAndScrollingPastAPageEdgeGoesOnToTheNextPage) {
    EXPECT_TRUE(View()->IsShowing());
    EXPECT_EQ(processor->GetCurrentPageIndex(), 0);
    // A new view starts at fit to page: the page fits, every line step switches.
    EXPECT_EQ(ImageView().GetScale()->GetKind(), OxbelUI::SK_FitPage);
    OxbelUI::CScrollState fitted;
    EXPECT_FALSE(ImageView().GetScrollState(true, fitted));
    EXPECT_TRUE(pane->GetPagesScrollBar().IsWindowEnabled());
    // One position per page: for two pages the range is 0 to 1, the thumb covers 1, and position 0
    // is the first page.
    EXPECT_EQ(pane->GetPagesScrollBar().GetState(), (Tesk::CScrollBarState{0, 1, 1, 0}));

    SetPercent(100);
    // The change of scale reaches the pages bar only with the next sync, which the idle pass
    // makes.
    pane->OnIdleUpdateCmdUI();
    const OxbelUI::CScrollState view = Vertical();
    ASSERT_GT(view.Max + 1, view.Page) << "at 100 % the page is taller than the view";
    const int span = view.Max - view.Min - view.Page + 2;
    // The maximum is (2 + 1) * span - 2, which leaves 2 * span usable positions. On the first page
    // the bar's position equals the view's own.
    EXPECT_EQ(pane->GetPagesScrollBar().GetState(), (Tesk::CScrollBarState{0, 3 * span - 2, span, view.Pos}));

    // Inside the page a line step scrolls the view and keeps the page.
    HWND bar = pane->GetPagesScrollBar();
    ImageView().ScrollToPageEdge(OxbelUI::PE_Top);
    EXPECT_TRUE(pane->OnScroll(bar, SB_LINEDOWN, 0, 0, true));
    // From the top at 0, one line step moves the view by 40 positions.
    EXPECT_EQ(Vertical().Pos, 40);
    EXPECT_EQ(pane->GetPendingPage(), -1);

    // At the page's end the next line step makes page 2 pending; idle time shows it from its top.
    ImageView().ScrollToPageEdge(OxbelUI::PE_End);
    EXPECT_TRUE(pane->OnScroll(bar, SB_LINEDOWN, 0, 0, true));
    // The request is accepted, but the page has not changed yet: StepPage only notes the target.
    EXPECT_EQ(pane->GetPendingPage(), 1);
    pane->OnIdleUpdateCmdUI();
    EXPECT_EQ(processor->GetCurrentPageIndex(), 1);
    EXPECT_EQ(Vertical().Pos, 0);
    // The second page begins one whole span down the bar: 1 * span + 0.
    EXPECT_EQ(pane->GetPagesScrollBar().GetPos(), span);
    // The last page's end goes nowhere.
    ImageView().ScrollToPageEdge(OxbelUI::PE_End);
    // The view cannot scroll further and page index 2 is outside the two pages, so both refuse the
    // request.
    EXPECT_FALSE(pane->OnScroll(bar, SB_LINEDOWN, 0, 0, true));

    // Back up from the top of page 2: page 1 is shown at its end.
    ImageView().ScrollToPageEdge(OxbelUI::PE_Top);
    EXPECT_TRUE(pane->OnScroll(bar, SB_LINEUP, 0, 0, true));
    pane->OnIdleUpdateCmdUI();
    EXPECT_EQ(processor->GetCurrentPageIndex(), 0);
    // A scroll bar's furthest position is Max - Page + 1, not Max, because the visible part takes
    // up the rest of the range.
    EXPECT_EQ(Vertical().Pos, Vertical().Max - Vertical().Page + 1);
}

TEST_F(ImagePaneTest, AtAPageEdgeTwoWheelNotchesInOneDirectionSwitchAndAReversedNotchStartsOver) {
    SetPercent(100);
    ImageView().ScrollToPageEdge(OxbelUI::PE_End);
    // The idle pass stores the edge position in the pages bar. Otherwise a later sync would see
    // the position move and clear the wheel count in the middle of the test.
    pane->OnIdleUpdateCmdUI();
    Wheel(Canvas(), -1);
    EXPECT_EQ(pane->GetPendingPage(), -1);
    // Wheel takes -1 for a turn towards the document's end, which the controller counts as +1.
    EXPECT_EQ(pane->GetWheelAccumulator(), 1);
    // A notch back scrolls the view off the edge, which starts the count over.
    Wheel(Canvas(), 1);
    pane->OnIdleUpdateCmdUI();
    EXPECT_EQ(pane->GetWheelAccumulator(), 0);
    ImageView().ScrollToPageEdge(OxbelUI::PE_End);
    pane->OnIdleUpdateCmdUI();
    Wheel(Canvas(), -1);
    EXPECT_EQ(pane->GetPendingPage(), -1);
    Wheel(Canvas(), -1);
    // The second notch brings the count to 2, which is enough to make the next page pending.
    EXPECT_EQ(pane->GetPendingPage(), 1);
    pane->OnIdleUpdateCmdUI();
    EXPECT_EQ(processor->GetCurrentPageIndex(), 1);

    // A page that fits: every notch switches.
    Command(40036);
    // The page no longer scrolls, so StepPage skips the two-notch count: from page 1 a single
    // notch up gives 1 - 1 = 0.
    Wheel(Canvas(), 1);
    EXPECT_EQ(pane->GetPendingPage(), 0);
    pane->OnIdleUpdateCmdUI();
    EXPECT_EQ(processor->GetCurrentPageIndex(), 0);
    // Dragging the thumb over the second page names it; releasing there switches.
    const int onSecond = 1;
    pane->GetPagesScrollBar().SetPos(onSecond);
    // The controller reads the bar's track position and ignores the position passed in, which is
    // why the bar itself is moved first.
    pane->OnScroll(pane->GetPagesScrollBar(), SB_THUMBTRACK, onSecond, 0, true);
    EXPECT_EQ(pane->GetPageTipText(), MSG_CV_NUMBER_COUNT_PAGES_DELIMETER.SubstParam(u"2", u"2").Ptr());
    // The thumb is still where the user lets it go.
    pane->GetPagesScrollBar().SetPos(onSecond);
    // The drag step ended with a sync that put the bar back to the current page, 0, so the
    // position had to be set again before the release.
    pane->OnScroll(pane->GetPagesScrollBar(), SB_THUMBPOSITION, onSecond, 0, true);
    EXPECT_EQ(pane->GetPendingPage(), 1);
}

// The tracking tip the pane shows, when it is on screen.
QLabel* ShownPageTip() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The tip is a top-level window of its own and may still exist while hidden, so both its
        // name and its visibility count.
        if (widget->objectName() == QStringLiteral("TeskTrackingTip") && widget->isVisible()) {
            return qobject_cast<QLabel*>(widget);
        }
    }
    return nullptr;
}

// Works with real mouse events on the bar's widget, so the whole way from the press to the tip on
// the screen is covered, not just OnScroll.
TEST_F(ImagePaneTest, DraggingThePagesThumbShowsThePageUnderItBesideTheThumbFromTheFirstDrag) {
    // Fit to page: the bar has one position per page.
    ASSERT_EQ(pane->GetPagesScrollBar().GetState(), (Tesk::CScrollBarState{0, 1, 1, 0}));
    QWidget* bar = Tesk::GetWidget(pane->GetPagesScrollBar());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(ShownPageTip(), nullptr);
    const RECT start = pane->GetPagesScrollBar().GetThumbRect();
    // The thumb's rectangle is in screen coordinates, while mouse events need a point within the
    // bar.
    const QPoint grab = bar->mapFromGlobal(QPoint((start.left + start.right) / 2, (start.top + start.bottom) / 2));
    Mouse(bar, QEvent::MouseButtonPress, grab);
    EXPECT_TRUE(pane->GetPagesScrollBar().IsTracking());
    // Two pixels above the bar's lower end: as far down as the drag can go while staying on the
    // widget.
    const QPoint onSecond(grab.x(), bar->height() - 2);
    Mouse(bar, QEvent::MouseMove, onSecond);
    Pump();

    QLabel* tip = ShownPageTip();
    ASSERT_NE(tip, nullptr) << "the first drag shows the tip";
    EXPECT_EQ(tip->text(), QString::fromStdU16String(MSG_CV_NUMBER_COUNT_PAGES_DELIMETER.SubstParam(u"2", u"2").Ptr()));
    // The thumb stays where it is dragged, and the tip sits at its left edge, level with it.
    EXPECT_EQ(pane->GetPagesScrollBar().GetTrackPos(), 1);
    const RECT thumb = pane->GetPagesScrollBar().GetThumbRect();
    EXPECT_GT(thumb.top, start.top);
    const QRect shown = tip->geometry();
    // QRect::right() is the last column inside the rectangle, so one more gives the edge that must
    // touch the thumb.
    EXPECT_EQ(shown.right() + 1, thumb.left);
    EXPECT_GE(shown.center().y(), thumb.top);
    EXPECT_LE(shown.center().y(), thumb.bottom);
    // Back over the first page: the same tip names it at once.
    Mouse(bar, QEvent::MouseMove, grab);
    Pump();
    // The same label is expected because ShowPageTip changes the text of a tip that is already
    // tracking and does not activate it again.
    ASSERT_EQ(ShownPageTip(), tip);
    EXPECT_EQ(tip->text(), QString::fromStdU16String(MSG_CV_NUMBER_COUNT_PAGES_DELIMETER.SubstParam(u"1", u"2").Ptr()));
    Mouse(bar, QEvent::MouseMove, onSecond);

    // Letting go hides the tip; the page under the thumb comes at idle time.
    Mouse(bar, QEvent::MouseButtonRelease, onSecond);
    Pump();
    EXPECT_EQ(ShownPageTip(), nullptr);
    EXPECT_EQ(pane->GetPendingPage(), 1);
    pane->OnIdleUpdateCmdUI();
    EXPECT_EQ(processor->GetCurrentPageIndex(), 1);
    // Still fit to page, so the position is the plain page index and not a multiple of a span.
    EXPECT_EQ(pane->GetPagesScrollBar().GetPos(), 1);
}

TEST_F(ImagePaneTest, ZoomBoxCtrlWheelAndFitWidth) {
    NMCTLGETSCALES list;
    list.hdr = NMHDR{nullptr, 0, CTLN_GETSCALES};
    ASSERT_TRUE(SendControlNotify(&pane->GetCmdTarget(), list.hdr));
    ASSERT_EQ(list.Scales.GetSize(), 10);
    // The list holds seven percentages, from high to low, and then one entry each of kinds 1, 2
    // and 3, whose values are not checked.
    const int kinds[10] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 3};
    const int values[7] = {800, 400, 200, 150, 100, 75, 50};
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(list.Scales[i]->GetKind(), kinds[i]) << i;
        if (i < 7) {
            EXPECT_EQ(list.Scales[i]->GetValue(), values[i]) << i;
        }
    }

    SetPercent(150);
    EXPECT_EQ(ImageView().GetZoomPercent(), 150);
    EXPECT_EQ(Update(40020).text, u"150%");
    // Each notch moves one entry along the list of scales: 150 goes up to 200, two notches down
    // pass 150 and end at 100, and command 40021 then goes one up to 150 again.
    Wheel(Canvas(), 1, Qt::ControlModifier);
    EXPECT_EQ(ImageView().GetZoomPercent(), 200);
    Wheel(Canvas(), -2, Qt::ControlModifier);
    EXPECT_EQ(ImageView().GetZoomPercent(), 100);
    Command(40021);
    EXPECT_EQ(ImageView().GetZoomPercent(), 150);

    Command(40018);
    OxbelUI::CScrollState horizontal;
    EXPECT_FALSE(ImageView().GetScrollState(false, horizontal)) << "fit width leaves nothing to scroll across";
    const OxObj::CRect visible = ImageView().GetVisibleImageRect();
    const OxObj::CSize size = processor->GetCurrentPage()->GetSize();
    EXPECT_EQ(visible.left, 0);
    EXPECT_EQ(visible.right, size.cx);
    // The state is filled in even though the view does not scroll across. Rounding may leave one
    // spare position: a visible width of 640 gives 0 with a Max of 639 and 1 with a Max of 638.
    EXPECT_GE(horizontal.Page - (horizontal.Max + 1), 0);
    EXPECT_LE(horizontal.Page - (horizontal.Max + 1), 1);
    // The variable is used again for the vertical direction; only the answer that the view scrolls
    // matters here.
    EXPECT_TRUE(ImageView().GetScrollState(true, horizontal)) << "a letter page fit to width is taller than the view";
    // Of the three fits only the one in force is checked, and it cannot be applied again.
    const CRecordedCmdUI width = Update(40018);
    EXPECT_EQ(width.check, 1);
    EXPECT_FALSE(width.enabled);
    EXPECT_EQ(Update(40019).check, 0);
    EXPECT_EQ(Update(40036).check, 0);
    EXPECT_TRUE(Update(40036).enabled);
}

TEST_F(ImagePaneTest, MarkedTextAndPictureAreasAreLayoutBlocksWithUndoAndRedo) {
    // The page may already have blocks of its own, so the counts and indexes below are relative to
    // this number.
    const int before = Blocks()->GetCount();
    Command(40004);
    EXPECT_EQ(Update(40004).check, 1);
    Drag(Canvas(), QPoint(200, 100), QPoint(300, 160));
    Command(40006);
    Drag(Canvas(), QPoint(200, 200), QPoint(260, 260));
    // New areas are added at the end of the block list: the text block at index before, the
    // picture block after it.
    ASSERT_EQ(Blocks()->GetCount(), before + 2);
    EXPECT_EQ(Blocks()->GetItem(before)->GetKind(), LBK_Text);
    EXPECT_EQ(Blocks()->GetItem(before + 1)->GetKind(), LBK_Picture);
    // The drawn rectangle is in image pixels: far larger than the view's at fit to page.
    OxObj::CArray<OxObj::CPtr<OxbelUI::IViewArea>> selected;
    BoxView().GetSelectedAreas(selected);
    // Drawing an area selects it and drops the earlier selection, so only the picture remains
    // selected.
    ASSERT_EQ(selected.GetSize(), 1);
    EXPECT_EQ(selected[0]->GetKind(), OxbelUI::AK_Picture);
    OxObj::CArray<OxObj::CRect> rects;
    selected[0]->GetRects(rects);
    ASSERT_EQ(rects.GetSize(), 1);
    // The drag was 260 - 200 = 60 view pixels wide.
    EXPECT_GT(rects[0].Width(), 60);
    EXPECT_EQ(pane->GetCmdTarget().ChooseContextMenu(),
              &pane->GetCmdTarget().GetMenu(CBoxImageViewCmdTarget::M_Picture));

    EXPECT_TRUE(Update(40000).enabled);
    // Each undo takes back one drawn area, the latest first: the picture goes, then the text. With
    // nothing left to take back the command is disabled.
    Command(40000);
    EXPECT_EQ(Blocks()->GetCount(), before + 1);
    Command(40000);
    EXPECT_EQ(Blocks()->GetCount(), before);
    EXPECT_FALSE(Update(40000).enabled);
    Command(40001);
    ASSERT_EQ(Blocks()->GetCount(), before + 1);
    // Redo brings back what was undone last, which is the text block and not the picture.
    EXPECT_EQ(Blocks()->GetItem(before)->GetKind(), LBK_Text);

    // A text area turned into a table keeps its place; its direction follows the commands.
    OxObj::CArray<OxObj::CPtr<OxbelUI::IViewArea>> all;
    BoxView().GetAreas(all);
    BoxView().SelectAllAreas();
    EXPECT_EQ(pane->GetCmdTarget().ChooseContextMenu(), &pane->GetCmdTarget().GetMenu(CBoxImageViewCmdTarget::M_Text));
    Command(40062);
    EXPECT_EQ(Update(40062).check, 1);
    EXPECT_EQ(Update(40061).check, 0);
    Command(40051);
    // The table stands at the index the text block had, so the block was changed in place and not
    // added at the end.
    EXPECT_EQ(Blocks()->GetItem(before)->GetKind(), LBK_Table);
    // A single undo takes back the change of kind as one step and leaves the block in the list.
    Command(40000);
    EXPECT_EQ(Blocks()->GetItem(before)->GetKind(), LBK_Text);

    // Areas belong to their page: the other page shows none of them.
    processor->SelectPageByIndex(1);
    OxObj::CArray<OxObj::CPtr<OxbelUI::IViewArea>> second;
    BoxView().GetAreas(second);
    // The first list was read while page 1 was shown; GetAreas answers for the page on view at the
    // time of the call.
    EXPECT_LT(second.GetSize(), all.GetSize());
}

TEST_F(ImagePaneTest, CommandsWithoutAViewEndSilentlyAndADoubleAttachIsAnInternalError) {
    // Nothing has been attached, so the command finds no view to work on.
    CBoxImageViewCmdTarget target;
    bool silent = false;
    try {
        target.OnCmdMsg(40000, Tesk::CN_COMMAND, nullptr);
    } catch (OxObj::CUserException* exception) {
        // The exception is thrown as a pointer, so whoever catches it has to free it with Delete.
        exception->Delete();
        silent = true;
    }
    EXPECT_TRUE(silent);
    EXPECT_TRUE(
            AppTest::RaisesInternalError([&] { pane->GetCmdTarget().Attach(pane->GetCmdTarget().GetViewObject()); }));
    // Command 40021 goes one step from whatever scale is in force, so it has no fixed scale that
    // could be returned.
    EXPECT_TRUE(AppTest::RaisesInternalError([] { CImageViewCmdTarget::ScaleForCommand(40021); }));
}

// The strip's notifications as the thumbnail pane takes them.
class CRecordingStripSink : public OxbelUI::IPacketViewNotifications {
public:
    void OnPagesActivated(const OxObj::CArray<OxObj::CPtr<IBatchPage>>&) override {}
    void OnPagesDoubleClicked(const OxObj::CArray<OxObj::CPtr<IBatchPage>>&) override {}
    void OnPagesClicked(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) override {
        for (const OxObj::CPtr<IBatchPage>& page : pages) {
            // Page numbers count from 1, unlike the indexes used by the strip and the task
            // processor.
            clicked.push_back(page->GetPageNumber());
        }
    }
    void OnSelectionChanged() override {}
    void OnThumbnailsDrawn() override { drawn++; }
    void OnPagesListed() override {}
    std::vector<int> clicked;
    int drawn = 0;
};

TEST_F(ImagePaneTest, ThumbnailsAreDrawnAtIdleTimeAndAClickSelectsAPage) {
    auto strip = OxObj::CreateObject<OxbelUI::IPacketView>(OxbelUI::PacketViewClassName);
    CRecordingStripSink sink;
    ASSERT_TRUE(strip->Create(host, OxObj::CRect(0, 0, 160, 480), nullptr, &sink));
    // The strip reaches the processor through another of its interfaces, which takes a
    // dynamic_cast; once set, it has the document's pages.
    processor->SetImageView(dynamic_cast<IBatchView*>(strip.Get()));
    EXPECT_TRUE(strip->GetSettings()->HasPages());
    EXPECT_EQ(strip->GetDrawnCount(), 0);
    // Each idle call draws one thumbnail and answers whether more are waiting: true after the
    // first of two, false after the second. The sink hears of it once, when the last one is drawn.
    EXPECT_TRUE(strip->OnIdle());
    EXPECT_EQ(strip->GetDrawnCount(), 1);
    EXPECT_FALSE(strip->OnIdle());
    EXPECT_EQ(strip->GetDrawnCount(), 2);
    EXPECT_EQ(sink.drawn, 1);
    EXPECT_FALSE(strip->OnIdle()) << "nothing left to draw";

    const OxObj::CRect second = strip->GetThumbnailRect(1);
    // The press alone selects the page; no release is sent.
    Mouse(Tesk::GetWidget(strip->GetWindow()), QEvent::MouseButtonPress,
          QPoint((second.left + second.right) / 2, (second.top + second.bottom) / 2));
    EXPECT_EQ(sink.clicked, std::vector<int>{2});
    OxObj::CArray<OxObj::CPtr<IBatchPage>> selected;
    strip->GetSelectedPages(selected);
    ASSERT_EQ(selected.GetSize(), 1);
    EXPECT_EQ(selected[0]->GetPageNumber(), 2);
    strip->SelectAll();
    strip->GetSelectedPages(selected);
    // Two and not three: GetSelectedPages replaces what the array held from the call before.
    EXPECT_EQ(selected.GetSize(), 2);
    // The processor belongs to the fixture and outlives the strip, so it must let go of the strip
    // before the test returns.
    processor->SetImageView(nullptr);
}

} // namespace
