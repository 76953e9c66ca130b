/*
 * Runs message boxes, help pages and file dialogs without anyone at the screen. Message boxes
 * answer with their default button and write their text to standard error, which the tests
 * capture; help pages go to a small script in place of a browser; the file dialog is operated by a
 * timer that fires while DoModal is running. Files live in temporary folders that are emptied
 * before use. The application title and the document opener are shared by the whole process, so a
 * test that changes one sets it again at its end.
 */
#include "TeskTestSupport.h"

#include "Tesk/FileDialog.h"
#include "Tesk/HtmlHelp.h"
#include "Tesk/MessageBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>

using namespace Tesk;
using namespace TeskTests;

namespace {

class CommonDialogTest : public TeskTest {};

// A box that remembers what it was left with, as the program's boxes with a mark do.
class CMarkedBox : public CMessageBox {
public:
    using CMessageBox::CMessageBox;
    // Keeps the state of the mark that the box hands over as it goes away, and the fact that it
    // was called at all, since a stored false alone could not tell the two apart.
    void OnDestroyed(bool checked) override {
        Destroyed = true;
        StoredMark = checked;
    }
    bool Destroyed = false;
    bool StoredMark = false;
};

// Empties the folder before making it again. A record left by an earlier run would otherwise end
// the wait in ReadWhenThere at once, with old contents.
std::filesystem::path FreshFolder(const char* name) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The unnamed stream is closed at the end of this statement, so the text is written out before
    // the caller uses the file, for instance to run it as a script.
    std::ofstream(path) << text;
}

// The file dialog that is up now, or null.
QFileDialog* ShownFileDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Visibility is checked as well as the type, because a file dialog that is hidden but not
        // yet deleted can still be among the top-level widgets.
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog != nullptr && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

std::string ReadWhenThere(const std::filesystem::path& path) {
    // The opener runs as its own process and moves its whole output into
    // place at once; on a busy machine that may take a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // If the deadline passed without the file, the stream fails to open and the result is an empty
    // string, so the caller's comparison fails instead of the test hanging.
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

} // namespace

TEST_F(CommonDialogTest, HeadlessMessageBoxTellsStandardErrorAndAnswersItsDefault) {
    struct Case {
        UINT Style;
        std::vector<int> Buttons;
        int Default;
    };
    const Case cases[] = {
            {MB_OK, {IDOK}, IDOK},
            {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
            {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
            {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES}, // a default beyond the buttons is the first
            {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY},
            {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Style);
        CMessageBox box(nullptr, u"Continue without this file?", u"Zentu PDF Calvex 3.0", c.Style);
        ASSERT_EQ(box.GetButtonCount(), static_cast<int>(c.Buttons.size()));
        for (size_t i = 0; i < c.Buttons.size(); ++i) {
            EXPECT_EQ(box.GetButtonId(static_cast<int>(i)), c.Buttons[i]);
        }
        int answer = 0;
        // The answer leaves the lambda through the reference capture, because CaptureStandardError
        // returns the captured text.
        const std::string echoed = CaptureStandardError([&] { answer = box.DoModal(); });
        EXPECT_EQ(answer, c.Default);
        EXPECT_EQ(echoed, "Zentu PDF Calvex 3.0: Continue without this file?\n");
    }

    TeskSetAppTitle(u"Calvex title");
    // With an empty caption the box uses the application title set above, and the CR LF in the
    // text comes out as a single line feed.
    CMarkedBox marked(nullptr, u"Line one\r\nline two", u"", MB_OK | MB_ICONINFORMATION);
    // The mark starts out set and nobody changes it, so OnDestroyed must receive true.
    marked.SetCheckMark(u"&Don't show this message next time.", true);
    const std::string echoed = CaptureStandardError([&] { EXPECT_EQ(marked.DoModal(), IDOK); });
    EXPECT_EQ(echoed, "Calvex title: Line one\nline two\n");
    EXPECT_TRUE(marked.Destroyed);
    EXPECT_TRUE(marked.StoredMark);
    TeskSetAppTitle(u"");
}

TEST_F(CommonDialogTest, HelpTopicsAreSafePagesOfTheHelpFolder) {
    const std::filesystem::path folder = FreshFolder("TeskHelp");
    WriteFile(folder / "PDFCalvex2" / "index.html", "<html></html>");
    CHtmlHelp help;
    help.SetHelpFile(u"");
    // Without a help file even the empty topic, which otherwise means the start page, has no path.
    EXPECT_EQ(help.GetTopicPath(u""), "");
    // The .chm file itself is never created. Its name without the extension gives the folder that
    // holds the pages.
    const std::string file = (folder / "PDFCalvex2.chm").string();
    help.SetHelpFile(std::u16string(file.begin(), file.end()));
    const std::string root = (folder / "PDFCalvex2").string();
    struct Case {
        std::u16string Topic;
        std::string Page;
    };
    // An empty topic is the index page, a backslash becomes a slash, and .html is added unless the
    // topic has an extension such as .htm. Topics with a ".." step, a leading slash or an empty
    // step give an empty path, so no page outside the help folder can be named. Just index.html
    // was written, so a path is returned without a check that the page exists.
    const Case cases[] = {
            {u"", root + "/index.html"},
            {u"ConvertPDF/PDFconversion", root + "/ConvertPDF/PDFconversion.html"},
            {u"CreatePDF\\Merge", root + "/CreatePDF/Merge.html"},
            {u"CreatePDF/Append.htm", root + "/CreatePDF/Append.htm"},
            {u"../secret", ""},
            {u"CreatePDF/../../x", ""},
            {u"/etc/passwd", ""},
            {u"CreatePDF//Merge", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(help.GetTopicPath(c.Topic), c.Page) << std::string(c.Topic.begin(), c.Topic.end());
    }
}

TEST_F(CommonDialogTest, HelpPagesOpenThroughTheDocumentOpenerWithoutAShell) {
    const std::filesystem::path folder = FreshFolder("TeskHelpOpen");
    const std::filesystem::path page = folder / "Help" / "CreatePDF" / "Merge.html";
    WriteFile(page, "<html></html>");
    WriteFile(folder / "Help" / "index.html", "<html></html>");
    // A stand-in browser that writes the arguments it gets, one a line.
    const std::filesystem::path opener = folder / "opener.sh";
    const std::filesystem::path record = folder / "opened.txt";
    WriteFile(opener, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + record.string() + ".tmp'\nmv '" +
                              record.string() + ".tmp' '" + record.string() + "'\n");
    // A file written through a stream is not executable, and the opener is started as a program.
    chmod(opener.c_str(), 0755);
    SetDocumentOpener(opener.string());

    CHtmlHelp help;
    const std::string helpFolder = (folder / "Help").string();
    // Here the help file is given as the folder itself, without an extension, and the topic is
    // looked up directly below it.
    help.SetHelpFile(std::u16string(helpFolder.begin(), helpFolder.end()));
    ASSERT_TRUE(help.OpenTopic(nullptr, u"CreatePDF/Merge"));
    // Exactly one line means that the path arrived as one argument with nothing added to it.
    EXPECT_EQ(ReadWhenThere(record), page.string() + "\n");

    std::string echoed = CaptureStandardError([&] { EXPECT_FALSE(help.OpenTopic(nullptr, u"CreatePDF/Missing")); });
    EXPECT_NE(echoed.find("cannot be found"), std::string::npos) << echoed;

    SetDocumentOpener((folder / "no-such-opener").string());
    // The index page was written above, so the failure reported here comes from the opener and not
    // from a missing page.
    echoed = CaptureStandardError([&] { EXPECT_FALSE(help.OpenContents(nullptr)); });
    EXPECT_NE(echoed.find("could not be started"), std::string::npos) << echoed;
    SetDocumentOpener("xdg-open");
}

TEST_F(CommonDialogTest, FileDialogReturnsTheChosenFileAndType) {
    const std::filesystem::path folder = FreshFolder("TeskFiles");
    WriteFile(folder / "report.pdf", "%PDF-1.4");
    CFileDialogContext context;
    // A description that names its pattern already shows it once, as the type's own patterns.
    context.Formats = {{0, u"PDF documents (*.pdf)", u"*.pdf", u"pdf"}, {1, u"XPS documents", u"*.xps;*.oxps", u"xps"}};
    context.SelectedIndex = 0;
    const std::string start = folder.string();
    context.InitialFolder = std::u16string(start.begin(), start.end());

    const std::string chosen = (folder / "report.pdf").string();
    // The dialog reads its folder in the background: the user tries again until it takes the name.
    // The user types the name into the name box (selecting the file from code leaves the box alone
    // while it has the focus, and whether it has depends on which windows were up before).
    QTimer user;
    int attempts = 0;
    // DoModal blocks this function, so the user's part has to run from the event loop inside it.
    // That is why the timer is set up and started before the dialog is opened.
    QObject::connect(&user, &QTimer::timeout, [&] {
        QFileDialog* dialog = ShownFileDialog();
        // Ticks before the dialog appears are not counted, because the null test comes first.
        // After 100 tries, about three seconds at 30 ms each, the callback does nothing more.
        if (dialog == nullptr || ++attempts > 100) {
            return;
        }
        // The semicolon between two patterns of a type becomes a space, the form Qt expects in a
        // name filter.
        EXPECT_EQ(dialog->nameFilters(), QStringList({QStringLiteral("PDF documents (*.pdf)"),
                                                      QStringLiteral("XPS documents (*.xps *.oxps)")}));
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (nameBox == nullptr) {
            ADD_FAILURE() << "the file dialog has no name box";
            dialog->reject();
            return;
        }
        nameBox->setText(QString::fromStdString(chosen));
        // accept and done are protected in QFileDialog but public in QDialog. The cast makes them
        // callable, and since they are virtual the file dialog's own versions still run.
        static_cast<QDialog*>(dialog)->accept();
        // The first three tries leave the dialog to accept the name by itself; from the fourth on,
        // a dialog that is still open is closed as accepted.
        if (dialog->isVisible() && attempts > 3) {
            // Still reading the folder: the name is taken as it stands.
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        }
    });
    user.start(30);
    CFileDialog open(true, nullptr, 0x881004, &context, u"Open");
    ASSERT_EQ(open.DoModal(), IDOK);
    // The timer must stop here, or it would type the name into the next dialog and accept it
    // before that one is cancelled.
    user.stop();
    EXPECT_EQ(open.GetPathName(), std::u16string(chosen.begin(), chosen.end()));
    // The context gets the bare file name back, without its folder, and the second dialog is
    // opened with the same context.
    EXPECT_EQ(context.InitialName, u"report.pdf");

    QTimer cancelling;
    QObject::connect(&cancelling, &QTimer::timeout, [] {
        if (QFileDialog* dialog = ShownFileDialog()) {
            dialog->reject();
        }
    });
    cancelling.start(30);
    CFileDialog cancelled(false, nullptr, 0x888804, &context, u"Save");
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // Cancelling gives no paths, even though the context still carries the name chosen before.
    EXPECT_TRUE(cancelled.GetPathNames().empty());
}
