/*
 * Drives a process dialog through a started context and compares what it reports with what its
 * controls show. Most tests take the dialog from StartContext, which gives it no parent, and call
 * it directly: progress by sub-range, marquee mode, then the log tree with its groups, images and
 * texts. The last test builds its own context over a real parent window, because the finished
 * state runs a message loop inside Finish and reports page requests to that parent. Whatever must
 * happen in that loop is therefore posted before Finish is called.
 */
#include "TaskProcessor/Source/ProcessDialogImpl.h"

#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <thread>

#include "Base/Application/StartupMessages.h"
#include "TaskProcessor/Tests/TaskProcessorTestSupport.h"
#include "Tesk/QtAccess.h"

namespace {

using TaskProcessorTest::RaisesInternalError;

// Adds nothing to the shared fixture but the suite's name; the resource modules, StartContext,
// ChildTexts and the callback come from CWindowTest.
class ProcessDialogTest : public TaskProcessorTest::CWindowTest {};

// Reads the position from the progress control itself, so that a test can tell the drawn bar from
// the number the dialog keeps.
int BarPosition(CProcessDialog& dialog) {
    return Tesk::CProgressCtrl(dialog.GetDlgItem(CProcessDialog::IDC_PROGRESS)).GetPos();
}

// The steps share one dialog, so their order matters: each expected value depends on the highest
// position reached before it. The third step gives 50 + 50 * 50 / 100 = 75 and shows 76, while the
// last gives 100 and stays there, as the extra one never passes the end.
TEST_F(ProcessDialogTest, ProgressFollowsSubRangesAndNeverMovesBack) {
    auto context = StartContext();
    CProcessDialog& dialog = context->GetDialogObject();
    struct Step {
        int low, high, percent;
        int shown;
    } steps[] = {
            {15, 75, 50, 46}, // 15 + 60 * 50 / 100 = 45, drawn after 46
            {0, 15, 100, 46}, // a lower sub-range does not move the bar back
            {50, 100, 50, 76},
            {0, 100, 100, 100},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.shown);
        dialog.SetSubRange(step.low, step.high);
        dialog.SetProgress(step.percent);
        EXPECT_EQ(dialog.GetPosition(), step.shown);
        EXPECT_EQ(BarPosition(dialog), step.shown);
        // The caption is built from the same message with the shown percentage, not the percentage
        // passed to SetProgress: the second step passes 100 and the title still says 46.
        const OxObj::CUnicodeString title = MSG_CV_PROCESS_DIALOG_CAPTION.SubstParam(
                OxObj::CUnicodeString::Format(u"%d", step.shown), OxObj::CUnicodeString(u"Converting"));
        EXPECT_EQ(dialog.GetWindowText(), std::u16string(title.Ptr()));
    }
    // A literal text here also checks the wording of the loaded message, which the comparison in
    // the loop takes as given.
    EXPECT_EQ(dialog.GetWindowText(), u"Converting 100% complete");
}

TEST_F(ProcessDialogTest, BadRangesAndMarqueeMisuseAreInternalErrors) {
    auto context = StartContext();
    CProcessDialog& dialog = context->GetDialogObject();
    // One call for each broken rule: a low end under 0, a low end above the high end, a high end
    // over 100, and a percentage over 100.
    EXPECT_TRUE(RaisesInternalError([&] { dialog.SetSubRange(-1, 10); }));
    EXPECT_TRUE(RaisesInternalError([&] { dialog.SetSubRange(20, 10); }));
    EXPECT_TRUE(RaisesInternalError([&] { dialog.SetSubRange(0, 101); }));
    EXPECT_TRUE(RaisesInternalError([&] { dialog.SetProgress(101); }));
    // In marquee mode there is no percentage, so the title is the task's name alone. The 10 below
    // would be valid otherwise; it is the mode that makes SetProgress and Complete raise the
    // error.
    dialog.SetMarquee(true);
    EXPECT_TRUE(dialog.IsMarquee());
    EXPECT_EQ(dialog.GetWindowText(), u"Converting");
    EXPECT_TRUE(RaisesInternalError([&] { dialog.SetProgress(10); }));
    EXPECT_TRUE(RaisesInternalError([&] { dialog.Complete(); }));
}

TEST_F(ProcessDialogTest, FirstLineShowsTheLogAndLineBreaksBecomeSpaces) {
    auto context = StartContext();
    CProcessDialog& dialog = context->GetDialogObject();
    Tesk::CTreeCtrl tree(dialog.GetDlgItem(CProcessDialog::IDC_LOG_TREE));
    const RECT before = dialog.GetWindowRect();
    EXPECT_FALSE(tree.IsWindowVisible());

    // A null parent makes a top-level line. The carriage return and the line feed are replaced one
    // by one, which is why the expected text has two spaces.
    HTREEITEM group = dialog.AddGroupLine(nullptr, OxObj::CUnicodeString(u"first\r\nline"), 2);
    const RECT grown = dialog.GetWindowRect();
    EXPECT_GT(grown.bottom - grown.top, before.bottom - before.top);
    EXPECT_TRUE(tree.IsWindowVisible());
    EXPECT_EQ(dialog.GetCurrentGroup(), group);

    dialog.AddLogLine(group, OxObj::CUnicodeString(u"child\nline"), 15);
    const RECT later = dialog.GetWindowRect();
    // Only the first line enlarges the window; a later one must leave the height as it is.
    EXPECT_EQ(later.bottom - later.top, grown.bottom - grown.top);
    EXPECT_EQ(ChildTexts(dialog, nullptr), std::vector<std::u16string>{u"first  line"});
    EXPECT_EQ(ChildTexts(dialog, group), std::vector<std::u16string>{u"child line"});
    // In the joined text every line starts with a line break, the first one too, and the child is
    // indented by one tab.
    EXPECT_EQ(dialog.GetLogText(false), OxObj::CUnicodeString(u"\r\nfirst  line\r\n\tchild line"));
}

TEST_F(ProcessDialogTest, TheLinesOfAnImageComeInTheLogsOrderAfterTheirTopLevelLine) {
    auto context = StartContext();
    CProcessDialog& dialog = context->GetDialogObject();
    constexpr int error = 14;
    // With no matching line the result is an empty string.
    EXPECT_EQ(dialog.GetLinesWithImage(error), OxObj::CUnicodeString());
    dialog.AddLogLine(nullptr, OxObj::CUnicodeString(u"Stopped at the start"), error);
    HTREEITEM first = dialog.AddGroupLine(nullptr, OxObj::CUnicodeString(u"a.pdf"), 2);
    HTREEITEM stage = dialog.AddLogLine(first, OxObj::CUnicodeString(u"Exporting"), 5);
    dialog.AddLogLine(stage, OxObj::CUnicodeString(u"a.doc cannot be written"), error);
    dialog.AddLogLine(stage, OxObj::CUnicodeString(u"Page 2 left blank"), 15);
    HTREEITEM second = dialog.AddGroupLine(nullptr, OxObj::CUnicodeString(u"b.pdf"), 2);
    dialog.AddLogLine(second, OxObj::CUnicodeString(u"Conversion\nfailed"), error);
    // A nested match is preceded by the text of its top-level line only: "Exporting" stands
    // between a.pdf and its error but is left out. A match that is itself top-level has no prefix.
    // As breaks inside a line became spaces, each line feed here separates two entries.
    EXPECT_EQ(dialog.GetLinesWithImage(error),
              OxObj::CUnicodeString(u"Stopped at the start\na.pdf: a.doc cannot be written\nb.pdf: Conversion failed"));
    EXPECT_EQ(dialog.GetLinesWithImage(15), OxObj::CUnicodeString(u"a.pdf: Page 2 left blank"));
}

TEST_F(ProcessDialogTest, TheLogFollowsItsNewestLine) {
    auto context = StartContext();
    CProcessDialog& dialog = context->GetDialogObject();
    auto* tree = qobject_cast<QTreeWidget*>(Tesk::GetWidget(dialog.GetDlgItem(CProcessDialog::IDC_LOG_TREE)));
    ASSERT_NE(tree, nullptr);
    HTREEITEM group = dialog.AddGroupLine(nullptr, OxObj::CUnicodeString(u"a.pdf"), 2);
    HTREEITEM newest = nullptr;
    for (int page = 1; page <= 300; page++) {
        newest = dialog.AddLogLine(group, OxObj::CUnicodeString::Format(u"Page %d: No text was found.", page), 15);
    }
    // The tree handle is used as a pointer to the Qt item, so that the item's rectangle can be
    // compared with the visible area.
    auto* item = static_cast<QTreeWidgetItem*>(newest);
    auto shown = [&] { return tree->viewport()->rect().contains(tree->visualItemRect(item)); };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Scrolling may happen only once messages are handled, so the loop pumps them until the line
    // is wholly visible, for at most five seconds.
    while (!shown() && std::chrono::steady_clock::now() < deadline) {
        Tesk::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(shown());
    // The first line has gone out of sight above it.
    EXPECT_FALSE(tree->viewport()->rect().intersects(tree->visualItemRect(tree->topLevelItem(0))));
}

// A parent that records the pages its dialog asks for and runs a step when
// it receives WM_APP (posted, so that it runs inside the dialog's loop).
class CNotifiedParent : public Tesk::CWindow {
public:
    std::vector<int> pages;
    std::function<void()> step;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Without a step the message goes on to the base class like any other.
        if (message == WM_APP && step) {
            step();
            return 0;
        }
        return Tesk::CWindow::WindowProc(message, wParam, lParam);
    }

protected:
    bool OnNotify(const NMHDR& header, LRESULT& result) override {
        if (header.code == CProcessDialog::ShowPageNotification) {
            // The page number follows the notification header directly in memory, as a 32-bit
            // integer.
            pages.push_back(reinterpret_cast<const int32_t*>(&header + 1)[0]);
            result = 0;
            return true;
        }
        return false;
    }
};

TEST_F(ProcessDialogTest, PageLinesAskTheParentOnlyWhenFinished) {
    CNotifiedParent parent;
    ASSERT_TRUE(parent.Create(u"ProcessParent", u"", WS_POPUP, RECT{0, 0, 200, 200}));
    // Built here rather than by StartContext, which starts its context with no parent to disable
    // or notify.
    CProcessContext context(&callback, OxObj::CUnicodeString(u"Task"), OxObj::CUnicodeString(u"Step"));
    context.Start(parent);
    CProcessDialog& dialog = context.GetDialogObject();
    HTREEITEM line = dialog.AddLogLine(nullptr, OxObj::CUnicodeString(u"Page 3: noise"), 15);
    dialog.BindItemToPage(line, 2);
    // While the task runs, activating a bound line asks for nothing and the parent stays disabled;
    // the same call inside the step below does reach the parent.
    dialog.ActivateLine(line);
    EXPECT_TRUE(parent.pages.empty());
    EXPECT_FALSE(parent.IsWindowEnabled());

    bool enabledWhileFinished = false;
    std::u16string closeText;
    // The step captures locals by reference, which holds because it runs inside Finish, before
    // they leave scope. WM_CLOSE is posted, so the step completes before the dialog closes and its
    // loop ends.
    parent.step = [&] {
        enabledWhileFinished = parent.IsWindowEnabled();
        closeText = dialog.GetDlgItemText(CProcessDialog::IDC_CANCEL_CLOSE);
        dialog.ActivateLine(line);
        dialog.PostMessage(WM_CLOSE);
    };
    // Must be posted before Finish, which does not return until the dialog is closed; the step is
    // what closes it.
    parent.PostMessage(WM_APP);
    context.GetAttributes()->ModifyAttributes(0, PA_WarningLogged);
    context.Finish();
    // The finished state ran until the dialog was closed.
    EXPECT_TRUE(dialog.IsFinished());
    EXPECT_FALSE(dialog.IsWindow());
    EXPECT_TRUE(enabledWhileFinished);
    EXPECT_EQ(closeText, std::u16string(MSG_CV_PROCESS_DIALOG_CLOSE.UnicodeStr().Ptr()));
    // A single entry shows that the activation during the run was dropped, not kept for later.
    EXPECT_EQ(parent.pages, std::vector<int>{2});
}

} // namespace
