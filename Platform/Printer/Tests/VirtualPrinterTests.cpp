/*
 * Runs whole print jobs through the virtual PDF printer and checks the events it sends, the PDF it
 * saves and the reason it gives for a failure. The fixture sets up a printer that writes to
 * out.pdf in a test folder and a recorder that collects its events; a test then changes options,
 * applies them, prints a source file and delivers events until the job completes. Options must be
 * applied before a job can find the printer by name, and a printer serves one job, so tests with
 * several jobs set up a new printer for each. Page tests add a loopback HTTP server that counts
 * requests, and picture tests compare sizes and encodings in the saved PDF.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Com/BStr.h"
#include "Com/HResults.h"
#include "FileSizeLimit.h"
#include "PdfTestFiles.h"
#include "Printer/VirtualPrinter.h"
#include "TestFolder.h"
#include "ScopedEnvironment.h"
#include "Win/ChildProcess.h"
#include "Win/CodePages.h"
#include "Win/Registry.h"

using namespace PdfTestFiles;

namespace {

std::u16string U(const std::string& text) { return Win::Utf8ToUtf16(text); }

// Records the events; answers Spooled with the given result.
class CRecorder : public Printer::IPrinterEvents {
public:
    // Keeps every event in order, and from two of them a detail: the last argument of Completed is
    // the job's code, and the first of Failed is its message. The argument checks come first so
    // that an event with fewer arguments is still recorded rather than read out of bounds.
    HRESULT Invoke(DISPID event, const std::vector<Com::CVariant>& arguments) override {
        events.push_back(event);
        if (event == Printer::EventCompleted && arguments.size() >= 2) {
            completedCode = arguments.back().ulVal;
        }
        if (event == Printer::EventFailed && !arguments.empty() && arguments[0].vt == VT_BSTR) {
            failedText = Win::Utf16ToUtf8(arguments[0].bstrVal);
        }
        // The answer to Spooled decides whether the job goes on; E_ABORT there abandons it before
        // anything is saved.
        return event == Printer::EventSpooled ? spooledAnswer : S_OK;
    }
    std::vector<DISPID> events;
    // Starts at a value other than 0, so a test that expects the code 0 of a saved job cannot pass
    // unless Completed really brought it.
    ULONG completedCode = 99;
    std::string failedText;
    HRESULT spooledAnswer = S_OK;
};

// The variant holds an allocated string, which is freed here once the option is set. The Boolean
// and integer variants below hold their value directly and need no clearing.
void SetText(Printer::IVirtualPrinter& printer, const char16_t* name, const std::u16string& value) {
    VARIANT text = Com::MakeVariantBStr(value);
    EXPECT_EQ(printer.SetOption(name, text), S_OK) << Win::Utf16ToUtf8(name);
    VariantClear(&text);
}
void SetBool(Printer::IVirtualPrinter& printer, const char16_t* name, bool value) {
    EXPECT_EQ(printer.SetOption(name, Com::MakeVariantBool(value)), S_OK);
}
void SetI4(Printer::IVirtualPrinter& printer, const char16_t* name, LONG value) {
    EXPECT_EQ(printer.SetOption(name, Com::MakeVariantI4(value)), S_OK);
}

// Gives each test a folder, a printer and a recorder. The printer is ready except for
// ApplyOptions, which each test calls itself after its own option changes.
class VirtualPrinter : public ::testing::Test {
protected:
    // Subscribes the recorder before any job can start, so that no event is missed, and resets the
    // options before setting its own, since a reset afterwards would undo them. PrinterPictures
    // calls this again for each further job.
    void SetUp() override {
        std::shared_ptr<Printer::IPrinterControl> control;
        ASSERT_EQ(Printer::CreatePrinterControl(Printer::ControlProgId, control), S_OK);
        ASSERT_EQ(control->Printer(u"", Printer::PdfPrinterName, u"", u"", printer), S_OK);
        DWORD cookie = 0;
        ASSERT_EQ(printer->Advise(&recorder, &cookie), S_OK);
        printer->ResetOptions();
        SetBool(*printer, u"DocInfo.Enabled", true);
        SetText(*printer, u"DocInfo.Creator", u"Test Creator");
        SetText(*printer, u"Save.File", U(folder / "out.pdf"));
        // Tests that print several times into the same folder rely on this: each job replaces the
        // out.pdf of the one before.
        SetText(*printer, u"Save.WhenExists", u"Overwrite");
    }
    // The search path and the time limit are set through free functions and not on the printer, so
    // a new printer would not undo them. They are put back here, or a test with a fake tool would
    // affect the ones after it.
    void TearDown() override {
        Printer::SetToolSearchPath("");
        Printer::SetToolTimeLimit(0);
    }
    // Delivers events until the job completed (or a generous limit passed).
    void WaitForJob() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (std::chrono::steady_clock::now() < limit) {
            printer->DeliverEvents();
            if (!recorder.events.empty() && recorder.events.back() == Printer::EventCompleted) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "the job did not complete";
    }
    std::string WriteText(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is handed to the printer.
        std::ofstream(folder / name) << text;
        return folder / name;
    }
    CTestFolder folder;
    std::shared_ptr<Printer::IVirtualPrinter> printer;
    CRecorder recorder;
};

// The events of a job that succeeds, in their order. Comparing the whole list also shows that no
// Failed event came in between.
const std::vector<DISPID> savedJob = {Printer::EventStart, Printer::EventSpooled, Printer::EventSaved,
                                      Printer::EventCompleted};

} // namespace

TEST_F(VirtualPrinter, ATextFileBecomesAPdfWithItsTextAndTheEventsInOrder) {
    const std::string source =
            WriteText("notes.txt", "First line of the notes\n\tindented caf\xC3\xA9\n\fSecond page\n");
    ASSERT_EQ(printer->ApplyOptions(0), S_OK);
    ASSERT_EQ(Printer::PrintTo(U(source), Printer::PdfPrinterName), S_OK);
    WaitForJob();
    EXPECT_EQ(recorder.events, savedJob);
    EXPECT_EQ(recorder.completedCode, 0u);
    const std::string out = folder / "out.pdf";
    EXPECT_TRUE(PassesCheck(out));
    const std::string text = TextOf(out);
    EXPECT_NE(text.find("First line of the notes"), std::string::npos) << text;
    EXPECT_NE(text.find("caf\xC3\xA9"), std::string::npos) << text;
    // The form feed begins the second page, and the newline at the end of the text does not begin
    // a third.
    EXPECT_EQ(InfoField(out, "Pages"), "2");
    // Plain text carries no title of its own, so the file's name without its folder is used.
    EXPECT_EQ(InfoField(out, "Title"), "notes.txt");
    EXPECT_FALSE(InfoField(out, "Author").empty());
    EXPECT_EQ(InfoField(out, "Creator"), "Test Creator");
    // A printer serves one job.
    EXPECT_EQ(Printer::PrintDocument(printer.get(), U(source)), E_UNEXPECTED);
}

// The job goes straight to the printer object here instead of finding it by name. The result is
// then opened with each password in turn: the user password to list the restrictions, the owner
// password to read the text.
TEST_F(VirtualPrinter, SecurityOptionsGiveBothPasswordsAndTheRestrictions) {
    const std::string source = WriteText("a.txt", "Secret text");
    SetBool(*printer, u"Security.Enabled", true);
    SetBool(*printer, u"Security.HasUserPassword", true);
    SetText(*printer, u"Security.UserPassword", u"user \u00FC");
    SetBool(*printer, u"Security.HasOwnerPassword", true);
    SetText(*printer, u"Security.OwnerPassword", u"owner");
    SetI4(*printer, u"Security.Perms128.Printing", 0);
    SetBool(*printer, u"Security.Perms128.AllowCopying", false);
    SetI4(*printer, u"Security.Perms128.Changes", 0);
    ASSERT_EQ(printer->ApplyOptions(0), S_OK);
    ASSERT_EQ(Printer::PrintDocument(printer.get(), U(source)), S_OK);
    WaitForJob();
    ASSERT_EQ(recorder.events, savedJob) << recorder.failedText;
    const std::string out = folder / "out.pdf";
    EXPECT_TRUE(RequiresPassword(out));
    // The option took the password as UTF-16 and the check passes it as UTF-8, so the ü also shows
    // that the password keeps its meaning between the two forms.
    const std::string shown = ShowEncryption(out, "user \xC3\xBC");
    EXPECT_NE(shown.find("print low resolution: not allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("extract for any purpose: not allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("modify other: not allowed"), std::string::npos) << shown;
    EXPECT_NE(TextOf(out, "owner").find("Secret text"), std::string::npos);
}

TEST_F(VirtualPrinter, AppendPutsTheNewPagesAfterTheExistingOnes) {
    // The existing file lies where the job will save, and Append replaces the Overwrite that SetUp
    // chose.
    WritePdf(folder / "out.pdf", {"Existing first page"});
    const std::string source = WriteText("b.txt", "Appended page");
    SetText(*printer, u"Save.WhenExists", u"Append");
    ASSERT_EQ(printer->ApplyOptions(0), S_OK);
    ASSERT_EQ(Printer::PrintTo(U(source), Printer::PdfPrinterName), S_OK);
    WaitForJob();
    ASSERT_EQ(recorder.events, savedJob) << recorder.failedText;
    const std::string text = TextOf(folder / "out.pdf");
    EXPECT_EQ(InfoField(folder / "out.pdf", "Pages"), "2");
    EXPECT_LT(text.find("Existing first page"), text.find("Appended page"));
}

TEST_F(VirtualPrinter, AnAppendOntoAFullDiskFailsAndKeepsTheExistingFile) {
    // The existing hundred pages are far bigger than the new page's spool
    // file; a file-size limit at half their size lets the spool file be
    // written and refuses the joined file, as a disk with no room left does.
    std::vector<std::string> pages;
    for (int i = 0; i < 100; i++) {
        pages.push_back("Existing page " + std::to_string(i));
    }
    WritePdf(folder / "out.pdf", pages);
    // The text is compared before and after the failed job, which shows that the existing file was
    // not cut short or replaced by a partial one.
    const std::string before = TextOf(folder / "out.pdf");
    const std::string source = WriteText("b.txt", "Appended page");
    SetText(*printer, u"Save.WhenExists", u"Append");
    ASSERT_EQ(printer->ApplyOptions(0), S_OK);
    {
        // The block keeps the limit to the job itself; the existing PDF and the source are written
        // before it, and the checks run after it.
        const CFileSizeLimit limit(static_cast<rlim_t>(std::filesystem::file_size(folder / "out.pdf") / 2));
        ASSERT_EQ(Printer::PrintTo(U(source), Printer::PdfPrinterName), S_OK);
        WaitForJob();
    }
    // A failure to write the destination has its own code, apart from JF_ConversionFailed, which
    // the tests below expect when the spool file cannot be made.
    EXPECT_EQ(recorder.completedCode, static_cast<ULONG>(Printer::JF_WriteFailed));
    EXPECT_EQ(recorder.failedText, "The file " + folder / "out.pdf" + " cannot be written: File too large.");
    EXPECT_EQ(TextOf(folder / "out.pdf"), before);
    // Two entries mean that the failed append left no temporary file beside the PDF.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2); // out.pdf and b.txt
}

TEST_F(VirtualPrinter, CharactersThatAreNoneAreShownAsSuchAndTheTextGoesOnToItsEnd) {
    std::string letter;
    for (int i = 0; i < 200; i++) {
        letter += "Line " + std::to_string(i) +
                  (i == 100   ? " \xED\xA0\x80"
                   : i == 150 ? " \xF4\x90\x80\x80"
                              : "") +
                  " caf\xC3\xA9\n";
    }
    const std::string source = WriteText("letter.txt", letter);
    ASSERT_EQ(printer->ApplyOptions(0), S_OK);
    ASSERT_EQ(Printer::PrintTo(U(source), Printer::PdfPrinterName), S_OK);
    WaitForJob();
    ASSERT_EQ(recorder.events, savedJob) << recorder.failedText;
    const std::string text = TextOf(folder / "out.pdf");
    // EF BF BD is U+FFFD in UTF-8. The three or four bad bytes become one such sign, and the é
    // after it is still read properly.
    EXPECT_NE(text.find("Line 100 \xEF\xBF\xBD caf\xC3\xA9"), std::string::npos) << text;
    EXPECT_NE(text.find("Line 150 \xEF\xBF\xBD caf\xC3\xA9"), std::string::npos) << text;
    // The last line proves that the text did not end at the first bad sequence.
    EXPECT_NE(text.find("Line 199 caf\xC3\xA9"), std::string::npos) << text;
}

TEST_F(VirtualPrinter, AJobOfMorePagesThanItsLimitStopsWithAMessage) {
    // Each form feed ends a page, so these 1,048,576 characters ask for about a hundred times the
    // limit while the file stays at 1 MiB.
    const std::string source = WriteText("feeds.txt", std::string(1 << 20, '\f'));
    ASSERT_EQ(printer->ApplyOptions(0), S_OK);
    ASSERT_EQ(Printer::PrintTo(U(source), Printer::PdfPrinterName), S_OK);
    WaitForJob();
    EXPECT_EQ(recorder.completedCode, static_cast<ULONG>(Printer::JF_ConversionFailed));
    EXPECT_EQ(recorder.failedText,
              "The text file " + source + " has more than 10000 pages; a print job takes at most that many.");
    // A text that is too long leaves no PDF at all, not one with its first 10,000 pages.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.pdf"));
}

TEST_F(VirtualPrinter, ASpoolFileOntoAFullDiskFailsTheJobWithItsReason) {
    const std::string source = WriteText("d.txt", "Some text");
    ASSERT_EQ(printer->ApplyOptions(0), S_OK);
    {
        // A thousand bytes are too few for even a one-page PDF, so the job already fails at its
        // spool file, before it gets to the destination. The source is written before the limit
        // applies.
        const CFileSizeLimit limit(1000);
        ASSERT_EQ(Printer::PrintTo(U(source), Printer::PdfPrinterName), S_OK);
        WaitForJob();
    }
    EXPECT_EQ(recorder.completedCode, static_cast<ULONG>(Printer::JF_ConversionFailed));
    // Searching backwards from position 0 can match at the very start alone, so this tests that
    // the message begins with the text. The spool file's full path is left out of the check
    // because the test does not know it.
    EXPECT_EQ(recorder.failedText.rfind("The text file " + source + " cannot be printed: ", 0), 0u)
            << recorder.failedText;
    EXPECT_NE(recorder.failedText.find("spool.pdf cannot be written: File too large."), std::string::npos)
            << recorder.failedText;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.pdf"));
}

TEST_F(VirtualPrinter, AnAbandonedJobWritesNothing) {
    const std::string source = WriteText("c.txt", "Never written");
    // The recorder refuses at Spooled, when the pages are ready but not yet saved. The job must
    // then complete without Saved and also without Failed, since stopping on request is not an
    // error.
    recorder.spooledAnswer = E_ABORT;
    ASSERT_EQ(printer->ApplyOptions(0), S_OK);
    ASSERT_EQ(Printer::PrintTo(U(source), Printer::PdfPrinterName), S_OK);
    WaitForJob();
    EXPECT_EQ(recorder.events,
              (std::vector<DISPID>{Printer::EventStart, Printer::EventSpooled, Printer::EventCompleted}));
    EXPECT_EQ(recorder.completedCode, static_cast<ULONG>(Printer::JF_Abandoned));
    struct stat status {};
    EXPECT_NE(stat((folder / "out.pdf").c_str(), &status), 0);
}

TEST_F(VirtualPrinter, AMissingToolIsNamed) {
    // The folder is not created, so no tool can be found in it. A rich text file needs a
    // converter, and the job fails before Spooled.
    Printer::SetToolSearchPath(folder / "no-tools");
    const std::string source = WriteText("d.rtf", "{\\rtf1 Hello}");
    ASSERT_EQ(printer->ApplyOptions(0), S_OK);
    ASSERT_EQ(Printer::PrintTo(U(source), Printer::PdfPrinterName), S_OK);
    WaitForJob();
    EXPECT_EQ(recorder.events,
              (std::vector<DISPID>{Printer::EventStart, Printer::EventFailed, Printer::EventCompleted}));
    EXPECT_EQ(recorder.completedCode, static_cast<ULONG>(Printer::JF_ToolMissing));
    EXPECT_NE(recorder.failedText.find("LibreOffice"), std::string::npos) << recorder.failedText;
}

TEST_F(VirtualPrinter, AToolThatNeverAnswersEndsAtTheTimeLimit) {
    mkdir((folder / "tools").c_str(), 0700);
    {
        // The inner block closes the script, so that its text is written out and it is no longer
        // open for writing when the printer runs it.
        std::ofstream script(folder / "tools/soffice");
        // With exec the sleep takes over the shell's process. Ending the tool then ends the sleep
        // too, and no child of the shell is left to run out its 60 seconds.
        script << "#!/bin/sh\nexec sleep 60\n";
    }
    chmod((folder / "tools/soffice").c_str(), 0700);
    Printer::SetToolSearchPath(folder / "tools");
    // One second against the script's sixty: the job can complete with JF_TimeLimit only by ending
    // the tool early. The fake tool does not look at the document, so its content does not matter.
    Printer::SetToolTimeLimit(1);
    const std::string source = WriteText("e.docx", "not really a document");
    ASSERT_EQ(printer->ApplyOptions(0), S_OK);
    ASSERT_EQ(Printer::PrintTo(U(source), Printer::PdfPrinterName), S_OK);
    WaitForJob();
    EXPECT_EQ(recorder.completedCode, static_cast<ULONG>(Printer::JF_TimeLimit));
    EXPECT_NE(recorder.failedText.find("1 seconds"), std::string::npos) << recorder.failedText;
}

TEST_F(VirtualPrinter, OptionsNamesTypesPrintersAndTheDefaultPrinter) {
    EXPECT_EQ(printer->SetOption(u"No.Such.Option", Com::MakeVariantBool(true)), E_INVALIDARG);
    // A known option with a value of the wrong type is refused with the same code as an unknown
    // name. Setters must therefore use the exact variant type an option expects.
    EXPECT_EQ(printer->SetOption(u"Save.RunApp", Com::MakeVariantI4(1)), E_INVALIDARG);
    std::shared_ptr<Printer::IPrinterControl> control;
    EXPECT_EQ(Printer::CreatePrinterControl(u"Other.Control", control), REGDB_E_CLASSNOTREG);
    ASSERT_EQ(Printer::CreatePrinterControl(Printer::ControlProgId, control), S_OK);
    std::shared_ptr<Printer::IVirtualPrinter> other;
    EXPECT_EQ(control->Printer(u"", u"Other printer", u"", u"", other),
              HRESULT_FROM_WIN32(Printer::ERROR_INVALID_PRINTER_NAME));
    // Not applied yet: a job by name finds no printer that could take it.
    EXPECT_EQ(Printer::PrintTo(u"x.txt", Printer::PdfPrinterName),
              HRESULT_FROM_WIN32(Printer::ERROR_INVALID_PRINTER_NAME));

    const std::u16string before = Printer::GetDefaultPrinterName();
    EXPECT_EQ(printer->SetAsDefaultPrinter(), S_OK);
    EXPECT_EQ(Printer::GetDefaultPrinterName(), Printer::PdfPrinterName);
    EXPECT_EQ(printer->RestoreDefaultPrinter(), S_OK);
    EXPECT_EQ(Printer::GetDefaultPrinterName(), before);
    // The first restore used up the remembered printer, so a second one has nothing to put back
    // and says so with S_FALSE, which is still a success code.
    EXPECT_EQ(printer->RestoreDefaultPrinter(), S_FALSE);
}

TEST_F(VirtualPrinter, ABrowserJobPrintsOnTheDefaultPrinter) {
    const std::string text = WriteText("page.txt", "Printed by the browser");
    ASSERT_EQ(printer->ApplyOptions(0), S_OK);
    ASSERT_EQ(printer->SetAsDefaultPrinter(), S_OK);
    ASSERT_EQ(Printer::PrintOnDefaultPrinter(U(text)), S_OK);
    WaitForJob();
    EXPECT_EQ(recorder.events, savedJob);
    EXPECT_NE(TextOf(folder / "out.pdf").find("Printed by the browser"), std::string::npos);
    // TearDown does not restore the default printer, so the test that changed it does.
    printer->RestoreDefaultPrinter();
}

TEST_F(VirtualPrinter, ARichTextDocumentIsConvertedWithItsTitleAndAuthor) {
    // The title and the author stand in the document's info group and not in its text, so finding
    // them in the PDF shows that the conversion carries them over.
    const std::string source =
            WriteText("letter.rtf", "{\\rtf1\\ansi{\\info{\\title Spring letter}{\\author Ann Writer}}"
                                    "\\f0 Dear reader, this letter was printed.\\par}");
    ASSERT_EQ(printer->ApplyOptions(0), S_OK);
    ASSERT_EQ(Printer::PrintTo(U(source), Printer::PdfPrinterName), S_OK);
    WaitForJob();
    ASSERT_EQ(recorder.events, savedJob) << recorder.failedText;
    const std::string out = folder / "out.pdf";
    EXPECT_NE(TextOf(out).find("this letter was printed"), std::string::npos);
    EXPECT_EQ(InfoField(out, "Title"), "Spring letter");
    EXPECT_EQ(InfoField(out, "Author"), "Ann Writer");
}

TEST_F(VirtualPrinter, AWebPageIsPrintedWithItsTitle) {
    const std::string source =
            WriteText("page.html", "<html><head><title>Price list</title></head>"
                                   "<body><h1>Prices</h1><p>Apples cost two coins.</p></body></html>");
    // The page names a title but no author, so the title comes from the page and the author from
    // the option.
    SetText(*printer, u"DocInfo.Author", u"Web Author");
    ASSERT_EQ(printer->ApplyOptions(0), S_OK);
    ASSERT_EQ(Printer::PrintTo(U(source), Printer::PdfPrinterName), S_OK);
    WaitForJob();
    ASSERT_EQ(recorder.events, savedJob) << recorder.failedText;
    const std::string out = folder / "out.pdf";
    EXPECT_NE(TextOf(out).find("Apples cost two coins."), std::string::npos);
    EXPECT_EQ(InfoField(out, "Title"), "Price list");
    EXPECT_EQ(InfoField(out, "Author"), "Web Author");
}

TEST_F(VirtualPrinter, AWebPagePrintedAsRootIsNotHandedToTheBrowser) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only a process run as root leaves the browser out";
    }
    // A browser that does what Chromium does when root starts it with its sandbox.
    mkdir((folder / "tools").c_str(), 0700);
    {
        std::ofstream script(folder / "tools/chromium");
        script << "#!/bin/sh\necho 'Running as root without --no-sandbox is not supported.' >&2\nexit 1\n";
    }
    chmod((folder / "tools/chromium").c_str(), 0700);
    const char* path = std::getenv("PATH");
    // The fake browser's folder comes first and would win over a real Chromium; the rest of PATH
    // stays so that the other tools are still found. The fallback to an empty string is needed
    // because getenv returns null for an unset variable, which must not be added to a std::string.
    Printer::SetToolSearchPath(std::string(folder / "tools") + ":" + (path != nullptr ? path : ""));
    const std::string source = WriteText("page.html", "<html><head><title>Price list</title></head>"
                                                      "<body><p>Apples cost two coins.</p></body></html>");
    ASSERT_EQ(printer->ApplyOptions(0), S_OK);
    ASSERT_EQ(Printer::PrintTo(U(source), Printer::PdfPrinterName), S_OK);
    WaitForJob();
    ASSERT_EQ(recorder.events, savedJob) << recorder.failedText;
    EXPECT_NE(TextOf(folder / "out.pdf").find("Apples cost two coins."), std::string::npos);
}

namespace {

// An HTTP server on the loopback device that answers every request with the
// same picture and counts the requests it was sent.
class CPictureServer {
public:
    // The address leaves its port at 0, so the system picks a free one and getsockname reads it
    // back for Url. The thread starts last because Serve uses the listener from its first step. If
    // a step fails, the port stays 0.
    explicit CPictureServer(std::string picture) : picture(std::move(picture)) {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && listen(listener, 8) == 0 &&
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
        serving = std::thread([this] { Serve(); });
    }
    // The order matters: the flag ends the loop, join waits until the thread is out of it, and
    // only then is the listener closed. Closed sooner, its number could be reused while the thread
    // still polls it.
    ~CPictureServer() {
        stopping = true;
        serving.join();
        close(listener);
    }
    // The thread holds this object's address and the destructor closes the listener, so a copy
    // would close it a second time.
    CPictureServer(const CPictureServer&) = delete;
    CPictureServer& operator=(const CPictureServer&) = delete;

    std::string Url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port) + "/" + name; }
    int Requests() const { return requests.load(); }

private:
    void Serve() {
        while (!stopping.load()) {
            pollfd waiting{listener, POLLIN, 0};
            // The wait ends after 50 ms even when nobody connects, so that the loop looks at the
            // flag again and the destructor is not held up.
            if (poll(&waiting, 1, 50) <= 0) {
                continue;
            }
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            // A connection counts as soon as it is accepted, even if no request follows. A count
            // of 0 therefore means that nothing connected at all.
            ++requests;
            char request[4096];
            pollfd reading{client, POLLIN, 0};
            // A client that connects but sends nothing holds the server for a second at most; it
            // then gets its answer anyway.
            if (poll(&reading, 1, 1000) > 0) {
                [[maybe_unused]] const ssize_t got = read(client, request, sizeof(request));
            }
            // The path is ignored, so even a request for a style sheet gets the picture.
            const std::string answer =
                    "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(picture.size()) +
                    "\r\n\r\n" + picture;
            [[maybe_unused]] const ssize_t sent = write(client, answer.data(), answer.size());
            close(client);
        }
    }

    std::string picture;
    int listener = -1;
    int port = 0;
    // The serving thread writes the count while the test's thread reads it, and the flag goes the
    // other way, so both are atomic.
    std::atomic<int> requests{0};
    std::atomic<bool> stopping{false};
    std::thread serving;
};

// The number of pictures in the PDF file, as pdfimages lists them.
int PictureCount(const std::string& pdf) {
    // The path stands in single quotes for the shell, so it must not contain one itself.
    FILE* list = popen(("pdfimages -list '" + pdf + "' 2>/dev/null").c_str(), "r");
    if (list == nullptr) {
        return -1;
    }
    int lines = 0;
    for (int c = 0; (c = fgetc(list)) != EOF;) {
        lines += c == '\n' ? 1 : 0;
    }
    // A failed or absent pdfimages gives -1 and not 0, so it cannot pass for a file without
    // pictures. Three lines of output make one picture.
    return pclose(list) == 0 ? lines - 2 : -1; // less the two heading lines
}

std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

} // namespace

// A web page prints offline: its remote pictures are never asked for, a
// picture from outside its folder stays out, one from a folder below it is printed.
TEST_F(VirtualPrinter, AWebPagePrintsOnlyItsOwnLocalPictures) {
    CTestFolder elsewhere;
    std::filesystem::create_directories(folder / "pictures");
    WritePngPicture(folder / "pictures/inside.png", 40, 30);
    WritePngPicture(elsewhere / "outside.png", 50, 20);
    CPictureServer server(FileText(folder / "pictures/inside.png"));
    // The page asks for one picture below its folder and one outside it, and for three things from
    // the server, each in a different way: a style sheet link, an img and a CSS background. Only
    // the first may be printed.
    const std::string source = WriteText(
            "page.html", "<html><head><title>Offline</title><link rel='stylesheet' href='" + server.Url("s.css") +
                                 "'></head><body><p>Offline page</p><img src='pictures/inside.png'>"
                                 "<img src='" +
                                 Win::FileUrl(elsewhere / "outside.png") +
                                 "'>"
                                 "<img src='" +
                                 server.Url("bug.png") +
                                 "'>"
                                 "<div style=\"background: url('" +
                                 server.Url("b.png") + "')\">Text</div></body></html>");
    ASSERT_EQ(printer->ApplyOptions(0), S_OK);
    ASSERT_EQ(Printer::PrintTo(U(source), Printer::PdfPrinterName), S_OK);
    WaitForJob();
    ASSERT_EQ(recorder.events, savedJob) << recorder.failedText;
    const std::string out = folder / "out.pdf";
    EXPECT_NE(TextOf(out).find("Offline page"), std::string::npos);
    EXPECT_EQ(server.Requests(), 0);
    EXPECT_EQ(PictureCount(out), 1);
}

// The printer's setting lets a page load its remote pictures.
TEST_F(VirtualPrinter, TheSettingLetsAWebPageLoadRemotePictures) {
    CTestFolder registry;
    const CScopedEnvironment hives("CALVEX_REGISTRY_DIR", registry.Path());
    // The reset comes after the variable names the new folder and before the first key is opened,
    // so that the setting is written to this test's own registry.
    Win::ResetRegistryForTests();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Zentu\\PDFCalvex\\3.00\\Print", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD on = 1;
    ASSERT_EQ(
            RegSetValueExW(key, u"AllowRemoteResources", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof(on)),
            ERROR_SUCCESS);
    RegCloseKey(key);
    WritePngPicture(folder / "remote.png", 40, 30);
    CPictureServer server(FileText(folder / "remote.png"));
    const std::string source = WriteText("page.html", "<html><body><p>Remote page</p><img src='" + server.Url("a.png") +
                                                              "'></body></html>");
    ASSERT_EQ(printer->ApplyOptions(0), S_OK);
    ASSERT_EQ(Printer::PrintTo(U(source), Printer::PdfPrinterName), S_OK);
    WaitForJob();
    // The second reset comes before the assertions, because a failed ASSERT leaves the test at
    // once and would skip it.
    Win::ResetRegistryForTests();
    ASSERT_EQ(recorder.events, savedJob) << recorder.failedText;
    // How often the page asks for the picture is left open; that it asks at all is what the
    // setting changes.
    EXPECT_GT(server.Requests(), 0);
    EXPECT_EQ(PictureCount(folder / "out.pdf"), 1);
}

namespace {

// The picture options take VT_INT, whereas SetI4 passes VT_I4. The two are different variant types
// though both hold an integer, and SetOption refuses a wrong type.
void SetInt(Printer::IVirtualPrinter& printer, const char16_t* name, INT value) {
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_INT;
    number.intVal = value;
    EXPECT_EQ(printer.SetOption(name, number), S_OK) << Win::Utf16ToUtf8(name);
}

// The picture options as a compressed PDF sets them (colour pictures above
// 128 ppi to 96, JPEG at quality 80), or all off as an uncompressed one.
void SetPictureOptions(Printer::IVirtualPrinter& printer, bool compressed) {
    // The target and threshold resolutions are set in both modes. With the method at 0 they must
    // have no effect, which the uncompressed cases prove by expecting the full pixel sizes.
    SetBool(printer, u"Compression.Graphics", compressed);
    SetInt(printer, u"Compression.Color.Method", 1);
    SetInt(printer, u"Compression.Color.JPEGQuality", compressed ? 80 : 100);
    const INT method = compressed ? 2 : 0;
    SetInt(printer, u"Graphics.Color.Downsample.Method", method);
    SetInt(printer, u"Graphics.Color.Downsample.To", 96);
    SetInt(printer, u"Graphics.Color.Downsample.IfAbove", 128);
    SetInt(printer, u"Graphics.Indexed.Downsample.Method", method);
    SetInt(printer, u"Graphics.Indexed.Downsample.To", 150);
    SetInt(printer, u"Graphics.Indexed.Downsample.IfAbove", 150);
    SetInt(printer, u"Graphics.MonoAndDrawings.Downsample.Method", method);
    SetInt(printer, u"Graphics.MonoAndDrawings.Downsample.To", 300);
    SetInt(printer, u"Graphics.MonoAndDrawings.Downsample.IfAbove", 300);
}

off_t FileSize(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

// Adds to the fixture a way to print several times in one test. The folder stays the same
// throughout, while the printer and the recorded events are renewed for each job.
class PrinterPictures : public VirtualPrinter {
protected:
    // Prints the source on a fresh printer with the picture options of a
    // compressed or an uncompressed PDF into out.pdf.
    void PrintWithPictureOptions(const std::string& source, bool compressed) {
        // The test framework has already run SetUp once; it runs again here because a printer
        // takes a single job.
        SetUp();
        // The old events end with Completed and would make WaitForJob return before the new job is
        // done. Assignment keeps the recorder's address, which is the one SetUp just gave to the
        // new printer.
        recorder = CRecorder();
        SetPictureOptions(*printer, compressed);
        ASSERT_EQ(printer->ApplyOptions(0), S_OK);
        ASSERT_EQ(Printer::PrintTo(U(source), Printer::PdfPrinterName), S_OK);
        WaitForJob();
        ASSERT_EQ(recorder.events, savedJob) << recorder.failedText;
        EXPECT_TRUE(PassesCheck(folder / "out.pdf"));
    }
};

} // namespace

TEST_F(PrinterPictures, PictureOptionsResampleAndCompressThePicturesAndKeepTheText) {
    struct Case {
        const char* name;
        bool compressed;
        int pixelsWide; // drawn 4 inches wide, 3 high
        bool alpha;
        // The target resolution times the drawn width: 96 ppi × 4 inches = 384 pixels. A picture
        // that is not resampled keeps its pixelsWide.
        int expectedWidth;
        const char* expectedEncoding;
    };
    const Case cases[] = {
            // 300 ppi is above 128: resampled to 96 ppi and written as JPEG.
            {"compressed sharp picture", true, 1200, false, 384, "jpeg"},
            // 120 ppi is below 128: kept at its size, but as the smaller JPEG.
            {"compressed picture below the limit", true, 480, false, 480, "jpeg"},
            // The soft mask follows its picture to the new size.
            {"compressed picture with a soft mask", true, 1200, true, 384, "jpeg"},
            {"uncompressed sharp picture", false, 1200, false, 1200, "image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = folder / "photo.pdf";
        // Heights are three quarters of the widths, before and after: 1200 × 900 pixels become 384
        // × 288.
        WritePdfWithPicture(source, "Holiday photograph caption", c.pixelsWide, c.pixelsWide * 3 / 4, 4.0, c.alpha);
        PrintWithPictureOptions(source, c.compressed);
        // An ASSERT that fails in the helper returns from the helper alone, so the test has to ask
        // and stop by itself.
        if (HasFatalFailure()) {
            return;
        }
        const std::string out = folder / "out.pdf";
        EXPECT_NE(TextOf(out).find("Holiday photograph caption"), std::string::npos);
        const std::vector<CListedPicture> pictures = Pictures(out);
        // The soft mask is listed as a picture of its own, so the loop below holds it to the same
        // size and resolution as the picture it belongs to.
        ASSERT_EQ(pictures.size(), c.alpha ? 2u : 1u);
        for (const CListedPicture& picture : pictures) {
            SCOPED_TRACE(picture.Type);
            EXPECT_EQ(picture.Width, c.expectedWidth);
            EXPECT_EQ(picture.Height, c.expectedWidth * 3 / 4);
            // The picture stays 4 inches wide on the page, so 384 pixels give 96 ppi, 480 give 120
            // and 1200 give 300.
            EXPECT_EQ(picture.XResolution, c.expectedWidth / 4);
        }
        EXPECT_EQ(pictures[0].Type, "image");
        EXPECT_EQ(pictures[0].Encoding, c.expectedEncoding);
        if (c.compressed) {
            // The sizes show that the options reach the stored data: a compressed copy must be
            // less than half its source, and an uncompressed one must keep more than nine tenths
            // of it.
            EXPECT_LT(FileSize(out), FileSize(source) / 2);
        } else {
            EXPECT_GT(FileSize(out), FileSize(source) * 9 / 10);
        }
    }
}

namespace {

// The length counts the data alone, without the line break before endstream. It comes from the
// string's size, so data with zero bytes is measured correctly.
std::string StreamObject(const std::string& dictionary, const std::string& data) {
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A page with a one-bit mask of 800 × 800 pixels drawn an inch wide (800
// ppi) and an indexed picture of 600 × 600 drawn two inches wide inside a
// form that halves it (600 ppi).
void WriteMaskAndIndexedPdf(const std::string& path) {
    // Each row has 100 bytes of eight one-bit pixels, which makes 800. As a byte is all ones or
    // all zeros and the pattern shifts every 8 rows, the mask is a checkerboard of 8 × 8 pixel
    // squares.
    std::string mask;
    for (int y = 0; y < 800; y++) {
        for (int column = 0; column < 100; column++) {
            mask += static_cast<char>((column + y / 8) % 2 != 0 ? 0xFF : 0x00);
        }
    }
    // One byte per pixel holds a palette index, in squares of 10 × 10 pixels. The remainder by 4
    // keeps it from 0 to 3, the highest index the colour space below allows.
    std::string indexed;
    for (int y = 0; y < 600; y++) {
        for (int x = 0; x < 600; x++) {
            indexed += static_cast<char>((x / 10 + y / 10) % 4);
        }
    }
    // The objects refer to each other by their place in this list, counted from 1: the page is 3,
    // its content 4, the mask 5, the form 6 and the indexed picture 7. Inserting or moving one
    // means renumbering the references. The form's matrix counts towards the resolution: 144
    // points × 0.5 = 72, one inch for 600 pixels. If it were overlooked, the picture would seem to
    // have 300 ppi and come out 300 pixels wide instead of 150.
    WriteObjectsPdf(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                           "/Resources << /XObject << /M 5 0 R /F 6 0 R >> >> /Contents 4 0 R >>",
                           StreamObject("", "q 72 0 0 72 100 600 cm /M Do Q q 144 0 0 144 100 300 cm /F Do Q"),
                           StreamObject("/Type /XObject /Subtype /Image /Width 800 /Height 800 /ImageMask true "
                                        "/BitsPerComponent 1",
                                        mask),
                           StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Matrix [0.5 0 0 0.5 0 0] "
                                        "/Resources << /XObject << /I 7 0 R >> >>",
                                        "/I Do"),
                           StreamObject("/Type /XObject /Subtype /Image /Width 600 /Height 600 /BitsPerComponent 8 "
                                        "/ColorSpace [/Indexed /DeviceRGB 3 <FF000000FF000000FFFFFFFF>]",
                                        indexed)});
}

} // namespace

TEST_F(PrinterPictures, MasksAndIndexedPicturesHaveTheirOwnResolutionsAndKeepTheirKind) {
    struct Case {
        bool compressed;
        int maskWidth;
        int indexedWidth;
    };
    // A compressed PDF takes one-bit pictures above 300 ppi to 300 and indexed ones above 150 to 150.
    for (const Case& c : {Case{true, 300, 150}, Case{false, 800, 600}}) {
        SCOPED_TRACE(c.compressed ? "compressed" : "uncompressed");
        const std::string source = folder / "drawing.pdf";
        WriteMaskAndIndexedPdf(source);
        PrintWithPictureOptions(source, c.compressed);
        if (HasFatalFailure()) {
            return;
        }
        const std::vector<CListedPicture> pictures = Pictures(folder / "out.pdf");
        ASSERT_EQ(pictures.size(), 2u);
        // The mask is drawn first and listed first. It must stay a one-bit stencil, and the other
        // picture must stay indexed, even when their pixels are resampled.
        EXPECT_EQ(pictures[0].Type, "stencil");
        EXPECT_EQ(pictures[0].Bits, 1);
        EXPECT_EQ(pictures[0].Width, c.maskWidth);
        // Both pictures end up one inch wide on the page, so the width in pixels and the
        // resolution are the same number.
        EXPECT_EQ(pictures[0].XResolution, c.maskWidth);
        EXPECT_EQ(pictures[1].Color, "index");
        EXPECT_EQ(pictures[1].Width, c.indexedWidth);
        EXPECT_EQ(pictures[1].XResolution, c.indexedWidth);
    }
}
