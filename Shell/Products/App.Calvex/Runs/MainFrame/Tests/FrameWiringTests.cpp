// What the main window connects in the running program: the message loop
// runs due timers by itself, the frame starts the maker's news and stores
// them read at its end, the recognition-language box gets its items from the
// frame, Copy puts an area's text or picture on the clipboard, split and
// merge change a table's cells in one undo step, and the PDF with an added
// text layer has its own type in the save dialog.
#include "Runs/MainFrame/Tests/MainFrameFixture.h"

#include <QClipboard>
#include <QImage>

#include "MainUi/News/AdvertisementManager.h"
#include "Base/Controls/Combos/ControlledCombo.h"
#include "Host/Blocks.h"
#include "OxObj/FileSystem.h"
#include "SharedToolset/Timer.h"
#include "Tesk/Clipboard.h"

namespace {

class FrameWiringTest : public MainFrameTest {
protected:
    OxbelUI::IBoxImageView& BoxView() {
        return *frame->GetViewsPane().GetGripperPane().GetImageViewPane().GetCmdTarget().GetBoxImageView();
    }
    ILABlockList* Blocks() { return processor->GetCurrentPage()->GetLayoutPage()->GetLayout()->GetBlocks(); }
    // Opens a page with the words, as a user does.
    void OpenPage(const std::string& text) {
        CTransformFrame& window = OpenFrame();
        window.OpenStartFile(U(Pdf("page.pdf", text)));
        Pump();
        ASSERT_TRUE(window.HasCurrentPage());
    }
    // Draws an area of the kind over the rectangle and selects it.
    void MarkArea(int kind, const OxObj::CRect& rect) {
        ASSERT_GE(BoxView().AddArea(kind, rect), 0);
        BoxView().SelectAreasAt(rect);
    }
    // The state the frame's update handler gives the command.
    bool CommandEnabled(UINT id) {
        struct CState : Tesk::CCmdUI {
            using CCmdUI::CCmdUI;
            void Enable(bool enable) override { Enabled = enable; }
            bool Enabled = false;
        } state(0, id);
        state.DoUpdate(frame.get(), false);
        return state.Enabled;
    }
};

// A timer that ends the message loop it fires in.
class CQuittingTimer : public CTimer {
public:
    bool Fired = false;

protected:
    void OnTimer() override {
        Fired = true;
        PostQuitMessage(7);
    }
};

TEST_F(FrameWiringTest, TheProgramsMessageLoopRunsADueTimerByItself) {
    OpenFrame();
    CQuittingTimer timer;
    timer.SetTimeout(150);
    // Ends the loop should the timer never fire (and goes with the test).
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { PostQuitMessage(1); });
    guard.start(5000);
    Tesk::CMessageLoop loop;
    EXPECT_EQ(loop.DoMessageLoop(), 7);
    EXPECT_TRUE(timer.Fired);
    Tesk::ResetMessageQueue();
}

TEST_F(FrameWiringTest, TheFrameShowsTheStoredNewsAndKeepsThemReadForTheNextRun) {
    OxObj::FileSystem::SetApplicationDataPath(OxObj::FileSystem::ADPT_Roaming, U(folder.Path() + "/appdata"));
    // A service address that is not https: every download fails at once, nothing leaves the machine.
    OxObj::CSetup<CUnicodeString> address(u"Links", u"NewsAddress", CUnicodeString(), OxObj::ST_Machine);
    address.Set(u"http://127.0.0.1:9/news.xml");
    const std::string file = CAdvertisementManager::GetMessagesFilePath().ToUtf8();
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file) << "<advertisement><messages id=\"5\"><message id=\"5\"><heading>Tables, faster</heading>"
                           "<body>Version 2 reads tables twice as fast.</body></message></messages>"
                           "<messages_to_delete id=\"0\"></messages_to_delete></advertisement>";
    settings->ReceiveAdvertising = true;
    settings->ShowTips = true;

    CTransformFrame& window = OpenFrame();
    ASSERT_TRUE(window.GetAdvertisementManager().IsReady());
    EXPECT_FALSE(window.GetConvertPane().IsBannerStarted());
    window.OnIdleUpdateCmdUI();
    ASSERT_TRUE(window.GetConvertPane().IsBannerStarted());
    EXPECT_EQ(window.GetConvertPane().GetTipsPane().GetBanner().GetHeading(), CUnicodeString(u"Tables, faster"));
    // Without a document the sections are off and the tips wait for one.
    EXPECT_FALSE(::IsWindowEnabled(window.GetConvertPane().GetExportPane().GetSafeHwnd()));
    EXPECT_FALSE(::IsWindowVisible(window.GetConvertPane().GetTipsPane().GetSafeHwnd()));
    window.OpenStartFile(U(Pdf("page.pdf", "News")));
    Pump();
    window.OnIdleUpdateCmdUI();
    EXPECT_TRUE(::IsWindowEnabled(window.GetConvertPane().GetExportPane().GetSafeHwnd()));
    EXPECT_TRUE(::IsWindowVisible(window.GetConvertPane().GetTipsPane().GetSafeHwnd()));
    frame.reset();

    // Closing the window stored the shown message as read.
    {
        CAdvertisementManager next;
        next.Initialize();
        ASSERT_TRUE(next.IsReady());
        ASSERT_EQ(next.GetStore().Messages.size(), 1u);
        EXPECT_EQ(next.GetStore().Messages[0].Read, 1);
        next.Shutdown();
    }
    // The next window has nothing new to show.
    CTransformFrame& again = OpenFrame();
    again.OnIdleUpdateCmdUI();
    EXPECT_FALSE(again.GetConvertPane().IsBannerStarted());
    frame.reset();
    // Without news the manager never starts.
    settings->ReceiveAdvertising = false;
    EXPECT_FALSE(OpenFrame().GetAdvertisementManager().IsReady());
    frame.reset();
    address.RemoveValue();
    OxObj::FileSystem::SetApplicationDataPath(OxObj::FileSystem::ADPT_Roaming, CUnicodeString());
}

TEST_F(FrameWiringTest, TheLanguageBoxShowsTheCurrentLanguagesAndListsTheChoices) {
    CTransformFrame& window = OpenFrame();
    CControlledCombo& combo = window.GetConvertPane().GetLanguagePane().GetCombo();
    // The box fits in its section, so its text shows.
    const RECT box = combo.GetWindowRect();
    const RECT section = window.GetConvertPane().GetLanguagePane().GetClientRect();
    EXPECT_LE(box.bottom - box.top, section.bottom - section.top);
    // No page: nothing to recognise, the box is off.
    combo.UpdateFromHandler();
    EXPECT_FALSE(combo.IsWindowEnabled());

    window.OpenStartFile(U(Pdf("page.pdf", "Languages")));
    Pump();
    combo.UpdateFromHandler();
    EXPECT_TRUE(combo.IsWindowEnabled());
    // The current choice shows, as an item or as the box's own text.
    const std::u16string shown =
            combo.GetCurSel() >= 0 ? combo.GetLBText(combo.GetCurSel()) : std::u16string(combo.GetFreeText().View());
    EXPECT_FALSE(shown.empty());

    // Dropped, the list holds the choices with their separators; "More languages..." last.
    combo.SendMessage(CB_SHOWDROPDOWN, TRUE);
    Pump();
    const int dropped = combo.GetCount();
    ASSERT_GE(dropped, 2);
    EXPECT_EQ(combo.GetValues().Size(), dropped);
    EXPECT_EQ(combo.GetLBText(dropped - 1), std::u16string(MSG_CV_MORE_LANGUAGES.GetText().View()));
    // Closed, the separators go and the real items stay.
    combo.SendMessage(CB_SHOWDROPDOWN, FALSE);
    Pump();
    int separators = 0;
    for (int i = 0; i < combo.GetValues().Size(); ++i) {
        separators += combo.GetValues()[i] == CUnicodeString(ControlledComboSeparator) ? 1 : 0;
    }
    EXPECT_GE(separators, 1);
    EXPECT_EQ(combo.GetCount(), dropped - separators);
}

TEST_F(FrameWiringTest, CopyPutsTheTextOfATextOrTableAreaAndThePictureOfAPictureAreaOnTheClipboard) {
    OpenPage("COPYWORD");
    const OxObj::CSize size = BoxView().GetPageSize();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();

    // Nothing selected: Copy is off.
    EXPECT_FALSE(CommandEnabled(ID_FRAME_COPY));
    MarkArea(OxbelUI::AK_Text, OxObj::CRect(0, 0, size.cx, size.cy));
    ASSERT_TRUE(CommandEnabled(ID_FRAME_COPY));
    frame->SendMessage(WM_COMMAND, ID_FRAME_COPY, 0);
    EXPECT_NE(clipboard->text().toStdString().find("COPYWORD"), std::string::npos) << clipboard->text().toStdString();

    BoxView().DeleteAreas();
    clipboard->clear();
    MarkArea(OxbelUI::AK_Table, OxObj::CRect(0, 0, size.cx, size.cy));
    frame->SendMessage(WM_COMMAND, ID_FRAME_COPY, 0);
    EXPECT_NE(clipboard->text().toStdString().find("COPYWORD"), std::string::npos) << clipboard->text().toStdString();

    BoxView().DeleteAreas();
    clipboard->clear();
    const OxObj::CRect picture(10, 10, size.cx / 2, size.cy - 10);
    MarkArea(OxbelUI::AK_Picture, picture);
    frame->SendMessage(WM_COMMAND, ID_FRAME_COPY, 0);
    const QImage copied = clipboard->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.width(), picture.Width());
    EXPECT_EQ(copied.height(), picture.Height());
    // The word's dark letters are in the picture's left part.
    bool dark = false;
    for (int y = 0; y < copied.height() && !dark; y++) {
        for (int x = 0; x < copied.width() && !dark; x++) {
            dark = qGray(copied.pixel(x, y)) < 100;
        }
    }
    EXPECT_TRUE(dark);
    const int resolution = BoxView().GetPageResolution();
    // The picture carries the page's resolution in pixels per metre.
    EXPECT_EQ(copied.dotsPerMeterX(), resolution * 10000 / 254);
    EXPECT_EQ(copied.dotsPerMeterY(), resolution * 10000 / 254);
    const std::vector<unsigned char> info = Tesk::GetClipboardFormat(ImageInfoClipboardFormat);
    ASSERT_EQ(info.size(), 16u);
    EXPECT_EQ(info[0], 16);
    EXPECT_EQ(info[8] | info[9] << 8, resolution);
    EXPECT_EQ(info[12] | info[13] << 8, resolution);

    // Two areas selected: Copy is off.
    MarkArea(OxbelUI::AK_Text, OxObj::CRect(size.cx / 2 + 5, 0, size.cx, size.cy));
    BoxView().SelectAllAreas();
    EXPECT_FALSE(CommandEnabled(ID_FRAME_COPY));
}

TEST_F(FrameWiringTest, SplitAndMergeChangeTheCellsOfTheSelectedTableInOneUndoStep) {
    OpenPage("TABLE");
    const OxObj::CSize size = BoxView().GetPageSize();
    const OxObj::CRect rect(10, 10, size.cx - 10, size.cy - 10);
    MarkArea(OxbelUI::AK_Table, rect);
    auto* table = dynamic_cast<ILATableBlock*>(Blocks()->GetItem(Blocks()->GetCount() - 1));
    ASSERT_NE(table, nullptr);
    // A grid of two rows and three columns, all one cell.
    OxObj::CArray<int> rows;
    OxObj::CArray<int> columns;
    for (int y : {rect.top, rect.top + rect.Height() / 2, rect.bottom}) {
        rows.Add(y);
    }
    for (int x : {rect.left, rect.left + rect.Width() / 3, rect.left + 2 * rect.Width() / 3, rect.right}) {
        columns.Add(x);
    }
    table->SetGrid(rows, columns);
    ASSERT_EQ(table->GetCells()->GetCount(), 1);

    frame->SendMessage(WM_COMMAND, 40016, 0); // Split Cells
    EXPECT_EQ(table->GetCells()->GetCount(), 6);
    EXPECT_NE(table->GetCells()->FindAt(2, 1), table->GetCells()->FindAt(1, 1));
    frame->SendMessage(WM_COMMAND, 40000, 0); // Undo
    ASSERT_EQ(table->GetCells()->GetCount(), 1);
    EXPECT_EQ(table->GetCells()->GetItem(0)->GetGridRect(), OxObj::CRect(0, 0, 3, 2));
    frame->SendMessage(WM_COMMAND, 40001, 0); // Redo
    EXPECT_EQ(table->GetCells()->GetCount(), 6);

    frame->SendMessage(WM_COMMAND, 40017, 0); // Merge Cells
    EXPECT_EQ(table->GetCells()->GetCount(), 1);
    frame->SendMessage(WM_COMMAND, 40000, 0);
    EXPECT_EQ(table->GetCells()->GetCount(), 6);
    // Merged already: merging again changes nothing and adds no undo step.
    frame->SendMessage(WM_COMMAND, 40017, 0);
    frame->SendMessage(WM_COMMAND, 40017, 0);
    frame->SendMessage(WM_COMMAND, 40000, 0);
    EXPECT_EQ(table->GetCells()->GetCount(), 6);
}

TEST_F(FrameWiringTest, ThePdfWithATextLayerNamesItsOutputAndOpensTheSaveDialogWithItsOwnType) {
    OpenPage("LAYER");
    CConvertOptionsPane& pane = frame->GetConvertPane();
    pane.GetOutputPane().SetOutputPath(U(folder.Path() + "/layered"));
    PickTarget(ET_PdfI);
    EXPECT_EQ(pane.GetOutputPane().GetFormatCode(), 21);
    EXPECT_EQ(pane.GetOutputPane().GetOutputPath().ToUtf8(), folder.Path() + "/layered.pdf");

    CFileChooser chooser(folder.Path() + "/chosen");
    pane.GetOutputPane().ChangeOutput();
    EXPECT_TRUE(chooser.Done());
    EXPECT_EQ(pane.GetOutputPane().GetOutputPath().ToUtf8(), folder.Path() + "/chosen.pdf");
    EXPECT_EQ(pane.GetOutputPane().GetFormatCode(), 21);
    EXPECT_EQ(pane.GetTarget(), ET_PdfI);
}

} // namespace
