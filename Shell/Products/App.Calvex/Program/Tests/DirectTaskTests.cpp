// The direct task run as the launcher and the context menu start it (the
// files, then the switch): the program opens the quick-task window of the
// switch, and with "OK" runs its task at once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport/AppTestSupport.h"
#include "Printer/VirtualPrinter.h"
#include "Program/Tests/ProgramRun.h"
#include "TestPdfWriter.h"
#include "Win/CodePages.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class DirectTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(home.Path() + "/tools");
        fs::create_directories(home.Path() + "/tmp");
        fs::create_directories(home.Path() + "/runtime");
        fs::permissions(home.Path() + "/runtime", fs::perms::owner_all);
        // The shell's opener records what a finished task opened.
        Script("xdg-open", "#!/bin/sh\necho \"$1\" >> \"" + home.Path() + "/opened\"\n");
        Script("sendmail", "#!/bin/sh\ncat > \"" + home.Path() + "/sent.eml\"\n");
    }
    void Script(const std::string& name, const std::string& text) {
        const std::string path = home.Path() + "/tools/" + name;
        std::ofstream(path) << text;
        chmod(path.c_str(), 0700);
    }
    std::vector<std::string> Environment() const {
        const char* path = std::getenv("PATH");
        return {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + home.Path() + "/config",
                "XDG_DATA_HOME=" + home.Path() + "/data", "XDG_CACHE_HOME=" + home.Path() + "/cache",
                "TMPDIR=" + home.Path() + "/tmp", "XDG_RUNTIME_DIR=" + home.Path() + "/runtime",
                "CALVEX_SENDMAIL=" + home.Path() + "/tools/sendmail",
                // A message nothing takes is kept in the test's own documents folder.
                "XDG_DOCUMENTS_DIR=" + home.Path() + "/Documents",
                "PATH=" + home.Path() + "/tools:" + (path != nullptr ? path : "/usr/bin:/bin")};
    }
    std::string Text(const std::string& name, const std::string& text) const {
        std::ofstream(folder.Path() + "/" + name) << text;
        return name;
    }
    std::string PdfText(const std::string& path) const {
        return ProgramTest::RunProgram("/usr/bin/pdftotext", {path, "-"}).Output;
    }
    bool TemporaryFolderEmpty() const { return fs::is_empty(home.Path() + "/tmp"); }

    AppTest::CTempFolder folder;
    AppTest::CTempFolder home;
};

} // namespace

TEST_F(DirectTaskTest, CreateWithOkMakesThePdfBesideTheSourceAndEnds) {
    const std::string source = Text("minutes.txt", "Minutes of the meeting\n");
    const ProgramTest::CProgramResult run =
            ProgramTest::RunCalvex({source, "-C", "-OK"}, Environment(), {folder.Path(), {}});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const std::string output = folder.Path() + "/minutes.pdf";
    EXPECT_NE(PdfText(output).find("Minutes of the meeting"), std::string::npos);
    EXPECT_EQ(Read(home.Path() + "/opened"), output + "\n");
    EXPECT_TRUE(TemporaryFolderEmpty());
}

TEST_F(DirectTaskTest, EMailWithOkHandsTheMessageToTheDesktopMailProgram) {
    // The desktop's mail program asks for the recipient itself.
    Script("xdg-email", "#!/bin/sh\nfor a; do echo \"$a\"; done > \"" + home.Path() + "/composed\"\n");
    std::vector<std::string> environment = Environment();
    std::erase_if(environment, [](const std::string& each) { return each.rfind("CALVEX_SENDMAIL=", 0) == 0; });
    const std::string source = Text("offer.txt", "Our offer\n");
    const ProgramTest::CProgramResult run =
            ProgramTest::RunCalvex({source, "-E", "-OK"}, environment, {folder.Path(), {}});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const std::string composed = Read(home.Path() + "/composed");
    EXPECT_NE(composed.find("--subject\nEmailing 'offer.pdf'\n"), std::string::npos) << composed;
    EXPECT_NE(composed.find("--attach\n"), std::string::npos) << composed;
    EXPECT_FALSE(fs::exists(home.Path() + "/sent.eml"));
    EXPECT_TRUE(TemporaryFolderEmpty());
}

TEST_F(DirectTaskTest, AMessageForSendmailNeedsARecipientAndOneNothingTakesIsKept) {
    // The run with OK has nobody to type a recipient: sendmail is not asked,
    // the run says why and fails, and the message waits in the documents folder.
    const std::string source = Text("offer.txt", "Our offer\n");
    std::vector<std::string> environment = Environment();
    environment.push_back("EMAIL=clerk@example.org");
    const ProgramTest::CProgramResult run =
            ProgramTest::RunCalvex({source, "-E", "-OK"}, environment, {folder.Path(), {}});
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_FALSE(fs::exists(home.Path() + "/sent.eml"));
    EXPECT_NE(run.Errors.find("The message has no recipient"), std::string::npos) << run.Errors;
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(home.Path() + "/Documents")) {
        kept.push_back(entry.path().string());
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(fs::path(kept[0]).extension(), ".eml");
    EXPECT_NE(run.Errors.find(kept[0]), std::string::npos) << run.Errors;
    // Read as a mail program reads it.
    const std::string reader = home.Path() + "/read.py";
    std::ofstream(reader)
            << "import email, email.policy, sys\n"
               "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
               "print(m['From']); print(bool(m['Date'] and m['Date'].datetime)); print(m['To'])\n"
               "print(m.get_body(('plain',)).get_content().strip().splitlines()[0] != '')\n"
               "a = [p for p in m.iter_attachments()]\n"
               "print(a[0].get_filename(), a[0].get_content()[:5])\n";
    const std::string parsed = ProgramTest::RunProgram("/usr/bin/python3", {reader, kept[0]}).Output;
    EXPECT_EQ(parsed, "clerk@example.org\nTrue\nNone\nTrue\noffer.pdf b'%PDF-'\n");
}

TEST_F(DirectTaskTest, MergeWithOkJoinsTheFilesInTheirOrder) {
    std::vector<EngineTesting::CTestPage> pages(1);
    pages[0].width = 595;
    pages[0].height = 842;
    pages[0].text = "Cover page";
    EngineTesting::WritePdf(folder.Path() + "/cover.pdf", pages);
    Text("notes.txt", "Closing notes\n");
    const std::string target = folder.Path() + "/Document.pdf";
    // Started with its OK, the Merge window ends the run after its merge.
    const ProgramTest::CProgramResult run =
            ProgramTest::RunCalvex({"notes.txt", "cover.pdf", "-M", "-OK"}, Environment(), {folder.Path(), {}});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(Read(home.Path() + "/opened"), target + "\n") << run.Errors;
    const std::string text = PdfText(target);
    const size_t notes = text.find("Closing notes");
    const size_t cover = text.find("Cover page");
    ASSERT_NE(notes, std::string::npos) << text;
    ASSERT_NE(cover, std::string::npos) << text;
    EXPECT_LT(notes, cover);
}

TEST_F(DirectTaskTest, ARunThatNeedsAWindowEndsAtOnceWithoutADisplay) {
    Text("notes.txt", "Closing notes\n");
    std::vector<EngineTesting::CTestPage> pages(1);
    pages[0].width = 595;
    pages[0].height = 842;
    pages[0].text = "Cover page";
    EngineTesting::WritePdf(folder.Path() + "/cover.pdf", pages);
    struct CCase {
        std::vector<std::string> arguments;
        std::string advice;
    };
    const CCase cases[] = {{{"cover.pdf"}, "two or more PDF files"},
                           {{}, "two or more PDF files"},
                           {{"notes.txt", "-C"}, "-OK"},
                           {{"notes.txt", "cover.pdf", "-M"}, "-OK"}};
    std::vector<std::string> environment = Environment();
    environment.erase(environment.begin()); // the platform is not chosen by the caller
    for (const char* none : {"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="}) {
        environment.emplace_back(none);
    }
    for (const CCase& item : cases) {
        const ProgramTest::CProgramResult run =
                ProgramTest::RunCalvex(item.arguments, environment, {folder.Path(), {}});
        EXPECT_EQ(run.ExitCode, 2) << item.arguments.size() << run.Errors;
        EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1) << run.Errors;
        EXPECT_NE(run.Errors.find(item.advice), std::string::npos) << run.Errors;
    }
    EXPECT_FALSE(fs::exists(folder.Path() + "/Document.pdf"));
}

// A letter the user wrote with LibreOffice, made once for the tests that need it.
const std::string& LetterDocument() {
    static const std::string path = [] {
        static AppTest::CTempFolder sources;
        const std::string text = sources.Path() + "/letter.txt";
        std::ofstream(text) << "Quarterly letter to the shareholders\nProfits rose.\n";
        const std::string document = sources.Path() + "/letter.docx";
        std::u16string error;
        EXPECT_EQ(Printer::ConvertDocument(Win::Utf8ToUtf16(text), "docx:MS Word 2007 XML", Win::Utf8ToUtf16(document),
                                           error),
                  S_OK)
                << Win::Utf16ToUtf8(error);
        return document;
    }();
    return path;
}

TEST_F(DirectTaskTest, CreateWithOkPrintsAnOfficeDocumentInsideItsProgramThroughTheAddin) {
    fs::copy_file(LetterDocument(), folder.Path() + "/letter.docx");
    // The product as its installation leaves it, in a registry of its own:
    // the office add-in is listed for the office programs.
    std::vector<std::string> environment = Environment();
    environment.push_back("CALVEX_REGISTRY_DIR=" + home.Path() + "/registry");
    fs::create_directories(home.Path() + "/registry");
    ASSERT_EQ(ProgramTest::RunCalvex({"-Install"}, environment).ExitCode, 0);

    const ProgramTest::CProgramResult run =
            ProgramTest::RunCalvex({"letter.docx", "-C", "-OK"}, environment, {folder.Path(), {}});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const std::string output = folder.Path() + "/letter.pdf";
    const std::string text = PdfText(output);
    EXPECT_NE(text.find("Quarterly letter to the shareholders"), std::string::npos) << text;
    EXPECT_NE(text.find("Profits rose."), std::string::npos) << text;
    EXPECT_EQ(Read(home.Path() + "/opened"), output + "\n");
    EXPECT_TRUE(TemporaryFolderEmpty());
}

TEST_F(DirectTaskTest, WithoutTheInstalledAddinAnOfficeDocumentFailsWithItsReasonAndTheRunEnds) {
    fs::copy_file(LetterDocument(), folder.Path() + "/letter.docx");
    std::vector<std::string> environment = Environment();
    environment.push_back("CALVEX_REGISTRY_DIR=" + home.Path() + "/registry");
    fs::create_directories(home.Path() + "/registry");
    const ProgramTest::CProgramResult run =
            ProgramTest::RunCalvex({"letter.docx", "-C", "-OK"}, environment, {folder.Path(), {}});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Errors.find("Cannot find the add-on."), std::string::npos) << run.Errors;
    EXPECT_FALSE(fs::exists(folder.Path() + "/letter.pdf"));
    EXPECT_TRUE(fs::exists(folder.Path() + "/letter.docx"));
}
