// The open dialog's preview offscreen over the real engine: the page viewer
// with its placeholders, lazy pictures kept for paging back, its label,
// scroll bar, keys and wheel; and the dialog driven as a user would: PDF
// files only, the preview at the right, a protected file's reason, and the
// preview switch and folder remembered.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TestSupport/AppTestSupport.h"
#include "MainUi/OpenDialog/OpenImageDialog.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Module.h"
#include "PdfTestFiles.h"
#include "TestSupport/ProgramResourceModules.h"
#include "Options/Settings/ShellSettings.h"
#include "Base/Application/StartupMessages.h"
#include "Tesk/App.h"
#include "Tesk/MessageLoop.h"
#include "Tesk/Paint.h"
#include "Tesk/QtAccess.h"
#include "TestPdfWriter.h"
#include "MainUi/Tests/UiDriving.h"
#include "Win/ModuleFiles.h"

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

namespace {

using OxObj::CUnicodeString;

// Googletest builds a new fixture object for each test, so each one gets its own folder, settings
// object and pair of PDF files. The first test depends on this: it deletes one of its files, and
// the others still find theirs.
class OpenDialogTest : public AppTest::CProgramResourceModulesTest {
protected:
    // Runs once before the first test of the suite, so the engine module is loaded before a
    // preview reads a PDF and is not loaded again for each test.
    static void SetUpTestSuite() {
        OxObj::LoadModule(CUnicodeString::FromUtf8(Win::GetProgramFolder() + "/" + Win::ModuleFileName("Engine")));
    }
    void SetUp() override {
        AppTest::CProgramResourceModulesTest::SetUp();
        Tesk::EnsureApplication();
        Tesk::ResetMessageQueue();
        // The pages differ in shape, one upright and one lying, and in number from the other file,
        // so a page count is enough to tell which file is loaded.
        EngineTesting::WritePdf(twoPages.ToUtf8(), {{300, 420, "first page"}, {420, 300, "second"}});
        EngineTesting::WritePdf(onePage.ToUtf8(), {{300, 420, "alone"}});
    }
    void TearDown() override {
        Tesk::ResetMessageQueue();
        AppTest::CProgramResourceModulesTest::TearDown();
    }

    // Runs the message loop's work until the control has the current page's
    // picture (the render timer, then the idle step); false after two seconds.
    static bool WaitForPicture(CImagePreviewCtrl& preview) {
        // 200 rounds with a sleep of 10 ms each give the two seconds. The current page is asked
        // for anew in each round, so the wait follows a page change made by the work it pumps.
        for (int i = 0; i < 200; ++i) {
            Tesk::PumpMessages();
            preview.OnIdleUpdate();
            if (preview.HasPicture(preview.GetCurrentPage())) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Has the widget paint itself into an image. No message is pumped here, so a grab shows the
    // state as it is and gives no timer a chance to run.
    static QImage Grab(const CImagePreviewCtrl& preview) {
        return Tesk::GetWidget(preview.GetSafeHwnd())->grab().toImage();
    }

    // Must stay above the two paths: members are initialized in the order of their declaration,
    // and both paths are built from this folder.
    AppTest::CTempFolder folder;
    CShellSettings shell;
    const CUnicodeString twoPages = folder.File("two pages.pdf");
    const CUnicodeString onePage = folder.File("one.pdf");
};

TEST_F(OpenDialogTest, PagesShowAsPlaceholdersThenPicturesThatStayForPagingBack) {
    Tesk::CWindow host;
    ASSERT_TRUE(host.Create(u"OpenDialogTest", u"", WS_POPUP | WS_VISIBLE, RECT{0, 0, 260, 320}));
    CImagePreviewCtrl preview;
    ASSERT_TRUE(preview.Create(host, RECT{10, 10, 230, 300}));
    ASSERT_TRUE(preview.Load(twoPages));
    EXPECT_EQ(preview.GetPageCount(), 2);
    EXPECT_EQ(preview.GetCurrentPage(), 0);
    EXPECT_EQ(preview.GetPageLabel(), CUnicodeString(u"1 of 2"));
    EXPECT_TRUE(preview.GetScrollBar().IsWindowVisible());
    // Scroll positions are page indexes counted from zero, so two pages give the range 0 to 1.
    EXPECT_EQ(preview.GetScrollBar().GetState().Max, 1);

    // Painting makes no picture: the page shows as a tinted placeholder.
    const QImage before = Grab(preview);
    EXPECT_EQ(preview.GetPictureCount(), 0);
    // The same point is sampled before and after the picture arrives. It has to lie on blank
    // paper, clear of the page's text, or the later check for white would fail.
    const QPoint middle(before.width() / 2 - 8, before.height() / 3);
    const QColor placeholder = before.pixelColor(middle);
    EXPECT_NE(placeholder, QColor(Qt::white));

    ASSERT_TRUE(WaitForPicture(preview));
    const QImage after = Grab(preview);
    EXPECT_EQ(after.pixelColor(middle), QColor(Qt::white)) << "the page's own picture";
    const OxObj::CSize cell = preview.GetCellSize();
    // The control is 230 - 10 = 220 wide and 300 - 10 = 290 high. The cell loses the scroll bar's
    // width and 6 across, and 6 down, which leaves a height of 284.
    EXPECT_EQ(cell, OxObj::CSize(220 - ::GetSystemMetrics(SM_CXVSCROLL) - 6, 290 - 6));

    // The scroll bar, the keys and the wheel move a page; the page shown
    // before has its picture at once.
    preview.SendMessage(WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(preview.GetScrollBar().GetSafeHwnd()));
    EXPECT_EQ(preview.GetCurrentPage(), 1);
    EXPECT_EQ(preview.GetScrollBar().GetPos(), 1);
    EXPECT_EQ(preview.GetPageLabel(), CUnicodeString(u"2 of 2"));
    // No message has been pumped and no idle step run since the page changed, so the second page
    // cannot have its picture yet.
    EXPECT_FALSE(preview.HasPicture(1));
    MSG key{preview.GetSafeHwnd(), WM_KEYDOWN, VK_HOME, 1, 0};
    EXPECT_TRUE(preview.PreTranslateMessage(key));
    EXPECT_EQ(preview.GetCurrentPage(), 0);
    EXPECT_TRUE(preview.HasPicture(0));
    // Still one picture: going back to the first page used the kept one, and leaving the second
    // page early left none behind.
    EXPECT_EQ(preview.GetPictureCount(), 1);
    // The wheel's movement travels in the high word as a signed value. The cast keeps its bits, so
    // -120 goes in as 0xFF88, and a negative turn means forward to the next page.
    preview.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(preview.GetCurrentPage(), 1);
    preview.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(preview.GetCurrentPage(), 1) << "no page after the last";
    ASSERT_TRUE(WaitForPicture(preview));
    EXPECT_EQ(preview.GetPictureCount(), 2);

    // A new size drops the pictures; the page shown gets one at the new size.
    preview.MoveWindow(RECT{10, 10, 180, 250});
    // Only the idle step runs here, without pumping messages, so the count can be seen at 0 before
    // a new picture is made.
    preview.OnIdleUpdate();
    EXPECT_EQ(preview.GetPictureCount(), 0);
    EXPECT_EQ(preview.GetCurrentPage(), 1);
    ASSERT_TRUE(WaitForPicture(preview));
    EXPECT_EQ(preview.GetPictureCount(), 1);

    // One page: no scroll bar, and still a label.
    ASSERT_TRUE(preview.Load(onePage));
    EXPECT_FALSE(preview.GetScrollBar().IsWindowVisible());
    EXPECT_EQ(preview.GetPageLabel(), CUnicodeString(u"1 of 1"));
    key.wParam = VK_NEXT;
    // The control takes the key as handled even though there is no further page, and the page
    // index stays at 0.
    EXPECT_TRUE(preview.PreTranslateMessage(key));
    EXPECT_EQ(preview.GetCurrentPage(), 0);

    // The file deleted while it shows: the next idle step says so.
    OxObj::FileSystem::Remove(onePage);
    preview.OnIdleUpdate();
    EXPECT_FALSE(preview.HasFile());
    EXPECT_EQ(CUnicodeString(preview.GetWindowText().c_str()), MSG_CV_CANT_ACCESS_FILE.GetText(onePage));

    // A disabled control paints its text and makes no picture.
    ASSERT_TRUE(preview.Load(twoPages));
    preview.EnableWindow(false);
    // Twenty rounds of 10 ms give a render timer time to fire. WaitForPicture does not fit here,
    // as it would use up its full two seconds when no picture comes.
    for (int i = 0; i < 20; ++i) {
        Tesk::PumpMessages();
        preview.OnIdleUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(preview.GetPictureCount(), 0);
    preview.DestroyWindow();
    host.DestroyWindow();
}

// The modal dialog blocks the test, so the callback plays the user one phase per call: it returns
// false to be called again and true when finished. What it sees goes into a struct that is checked
// after DoModal returns.
TEST_F(OpenDialogTest, AUserPreviewsFilesSwitchesThePreviewAndOpensOne) {
    const CUnicodeString locked = folder.File("locked.pdf");
    // The arguments after --encrypt are the user password, the owner password and the key length.
    // The user password is what makes the file unreadable without asking.
    ASSERT_EQ(PdfTestFiles::Run({"qpdf", "--encrypt", "user", "owner", "256", "--", onePage.ToUtf8(), locked.ToUtf8()}),
              0);
    ToolsetTest::WriteBytes(folder.File("notes.txt"), "not a PDF");
    shell.TransformOpenPath = CUnicodeString::FromUtf8(folder.Path());
    shell.ShowOpenImagePreview = true;

    struct CSeen {
        QStringList Filters;
        QString Folder;
        bool PaneAtTheRight = false;
        int Pages = 0;
        CUnicodeString Label;
        bool HadPicture = false;
        CUnicodeString Locked;
        bool BlankWhenOff = false;
        bool SettingOff = false;
        bool SameFileWhenOnAgain = false;
        bool ClearedByFolderChange = false;
    } seen;
    // The callback reads the dialog through this pointer, which is set only after the dialog is
    // constructed. It must be set before DoModal starts the loop in which the callback works.
    COpenImageDialog* shown = nullptr;
    int phase = 0;
    MainUiTest::CUser user([&](QFileDialog& dialog, int) {
        CImagePreviewPane& pane = shown->GetPreviewPane();
        CImagePreviewCtrl& preview = pane.GetPreview();
        QAbstractButton* box = qobject_cast<QAbstractButton*>(Tesk::GetWidget(pane.GetDlgItem(1004)));
        // Leaving before the switch keeps the phase unchanged, so the same phase is tried again on
        // the next call.
        if (box == nullptr) {
            return false;
        }
        // The phase moves on before its body runs. Each body therefore selects a file and returns,
        // and the next call looks at the result once the dialog has had time to react.
        switch (phase++) {
        case 0: {
            seen.Filters = dialog.nameFilters();
            seen.Folder = dialog.directory().absolutePath();
            QWidget* paneWidget = Tesk::GetWidget(pane.GetSafeHwnd());
            seen.PaneAtTheRight = paneWidget->isVisible() && paneWidget->geometry().left() > dialog.width() / 2;
            dialog.selectFile(QString::fromStdString(twoPages.ToUtf8()));
            return false;
        }
        case 1:
            seen.Pages = preview.GetPageCount();
            seen.Label = preview.GetPageLabel();
            seen.HadPicture = preview.HasPicture(0);
            if (!seen.HadPicture) {
                // The phase is already 2 here; taking it back to 1 makes the next call land in
                // this case again.
                --phase; // wait for the picture
                seen.HadPicture = false;
                return false;
            }
            dialog.selectFile(QString::fromStdString(locked.ToUtf8()));
            return false;
        case 2:
            seen.Locked = CUnicodeString(preview.GetWindowText().c_str());
            dialog.selectFile(QString::fromStdString(twoPages.ToUtf8()));
            // A click runs its handlers before it returns, so the effects can be read on the next
            // lines: the file and the locked file's message are gone, and the setting has changed
            // while the dialog is still open.
            box->click();
            seen.BlankWhenOff = !preview.HasFile() && preview.GetWindowText().empty();
            seen.SettingOff = !GetShellSettings().ShowOpenImagePreview;
            box->click();
            // Two pages show that the newly selected file came back, not the locked one previewed
            // before it.
            seen.SameFileWhenOnAgain = preview.HasFile() && preview.GetPageCount() == 2;
            return false;
        default:
            // QFileDialog declares accept as protected, while it is public in QDialog. The call
            // through the base is virtual and still runs the file dialog's own version.
            static_cast<QDialog&>(dialog).accept();
            return true;
        }
    });
    COpenImageDialog dialog(nullptr);
    shown = &dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(seen.Filters, QStringList{QStringLiteral("PDF document (*.pdf)")});
    EXPECT_EQ(seen.Folder.toStdString(), folder.Path());
    EXPECT_TRUE(seen.PaneAtTheRight);
    EXPECT_EQ(seen.Pages, 2);
    EXPECT_EQ(seen.Label, CUnicodeString(u"1 of 2"));
    EXPECT_TRUE(seen.HadPicture);
    EXPECT_EQ(seen.Locked.ToUtf8(), "The file 'locked.pdf' is password-protected.");
    EXPECT_TRUE(seen.BlankWhenOff);
    EXPECT_TRUE(seen.SettingOff);
    EXPECT_TRUE(seen.SameFileWhenOnAgain);
    // The box was clicked twice, off and on again, so the setting ends as it began.
    EXPECT_TRUE(GetShellSettings().ShowOpenImagePreview);
    ASSERT_EQ(dialog.GetPathNames().size(), 1u);
    EXPECT_EQ(CUnicodeString(dialog.GetPathNames().front().c_str()), twoPages);
    EXPECT_EQ(GetShellSettings().TransformOpenPath, OxObj::FileSystem::GetDrivePath(twoPages));
    EXPECT_EQ(dialog.GetPreviewedPath(), twoPages);
}

TEST_F(OpenDialogTest, TheSwitchOffIsKeptForTheNextDialog) {
    shell.TransformOpenPath = CUnicodeString::FromUtf8(folder.Path());
    shell.ShowOpenImagePreview = false;
    bool boxUnticked = false;
    bool nothingShown = false;
    COpenImageDialog* shown = nullptr;
    MainUiTest::CUser user([&](QFileDialog& dialog, int calls) {
        CImagePreviewPane& pane = shown->GetPreviewPane();
        // The callback can run before the pane has its window; its controls can be read only after
        // that.
        if (!pane.IsWindow()) {
            return false;
        }
        if (calls == 1) {
            boxUnticked = pane.IsDlgButtonChecked(1004) == BST_UNCHECKED;
            dialog.selectFile(QString::fromStdString(twoPages.ToUtf8()));
            return false;
        }
        // Looked at in a later call than the selection, so the dialog has had a chance to react to
        // the selected file and still loaded nothing.
        nothingShown = !pane.GetPreview().HasFile();
        dialog.reject();
        return true;
    });
    COpenImageDialog dialog(nullptr);
    shown = &dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(boxUnticked);
    EXPECT_TRUE(nothingShown);
}

} // namespace
