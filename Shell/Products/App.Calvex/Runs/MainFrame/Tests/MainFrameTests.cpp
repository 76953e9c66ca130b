// The main window driven offscreen as a user drives it: a real task
// processor over the engine, the scanned sample opened through the open
// dialog and converted; the views pane's layout, the docking of the
// conversion pane, the unsaved-changes question, dropped files and the
// window placement kept from one start to the next.
#include "Runs/MainFrame/Tests/MainFrameFixture.h"

#include <fstream>
#include <functional>

#include "TestSupport/MessageFileSupport.h"
#include "TestSupport/ModalTestSupport.h"
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include "Tesk/Controls.h"
#include "Tesk/QtAccess.h"
#include "Office/MailMessage.h"
#include "Office/OfficeHost.h"
#include "OxObj/FileSystem.h"
#include "MainUi/OpenDialog/PDFAttachmentsDialog.h"
#include "Runs/PrintProcessor/PasswordQuestionDialog.h"
#include "Runs/Application/WindowMessageBoxes.h"
#include "TestSupport/ScriptedWordProcessor.h"
#include "TestSupport/ShellOpenerStandIn.h"
#include "SharedToolset/DispatchCalls.h"
#include "Tesk/Controls.h"
#include "Win/Registry.h"

namespace {

// ---- the user's road ----

TEST_F(MainFrameTest, OpenTheScannedSampleAndConvertItToAWordDocument) {
    CTransformFrame& window = OpenFrame();
    // An open document puts its file name and " - " in front of this title, so keeping the empty
    // one lets the later check do without a fixed program name.
    const std::u16string emptyTitle = Title();
    EXPECT_TRUE(window.GetViewsPane().GetGripperPane().GetPlaceholder().IsWindowVisible());

    const std::string scanned = Sample("scanned.pdf");
    // Must be waiting before Open is sent: the dialog is shown and answered inside SendMessage,
    // and Done() tells afterwards that it really appeared.
    CFileChooser chooser(scanned);
    window.SendMessage(WM_COMMAND, ID_FRAME_OPEN, 0);
    ASSERT_TRUE(chooser.Done());
    ASSERT_GT(processor->GetPageCount(), 0);
    EXPECT_EQ(processor->GetCurrentPageIndex(), 0);
    EXPECT_EQ(Title(), u"scanned.pdf - " + emptyTitle);
    CGripperPane& views = window.GetViewsPane().GetGripperPane();
    EXPECT_FALSE(views.GetPlaceholder().IsWindowVisible());
    EXPECT_TRUE(views.GetPagesPane().IsWindowVisible());
    EXPECT_TRUE(views.GetImagePane().IsWindowVisible());

    PickTarget(ET_Doc);
    // The conversion runs to its end within SendMessage, so the result can be looked for right
    // after it. The file is a .docx because SetUp stored that mode for the word-processor target.
    window.SendMessage(WM_COMMAND, ID_FRAME_CONVERT, 0);
    const std::string result = folder.Path() + "/scanned.docx";
    ASSERT_TRUE(fs::exists(result)) << "no result beside the source";
    const std::string text = ProgramTest::ReadDocxText(result);
    const double rate =
            EngineHost::Testing::CharacterErrorRate(Normalized(SampleText("scanned.txt")), Normalized(text));
    // Recognition of a scan may miss a few characters, so the texts are not compared for equality:
    // a rate below 0.02 allows fewer than 2 errors per 100 characters after both sides were
    // normalized.
    EXPECT_LT(rate, 0.02) << text;
    EXPECT_FALSE(window.IsBusy());
}

TEST_F(MainFrameTest, SearchablePdfOfTheScannedSampleCarriesItsText) {
    CTransformFrame& window = OpenFrame();
    Drop({Sample("scanned.pdf")});
    ASSERT_GT(processor->GetPageCount(), 0);
    PickTarget(ET_Pdf);
    try {
        window.SendMessage(WM_COMMAND, ID_FRAME_CONVERT, 0);
    } catch (OxObj::CException* exception) {
        // Reported as a failure with its text instead of leaving the test body; the search below
        // then shows whether a result was written all the same.
        ADD_FAILURE() << exception->GetErrorText().ToUtf8();
        exception->Delete();
    }
    // The source keeps its name: the result is the first free one beside it.
    std::string result;
    // The folder holds no PDF but the source and the result, so the one with another name is the
    // result, whatever name the program chose for it.
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        if (entry.path().extension() == ".pdf" && entry.path().filename() != "scanned.pdf") {
            result = entry.path().string();
        }
    }
    ASSERT_FALSE(result.empty());
    const std::string text = PdfTestFiles::TextOf(result);
    EXPECT_LT(EngineHost::Testing::CharacterErrorRate(Normalized(SampleText("scanned.txt")), Normalized(text)), 0.02)
            << text;
}

// The free name is worked out ahead of each conversion. The first run writes report.txt and the
// pane at once proposes report(1).txt, which the second run then writes, so the first result is
// not overwritten.
TEST_F(MainFrameTest, ConvertingTwiceToTheSameNameNumbersTheSecondResult) {
    CTransformFrame& window = OpenFrame();
    Drop({Pdf("report.pdf", "Quarterly figures")});
    PickTarget(ET_Txt);
    window.SendMessage(WM_COMMAND, ID_FRAME_CONVERT, 0);
    EXPECT_EQ(window.GetConvertPane().GetOutputPane().GetOutputPath().ToUtf8(), folder.Path() + "/report(1).txt");
    window.SendMessage(WM_COMMAND, ID_FRAME_CONVERT, 0);
    std::vector<std::string> texts;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        if (entry.path().extension() == ".txt") {
            texts.push_back(entry.path().filename().string());
        }
    }
    // A directory iterator gives no particular order, so the names are sorted before comparing.
    // "(" sorts before ".", which puts report(1).txt ahead of report.txt.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"report(1).txt", "report.txt"}));
}

TEST_F(MainFrameTest, ATargetPickedInTheComboRenamesTheOutputAndShowsItsOptions) {
    CTransformFrame& window = OpenFrame();
    Drop({Pdf("bd.pdf", "Board minutes")});
    CConvertOptionsPane& pane = window.GetConvertPane();
    // The same combo box is used in two ways: as a Qt widget to act on it like a user, and below
    // through a Tesk wrapper to read the target stored with each entry.
    auto* combo = qobject_cast<QComboBox*>(Tesk::GetWidget(pane.GetDlgItem(1129)));
    ASSERT_NE(combo, nullptr);
    struct CPick {
        int target;
        const char* extension;
    };
    for (const CPick pick : {CPick{ET_Pdf, ".pdf"}, CPick{ET_Xls, ".xls"}, CPick{ET_Txt, ".txt"}}) {
        // The place of a target in the list is not tied to its number, so the entry is found by
        // its item data. The index stays -1 if no entry carries the target, and the assertion then
        // ends the test.
        int index = -1;
        Tesk::CComboBox targets;
        targets.Attach(pane.GetDlgItem(1129));
        for (int i = 0; i < targets.GetCount(); ++i) {
            if (static_cast<int>(targets.GetItemData(i)) == pick.target) {
                index = i;
            }
        }
        targets.Detach();
        ASSERT_GE(index, 0) << pick.target;
        // As a user's choice in the list: the combo takes the entry and says it was chosen.
        combo->setCurrentIndex(index);
        // Qt emits activated for a user's choice but not for setCurrentIndex, so the signal is
        // sent by hand; it takes both lines to act as a pick in the list does.
        emit combo->activated(index);
        Pump();
        EXPECT_EQ(pane.GetTarget(), pick.target);
        const std::string output = pane.GetOutputPane().GetOutputPath().ToUtf8();
        EXPECT_EQ(fs::path(output).extension().string(), pick.extension) << output;
        // rfind with position 0 can match at the start alone, so 0 means the name begins with
        // "bd". A numbered name such as "bd(1)", needed where bd.pdf is already taken by the
        // source, passes as well.
        EXPECT_EQ(fs::path(output).stem().string().rfind("bd", 0), 0u) << output;
        EXPECT_EQ(pane.GetExportPane().GetShownPane(), pane.GetExportPane().GetTargetPane(pick.target));
    }
    // The Down key picks the next entry the same way.
    const int before = pane.GetTarget();
    // The key goes straight to the combo box, so the test does not depend on which window has the
    // focus. What comes next depends on the order of the list, so the check asks for a different
    // target and its matching options pane.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(combo, &down);
    Pump();
    EXPECT_NE(pane.GetTarget(), before);
    EXPECT_EQ(pane.GetExportPane().GetShownPane(), pane.GetExportPane().GetTargetPane(pane.GetTarget()));
}

TEST_F(MainFrameTest, TheZoomBoxListsTheZoomsOfThePageView) {
    OpenFrame();
    Drop({Pdf("report.pdf", "Quarterly figures")});
    QComboBox* zoom = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        // The box is found by its control id among all widgets of the process. Many of those are
        // plain Qt widgets without a window handle, so the handle is tested before its id is asked
        // for.
        if (auto* combo = qobject_cast<QComboBox*>(widget);
            combo != nullptr && Tesk::GetHandle(combo) != nullptr && ::GetDlgCtrlID(Tesk::GetHandle(combo)) == 40020) {
            zoom = combo;
        }
    }
    ASSERT_NE(zoom, nullptr);
    // A click on the arrow opens the list with the page view's zooms.
    zoom->showPopup();
    Pump();
    // The entries are copied while the list is open, so the checks do not depend on what the box
    // holds once it is closed.
    QStringList items;
    for (int i = 0; i < zoom->count(); ++i) {
        items << zoom->itemText(i);
    }
    zoom->hidePopup();
    Pump();
    EXPECT_TRUE(items.contains("150%")) << items.join(", ").toStdString();
    EXPECT_TRUE(items.contains("Fit to Width")) << items.join(", ").toStdString();
}

TEST_F(MainFrameTest, AnOutputThatCannotBeWrittenStopsTheConversionWithItsName) {
    CTransformFrame& window = OpenFrame();
    Drop({Pdf("locked.pdf", "Locked")});
    PickTarget(ET_Txt);
    const std::string output = folder.Path() + "/locked.txt";
    // The name must be settled before it is blocked. Had the directory been there earlier, the
    // program could have proposed a numbered name and the conversion would have gone through.
    ASSERT_EQ(window.GetConvertPane().GetOutputPane().GetOutputPath().ToUtf8(), output);
    // Taken after the name was chosen, by something nobody can open for writing.
    fs::create_directory(output);
    // The entry inside keeps the directory from being removed as an empty one to make room for the
    // output; it must still be there after the failed conversion.
    fs::create_directory(output + "/kept");
    std::string error;
    try {
        window.SendMessage(WM_COMMAND, ID_FRAME_CONVERT, 0);
    } catch (OxObj::CCheckException* exception) {
        error = exception->GetErrorText().ToUtf8();
        exception->Delete();
    }
    // The message names the output by its bare file name in quotes, without the folder.
    EXPECT_NE(error.find("'locked.txt'"), std::string::npos) << error;
    EXPECT_FALSE(window.IsBusy());
    EXPECT_TRUE(fs::exists(output + "/kept"));
}

// ---- documents, changes and drops ----

TEST_F(MainFrameTest, OneDroppedPdfOpensTwoOpenNothing) {
    CTransformFrame& window = OpenFrame();
    const std::u16string emptyTitle = Title();
    Drop({Pdf("a.pdf", "Alpha"), Pdf("b.pdf", "Beta")});
    // Two files at once are refused as a whole; the first of them is not opened either, so there
    // are no pages and the title stays as it was.
    EXPECT_EQ(processor->GetPageCount(), 0);
    EXPECT_EQ(Title(), emptyTitle);
    Drop({Pdf("c.pdf", "Gamma", 3)});
    EXPECT_EQ(processor->GetPageCount(), 3);
    EXPECT_EQ(Title(), u"c.pdf - " + emptyTitle);
    // The display name is the full path, while the title above carries the file name alone.
    EXPECT_EQ(window.GetDocumentDisplayName().ToUtf8(), folder.Path() + "/c.pdf");
    // Checks the start of the proposed path and leaves the extension open, since that depends on
    // the target in force.
    EXPECT_EQ(window.GetConvertPane().GetOutputPane().GetOutputPath().ToUtf8().rfind(folder.Path() + "/c", 0), 0u);
}

TEST_F(MainFrameTest, AFileOpenedAtTheStartShowsItsOutputAtTheNextIdlePass) {
    CTransformFrame& window = OpenFrame();
    window.OpenStartFile(OxObj::CUnicodeString::FromUtf8(Pdf("start.pdf", "Start", 2)));
    ASSERT_EQ(processor->GetPageCount(), 2);
    // The program's idle pass: every window brings what it shows up to date.
    Tesk::UpdateWindowsAtIdle();
    COutputOptionsPane& output = window.GetConvertPane().GetOutputPane();
    const OxObj::CUnicodeString path = output.GetOutputPath();
    // Control 1153 shows the output's name with its extension. The folder is shown by 1164, where
    // it may be shortened to fit, so the full folder is checked in that control's tooltip.
    EXPECT_EQ(output.GetDlgItemText(1153), std::u16string(OxObj::FileSystem::GetNameExt(path).View()));
    EXPECT_EQ(output.GetToolTip().GetText(output.GetDlgItem(1164)),
              std::u16string(OxObj::FileSystem::GetDrivePath(path).View()));
    // A shortened folder must keep some of its text; the bare dots would mean that the path was
    // fitted into a control with no room.
    EXPECT_NE(output.GetDlgItemText(1164), u"...");
}

TEST_F(MainFrameTest, ThePageNumberBoxShowsTheCurrentPageOfTheCount) {
    CTransformFrame& window = OpenFrame();
    Drop({Pdf("minutes.pdf", "Minutes", 3)});
    ASSERT_EQ(processor->GetPageCount(), 3);
    // The box is looked up by its control id 40025 and kept as a handle, because its text is read
    // through Tesk below.
    HWND box = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (HWND handle = Tesk::GetHandle(widget); handle != nullptr && ::GetDlgCtrlID(handle) == 40025) {
            box = handle;
        }
    }
    ASSERT_NE(box, nullptr);
    Tesk::UpdateWindowsAtIdle();
    // The box counts from one while the processor counts from zero: index 0 of three pages reads
    // "1 of 3" and index 2 reads "3 of 3". The text changes in the idle pass, which the test has
    // to run again after the page command.
    EXPECT_EQ(Tesk::CWindow(box).GetWindowText(), u"1 of 3");
    window.SendMessage(WM_COMMAND, ID_FRAME_LAST_PAGE, 0);
    Tesk::UpdateWindowsAtIdle();
    EXPECT_EQ(Tesk::CWindow(box).GetWindowText(), u"3 of 3");
}

// On a display the unsaved-changes question is a box the user answers: Cancel
// keeps the window and its changes.
TEST_F(MainFrameTest, OnADisplayTheUnsavedChangesQuestionIsABoxAndCancelKeepsTheWindow) {
    if (Tesk::IsHeadless()) {
        GTEST_SKIP() << "a box shows only on a display";
    }
    CTransformFrame& window = OpenFrame();
    Drop({Pdf("first.pdf", "First")});
    IUndoStack* stack = dynamic_cast<IUndoable*>(processor->GetCurrentPage())->GetUndoStack();
    ASSERT_NE(stack, nullptr);
    // One entry on the current page's undo stack is what makes the window report unsaved changes,
    // even though the action does nothing.
    stack->Push(OxObj::CPtr<IUndoAction>(new CNoopAction).Get());
    ASSERT_TRUE(window.HasUnsavedChanges());

    // Hides the fixture member of the same name. While this object lives, questions come up as
    // real message boxes instead of reaching RecordBox, which the empty shownBoxes at the end
    // confirms.
    CWindowMessageBoxes boxes;
    std::string asked;
    QTimer answer;
    // WM_CLOSE does not return before the box is answered, so the answer has to come from a timer
    // that fires in the box's own loop. It ticks every 50 ms and does nothing until a message box
    // is the active modal window.
    QObject::connect(&answer, &QTimer::timeout, [&asked] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = box->text().toStdString();
            for (QAbstractButton* button : box->buttons()) {
                // Chosen by its role and not by its caption, so the test finds Cancel whatever the
                // button is called.
                if (box->buttonRole(button) == QMessageBox::RejectRole) {
                    button->click();
                }
            }
        }
    });
    answer.start(50);
    window.SendMessage(WM_CLOSE, 0, 0);
    answer.stop();
    EXPECT_EQ(asked, "All unsaved changes will be lost. Continue?");
    EXPECT_TRUE(window.IsWindow());
    EXPECT_TRUE(window.HasUnsavedChanges());
    EXPECT_TRUE(shownBoxes.empty()); // not answered on the standard error
}

TEST_F(MainFrameTest, CancellingTheUnsavedChangesQuestionKeepsEverything) {
    CTransformFrame& window = OpenFrame();
    Drop({Pdf("first.pdf", "First", 2)});
    ASSERT_TRUE(window.HasCurrentPage());
    EXPECT_FALSE(window.HasUnsavedChanges());
    // Undo is reached through a second interface of the page, hence the cast from the processor's
    // page to IUndoable.
    IUndoStack* stack = dynamic_cast<IUndoable*>(processor->GetCurrentPage())->GetUndoStack();
    ASSERT_NE(stack, nullptr);
    stack->Push(OxObj::CPtr<IUndoAction>(new CNoopAction).Get());
    EXPECT_TRUE(window.HasUnsavedChanges());

    const std::u16string title = Title();
    const CUnicodeString output = window.GetConvertPane().GetOutputPane().GetOutputPath();
    // Has to be set before the drop, because the question is asked and answered inside it.
    boxAnswer = IDCANCEL;
    Drop({Pdf("second.pdf", "Second")});
    ASSERT_EQ(shownBoxes.size(), 1u);
    // first.pdf has two pages and second.pdf one, so the page count tells which document is open.
    EXPECT_EQ(processor->GetPageCount(), 2);
    EXPECT_EQ(Title(), title);
    // The refusal must come before anything of the new file is taken over: title and proposed
    // output still belong to the first document, and its change is still pending.
    EXPECT_EQ(window.GetConvertPane().GetOutputPane().GetOutputPath().Compare(output), 0);
    EXPECT_TRUE(window.HasUnsavedChanges());

    // A change of a page no longer shown still counts.
    window.SendMessage(WM_COMMAND, ID_FRAME_NEXT_PAGE, 0);
    EXPECT_EQ(processor->GetCurrentPageIndex(), 1);
    EXPECT_TRUE(window.HasUnsavedChanges());

    boxAnswer = IDOK;
    Drop({Pdf("second.pdf", "Second")});
    // This time the question is answered with OK: the one page is the new document's, and the
    // change made to the old one no longer counts.
    EXPECT_EQ(processor->GetPageCount(), 1);
    EXPECT_FALSE(window.HasUnsavedChanges());
}

TEST_F(MainFrameTest, PageCommandsFollowTheCurrentPage) {
    CTransformFrame& window = OpenFrame();
    Drop({Pdf("pages.pdf", "Page", 3)});
    // Each command starts from the page the one before it left. With indexes 0 to 2 the sequence
    // runs 2, 1, 0, 1, so both directions and both ends are visited.
    struct Step {
        UINT command;
        int expected;
    } const steps[] = {{ID_FRAME_LAST_PAGE, 2},
                       {ID_FRAME_PREVIOUS_PAGE, 1},
                       {ID_FRAME_FIRST_PAGE, 0},
                       {ID_FRAME_NEXT_PAGE_KEY, 1}};
    for (const Step& step : steps) {
        window.SendMessage(WM_COMMAND, step.command, 0);
        EXPECT_EQ(processor->GetCurrentPageIndex(), step.expected) << step.command;
    }
    window.SendMessage(WM_COMMAND, ID_FRAME_FIRST_PAGE, 0);
    // Stands in for a menu item or button: DoUpdate asks the window for the command's state and
    // the override records it. It starts enabled, so a false for the previous-page command can
    // come only from a handler that turned it off.
    struct CRecordingCmdUI : Tesk::CCmdUI {
        using CCmdUI::CCmdUI;
        void Enable(bool on) override { enabled = on; }
        bool enabled = true;
    } atFirst(0, ID_FRAME_PREVIOUS_PAGE), lastAtFirst(0, ID_FRAME_LAST_PAGE);
    atFirst.DoUpdate(&window, true);
    lastAtFirst.DoUpdate(&window, true);
    EXPECT_FALSE(atFirst.enabled);
    EXPECT_TRUE(lastAtFirst.enabled);
}

TEST_F(MainFrameTest, ViewCommandsOfTheWindowReachThePageImage) {
    CTransformFrame& window = OpenFrame();
    Drop({Pdf("pages.pdf", "Page", 2)});
    CImageViewPane& pages = window.GetViewsPane().GetGripperPane().GetImageViewPane();
    OxbelUI::IImageView& view = *pages.GetCmdTarget().GetImageView();
    window.SendMessage(WM_COMMAND, 40018, 0); // fit width
    EXPECT_EQ(view.GetScale()->GetKind(), OxbelUI::SK_FitWidth);
    // Read before the zoom step, as the percentage that the fitted width happened to give. The
    // step leaves the fitting kind for a fixed percentage, which must be larger than this one.
    const int fitted = view.GetZoomPercent();
    window.SendMessage(WM_COMMAND, 40021, 0); // one zoom step in
    EXPECT_EQ(view.GetScale()->GetKind(), OxbelUI::SK_Percent);
    EXPECT_GT(view.GetZoomPercent(), fitted);
    // The page the window's page commands move to is the one the image shows.
    window.SendMessage(WM_COMMAND, ID_FRAME_LAST_PAGE, 0);
    EXPECT_EQ(processor->GetCurrentPageIndex(), 1);
    // After the page change the frame's page view must be the same object that the image pane's
    // command target works on; otherwise view commands would reach another page than the one
    // shown.
    EXPECT_EQ(window.GetViewsPane().GetGripperPane().GetPageView(), pages.GetCmdTarget().GetOverViewBase());
}

TEST_F(MainFrameTest, TooltipKeysComeFromTheFrameTheHiddenHelpTableAndThePageView) {
    CTransformFrame& window = OpenFrame();
    struct Case {
        UINT command;
        std::u16string key;
    } const cases[] = {
            {ID_FRAME_OPEN, u"Ctrl+O"},        // the frame's own table
            {ID_FRAME_SHOW_HELP, u"Shift+F1"}, // only in the hidden Help table
            {40035, u"S"},                     // Add Stamp: the page view's table
            {ID_FRAME_RESET_DEFAULTS, u""},    // no key anywhere
    };
    for (const Case& c : cases) {
        EXPECT_EQ(window.FindAccelName(c.command), c.key) << c.command;
    }
}

// Return with no document open opens a file when it is typed into the
// window itself; the same key in a dialog the window owns (the password
// question of a file being opened) is that dialog's and opens nothing: an
// Open posted then reached the window while its open still ran.
TEST_F(MainFrameTest, ReturnWithNoDocumentOpensAFileOnlyWhenTypedIntoTheWindow) {
    CTransformFrame& window = OpenFrame();
    // Waits through both halves of the test. In the first its Done() must stay false because no
    // dialog may open; in the second it answers the dialog that the key brings up.
    CFileChooser chooser(Sample("scanned.pdf"));
    CPasswordQuestionDialog question(u"locked.pdf", false);
    ASSERT_TRUE(question.Create(window));
    // A key press built by hand: receiving window, message, key, a repeat count of 1 and no
    // further flags. The receiving window is what differs between the two cases, here a field of
    // the dialog and later a pane of the main window.
    MSG inDialog{question.GetDlgItem(CPasswordQuestionDialog::PasswordId), WM_KEYDOWN, VK_RETURN, 1, 0};
    EXPECT_FALSE(window.PreTranslateMessage(inDialog));
    // Delivers whatever the key may have posted. Without this the check below would pass even if
    // an Open command were still waiting in the queue.
    Tesk::PumpMessages();
    Pump();
    EXPECT_FALSE(chooser.Done());
    question.DestroyWindow();
    EXPECT_EQ(processor->GetPageCount(), 0);

    MSG inWindow{window.GetConvertPane().GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 1, 0};
    EXPECT_TRUE(window.PreTranslateMessage(inWindow));
    // The window takes the key at once but opens the file from a posted command, so the queues are
    // pumped until a page appears. The limit of 200 rounds keeps a failure from hanging the test.
    for (int i = 0; i < 200 && processor->GetPageCount() == 0; ++i) {
        Tesk::PumpMessages();
        Pump();
    }
    EXPECT_TRUE(chooser.Done());
    EXPECT_GT(processor->GetPageCount(), 0);
}

TEST_F(MainFrameTest, ThePageViewsPopupsHideWhenTheWindowGoesInactiveMovesOrTheyPageSwitches) {
    CTransformFrame& window = OpenFrame();
    Drop({Pdf("pages.pdf", "Page", 2)});
    COverViewCmdTarget& view = window.GetViewsPane().GetGripperPane().GetImageViewPane().GetCmdTarget();
    CTransparentPopup& popup = view.GetTextPopup();
    // Shows the pop-up, runs one event and tells whether it is still showing. It is shown afresh
    // for each event, since the one before may have hidden it, and the cases do not depend on each
    // other.
    const auto shownAfter = [&](const std::function<void()>& event) {
        popup.Show(true);
        EXPECT_TRUE(popup.IsShowing());
        event();
        return popup.IsShowing();
    };
    // The pop-up itself taking over keeps it; anything else hides it.
    EXPECT_TRUE(shownAfter(
            [&] { window.SendMessage(WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(popup.GetSafeHwnd())); }));
    // The last parameter names the window that becomes active. Zero stands for none known here, so
    // this is not the pop-up taking over and it has to hide.
    EXPECT_FALSE(shownAfter([&] { window.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0); }));
    EXPECT_FALSE(shownAfter([&] {
        ::MoveWindow(window, 20, 20, 1100, 760, TRUE);
        Pump();
    }));
    EXPECT_FALSE(shownAfter([&] { window.SendMessage(WM_COMMAND, ID_FRAME_NEXT_PAGE, 0); }));
    EXPECT_EQ(processor->GetCurrentPageIndex(), 1);
    popup.Show(false);
}

TEST_F(MainFrameTest, TheWindowShowsTheProgramsIconAtBothSizes) {
    CTransformFrame& window = OpenFrame();
    const QList<QSize> sizes = Tesk::GetWidget(window)->windowIcon().availableSizes();
    for (const int metric : {SM_CXICON, SM_CXSMICON}) {
        // The icon must carry exactly the sizes that the system asks for, large and small, so that
        // neither has to be scaled from another.
        const int side = ::GetSystemMetrics(metric);
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    }
}

TEST_F(MainFrameTest, ASizeMoveLoopOfTheWindowIsTheViewsToo) {
    CTransformFrame& window = OpenFrame();
    Drop({Pdf("pages.pdf", "Page", 1)});
    OxbelUI::IImageView& view =
            *window.GetViewsPane().GetGripperPane().GetImageViewPane().GetCmdTarget().GetImageView();
    // These messages go to the top-level window being dragged, so the view inside learns of the
    // loop only when the frame passes them on. Both ends are checked, because a missed exit would
    // leave the view in that state.
    window.SendMessage(WM_ENTERSIZEMOVE, 0, 0);
    EXPECT_TRUE(view.IsInSizeMoveLoop());
    window.SendMessage(WM_EXITSIZEMOVE, 0, 0);
    EXPECT_FALSE(view.IsInSizeMoveLoop());
}

// ---- the views pane and the docking ----

TEST_F(MainFrameTest, ThePlaceholderAloneShowsWithoutADocumentAndAClickOpens) {
    CTransformFrame& window = OpenFrame();
    CGripperPane& views = window.GetViewsPane().GetGripperPane();
    EXPECT_TRUE(views.GetPlaceholder().IsWindowVisible());
    EXPECT_FALSE(views.GetPagesPane().IsWindowVisible());
    EXPECT_FALSE(views.GetGripper().IsWindowVisible());
    EXPECT_FALSE(views.GetImagePane().IsWindowVisible());
    EXPECT_TRUE(window.GetHelpPane().IsWindowVisible());

    // Set up before the click, since the placeholder's handler runs the open dialog inside the
    // SendMessage call.
    CFileChooser chooser(Pdf("clicked.pdf", "Clicked"));
    views.GetPlaceholder().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_TRUE(chooser.Done());
    EXPECT_EQ(processor->GetPageCount(), 1);
}

TEST_F(MainFrameTest, TheSplitterStartsAtTheStripsMinimumOnEitherSide) {
    // Left edge expected for the splitter. With the strip on the right, 1024 - 128 - 10 = 886
    // leaves 128 for the strip and 10 for the splitter up to 1024; on the left the splitter begins
    // where the strip of 128 ends.
    struct Case {
        bool onRight;
        int expected;
    } const cases[] = {{true, 1024 - 128 - 10}, {false, 128}};
    for (const Case& item : cases) {
        // Written before the pane is created, because the pane takes its side from the settings
        // when it is laid out.
        GetShellSettings().BatchViewInverse = item.onRight;
        Tesk::CFrameWindow parent;
        ASSERT_TRUE(parent.CreateEx(u"TestParent", u"", WS_OVERLAPPED | WS_CAPTION, RECT{0, 0, 1200, 400}));
        CGripperPane pane(processor.Get());
        ASSERT_TRUE(pane.CreatePane(parent));
        EXPECT_EQ(InParent(pane.GetGripper()).left, item.expected) << (item.onRight ? "right" : "left");
        EXPECT_EQ(pane.GetGripper().Thickness(), 10);
    }
}

TEST_F(MainFrameTest, HidingAndShowingThePagesRestoresTheirWidth) {
    CTransformFrame& window = OpenFrame();
    Drop({Pdf("strip.pdf", "Strip")});
    CGripperPane& views = window.GetViewsPane().GetGripperPane();
    const int client = static_cast<int>(views.GetClientRect().right);
    // Puts the splitter where exactly 250 remain for the strip to its right. In a client width of
    // 700 it would start at 700 - 250 - 10 = 440 and end at 450.
    views.LayoutAt(client - 250 - views.GetGripper().Thickness());
    EXPECT_EQ(Width(views.GetPagesPane()), 250);

    window.SendMessage(WM_COMMAND, ID_FRAME_HIDE_PAGES, 0);
    EXPECT_EQ(Width(views.GetPagesPane()), 0);
    // The same command hides and shows. The width before hiding has to be remembered, since the
    // hidden strip itself measures 0.
    window.SendMessage(WM_COMMAND, ID_FRAME_HIDE_PAGES, 0);
    EXPECT_EQ(Width(views.GetPagesPane()), 250);

    // A double click on the splitter does the same.
    views.GetGripper().SendMessage(WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(Width(views.GetPagesPane()), 0);

    // Narrower than the remembered width: the strip comes back at its start width.
    window.SendMessage(WM_COMMAND, ID_FRAME_HIDE_PAGES, 0);
    EXPECT_EQ(Width(views.GetPagesPane()), 250);
    window.SendMessage(WM_COMMAND, ID_FRAME_HIDE_PAGES, 0);
    // Done while the strip is hidden: in a pane 240 wide the remembered 250 no longer fits, so
    // showing it again cannot simply restore that width.
    views.MoveWindow(RECT{0, 0, 240, 300});
    EXPECT_EQ(Width(views.GetPagesPane()), 0);
    views.TogglePages();
    EXPECT_EQ(Width(views.GetPagesPane()), views.StartWidth());
}

TEST_F(MainFrameTest, DraggingTheSplitterMovesIt) {
    CTransformFrame& window = OpenFrame();
    Drop({Pdf("drag.pdf", "Drag")});
    CGripperPane& views = window.GetViewsPane().GetGripperPane();
    CResizeGripper& gripper = views.GetGripper();
    const int start = static_cast<int>(InParent(gripper).left);
    // The button goes down at x = 5 within the splitter and is released at x = -95, a way of -95 -
    // 5 = -100, which is how far the splitter's left edge must move.
    gripper.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 50));
    // MAKELPARAM packs two 16-bit halves. The casts turn -95 into 0xFFA1, which a reader of signed
    // coordinates gets back as -95, and keep its sign bits out of the upper half.
    gripper.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(static_cast<short>(-95)), 50));
    gripper.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(static_cast<short>(-95)), 50));
    EXPECT_EQ(InParent(gripper).left, start - 100);
}

TEST_F(MainFrameTest, DockLeftAndDockRightPutThePaneOnTheSideNamed) {
    // True means the right side. Starting there, the steps cover staying and changing on both
    // sides, so a command that merely swapped the sides would fail at the first step.
    GetShellSettings().BatchViewInverse = true;
    CTransformFrame& window = OpenFrame();
    Drop({Pdf("dock.pdf", "Dock")});
    CGripperPane& views = window.GetViewsPane().GetGripperPane();
    struct Step {
        UINT command;
        bool right;
    } const steps[] = {{ID_FRAME_DOCK_RIGHT, true},
                       {ID_FRAME_DOCK_LEFT, false},
                       {ID_FRAME_DOCK_LEFT, false},
                       {ID_FRAME_DOCK_RIGHT, true},
                       {ID_FRAME_DOCK_RIGHT, true}};
    for (const Step& step : steps) {
        // Measured again before each command, because the window grows at the end of every pass
        // and the strip must keep its width through both the docking and the growth.
        const int stripWidth = Width(views.GetPagesPane());
        window.SendMessage(WM_COMMAND, step.command, 0);
        Pump();
        EXPECT_EQ(GetShellSettings().BatchViewInverse, step.right) << step.command;
        const RECT pane = InParent(window.GetConvertPane());
        const RECT client = window.GetClientRect();
        if (step.right) {
            EXPECT_EQ(pane.right, client.right) << step.command;
            EXPECT_GT(InParent(views.GetPagesPane()).left, InParent(views.GetImagePane()).left);
        } else {
            EXPECT_EQ(pane.left, 0) << step.command;
            EXPECT_LT(InParent(views.GetPagesPane()).left, InParent(views.GetImagePane()).left);
        }
        EXPECT_EQ(Width(views.GetPagesPane()), stripWidth) << "the strip keeps its width";
        // A larger window: the page image takes the room, the strip keeps its side and width.
        const RECT frame = window.GetWindowRect();
        ::MoveWindow(window, frame.left, frame.top, frame.right - frame.left + 120, frame.bottom - frame.top + 80,
                     TRUE);
        Pump();
        EXPECT_EQ(Width(views.GetPagesPane()), stripWidth) << step.command;
        // Comparing the order of the two panes with the flag covers both sides in one line: true
        // must match a strip on the right, false one on the left.
        EXPECT_EQ(InParent(views.GetPagesPane()).left > InParent(views.GetImagePane()).left, step.right);
    }
}

TEST_F(MainFrameTest, CtrlTabCyclesThroughTheVisiblePanes) {
    CTransformFrame& window = OpenFrame();
    // No document: the image and strip panes are hidden, so the cycle stays on the conversion pane.
    EXPECT_EQ(window.FindNeighbourPane(2, true), 2);
    Drop({Pdf("cycle.pdf", "Cycle")});
    // With a document the cycle has three places, and 2 is the conversion pane. Forward from 2
    // wraps to 0, backward from 0 wraps to 2, and a start of -1, outside the cycle, gives the
    // first place.
    EXPECT_EQ(window.FindNeighbourPane(2, true), 0);
    EXPECT_EQ(window.FindNeighbourPane(0, false), 2);
    EXPECT_EQ(window.FindNeighbourPane(-1, true), 0);
    // A hidden pane is passed over: forward from 0 would reach 1, but now goes on to 2.
    window.GetCyclePane(1)->ShowWindow(SW_HIDE);
    EXPECT_EQ(window.FindNeighbourPane(0, true), 2);
}

// ---- placement ----

TEST_F(MainFrameTest, ThePlacementIsRestoredAtTheNextStart) {
    GetShellSettings().FrameCmdShow = SW_SHOWNORMAL;
    {
        CTransformFrame& window = OpenFrame();
        ::MoveWindow(window, 60, 50, 560, 420, TRUE);
        Pump();
        // Closing the window is what writes its placement to the settings, so it has to happen
        // before FrameRect is read below.
        window.DestroyWindow();
    }
    frame.reset();
    const OxObj::CRect stored = GetShellSettings().FrameRect;
    EXPECT_EQ(stored.right - stored.left, 560);
    EXPECT_EQ(stored.bottom - stored.top, 420);
    EXPECT_EQ(GetShellSettings().FrameCmdShow, SW_SHOWNORMAL);

    // Built by hand because OpenFrame would move the window to 1200 by 800 and so cover up the
    // placement that was restored.
    frame = std::make_unique<CTransformFrame>(processor.Get());
    frame->SetFrameMode(0);
    Pump();
    Tesk::CWindowPlacement placement;
    ASSERT_TRUE(Tesk::GetWindowPlacement(*frame, placement));
    EXPECT_EQ(placement.NormalRect.right - placement.NormalRect.left, 560);
    EXPECT_EQ(placement.NormalRect.bottom - placement.NormalRect.top, 420);
    // The stored left edge counts from the work area, so the left edge of the work area is taken
    // off the restored one before the two are compared. With a work area that starts at 100, a
    // stored 60 matches a window at 160.
    EXPECT_EQ(placement.NormalRect.left - Tesk::GetNearestWorkArea(POINT{1, 1}).left, stored.left);
}

TEST_F(MainFrameTest, AStoredPlacementOutsideTheScreensIsClippedAndAMinimisedOneStoresItsRestoreState) {
    // The virtual screen spans all monitors and need not begin at 0, so its right edge is origin
    // plus width. With an edge at 1920 the stored rectangle runs from 1620 to 2420, 500 beyond the
    // screen.
    const int screenRight = GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    GetShellSettings().FrameRect = OxObj::CRect(screenRight - 300, 10, screenRight + 500, 500);
    GetShellSettings().FrameCmdShow = SW_SHOWMINIMIZED;
    Tesk::CWindowPlacement placement;
    // One main window at a time (it holds the process's news manager).
    frame = std::make_unique<CTransformFrame>(processor.Get());
    frame->SetFrameMode(0);
    ASSERT_TRUE(Tesk::GetWindowPlacement(*frame, placement));
    EXPECT_LE(placement.NormalRect.right, screenRight);
    // A stored minimised state opens with the default show command, not minimised.
    EXPECT_NE(placement.ShowCommand, SW_SHOWMINIMIZED);

    // Maximised first and minimised after: closing must store the state that the window would go
    // back to, so that the next start is neither minimised nor without its full size.
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    frame->ShowWindow(SW_SHOWMINIMIZED);
    frame->DestroyWindow();
    EXPECT_EQ(GetShellSettings().FrameCmdShow, SW_SHOWMAXIMIZED);
}

TEST_F(MainFrameTest, TheOfficeFrameModesOpenTheWindowAndAMessageWithoutPdfAttachmentsStops) {
    // The word-processor and spreadsheet modes open the window with their targets.
    for (int mode : {1, 2}) {
        // A local window, destroyed at the end of each pass, because two main windows must not
        // live at the same time.
        CTransformFrame window(processor.Get());
        window.SetFrameMode(mode);
        EXPECT_TRUE(window.IsWindow()) << mode;
        window.DestroyWindow();
    }
    // The mail mode needs a message with a PDF attachment.
    CTransformFrame window(processor.Get());
    bool stopped = false;
    try {
        // No office objects were handed over, so there is no attachment to find. The mode stops
        // with its own named error, and no window may be left behind.
        window.SetFrameMode(3);
    } catch (OxObj::CCheckException* exception) {
        stopped = exception->GetError().GetName() == std::u16string(u"ERR_CV_INVALID_MAIL");
        exception->Delete();
    }
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(window.IsWindow());
}

// The attachments of a message file that carries the files (path, name).
Com::CComPtr<IDispatch> MessageAttachments(const std::string& stored,
                                           const std::vector<std::pair<std::string, std::string>>& attached) {
    // The ASSERT macros return without a value and so work in void functions only. This helper
    // uses EXPECT, and returns null if the message did not open.
    EXPECT_EQ(MessageFileTest::WriteMessageFile(stored, attached, "=_frame_test"), 0u);
    Com::CComPtr<IDispatch> opened;
    EXPECT_EQ(Office::OpenMailMessage(Win::Utf8ToUtf16(stored), opened), S_OK);
    return opened.IsNull() ? nullptr : DispatchCalls::GetObject(opened, u"Attachments");
}

// The window in the mail mode on a message whose one PDF attachment, the
// file offer, is called "Offer 2024.pdf"; the attachment is open.
std::unique_ptr<CTransformFrame> OpenOfferMessage(ITaskProcessor* processor, const std::string& folder,
                                                  const std::string& offer) {
    Com::CComPtr<IDispatch> attachments = MessageAttachments(folder + "/message.eml", {{offer, "Offer 2024.pdf"}});
    auto frame = std::make_unique<CTransformFrame>(processor);
    // Must come before SetFrameMode: mode 3 checks for a PDF attachment as it opens the window and
    // throws without one. The attachment itself is opened last, when the window exists.
    frame->SetOfficeObjects(nullptr, attachments);
    frame->SetFrameMode(3);
    frame->OpenStartAttachment();
    return frame;
}

TEST_F(MainFrameTest, TheMailModeOpensTheMessagesPdfAttachmentUnderItsOwnName) {
    const std::string offer = Pdf("offer-source.pdf", "Offer for the harbour");
    // A second attachment that is not a PDF. It must not count, so there is still just one
    // candidate and it opens without a chooser.
    std::ofstream(folder.Path() + "/notes.txt") << "notes";
    Com::CComPtr<IDispatch> attachments = MessageAttachments(
            folder.Path() + "/message.eml", {{folder.Path() + "/notes.txt", "notes.txt"}, {offer, "Offer 2024.pdf"}});

    frame = std::make_unique<CTransformFrame>(processor.Get());
    frame->SetOfficeObjects(nullptr, attachments);
    frame->SetFrameMode(3);
    frame->OpenStartAttachment();
    Pump();
    // The single PDF attachment opened at once, shown under the attachment's name.
    EXPECT_TRUE(frame->HasDocument());
    EXPECT_EQ(frame->GetDocumentDisplayName().ToUtf8(), "Offer 2024.pdf");
    EXPECT_NE(Title().find(u"Offer 2024.pdf"), std::u16string::npos);
}

TEST_F(MainFrameTest, AnAttachmentConvertsIntoThePdfWithATextLayerUnderItsOwnName) {
    // The user's last target, kept from another window, is the PDF with an
    // added text layer; the message's attachment opens and converts into it.
    Win::RegSetString(HKEY_CURRENT_USER, u"Software\\Zentu\\PDFCalvex\\3.00\\Export", u"Target", u"PDFI");
    // The window takes its target from the stored value when it opens, so the registry entry has
    // to be written before this call.
    frame = OpenOfferMessage(processor.Get(), folder.Path(), Pdf("offer-source.pdf", "Offer for the harbour"));
    Pump();
    EXPECT_EQ(frame->GetConvertPane().GetSettings().target, ET_PdfI);
    COutputOptionsPane& outputPane = frame->GetConvertPane().GetOutputPane();
    EXPECT_EQ(fs::path(outputPane.GetOutputPath().ToUtf8()).filename(), "Offer 2024.pdf");
    // The user keeps the name and picks this folder in the save dialog.
    const std::string output = folder.Path() + "/Offer 2024.pdf";
    // Sets the path directly in place of the dialog. The attachment's proposed folder is not the
    // test's own, and the result is to be written in here.
    outputPane.SetOutputPath(U(output));
    try {
        frame->StartConversion(false);
    } catch (OxObj::CException* exception) {
        ADD_FAILURE() << exception->GetErrorText().ToUtf8();
        exception->Delete();
    }
    std::ifstream written(output, std::ios::binary);
    // One byte more than is read, and zeroed, so the four bytes form a terminated string. If the
    // file is missing the string stays empty and the comparison with the PDF signature fails.
    char head[5] = {};
    written.read(head, 4);
    EXPECT_STREQ(head, "%PDF");
    // Takes the stored target away again, so that windows opened by later tests do not start with
    // it.
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Zentu\\PDFCalvex\\3.00\\Export");
}

TEST_F(MainFrameTest, AnAttachmentsResultGoesIntoTheDocumentsFolderThatANewAccountDoesNotHaveYet) {
    const std::string documents = folder.Path() + "/home/My Documents";
    const char* previous = std::getenv("XDG_DOCUMENTS_DIR");
    // Copied, because setenv may invalidate the pointer from getenv. After the change the pointer
    // serves just to tell whether the variable was set at all.
    const std::string kept = previous != nullptr ? previous : "";
    ::setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    frame = OpenOfferMessage(processor.Get(), folder.Path(), Pdf("offer-source.pdf", "Offer for the harbour"));
    Pump();
    PickTarget(ET_Txt);
    // The user keeps the proposed name and converts.
    EXPECT_EQ(frame->GetConvertPane().GetOutputPane().GetOutputPath().ToUtf8(), documents + "/Offer 2024.txt");
    try {
        frame->StartConversion(false);
    } catch (OxObj::CException* exception) {
        ADD_FAILURE() << exception->GetErrorText().ToUtf8();
        exception->Delete();
    }
    // An unset variable is removed again and not set to an empty text, since the two can be told
    // apart by whoever reads it next.
    if (previous != nullptr) {
        ::setenv("XDG_DOCUMENTS_DIR", kept.c_str(), 1);
    } else {
        ::unsetenv("XDG_DOCUMENTS_DIR");
    }
    std::ifstream written(documents + "/Offer 2024.txt");
    std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Offer for the harbour"), std::string::npos) << text;
}

TEST_F(MainFrameTest, AMessageWithTwoPdfAttachmentsOffersTheChooserAndOpensTheChosenOne) {
    const std::string offer = Pdf("offer-source.pdf", "Offer for the harbour");
    const std::string invoice = Pdf("invoice-source.pdf", "Invoice for the crane", 2);
    Com::CComPtr<IDispatch> attachments =
            MessageAttachments(folder.Path() + "/message.eml", {{offer, "Offer 2024.pdf"}, {invoice, "Invoice 7.pdf"}});

    frame = std::make_unique<CTransformFrame>(processor.Get());
    frame->SetOfficeObjects(nullptr, attachments);
    frame->SetFrameMode(3);
    std::vector<std::string> offered;
    // OpenStartAttachment stays inside the chooser until it is answered, so the answer is
    // registered beforehand. The lambda may refer to the test's locals because it runs during that
    // call.
    AppTest::WhenModal(frame->GetSafeHwnd(), [&](HWND dialog) {
        Tesk::CListCtrl list;
        list.Attach(::GetDlgItem(dialog, CPDFAttachmentsDialog::ListId));
        for (int i = 0; i < list.GetItemCount(); i++) {
            offered.push_back(Win::Utf16ToUtf8(list.GetItemText(i, 0)));
        }
        // The user marks the second entry and opens it.
        list.SetItemSelected(0, false);
        list.SetItemSelected(1, true);
        list.Detach();
        ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    frame->OpenStartAttachment();
    Pump();
    // The chooser lists the invoice first although the offer was attached first, so the entry
    // marked at index 1 is the offer. The page count of 1 then confirms that the right file was
    // opened and not merely named.
    EXPECT_EQ(offered, (std::vector<std::string>{"Invoice 7.pdf", "Offer 2024.pdf"}));
    ASSERT_TRUE(frame->HasDocument());
    EXPECT_EQ(frame->GetDocumentDisplayName().ToUtf8(), "Offer 2024.pdf");
    EXPECT_EQ(processor->GetPageCount(), 1) << "the chosen attachment, not the two-page one";
}

TEST_F(MainFrameTest, ConvertingIntoTheWordProcessorDocumentPutsTheResultAtItsCursor) {
    const std::string source = Pdf("letter.pdf", "Letter text");
    CScriptedWord word;
    frame = std::make_unique<CTransformFrame>(processor.Get());
    // Mode 1 works on the word processor's range; there are no attachments, hence the null.
    frame->SetOfficeObjects(word.range.Get(), nullptr);
    frame->SetFrameMode(1);
    frame->OpenStartFile(U(source));
    Pump();
    PickTarget(ET_WordDocument);
    frame->StartConversion(false);
    // The result was made in a temporary file and inserted at the range; no
    // file appears beside the source.
    ASSERT_EQ(word.calls.size(), 3u);
    EXPECT_EQ(word.calls[0].rfind("insert ", 0), 0u) << word.calls[0];
    EXPECT_NE(word.calls[0].find(" silently still"), std::string::npos) << word.calls[0];
    // The result is put into the user's open document, but saving that document is left to the
    // user.
    EXPECT_FALSE(word.saved);
    // Looks at the folder as a whole, so a result under any name or extension beside the source
    // would be noticed.
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        EXPECT_EQ(entry.path().filename(), "letter.pdf");
    }
}

TEST_F(MainFrameTest, TheConvertedTextLandsAtTheCursorOfTheOpenWordProcessorDocument) {
    // The user's letter is open in the word processor with the cursor before
    // its second paragraph, where the add-in's range is.
    Office::COfficeHost host;
    const std::string letter = folder.Path() + "/letter.txt";
    std::ofstream(letter) << "Dear Sir,\nYours sincerely\n";
    Com::CComPtr<IDispatch> documents =
            DispatchCalls::GetObject(host.Application(Office::OP_WordProcessor), u"Documents");
    Com::CVariant opened = DispatchCalls::Call(documents, u"Open", {DispatchCalls::Text(U(letter))});
    ASSERT_EQ(opened.vt, VT_DISPATCH);
    // Both ends are 10, so the range is empty and marks a cursor. "Dear Sir," has 9 characters and
    // its paragraph mark is the tenth, which makes 10 the start of the second paragraph.
    Com::CVariant range =
            DispatchCalls::Call(opened.pdispVal, u"Range", {DispatchCalls::Long(10), DispatchCalls::Long(10)});
    ASSERT_EQ(range.vt, VT_DISPATCH);

    const std::string source = Pdf("offer.pdf", "Offer for the harbour crane");
    frame = std::make_unique<CTransformFrame>(processor.Get());
    frame->SetOfficeObjects(range.pdispVal, nullptr);
    frame->SetFrameMode(1);
    frame->OpenStartFile(U(source));
    Pump();
    PickTarget(ET_WordDocument);
    frame->StartConversion(false);

    Com::CComPtr<IDispatch> content = DispatchCalls::GetObject(opened.pdispVal, u"Content");
    const std::string text = DispatchCalls::TextOf(DispatchCalls::Get(content, u"Text")).ToUtf8();
    // The line ends of the text file come back as carriage returns, the word processor's paragraph
    // marks, so the checks look for "\r" and not "\n".
    EXPECT_EQ(text.rfind("Dear Sir,\r", 0), 0u) << text;
    // Position 10 is where the cursor stood: the converted text follows the first paragraph
    // directly, with nothing put in between.
    EXPECT_EQ(text.find("Offer for the harbour crane"), 10u) << text;
    // The old second paragraph must have moved down whole, starting on its own line and not joined
    // to the end of the inserted text.
    EXPECT_NE(text.find("\rYours sincerely\r"), std::string::npos) << text;
    EXPECT_FALSE(DispatchCalls::BoolOf(DispatchCalls::Get(opened.pdispVal, u"Saved")));
}

TEST_F(MainFrameTest, AResultForAWordProcessorThatWasClosedMeanwhileOpensOnTheDesktopAndIsKept) {
    // The user started the conversion from a letter in the word processor,
    // then closed the word processor: no word processor is registered any
    // more and the desktop knows no document class.
    AppTest::CShellOpener opener;
    const std::string source = Pdf("offer.pdf", "Offer for the harbour crane");
    // Held by a pointer, so that the word processor can be ended in the middle of the test,
    // between opening the source and converting it.
    auto host = std::make_unique<Office::COfficeHost>();
    const std::string letter = folder.Path() + "/letter.txt";
    std::ofstream(letter) << "Dear Sir,\nYours sincerely\n";
    Com::CComPtr<IDispatch> documents =
            DispatchCalls::GetObject(host->Application(Office::OP_WordProcessor), u"Documents");
    Com::CVariant opened = DispatchCalls::Call(documents, u"Open", {DispatchCalls::Text(U(letter))});
    ASSERT_EQ(opened.vt, VT_DISPATCH);
    Com::CVariant range =
            DispatchCalls::Call(opened.pdispVal, u"Range", {DispatchCalls::Long(10), DispatchCalls::Long(10)});
    ASSERT_EQ(range.vt, VT_DISPATCH);
    frame = std::make_unique<CTransformFrame>(processor.Get());
    frame->SetOfficeObjects(range.pdispVal, nullptr);
    frame->SetFrameMode(1);
    frame->OpenStartFile(U(source));
    Pump();
    // The test lets go of its own references to the documents first and ends the word processor
    // after that. The frame keeps the range it was given, and finds out during the conversion that
    // it can no longer be used.
    documents.Release();
    VariantClear(&opened);
    host.reset();

    PickTarget(ET_WordDocument);
    std::string error;
    try {
        frame->StartConversion(false);
    } catch (OxObj::CException* exception) {
        error = exception->GetErrorText().ToUtf8();
        exception->Delete();
    }
    // Losing the word processor must not reach the user as an error, since the result can still be
    // shown by other means.
    EXPECT_EQ(error, "");
    const std::vector<std::string> handed = opener.Opened();
    // Exactly one file is handed to the desktop. The assertion also guards the use of the first
    // entry below.
    ASSERT_EQ(handed.size(), 1u) << error;
    EXPECT_FALSE(OxObj::TempFile::IsTempFile(U(handed[0]))) << "kept after the program ends";
    // The desktop tells the document by its content.
    std::ifstream kept(handed[0], std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    // RTF files start with this group, so the check shows the format without relying on the file's
    // name or extension.
    EXPECT_EQ(content.rfind("{\\rtf", 0), 0u) << content.substr(0, 40);
    EXPECT_NE(content.find("harbour"), std::string::npos);
    // As the file is not a temporary one, the program does not clean it up, and the test removes
    // it itself.
    fs::remove(handed[0]);
}

} // namespace
