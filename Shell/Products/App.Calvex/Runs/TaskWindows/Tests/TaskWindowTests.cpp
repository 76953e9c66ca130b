// The quick-task windows driven offscreen as a user drives them: the source
// and target files are real, the PDF files are made by the print processor
// and looked at with qpdf and poppler's tools, the mail goes to a stand-in
// sendmail that keeps the message.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runs/TaskWindows/AppendFrame.h"
#include "Options/Stamps/BatesDialogs.h"
#include "Runs/TaskWindows/CreateFrame.h"
#include "Runs/TaskWindows/EMailFrame.h"
#include "Runs/TaskWindows/MergeFrame.h"
#include "Runs/TaskWindows/Dialogs/MergeProcessDialog.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/MessageHandlers.h"
#include "OxObj/Module.h"
#include "PdfTestFiles.h"
#include "Runs/TaskWindows/Dialogs/PrintFileDialogs.h"
#include "Printer/PrintQueue.h"
#include "Printer/VirtualPrinter.h"
#include "ScopedEnvironment.h"
#include "Win/PrivateFolder.h"
#include "TestSupport/ProgramResourceModules.h"
#include "Runs/PrintProcessor/PrintRequest.h"
#include "Runs/TaskWindows/Dialogs/SetPasswordDialog.h"
#include "Options/Settings/ShellSettings.h"
#include "Options/Stamps/StampTemplates.h"
#include "Runs/TaskWindows/TaskFiles.h"
#include "Tesk/App.h"
#include "Tesk/Controls.h"
#include "Tesk/MessageLoop.h"
#include "Tesk/OwnerDraw.h"
#include "Tesk/QtAccess.h"
#include "TestFolder.h"
#include "Win/ModuleFiles.h"
#include "Win/CodePages.h"

namespace fs = std::filesystem;
using namespace PdfTestFiles;
using OxObj::CArray;
using OxObj::CPtr;
using OxObj::CUnicodeString;

namespace {

CUnicodeString U(const std::string& text) { return CUnicodeString::FromUtf8(text); }

CArray<CUnicodeString> Names(const std::vector<std::string>& paths) {
    CArray<CUnicodeString> names;
    for (const std::string& path : paths) {
        names.Add(U(path));
    }
    return names;
}

// The texts of the message boxes shown, answered with a chosen button.
std::vector<std::string> shownBoxes;
// SetUp puts this back to IDOK before each test, so a test that needs another button sets it just
// before the call that shows the box.
int boxAnswer = IDOK;
// Returns at once without opening anything, so code that shows a message box continues inside the
// test and the text can be checked afterwards.
int RecordBox(HWND, const CUnicodeString& text, const CUnicodeString&, UINT) {
    shownBoxes.push_back(text.ToUtf8());
    return boxAnswer;
}

// The pages of a PDF file's text, split where pdftotext puts a form feed.
std::vector<std::string> PagesOf(const std::string& path, const std::string& password = {}) {
    std::vector<std::string> pages;
    std::string text = TextOf(path, password);
    size_t start = 0;
    // A page is stored when its closing form feed is found, so text behind the last feed is
    // dropped. "A\fB\f" gives the two pages "A" and "B", with no empty third one.
    for (size_t feed = text.find('\f'); feed != std::string::npos; feed = text.find('\f', start)) {
        pages.push_back(text.substr(start, feed - start));
        start = feed + 1;
    }
    return pages;
}

// Acts on the window the user sees next (a modal dialog or a file dialog)
// as soon as it shows, from the loop that runs it.
class CUserAnswer {
public:
    // Must be constructed before the call that opens the dialog, because a modal call returns only
    // after the dialog has closed. The timer fires within that dialog's own loop every 20
    // milliseconds and offers the visible top-level windows to act. Returning false means "not my
    // window" and polling goes on; the first true ends it. Tests check Done afterwards, since a
    // dialog that never appeared would otherwise go unnoticed.
    explicit CUserAnswer(std::function<bool(QWidget*)> act) : act(std::move(act)) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::allWidgets()) {
                if (widget->isWindow() && widget->isVisible() && !done && this->act(widget)) {
                    done = true;
                    timer.stop();
                    return;
                }
            }
        });
        timer.start(20);
    }
    bool Done() const { return done; }

private:
    std::function<bool(QWidget*)> act;
    QTimer timer;
    bool done = false;
};

// The file dialog's name box takes the path and the dialog accepts it.
bool ChooseInFileDialog(QWidget* widget, const std::string& path) {
    // Any other window gives false, which lets CUserAnswer go on looking.
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    if (dialog == nullptr) {
        return false;
    }
    // This is the object name of the line edit in Qt's own file dialog. A platform dialog has no
    // such child, and the answer then never counts as done.
    auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (nameBox == nullptr) {
        return false;
    }
    nameBox->setText(QString::fromStdString(path));
    // QFileDialog declares accept as protected, while QDialog has it public. The cast makes the
    // call possible, and since accept is virtual the file dialog's version still runs.
    static_cast<QDialog*>(dialog)->accept();
    // The file dialog may refuse to close on accept, for instance over a name it does not take.
    // Closing it with the accepted result keeps the modal call from waiting forever.
    if (dialog->isVisible()) {
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    }
    return true;
}

// The window object of the library behind a shown widget, as the given class.
template <class T>
T* WindowOf(QWidget* widget) {
    HWND handle = Tesk::GetHandle(widget);
    return handle != nullptr ? dynamic_cast<T*>(Tesk::CWindow::FromHandle(handle)) : nullptr;
}

// Types the password twice into the set-password dialog and presses OK.
bool TypePassword(QWidget* widget, const std::u16string& password, const std::u16string& confirmation) {
    // True means that the dialog was found and OK pressed, not that the password was accepted:
    // after two different entries the dialog is still open, and the caller has to close it.
    auto* dialog = WindowOf<CSetPasswordDialog>(widget);
    if (dialog == nullptr) {
        return false;
    }
    dialog->SetDlgItemText(CSetPasswordDialog::PasswordId, password);
    dialog->SetDlgItemText(CSetPasswordDialog::ConfirmationId, confirmation);
    dialog->OnOK();
    return true;
}

bool SavePicture(HWND window, const std::string& name) {
    // The result is false when the window has no widget or the file cannot be written, so a test
    // can expect the picture itself.
    fs::create_directories(CALVEX_SCREENSHOT_DIR);
    QWidget* widget = Tesk::GetWidget(window);
    return widget != nullptr &&
           widget->grab().save(QString::fromStdString(std::string(CALVEX_SCREENSHOT_DIR) + "/" + name), "PNG");
}

// Handling a message can post further ones to either queue, so both are emptied alternately for a
// few rounds. The fixed count also ends the loop when something keeps posting.
void Pump() {
    for (int i = 0; i < 5; ++i) {
        Tesk::PumpMessages();
        QApplication::processEvents();
    }
}

// Gives each test a folder of its own and redirects what a task window reaches outside itself:
// message boxes, temporary files, the program that opens results, and the shell settings. The
// windows are run directly by the tests, which then look at the files in the folder and at the
// recorded boxes. What SetUp changes in the process is undone in TearDown, because later tests
// share the same environment.
class TaskWindowTest : public AppTest::CProgramResourceModulesTest {
protected:
    // Runs once for the whole suite, before the first SetUp, so the tests share the one loaded
    // module.
    static void SetUpTestSuite() {
        OxObj::LoadModule(U(Win::GetProgramFolder() + "/" + Win::ModuleFileName("Engine")));
    }

    void SetUp() override {
        AppTest::CProgramResourceModulesTest::SetUp();
        Tesk::EnsureApplication();
        Tesk::ResetMessageQueue();
        // The list and the answer are globals and would otherwise carry over from the previous
        // test.
        shownBoxes.clear();
        boxAnswer = IDOK;
        previousHandler = OxObj::SetMessageBoxHandler(RecordBox);
        // The boxes go to the box hook, not to the console of the test run.
        boxes = std::make_unique<OxObj::CMessageHandlerSwitcher>(&OxObj::GetMessageBoxHandler());
        fs::create_directories(folder / "tmp");
        fs::create_directories(folder / "tools");
        // Both the environment variable and the library's own setting point to the same folder.
        // Helper programs follow the variable, and LeftInTemporaryFolder can then see leftovers
        // from either side.
        setenv("TMPDIR", (folder / "tmp").c_str(), 1);
        OxObj::TempFile::SetTemporaryDir(U(folder / "tmp"));
        // The shell's opener: records what the task opened when it finished.
        WriteScript("tools/xdg-open", "#!/bin/sh\necho \"$1\" >> \"" + (folder / "opened") + "\"\n");
        // The old search path is kept for TearDown and also appended behind the test's tools
        // folder: the recording xdg-open is found first, while the real PDF tools stay reachable.
        savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        setenv("PATH", ((folder / "tools") + ":" + savedPath).c_str(), 1);
        settings = std::make_unique<CShellSettings>();
    }

    void TearDown() override {
        // Pending messages are handled while the settings and the box handler still exist, because
        // a late message may need them.
        Pump();
        settings.reset();
        boxes.reset();
        OxObj::SetMessageBoxHandler(previousHandler);
        OxObj::SetMainWindow(nullptr);
        setenv("PATH", savedPath.c_str(), 1);
        // Cleared here too, so a mail test that stopped at a failed ASSERT does not leave its
        // sendmail to the next test.
        unsetenv("CALVEX_SENDMAIL");
        OxObj::TempFile::SetTemporaryDir(CUnicodeString());
        unsetenv("TMPDIR");
        Tesk::ResetMessageQueue();
        AppTest::CProgramResourceModulesTest::TearDown();
    }

    std::string WriteText(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the content is on
        // disk before the path is returned.
        std::ofstream(folder / name) << text;
        return folder / name;
    }
    void WriteScript(const std::string& name, const std::string& text) {
        std::ofstream(folder / name) << text;
        // Without the execute permission the script could not be started as a program.
        chmod((folder / name).c_str(), 0700);
    }
    // The E-mail window for offer.txt, shown and started, with a sendmail
    // stand-in running the shell commands given as its only mail road.
    void StartMailWindow(CEMailFrame& window, const std::string& sendmailCommands) {
        // The script and the variable must be in place before the window is started, and the
        // source is given by name, so StartTask has no file to ask for.
        WriteScript("tools/sendmail", "#!/bin/sh\n" + sendmailCommands + "\n");
        setenv("CALVEX_SENDMAIL", (folder / "tools/sendmail").c_str(), 1);
        const std::string source = WriteText("offer.txt", "Our offer for the season\n");
        window.CreateTaskWindow(0, Names({source}));
        window.ShowWindow(SW_SHOW);
        window.StartTask();
    }
    // The files a task left in the temporary folder.
    std::vector<std::string> LeftInTemporaryFolder() const {
        std::vector<std::string> left;
        // Looks at the top level only, which is enough, since a private folder that was not
        // removed appears there as an entry itself.
        for (const auto& entry : fs::directory_iterator(folder / "tmp")) {
            left.push_back(entry.path().filename().string());
        }
        return left;
    }
    std::vector<std::string> PdfFilesOfFolder() const {
        std::vector<std::string> pdfs;
        for (const auto& entry : fs::directory_iterator(folder.Path())) {
            if (entry.path().extension() == ".pdf") {
                pdfs.push_back(entry.path().filename().string());
            }
        }
        // Directory order is unspecified, so the names are sorted to be comparable with a fixed
        // list. Files in subfolders such as "tmp" are not looked at.
        std::sort(pdfs.begin(), pdfs.end());
        return pdfs;
    }
    std::string Opened() const {
        // When nothing was opened the file does not exist and the text is empty. The script
        // appends one line per call, so comparing with a single line also proves that the result
        // was opened just once.
        std::ifstream file(folder / "opened");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // A Bates profile "Exhibit" numbering from 7, the current one, switched on.
    void UseBatesProfile() {
        CPtr<CBatesTemplate> profile(new CBatesTemplate(u"Exhibit"));
        // The number replaces the tag and is padded to the digit count: with four digits and 7 as
        // the next number the first page reads "EX-0007", the text the stamping tests search for.
        profile->SetText(u"EX-<n/>");
        profile->SetFontName(u"Arial");
        profile->SetSize(10);
        profile->SetDigitCount(4);
        profile->SetPosition(BP_BottomRight);
        profile->CreateIdentificator();
        profile->WriteNextNumber(7);
        settings->BatesTemplates.Add(profile);
        // Valid only after the profile has been added, since GetCurrentBatesProfile treats an
        // index outside the list as an internal error.
        settings->CurrentBatesTemplate = 0;
        settings->EnableBatesStamping = true;
    }

    CTestFolder folder;
    std::unique_ptr<CShellSettings> settings;
    std::string savedPath;
    OxObj::TMessageBoxHandler previousHandler = nullptr;
    std::unique_ptr<OxObj::CMessageHandlerSwitcher> boxes;
};

} // namespace

// Follows one file through the whole chain: conversion to an unprotected PDF, the stamp, then
// encryption into the target. The checks at the end cover the result as well as what must not
// remain.
TEST_F(TaskWindowTest, CreateFromATextFileWithAnOpenPasswordAndBatesGivesOneStampedProtectedPdf) {
    UseBatesProfile();
    const std::string source = WriteText("minutes.txt", "Minutes of the board meeting\n");
    // Constructed after the profile is set up, so the window finds stamping switched on when it
    // loads its panes.
    CCreateFrame window;
    window.CreateTaskWindow(0, Names({source}));
    window.ShowWindow(SW_SHOW);
    window.StartTask();
    Pump();
    window.DoUpdateUI();
    EXPECT_EQ(window.GetWindowText(), u"minutes.txt - Zentu PDF Calvex 3.0");
    EXPECT_EQ(window.GetPrintPane().GetSavePane().GetOutputPath().ToUtf8(), folder / "minutes.pdf");

    // Ticking "Restrict opening" asks for the password at once.
    CSecurityOptionsPane& security = window.GetPrintPane().GetSecurityPane();
    // Created before the click, because Click does not return until the password dialog is closed.
    // The umlaut makes the test cover the conversion of the password to UTF-8, which plain ASCII
    // would not show.
    CUserAnswer typing([](QWidget* shown) { return TypePassword(shown, u"Kennwort-ü", u"Kennwort-ü"); });
    Tesk::CButton(security.GetDlgItem(CSecurityOptionsPane::RestrictOpeningId)).Click();
    EXPECT_TRUE(typing.Done());
    EXPECT_EQ(security.GetOpenPassword(), CUnicodeString(u"Kennwort-ü"));
    window.GetPrintPane().GetBatesPane().LoadData();
    window.DoUpdateUI();
    EXPECT_TRUE(SavePicture(window, "create-window.png"));

    window.OnOK();
    // The last recorded box is added to the failure message, since it usually names the reason why
    // the task did not end.
    EXPECT_EQ(window.GetTaskResult(), IDOK) << (shownBoxes.empty() ? "" : shownBoxes.back());
    const std::string output = folder / "minutes.pdf";
    // One PDF beside the source: the intermediate unprotected one is gone.
    EXPECT_EQ(PdfFilesOfFolder(), std::vector<std::string>{"minutes.pdf"});
    // Both this and the stamp found below are needed: together they show that stamping came before
    // encryption and that the protected file still holds the stamp.
    EXPECT_TRUE(RequiresPassword(output));
    const std::string text = TextOf(output, "Kennwort-ü");
    EXPECT_NE(text.find("Minutes of the board meeting"), std::string::npos) << text;
    EXPECT_NE(text.find("EX-0007"), std::string::npos) << text;
    EXPECT_EQ(Opened(), output + "\n");
    EXPECT_TRUE(LeftInTemporaryFolder().empty());
}

// NewProfile opens a modal dialog, so the confirmation is prepared first. The list must then hold
// two entries: a third would mean that the pane and the dialog had both added the profile.
TEST_F(TaskWindowTest, ANewBatesProfileOfThePrintPaneIsMadeInTheBatesDialogAndListedOnce) {
    UseBatesProfile();
    const std::string source = WriteText("notes.txt", "Notes\n");
    CCreateFrame window;
    window.CreateTaskWindow(0, Names({source}));
    window.ShowWindow(SW_SHOW);
    // The user confirms the Bates dialog with the name it proposes.
    CUserAnswer confirming([](QWidget* shown) {
        auto* dialog = dynamic_cast<CBatesPropertiesDialog*>(Tesk::CWindow::FromHandle(Tesk::GetHandle(shown)));
        if (dialog == nullptr) {
            return false;
        }
        // Brings the OK button to its current state before the click, which goes through the
        // button rather than through OnOK.
        dialog->DoUpdateUI();
        Tesk::CButton(::GetDlgItem(dialog->GetSafeHwnd(), IDOK)).Click();
        return true;
    });
    window.GetPrintPane().GetBatesPane().NewProfile();
    EXPECT_TRUE(confirming.Done());
    ASSERT_EQ(settings->BatesTemplates.Size(), 2);
    // The new profile stands before the existing one, so "Exhibit" has moved from index 0 to 1.
    EXPECT_EQ(settings->BatesTemplates[0]->GetName(), u"New profile");
    EXPECT_EQ(settings->BatesTemplates[1]->GetName(), u"Exhibit");
    // No OK or cancel has ended this task, so the window is taken down by the test.
    window.DestroyWindow();
}

// The failure comes from the converter, after the choices were stored and the run began. The
// window must then still be there for another try, with one box, no PDF and no temporary files.
TEST_F(TaskWindowTest, AFailedCreateShowsItsReasonKeepsTheWindowAndLeavesNoOutput) {
    // Without the office converter a rich-text file cannot be printed.
    Printer::SetToolSearchPath(folder / "no-tools");
    const std::string source = WriteText("letter.rtf", "{\\rtf1 letter}");
    CCreateFrame window;
    window.CreateTaskWindow(0, Names({source}));
    window.ShowWindow(SW_SHOW);
    window.OnOK();
    // Set again before the checks, because a failed ASSERT leaves the test at once and the changed
    // path would reach the tests that follow.
    Printer::SetToolSearchPath("");
    // A result of 0 means that the task has not ended: an error leaves the user in the window.
    EXPECT_EQ(window.GetTaskResult(), 0);
    EXPECT_TRUE(window.IsWindowVisible());
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_NE(shownBoxes[0].find("'" + source + "' has not been converted."), std::string::npos) << shownBoxes[0];
    EXPECT_NE(shownBoxes[0].find("LibreOffice"), std::string::npos) << shownBoxes[0];
    EXPECT_TRUE(PdfFilesOfFolder().empty());
    EXPECT_TRUE(LeftInTemporaryFolder().empty());
}

// The window needs two files, the source given by name and the target asked for. Until a target is
// known, OK asks for it and does nothing else; the next OK runs the task.
TEST_F(TaskWindowTest, AppendAddsTheRichTextPagesBehindTheExistingPdf) {
    const std::string target = folder / "report.pdf";
    WritePdf(target, {"First report page", "Second report page"});
    const std::string source = WriteText("annex.rtf", "{\\rtf1\\ansi\\f0 The annex text.\\par}");
    CAppendFrame window;
    window.CreateTaskWindow(0, Names({source}));
    window.ShowWindow(SW_SHOW);
    {
        // Cancelling the first question leaves OK asking for the target ...
        CUserAnswer cancelling([](QWidget* shown) {
            auto* dialog = qobject_cast<QFileDialog*>(shown);
            if (dialog != nullptr) {
                dialog->reject();
            }
            return dialog != nullptr;
        });
        window.StartTask();
        EXPECT_TRUE(cancelling.Done());
        EXPECT_EQ(window.GetDlgItemText(IDOK), u"Append To");
    }
    {
        // ... and OK asks again instead of running.
        CUserAnswer choosing([&](QWidget* shown) { return ChooseInFileDialog(shown, target); });
        // This OK only takes the target. The result stays 0 and the button changes its text, which
        // shows that no conversion ran yet.
        window.OnOK();
        EXPECT_TRUE(choosing.Done());
        EXPECT_EQ(window.GetTaskResult(), 0);
        EXPECT_EQ(window.GetDlgItemText(IDOK), u"&Create PDF");
    }
    EXPECT_EQ(window.GetPrintPane().GetSavePane().GetOutputPath().ToUtf8(), target);
    window.DoUpdateUI();
    EXPECT_TRUE(SavePicture(window, "append-window.png"));
    window.OnOK();
    EXPECT_EQ(window.GetTaskResult(), IDOK) << (shownBoxes.empty() ? "" : shownBoxes.back());
    const std::vector<std::string> pages = PagesOf(target);
    // Two pages of the old file and one from the source. The size is asserted because the lines
    // below index into the list.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_NE(pages[0].find("First report page"), std::string::npos);
    EXPECT_NE(pages[1].find("Second report page"), std::string::npos);
    EXPECT_NE(pages[2].find("The annex text."), std::string::npos) << pages[2];
    EXPECT_TRUE(LeftInTemporaryFolder().empty());
}

// The three sources take different ways into the result: one is a PDF already, the others must be
// converted first. Finding the pages in list order shows that the order does not depend on how a
// file was prepared.
TEST_F(TaskWindowTest, MergeJoinsAPdfAWebPageAndATextFileInTheOrderOfTheList) {
    const std::string pdf = folder / "cover.pdf";
    WritePdf(pdf, {"Cover page"});
    const std::string html = WriteText("hours.html", "<html><body><p>Open from nine to five.</p></body></html>");
    const std::string text = WriteText("notes.txt", "Closing notes\n");
    CMergeFrame window;
    window.CreateTaskWindow(0, Names({pdf, html, text}));
    window.ShowWindow(SW_SHOW);
    window.StartTask();
    ASSERT_EQ(window.GetEntries().Size(), 3);
    // One folder for all: the target "Document" is proposed there.
    EXPECT_EQ(window.GetPrintPane().GetSavePane().GetOutputPath().ToUtf8(), folder / "Document.pdf");
    // Only the unit is checked, since the exact size of the first file depends on the program that
    // wrote it.
    EXPECT_EQ(window.GetEntries()[0].SizeText.ToUtf8().find(" Bytes") != std::string::npos ||
                      window.GetEntries()[0].SizeText.ToUtf8().find(" KB") != std::string::npos,
              true);

    // The text file moves to the top, the PDF after it.
    window.SetSelection({2});
    window.MoveSelectedUp();
    window.MoveSelectedUp();
    EXPECT_EQ(window.GetSelection(), std::vector<int>{0});
    window.DoUpdateUI();
    // With the first item selected nothing can move further up, while two items below still allow
    // moving down.
    EXPECT_FALSE(::IsWindowEnabled(window.GetDlgItem(CMergeFrame::UpId)));
    EXPECT_TRUE(::IsWindowEnabled(window.GetDlgItem(CMergeFrame::DownId)));
    EXPECT_TRUE(SavePicture(window, "merge-window.png"));

    window.OnOK();
    // The streamed part is evaluated only when the check fails, and then the list has a first
    // element.
    EXPECT_TRUE(shownBoxes.empty()) << shownBoxes.front();
    const std::string target = folder / "Document.pdf";
    const std::vector<std::string> pages = PagesOf(target);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_NE(pages[0].find("Closing notes"), std::string::npos) << pages[0];
    EXPECT_NE(pages[1].find("Cover page"), std::string::npos) << pages[1];
    EXPECT_NE(pages[2].find("Open from nine to five."), std::string::npos) << pages[2];
    EXPECT_EQ(Opened(), target + "\n");
    EXPECT_TRUE(LeftInTemporaryFolder().empty());
    // The window stayed open for another merge; closing it now ends a task that succeeded.
    EXPECT_EQ(window.GetTaskResult(), 0);
    // Closing would normally count as leaving without a result; after a successful merge it must
    // report IDOK.
    window.SendMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(window.GetTaskResult(), IDOK);
}

// One-letter file names make the order of the list readable as a string, so each step can be
// compared with a short text.
TEST_F(TaskWindowTest, TheMergeListMovesAndRemovesItsSelection) {
    std::vector<std::string> files;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
        files.push_back(WriteText(name, name));
    }
    CMergeFrame window;
    window.CreateTaskWindow(0, Names(files));
    window.ShowWindow(SW_SHOW);
    window.StartTask();
    auto order = [&] {
        std::string names;
        for (const CMergeFileEntry& entry : window.GetEntries()) {
            names += entry.Name.ToUtf8().substr(0, 1);
        }
        return names;
    };
    // The second and fourth move down together and stay selected.
    window.SetSelection({1, 3});
    // From "abcde" with b and d selected, b changes places with c and d with e, giving "acbed".
    // The selection follows its items from 1 and 3 to 2 and 4.
    window.MoveSelectedDown();
    EXPECT_EQ(order(), "acbed");
    EXPECT_EQ(window.GetSelection(), (std::vector<int>{2, 4}));
    // With the last item selected nothing moves down.
    window.MoveSelectedDown();
    EXPECT_EQ(order(), "acbed");
    // Removing the last two selects the first item; removing the second selects the new second.
    window.SetSelection({3, 4});
    window.RemoveSelected();
    EXPECT_EQ(order(), "acb");
    EXPECT_EQ(window.GetSelection(), std::vector<int>{0});
    // Removes c from "acb". The item that moves up to index 1 is b, and it becomes the selection.
    window.SetSelection({1});
    window.RemoveSelected();
    EXPECT_EQ(order(), "ab");
    EXPECT_EQ(window.GetSelection(), std::vector<int>{1});
    EXPECT_TRUE(window.GetPrintPane().GetOptionsPane().IsShowingSizeOptions());

    // Only PDF files: the note replaces the size choice. Files of another
    // folder added later change no target.
    const std::string pdf = folder / "only.pdf";
    WritePdf(pdf, {"Only"});
    // A second window with a list of its own; the first holds text files and therefore still shows
    // the size choice.
    CMergeFrame pdfs;
    pdfs.CreateTaskWindow(0, Names({pdf}));
    pdfs.StartTask();
    EXPECT_FALSE(pdfs.GetPrintPane().GetOptionsPane().IsShowingSizeOptions());
    EXPECT_EQ(pdfs.GetPrintPane().GetSavePane().GetOutputPath().ToUtf8(), folder / "Document.pdf");
}

// The list of formats is rebuilt for each kind of dialog, with one entry more when several files
// may be chosen. A remembered position could then mean another format, so the test follows the
// chosen format by its code.
TEST_F(TaskWindowTest, TheOpenDialogKeepsTheChosenFilterAndOffersPdfOnlyForSeveralFiles) {
    RebuildPrintableFilesContext(false);
    Tesk::CFileDialogContext& context = GetPrintableFilesContext();
    ASSERT_FALSE(context.Formats.empty());
    EXPECT_EQ(context.Formats.back().Code, 11);
    EXPECT_EQ(context.SelectedIndex, static_cast<int>(context.Formats.size()) - 1);
    // Stays -1 when no format has the wanted code, and the ASSERT below then stops the test before
    // the value is used as an index.
    int text = -1;
    for (size_t i = 0; i < context.Formats.size(); i++) {
        EXPECT_NE(context.Formats[i].Code, 10);
        if (context.Formats[i].Code == 7) {
            text = static_cast<int>(i);
        }
    }
    ASSERT_GE(text, 0);
    EXPECT_NE(context.Formats.back().Filter.find(u"*.txt"), std::u16string::npos);
    // Plays the user's choice in the dialog; the rebuild that follows must select the same code,
    // wherever it now stands.
    context.SelectedIndex = text;
    RebuildPrintableFilesContext(true);
    EXPECT_EQ(context.Formats[static_cast<size_t>(context.SelectedIndex)].Code, 7);
    // The extra format is placed before the last one, so the combined entry keeps the end of the
    // list.
    EXPECT_EQ(context.Formats[context.Formats.size() - 2].Code, 10);
    EXPECT_NE(context.Formats.back().Filter.find(u"*.pdf"), std::u16string::npos);
}

// The same failing file is run with both answers to the question. Cancel must leave no target at
// all, not even one holding the first file, and OK must give a target without the failed file.
TEST_F(TaskWindowTest, AMergeThatDoesNotFinishLeavesNoTarget) {
    const std::string first = folder / "first.pdf";
    WritePdf(first, {"First"});
    const std::string missing = WriteText("gone.txt", "soon gone\n");
    const std::string last = WriteText("last.txt", "The last file\n");
    struct {
        const char* name;
        int answer; // the answer to "Continue without this file?"
        size_t pages;
    } const cases[] = {{"stopped at the failing file", IDCANCEL, 0}, {"left out", IDOK, 2}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The previous round deleted this file. It has to exist while the window takes in its
        // list, so that the failure happens in the run and not earlier.
        WriteText("gone.txt", "soon gone\n");
        CMergeFrame window;
        window.CreateTaskWindow(0, Names({first, missing, last}));
        window.ShowWindow(SW_SHOW);
        window.StartTask();
        // Removed between filling the list and OK, which makes the conversion of the second entry
        // fail.
        fs::remove(missing);
        shownBoxes.clear();
        boxAnswer = row.answer;
        window.OnOK();
        ASSERT_EQ(shownBoxes.size(), 1u);
        EXPECT_NE(shownBoxes[0].find("'" + missing + "' has not been converted."), std::string::npos) << shownBoxes[0];
        EXPECT_NE(shownBoxes[0].find("Continue without this file?"), std::string::npos);
        const std::string target = folder / "Document.pdf";
        if (row.pages == 0) {
            EXPECT_FALSE(fs::exists(target));
        } else {
            // One page from each of the remaining files: the first PDF at index 0 and the last
            // text file at index 1.
            const std::vector<std::string> pages = PagesOf(target);
            ASSERT_EQ(pages.size(), row.pages);
            EXPECT_NE(pages[1].find("The last file"), std::string::npos);
        }
        EXPECT_TRUE(LeftInTemporaryFolder().empty());
    }
}

// The click has to arrive while the merge is running, so it is made from the progress dialog's own
// loop. A cancel chosen by the user is no error: no box may appear.
TEST_F(TaskWindowTest, CancelInTheMergeProgressEndsTheRunningJobAndLeavesNoTarget) {
    const std::string first = WriteText("first.txt", "A first text file\n");
    const std::string text = WriteText("text.txt", "A text file\n");
    CMergeFrame window;
    window.CreateTaskWindow(0, Names({first, text}));
    window.ShowWindow(SW_SHOW);
    window.StartTask();
    bool pictured = false;
    CUserAnswer cancelling([&](QWidget* shown) {
        auto* progress = WindowOf<CMergeProcessDialog>(shown);
        // The dialog can be visible before a job has begun. Returning false waits for the next
        // tick, so that the cancel really meets a started job.
        if (progress == nullptr || progress->GetStartedCount() < 1) {
            return false;
        }
        pictured = SavePicture(*progress, "merge-progress.png");
        // The job may have moved on to its second file by the time the
        // dialog is seen; either way a file is still left to combine.
        const std::u16string title = progress->GetWindowText();
        EXPECT_TRUE(title == u"Combining files into one PDF document: 2 files left" ||
                    title == u"Combining files into one PDF document: 1 files left")
                << Win::Utf16ToUtf8(title);
        Tesk::CButton(progress->GetDlgItem(CMergeProcessDialog::CancelId)).Click();
        return true;
    });
    window.OnOK();
    EXPECT_TRUE(cancelling.Done());
    // Checked outside the callback, because returning false there would have meant "not found" and
    // repeated the attempt.
    EXPECT_TRUE(pictured);
    EXPECT_TRUE(shownBoxes.empty()) << shownBoxes.front();
    EXPECT_FALSE(fs::exists(folder / "Document.pdf"));
    // The window was left open by the cancel and must accept input again once the progress dialog
    // is gone.
    EXPECT_TRUE(window.IsWindowEnabled());
    EXPECT_TRUE(LeftInTemporaryFolder().empty());
}

// The sendmail script writes its standard input to a file, which makes the complete message
// available. The PDF exists only as an attachment, so neither the source folder nor the temporary
// folder may hold one afterwards.
TEST_F(TaskWindowTest, EMailWritesAMessageWithTheStampedPdfAttached) {
    UseBatesProfile();
    const std::string message = folder / "sent.eml";
    CEMailFrame window;
    StartMailWindow(window, "cat > \"" + message + "\"");
    window.DoUpdateUI();
    EXPECT_EQ(window.GetDlgItemText(IDOK), u"&Create and E-mail PDF");
    // Two addresses in one field; the script below expects both in the To header.
    window.SetDlgItemText(CEMailFrame::RecipientsId, u"ann@example.org, bob@example.org");
    EXPECT_TRUE(SavePicture(window, "email-window.png"));
    window.OnOK();
    EXPECT_EQ(window.GetTaskResult(), IDOK) << (shownBoxes.empty() ? "" : shownBoxes.back());
    // Nothing of the mail's PDF stays behind.
    EXPECT_TRUE(LeftInTemporaryFolder().empty());
    EXPECT_TRUE(PdfFilesOfFolder().empty());

    std::ifstream file(message);
    std::stringstream mail;
    mail << file.rdbuf();
    const std::string eml = mail.str();
    EXPECT_NE(eml.find("Subject: Emailing 'offer.pdf'"), std::string::npos) << eml.substr(0, 600);
    EXPECT_NE(eml.find("offer.txt' successfully converted to PDF"), std::string::npos);
    ASSERT_NE(eml.find("filename*=UTF-8''offer.pdf"), std::string::npos) << eml.substr(0, 600);
    // The attachment, decoded, is the stamped PDF.
    const std::string attached = folder / "attached.pdf";
    // Written to a file because the Python script takes the message and the place for the
    // attachment as arguments. A failed assert in it gives a non-zero exit code, which the
    // comparison with 0 reports.
    std::ofstream(folder / "mail.eml") << eml;
    // A complete message: sender, recipients and date as a mail server needs them.
    ASSERT_EQ(PdfTestFiles::Run({"python3", "-c",
                                 "import email,sys;m=email.message_from_file(open(sys.argv[1]));"
                                 "assert m['To']=='ann@example.org, bob@example.org',m['To'];"
                                 "assert '@' in m['From'] and m['Date'],(m['From'],m['Date']);"
                                 "p=[x for x in m.walk() if x.get_filename()=='offer.pdf'][0];"
                                 "open(sys.argv[2],'wb').write(p.get_payload(decode=True))",
                                 folder / "mail.eml", attached}),
              0);
    // The attachment is read without a password, since the test set none, and must hold both the
    // source's text and the first stamp.
    const std::string text = TextOf(attached);
    EXPECT_NE(text.find("Our offer for the season"), std::string::npos) << text;
    EXPECT_NE(text.find("EX-0007"), std::string::npos) << text;
}

// Two refusals at different stages, in one window. A malformed address stops the task before a PDF
// is made; a missing recipient is noticed when the message is ready, so the message is kept as a
// file instead of being lost.
TEST_F(TaskWindowTest, EMailWithoutAnAddressForTheMailServerKeepsTheMessageAndTheWindow) {
    const std::string ran = folder / "sendmail-ran";
    // Sends the kept message into the test's folder instead of the user's documents.
    setenv("XDG_DOCUMENTS_DIR", (folder / "Documents").c_str(), 1);
    CEMailFrame window;
    StartMailWindow(window, "touch \"" + ran + "\"");

    // What is no address is refused before anything is made.
    window.SetDlgItemText(CEMailFrame::RecipientsId, u"ann@example.org; bob");
    window.OnOK();
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_NE(shownBoxes[0].find("'bob' is not an e-mail address"), std::string::npos) << shownBoxes[0];
    EXPECT_TRUE(window.IsWindowVisible());

    // No recipient: sendmail is not asked, the message is kept and named.
    window.SetDlgItemText(CEMailFrame::RecipientsId, u"");
    window.OnOK();
    // Both variables are cleared before the ASSERTs, which could leave the test early.
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("CALVEX_SENDMAIL");
    ASSERT_EQ(shownBoxes.size(), 2u);
    EXPECT_NE(shownBoxes[1].find("The message has no recipient"), std::string::npos) << shownBoxes[1];
    std::vector<fs::path> kept;
    // The folder must hold exactly one file, and the second box must name its full path, or the
    // user could not find the message.
    for (const auto& entry : fs::directory_iterator(folder / "Documents")) {
        kept.push_back(entry.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].extension(), ".eml");
    EXPECT_NE(shownBoxes[1].find(kept[0].string()), std::string::npos) << shownBoxes[1];
    // The script would have created this file, so its absence proves that sendmail was never
    // started.
    EXPECT_FALSE(fs::exists(ran));
    EXPECT_TRUE(window.IsWindowVisible());
    EXPECT_NE(window.GetTaskResult(), IDOK);
    EXPECT_TRUE(LeftInTemporaryFolder().empty());
}

// The rows differ in one respect each: equal entries, a difference in case, equal entries with an
// umlaut, and a trailing space. The comparison is therefore exact, with nothing trimmed or folded.
TEST_F(TaskWindowTest, SetPasswordDialogsAcceptOnlyTwoEqualEntries) {
    struct {
        std::u16string password, confirmation;
        bool accepted;
    } const cases[] = {{u"Secret", u"Secret", true},
                       {u"Secret", u"secret", false},
                       {u"Pässwort", u"Pässwort", true},
                       {u"Secret", u"Secret ", false}};
    for (const auto& row : cases) {
        // Cuts each UTF-16 unit to one byte, which is good enough for a label in the failure
        // message.
        SCOPED_TRACE(std::string(row.password.begin(), row.password.end()));
        shownBoxes.clear();
        CPDFOpenPasswordDialog dialog(CUnicodeString{});
        CUserAnswer typing([&](QWidget* shown) {
            if (!TypePassword(shown, row.password, row.confirmation)) {
                return false;
            }
            auto* open = WindowOf<CSetPasswordDialog>(shown);
            // A refused entry leaves the dialog open, so it has to be cancelled here, or DoModal
            // would not return. The state after the refusal is checked before that.
            if (!row.accepted && open != nullptr) {
                // A mismatch emptied the confirmation: OK is not offered until it is typed again.
                EXPECT_EQ(open->GetDlgItemText(CSetPasswordDialog::ConfirmationId), u"");
                open->DoUpdateUI();
                EXPECT_FALSE(::IsWindowEnabled(open->GetDlgItem(IDOK)));
                open->OnCancel();
            }
            return true;
        });
        const int result = dialog.DoModal();
        EXPECT_TRUE(typing.Done());
        EXPECT_EQ(result == IDOK, row.accepted);
        if (row.accepted) {
            EXPECT_EQ(dialog.GetPassword(), CUnicodeString(row.password.c_str()));
            EXPECT_TRUE(shownBoxes.empty());
        } else {
            ASSERT_EQ(shownBoxes.size(), 1u);
            EXPECT_NE(shownBoxes[0].find("do not match"), std::string::npos);
        }
    }

    // Unticking only "Document printing" clears its bit and keeps the others.
    CPDFPermissionPasswordDialog permissions(PR_PreventPrinting | PR_PreventExtracting, U("owner"));
    // The dialog starts with two restrictions set. The extraction box must show as ticked at the
    // start, and since only the printing box is changed, the result must be the extraction bit
    // alone.
    CUserAnswer unticking([&](QWidget* shown) {
        auto* dialog = WindowOf<CPDFPermissionPasswordDialog>(shown);
        if (dialog == nullptr) {
            return false;
        }
        EXPECT_EQ(dialog->IsDlgButtonChecked(1212), 1);
        dialog->CheckDlgButton(1210, 0);
        dialog->OnOK();
        return true;
    });
    ASSERT_EQ(permissions.DoModal(), IDOK);
    EXPECT_EQ(permissions.GetRestrictions(), PR_PreventExtracting);
    EXPECT_EQ(permissions.GetPassword(), CUnicodeString(u"owner"));
}

// Takes one password through all its states: refused at first, set, kept when a change is
// cancelled, hidden by PDF/A and shown again. The steps build on each other, so their order
// matters.
TEST_F(TaskWindowTest, TheSecurityPaneKeepsItsChoicesWhilePdfARestsThem) {
    const std::string source = WriteText("plain.txt", "plain\n");
    CCreateFrame window;
    window.CreateTaskWindow(0, Names({source}));
    window.ShowWindow(SW_SHOW);
    CSecurityOptionsPane& security = window.GetPrintPane().GetSecurityPane();
    Tesk::CButton opening(security.GetDlgItem(CSecurityOptionsPane::RestrictOpeningId));
    {
        // Cancelling the question of a first password leaves the box unticked.
        CUserAnswer cancelling([](QWidget* shown) {
            auto* dialog = WindowOf<CSetPasswordDialog>(shown);
            if (dialog != nullptr) {
                dialog->OnCancel();
            }
            return dialog != nullptr;
        });
        // The click ticks the box and asks for a password. With none set before, cancelling has
        // nothing to fall back on and the tick is taken back.
        opening.Click();
        EXPECT_TRUE(cancelling.Done());
        EXPECT_EQ(opening.GetCheck(), 0);
        EXPECT_TRUE(security.GetOpenPassword().IsEmpty());
    }
    {
        CUserAnswer typing([](QWidget* shown) { return TypePassword(shown, u"first", u"first"); });
        opening.Click();
        EXPECT_TRUE(typing.Done());
    }
    {
        // Cancelling a change keeps the box and the password in force.
        CUserAnswer cancelling([](QWidget* shown) {
            auto* dialog = WindowOf<CSetPasswordDialog>(shown);
            if (dialog != nullptr) {
                dialog->OnCancel();
            }
            return dialog != nullptr;
        });
        // Opens the same question as the link does, without touching the box. The old password is
        // still there, so cancelling changes nothing.
        security.AskOpenPassword();
        EXPECT_EQ(opening.GetCheck(), 1);
        EXPECT_EQ(security.GetOpenPassword(), CUnicodeString(u"first"));
    }
    // PDF/A: both boxes show unticked, the passwords read as empty; another size brings them back.
    CPDFSizeOptionsPane& size = window.GetPrintPane().GetOptionsPane().GetSizePane();
    // The check state is set on one button at a time here, so the old size is switched off before
    // the new one is switched on.
    size.CheckDlgButton(CPDFSizeOptionsPane::NotCompressedId, 0);
    size.CheckDlgButton(CPDFSizeOptionsPane::PdfAId, 1);
    // Carries the new size to the security pane; setting the buttons alone would not disable it.
    window.DoUpdateUI();
    EXPECT_EQ(opening.GetCheck(), 0);
    EXPECT_TRUE(security.GetOpenPassword().IsEmpty());
    EXPECT_FALSE(security.IsWindowEnabled());
    size.CheckDlgButton(CPDFSizeOptionsPane::PdfAId, 0);
    size.CheckDlgButton(CPDFSizeOptionsPane::CompressedId, 1);
    window.DoUpdateUI();
    EXPECT_EQ(opening.GetCheck(), 1);
    EXPECT_EQ(security.GetOpenPassword(), CUnicodeString(u"first"));
}

// A job of the printer queue, kept in the private folder of printed jobs,
// opens in the Create window with its output in the documents folder: the
// output proposed beside it would be the printed document itself.
TEST_F(TaskWindowTest, APrintedJobIsCreatedIntoTheDocumentsFolderNotOverItself) {
    fs::create_directories(folder / "runtime");
    // A runtime directory must belong to the user alone, so the permissions are replaced instead
    // of being left to the process's file mask.
    fs::permissions(folder / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    const CScopedEnvironment runtime("XDG_RUNTIME_DIR", folder / "runtime");
    std::string failure;
    const fs::path printed = Win::PrivateFolder(Printer::PrintedJobsFolderName, 0, failure);
    ASSERT_FALSE(printed.empty()) << failure;
    const fs::path job = printed / "minutes.pdf";
    WritePdf(job, {"Minutes of the river survey"});
    CCreateFrame window;
    window.CreateTaskWindow(0, Names({job.string()}));
    window.DoUpdateUI();
    const fs::path proposed = window.GetPrintPane().GetSavePane().GetOutputPath().ToUtf8();
    // The name of the job is kept and just the folder changes, so the output differs from the
    // job's own path.
    EXPECT_EQ(proposed, fs::path(CShellSettings::GetDefaultDocumentsFolder().ToUtf8()) / "minutes.pdf");
}

TEST_F(TaskWindowTest, ProposedNamesAndSizes) {
    WriteText("report.pdf", "x");
    WriteText("report(1).pdf", "x");
    // The plain name and number 1 are taken, so 2 is the first free one. A name not in use comes
    // back unchanged.
    EXPECT_EQ(MakeUniqueFileName(U(folder / "report.pdf")).ToUtf8(), folder / "report(2).pdf");
    EXPECT_EQ(MakeUniqueFileName(U(folder / "other.pdf")).ToUtf8(), folder / "other.pdf");
    struct {
        std::uintmax_t bytes;
        // The unit changes at exactly 1024, and fractions are cut off rather than rounded: 1536
        // bytes are one and a half KB and show as "1 KB".
        const char* shown;
    } const sizes[] = {{0, "0 Bytes"}, {1023, "1023 Bytes"}, {1024, "1 KB"}, {1536, "1 KB"}, {3u << 20, "3 MB"}};
    for (const auto& row : sizes) {
        const std::string path = WriteText("sized", "");
        // Sets the length without writing the content, so even the largest row costs next to
        // nothing.
        fs::resize_file(path, row.bytes);
        EXPECT_EQ(CMergeFrame::FormatFileSize(U(path)).ToUtf8(), row.shown);
    }
    // A file whose size cannot be read shows a dash instead of a size of zero.
    EXPECT_EQ(CMergeFrame::FormatFileSize(U(folder / "absent")).ToUtf8(), "-");
    CBatesTemplates profiles;
    EXPECT_EQ(MakeNewBatesProfileName(profiles).ToUtf8(), "New profile");
    profiles.Add(CPtr<CBatesTemplate>(new CBatesTemplate(u"New profile")));
    profiles.Add(CPtr<CBatesTemplate>(new CBatesTemplate(u"New profile (1)")));
    // The first proposal carries no number. With that name and "(1)" in the list, counting goes on
    // to 2.
    EXPECT_EQ(MakeNewBatesProfileName(profiles).ToUtf8(), "New profile (2)");
}

// The header of every task window shows its task's icon and the help icon,
// drawn from their icon names.
TEST_F(TaskWindowTest, TheHeaderOfEveryTaskWindowShowsItsTaskIconAndTheHelpIcon) {
    const std::string source = WriteText("notes.txt", "Notes\n");
    struct CCase {
        std::unique_ptr<CUI2Frame> window;
        const char* taskIcon;
    };
    // Held through the base class, since creating the window and reading its header work alike for
    // all four.
    CCase cases[] = {{std::make_unique<CCreateFrame>(), "calvex-create-pdf"},
                     {std::make_unique<CAppendFrame>(), "calvex-append-pdf"},
                     {std::make_unique<CEMailFrame>(), "mail-send"},
                     {std::make_unique<CMergeFrame>(), "calvex-combine-pdf"}};
    for (CCase& test : cases) {
        SCOPED_TRACE(test.taskIcon);
        test.window->CreateTaskWindow(0, Names({source}));
        for (const auto& [control, name] :
             {std::pair{CUI2Frame::OpenIconId, test.taskIcon}, std::pair{CUI2Frame::HelpIconId, "help-contents"}}) {
            HWND header = test.window->GetDlgItem(control);
            auto icon = reinterpret_cast<HICON>(::SendMessageW(header, STM_GETIMAGE, IMAGE_ICON, 0));
            const QImage shown = Tesk::GetIconImage(icon);
            ASSERT_FALSE(shown.isNull()) << control;
            // The icon is 24 pixels wide at normal scale; 36 and 48 are the same icon at one and a
            // half times and twice that scale.
            EXPECT_TRUE(shown.width() == 24 || shown.width() == 36 || shown.width() == 48) << shown.width();
            const QString qname = QString::fromUtf8(name);
            const QIcon bundled(QStringLiteral(":/calvex/icons/") + qname + QStringLiteral(".svg"));
            // Names with the program's own prefix exist only as bundled pictures. The others come
            // from the desktop's icon theme, with the bundled picture as the fallback, so the
            // expected image follows the machine the test runs on.
            const QIcon expected =
                    qname.startsWith(QStringLiteral("calvex-")) ? bundled : QIcon::fromTheme(qname, bundled);
            // Both images are brought to one pixel format first, since images in different formats
            // do not compare as equal even when they look the same.
            EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
                      expected.pixmap(shown.size()).toImage().convertToFormat(QImage::Format_ARGB32))
                    << control;
        }
        test.window->DestroyWindow();
    }
}
