// The office roads as a user meets them: documents written by LibreOffice,
// opened in the office programs of this system with the product's add-in
// registered as the registration run leaves it, their toolbars, their
// buttons handing the document to the main program's automation object, and
// the print processor making the PDF through the add-in.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>

#include <unistd.h>

#include "TestSupport/AppTestSupport.h"
#include "Base/Application/CallParams.h"
#include "Com/Com.h"
#include "Runs/Server/IntegrationObjects.h"
#include "TestSupport/MessageFileSupport.h"
#include "Office/OfficeHost.h"
#include "Office/OfficeInterfaces.h"
#include "Tesk/CommandIcons.h"
#include "OxObj/Exception.h"
#include "OxObj/MessageHandlers.h"
#include "OxObj/Module.h"
#include "OxObj/Setup.h"
#include "PdfTestFiles.h"
#include "Program/Tests/ProgramRun.h"
#include "OxObj/FileSystem.h"
#include "Runs/PrintProcessor/PrintProcessor.h"
#include "Printer/VirtualPrinter.h"
#include "TaskProcessor/Source/SendToTools.h"
#include "Win/ModuleFiles.h"
#include "Win/Registry.h"
#include "Win/CodePages.h"
#include <cstring>
#include "Tesk/MessageLoop.h"
#include <thread>

namespace {

using OxObj::CUnicodeString;

CUnicodeString U(const std::string& text) { return CUnicodeString::FromUtf8(text); }

// The pending requests of the main program, as its application object keeps them.
class CStore final : public IRequestStore {
public:
    CCallParams& GetRunRequest() override { return run; }
    void QueueConversion(const CCallParams& request, std::shared_ptr<Com::CDeferredReply>) override { run = request; }
    CPDFCCallParams& GetCreationRequest() override { return creation; }
    void ShowHelp() override {}
    CCallParams run;
    CPDFCCallParams creation;
};

// The sources of the roads, written once with LibreOffice.
struct CSources {
    // Document, Sheet and Slides are made from letter.txt, budget.csv and talk.fodp. Offer and
    // Invoice are PDFs that go into messages as attachments. The text inputs stay in Folder.
    std::string Folder, Document, Sheet, Slides, Offer, Invoice;
};

std::string Convert(const std::string& source, const std::string& format, const std::string& target) {
    std::u16string error;
    if (FAILED(Printer::ConvertDocument(Win::Utf8ToUtf16(source), format, Win::Utf8ToUtf16(target), error))) {
        return Win::Utf16ToUtf8(error);
    }
    return {};
}

const CSources& Sources() {
    // Built at the first call and shared by the later ones, so the five conversions run once per
    // process. A conversion that fails is counted against the test that happens to call first,
    // while later tests merely miss the file.
    static const CSources sources = [] {
        CSources made;
        made.Folder = AppTest::RegistryFolder() + "/sources";
        std::filesystem::create_directories(made.Folder);
        // The unnamed stream is closed at the end of its statement, so the text is on disk before
        // Convert reads the file. The words written here are what the tests look for in the
        // finished PDFs: a sentence of the letter, RentalIncome in the sheet, the roadmap line in
        // the slides.
        std::ofstream(made.Folder + "/letter.txt") << "Quarterly letter to the shareholders\nProfits rose.\n";
        std::ofstream(made.Folder + "/budget.csv") << "Item,Amount\nRentalIncome,1200\nHeating,340\n";
        std::ofstream(made.Folder + "/talk.fodp")
                << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                   "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
                   "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                   "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
                   "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.presentation\">"
                   "<office:body><office:presentation><draw:page draw:name=\"one\">"
                   "<draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"20cm\" svg:height=\"3cm\"><draw:text-box>"
                   "<text:p>Roadmap for the harbour project</text:p></draw:text-box></draw:frame>"
                   "</draw:page></office:presentation></office:body></office:document>\n";
        made.Document = made.Folder + "/letter.docx";
        made.Sheet = made.Folder + "/budget.xlsx";
        made.Slides = made.Folder + "/talk.pptx";
        std::ofstream(made.Folder + "/offer.txt") << "Offer for the harbour crane\n";
        std::ofstream(made.Folder + "/invoice.txt") << "Invoice number seven\n";
        made.Offer = made.Folder + "/offer.pdf";
        made.Invoice = made.Folder + "/invoice.pdf";
        EXPECT_EQ(Convert(made.Folder + "/offer.txt", "pdf:writer_pdf_Export", made.Offer), "");
        EXPECT_EQ(Convert(made.Folder + "/invoice.txt", "pdf:writer_pdf_Export", made.Invoice), "");
        EXPECT_EQ(Convert(made.Folder + "/letter.txt", "docx:MS Word 2007 XML", made.Document), "");
        EXPECT_EQ(Convert(made.Folder + "/budget.csv", "xlsx:Calc MS Excel 2007 XML", made.Sheet), "");
        EXPECT_EQ(Convert(made.Folder + "/talk.fodp", "pptx:Impress MS PowerPoint 2007 XML", made.Slides), "");
        return made;
    }();
    return sources;
}

class OfficeRoads : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The integration object this process serves is published in a
        // runtime folder of its own, so that programs other tests start at
        // the same time never reach it in place of their own server.
        const std::string runtime = "/tmp/calvex-office-tests-" + std::to_string(::getpid());
        // The process number in the name keeps two test runs apart. The folder is limited to its
        // owner, as a runtime folder has to be, and it is set before the first SetUp registers the
        // class object.
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        OxObj::LoadModule(U(Win::GetProgramFolder() + "/" + Win::ModuleFileName("Engine")));
    }
    void SetUp() override {
        // The order matters: the library is loaded and registers its classes and its machine-wide
        // add-in entries, then the request store and the class object are put in place, and the
        // host comes last, so a program it starts finds the add-in and the server ready.
        CoInitialize(nullptr);
        module = Win::LoadLibraryPath(std::string(CALVEX_BIN_DIR) + "/" + Win::ModuleFileName("PDFCVOfficeAddin"));
        ASSERT_NE(module, nullptr) << Win::LastLoadErrorText();
        ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
        ASSERT_EQ(RegisterAddin(FALSE, TRUE), S_OK);
        SetRequestStore(&store);
        // Ties the program identifier to the class this process serves. It is written before each
        // test, which lets one test delete the key to make the server unreachable without harm to
        // the next.
        Win::RegSetString(HKEY_CLASSES_ROOT, u"PDFCalvex3.CalvexIntegration.1\\CLSID", u"",
                          Com::GuidToString(CLSID_CalvexIntegration));
        ASSERT_EQ(CoRegisterClassObject(CLSID_CalvexIntegration, &integrationFactory, CLSCTX_LOCAL_SERVER,
                                        REGCLS_MULTIPLEUSE, &integrationCookie),
                  S_OK);
        host = std::make_unique<Office::COfficeHost>();
    }
    void TearDown() override {
        // Goes first, while the add-ins' library is still registered and the server still answers.
        // The store is withdrawn before the fixture ends because it is a member and dies with it.
        host.reset();
        CoRevokeClassObject(integrationCookie);
        SetRequestStore(nullptr);
        EXPECT_EQ(RegisterAddin(FALSE, FALSE), S_OK);
        EXPECT_EQ(CallExport("DllUnregisterServer"), S_OK);
        CoFreeUnusedLibraries();
        CoUninitialize();
    }
    HRESULT CallExport(const char* name) {
        auto entry = reinterpret_cast<HRESULT (*)()>(Win::GetProcAddress(module, name));
        return entry == nullptr ? E_FAIL : entry();
    }
    // The first flag picks the user's entries or the machine's, the second whether to write or
    // remove them: (FALSE, TRUE) in SetUp writes the machine's, (TRUE, FALSE) in the registration
    // tests removes the user's.
    HRESULT RegisterAddin(BOOL perUser, BOOL registering) {
        auto entry = reinterpret_cast<HRESULT (*)(BOOL, BOOL)>(Win::GetProcAddress(module, "RegisterAddin"));
        return entry == nullptr ? E_FAIL : entry(perUser, registering);
    }
    Com::CComPtr<IDispatch> Open(const std::string& path) {
        Com::CComPtr<IDispatch> document;
        EXPECT_EQ(host->OpenDocument(Win::Utf8ToUtf16(path), document), S_OK);
        return document;
    }
    // Lets the add-ins' timers run, as the program's message loop does: the
    // word processor's add-in follows a change of document 100 ms later.
    static void Settle() {
        // 400 ms is four times the listener's delay of 100 ms, which leaves room for the query and
        // for the toolbar to change after it. The short sleep keeps the loop from taking the whole
        // processor.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        while (std::chrono::steady_clock::now() < end) {
            Tesk::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Prints the document the main program was handed, as its Create task does.
    std::string PrintHandedDocument(const std::string& output) {
        // The source object comes from store.creation, so this has to run before the test resets
        // that request. A failed print gives "failed: " and the reason in place of the PDF's text,
        // which then appears in the message of the caller's check.
        CPrintRequest request;
        request.SourceName = store.creation.GetSourceName();
        request.OutputPath = U(output);
        CPrintProcessor processor;
        if (!processor.Process(request, store.creation.GetSourceObject())) {
            return "failed: " + processor.GetErrorText().ToUtf8();
        }
        return PdfTestFiles::TextOf(output);
    }

    AppTest::CTempFolder folder;
    HMODULE module = nullptr;
    CStore store;
    // The automation run's loop, which the integration object ends at its final release.
    CWaitCommandMessageLoop automationLoop;
    CComClassFactoryExt integrationFactory{&CreateCalvexIntegration};
    DWORD integrationCookie = 0;
    std::unique_ptr<Office::COfficeHost> host;
};

TEST_F(OfficeRoads, EachProgramShowsTheProductsToolbarAndItsCreateButtonMakesThePdf) {
    const struct {
        std::string source;
        Office::TOfficeProgram program;
        const char16_t* toolbar;
        const char16_t* create;
        // The number of buttons also locates Create, the third from the right: index 4 - 3 = 1 in
        // the word processor and the spreadsheet, 3 - 3 = 0 in the presentation program, whose
        // toolbar lacks the leading button.
        size_t buttons;
        const char* text;
    } cases[] = {
            {Sources().Document, Office::OP_WordProcessor, u"Zentu PDF Calvex 3.0 Word Toolbar",
             u"ZENTU_PDFCALVEX3_WORD_Create_Button", 4, "Quarterly letter to the shareholders"},
            {Sources().Sheet, Office::OP_Spreadsheet, u"Zentu PDF Calvex 3.0 Excel Toolbar",
             u"ZENTU_PDFCALVEX3_EXCEL_Create_Button", 4, "RentalIncome"},
            {Sources().Slides, Office::OP_Presentation, u"Zentu PDF Calvex 3.0 Power Point Toolbar",
             u"ZENTU_PDFCALVEX3_PP_Create_Button", 3, "Roadmap for the harbour project"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.source);
        Com::CComPtr<IDispatch> document = Open(row.source);
        ASSERT_FALSE(document.IsNull());
        Settle();
        const auto toolbars = Office::ListToolbars(host->Application(row.program));
        const auto shown = std::find_if(toolbars.begin(), toolbars.end(), [](const auto& t) { return t.Visible; });
        ASSERT_NE(shown, toolbars.end());
        EXPECT_EQ(shown->Name, row.toolbar);
        EXPECT_EQ(std::count_if(toolbars.begin(), toolbars.end(), [](const auto& t) { return t.Visible; }), 1);
        ASSERT_EQ(shown->Buttons.size(), row.buttons);
        EXPECT_EQ(shown->Buttons[row.buttons - 3].Caption, u"Create PDF");
        // Every button shows its face, the program's own drawing of its
        // command, beside or instead of its caption.
        const char* const faces[] = {"calvex", "calvex-create-pdf", "calvex-append-pdf", "mail-send"};
        for (size_t i = 0; i < row.buttons; i++) {
            const Office::CToolbarButton& button = shown->Buttons[i];
            SCOPED_TRACE(Win::Utf16ToUtf8(button.Tag));
            // The list of faces is matched from its end. With 4 buttons i = 0 takes faces[0 + 4 -
            // 4], the first entry; with 3 buttons it takes faces[0 + 4 - 3], the create icon.
            const QImage expected = Tesk::BundledIconImage(faces[i + std::size(faces) - row.buttons], 16);
            ASSERT_EQ(button.Face.Width, 16);
            ASSERT_EQ(button.Face.Height, 16);
            std::vector<std::uint32_t> pixels;
            for (int y = 0; y < expected.height(); y++) {
                const auto* line = reinterpret_cast<const std::uint32_t*>(expected.constScanLine(y));
                pixels.insert(pixels.end(), line, line + expected.width());
            }
            EXPECT_EQ(button.Face.Pixels, pixels);
            // The lowest bit is set in the style for an icon alone (1) and in the one for icon and
            // caption (3), so both pass.
            EXPECT_EQ(button.Style & 1, 1) << "the icon is shown";
        }

        // Emptied so that the request found after the click stems from this click and not from the
        // previous row.
        store.creation = CPDFCCallParams();
        ASSERT_TRUE(Office::ClickButton(host->Application(row.program), row.create));
        EXPECT_EQ(store.creation.SubKind, CPDFCCallParams::SK_Create);
        ASSERT_NE(store.creation.GetSourceObject(), nullptr);
        const std::string output = folder.Path() + "/" + std::filesystem::path(row.source).stem().string() + ".pdf";
        // The second call, after the stream operator, runs only when the check fails, because the
        // test macro evaluates its message then; it prints again to show the text or the reason.
        EXPECT_NE(PrintHandedDocument(output).find(row.text), std::string::npos) << PrintHandedDocument(output);
        store.creation = CPDFCCallParams();
        host->Quit(row.program);
    }
}

TEST_F(OfficeRoads, TheWordProcessorShowsItsDocumentToolbarOrItsMailToolbarAsItsDocumentAsks) {
    const std::u16string documentBar = u"Zentu PDF Calvex 3.0 Word Toolbar";
    const std::u16string mailBar = u"Zentu PDF Calvex 3.0 Outlook Toolbar";
    Com::CComPtr<IDispatch> word = host->Application(Office::OP_WordProcessor);
    // Waits through Settle first, so a call after a change of document sees the toolbars as the
    // timer left them. The result is a set of names: an empty set means that no toolbar shows,
    // which is how the envelope and embedded cases are told.
    const auto shown = [&] {
        Settle();
        std::set<std::u16string> names;
        for (const Office::CToolbar& toolbar : Office::ListToolbars(word)) {
            if (toolbar.Visible) {
                names.insert(toolbar.Name);
            }
        }
        return names;
    };
    const std::string withPdf = folder.Path() + "/with-pdf.eml";
    ASSERT_EQ(MessageFileTest::WriteMessageFile(withPdf, {{Sources().Offer, "Offer.pdf"}}, "=_word", "Offer"), 0u);
    const std::string withoutPdf = folder.Path() + "/without-pdf.eml";
    ASSERT_EQ(MessageFileTest::WriteMessageFile(withoutPdf, {{Sources().Folder + "/offer.txt", "notes.txt"}}, "=_word",
                                                "Notes"),
              0u);

    // No document yet: the document toolbar, from the template's buttons.
    EXPECT_EQ(shown(), std::set<std::u16string>{documentBar});
    Com::CComPtr<IDispatch> document = Open(Sources().Document);
    EXPECT_EQ(shown(), std::set<std::u16string>{documentBar});
    // The template's buttons carry the add-in's captions.
    const auto toolbars = Office::ListToolbars(word);
    const auto bar =
            std::find_if(toolbars.begin(), toolbars.end(), [&](const auto& t) { return t.Name == documentBar; });
    ASSERT_NE(bar, toolbars.end());
    ASSERT_EQ(bar->Buttons.size(), 4u);
    EXPECT_EQ(bar->Buttons[1].Caption, u"Create PDF");

    // An envelope shows neither.
    host->ShowEnvelope(true);
    EXPECT_EQ(shown(), std::set<std::u16string>{});
    host->ShowEnvelope(false);
    EXPECT_EQ(shown(), std::set<std::u16string>{documentBar});

    // An e-mail message with a PDF attached: the mail toolbar alone, whose
    // button hands the message's attachments to the main program.
    Com::CComPtr<IDispatch> message;
    ASSERT_EQ(host->OpenMailItem(Win::Utf8ToUtf16(withPdf), message), S_OK);
    EXPECT_EQ(shown(), std::set<std::u16string>{mailBar});
    store.run = CCallParams();
    ASSERT_TRUE(Office::ClickButton(word, u"ZENTU_PDFCALVEX3_WORD_Attachments_Button"));
    EXPECT_EQ(store.run.RunMode, CCallParams::RM_MailAttachments);
    // Back in the document the user's toolbar returns.
    ASSERT_EQ(Com::InvokeByName(message, u"Close", DISPATCH_METHOD, {}, nullptr), S_OK);
    EXPECT_EQ(shown(), std::set<std::u16string>{documentBar});
    // A message without one, and an embedded document: neither toolbar.
    Com::CComPtr<IDispatch> plain;
    ASSERT_EQ(host->OpenMailItem(Win::Utf8ToUtf16(withoutPdf), plain), S_OK);
    EXPECT_EQ(shown(), std::set<std::u16string>{});
    Com::CComPtr<IDispatch> embedded;
    ASSERT_EQ(host->OpenEmbeddedDocument(embedded), S_OK);
    EXPECT_EQ(shown(), std::set<std::u16string>{});

    // The user hides the document toolbar: it stays hidden for the next documents.
    ASSERT_EQ(Com::InvokeByName(embedded, u"Close", DISPATCH_METHOD, {}, nullptr), S_OK);
    ASSERT_EQ(Com::InvokeByName(plain, u"Close", DISPATCH_METHOD, {}, nullptr), S_OK);
    // The letter opened at the start is still there, and with the embedded document and the plain
    // message closed it is the one left, so the document toolbar returns before the user hides it.
    EXPECT_EQ(shown(), std::set<std::u16string>{documentBar});
    Com::CVariant bars;
    ASSERT_EQ(Com::InvokeByName(word, u"CommandBars", DISPATCH_PROPERTYGET, {}, &bars), S_OK);
    Com::CVariant wordBar;
    ASSERT_EQ(Com::InvokeByName(bars.pdispVal, u"Item", DISPATCH_METHOD, {Com::MakeVariantBStr(documentBar)}, &wordBar),
              S_OK);
    Com::CVariant hidden(Com::MakeVariantBool(false));
    // Setting Visible through automation stands in for the user's hiding of the toolbar. The
    // letter is closed next, and having no document, which showed the toolbar at the start of this
    // test, now has to leave it hidden.
    ASSERT_EQ(Com::InvokeByName(wordBar.pdispVal, u"Visible", DISPATCH_PROPERTYPUT, {hidden}, nullptr), S_OK);
    ASSERT_EQ(Com::InvokeByName(document, u"Close", DISPATCH_METHOD, {}, nullptr), S_OK);
    EXPECT_EQ(shown(), std::set<std::u16string>{});
    Com::CComPtr<IDispatch> again = Open(Sources().Document);
    EXPECT_EQ(shown(), std::set<std::u16string>{});
    // The choice is kept in the settings rather than in the program, so it would outlast this
    // test; the default of true is put back for the tests that follow.
    EXPECT_FALSE(OxObj::CSetup<bool>(u"msword", u"WordBarVisible", true).Get());
    OxObj::CSetup<bool>(u"msword", u"WordBarVisible", true).SetDefault();
    host->Quit(Office::OP_WordProcessor);
}

TEST_F(OfficeRoads, AnOfficeFileIsPrintedInAFreshlyStartedProgram) {
    ASSERT_EQ(ClassifyPrintableFile(U(Sources().Document)), PK_WordProcessor);
    CPrintRequest request;
    request.SourceName = U(Sources().Document);
    request.OutputPath = U(folder.Path() + "/letter.pdf");
    CPrintProcessor processor;
    // Without a source object the processor has just the file name to go by, unlike in
    // PrintHandedDocument, which passes the open document.
    ASSERT_TRUE(processor.Process(request, nullptr)) << processor.GetErrorText().ToUtf8();
    EXPECT_NE(PdfTestFiles::TextOf(folder.Path() + "/letter.pdf").find("Profits rose."), std::string::npos);
    // The program it started has been quit again.
    EXPECT_FALSE(host->IsRunning(Office::OP_WordProcessor));
}

// Runs the command-line office program in a process of its own; while it
// runs, this process serves the calls it makes and then does its step once.
ProgramTest::CProgramResult RunOffice(const std::vector<std::string>& arguments,
                                      const std::function<void()>& step = {}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ProgramTest::CRunOptions options;
    options.StopWhen = [&] {
        // Calls are served before the step, so the step can use a request that has just arrived.
        // This has to go on while the child lives, since the child's calls to this process wait
        // for an answer here; a stop is asked for only past the deadline.
        Com::ProcessPendingCalls();
        if (step) {
            step();
        }
        return std::chrono::steady_clock::now() > deadline;
    };
    return ProgramTest::RunProgram(std::string(CALVEX_BIN_DIR) + "/calvex-office", arguments, {}, options);
}

TEST_F(OfficeRoads, TheAddinOfAProgramThatQuitsIsDestroyedAndItsLogClosed) {
    // The component log is written only while the debug setting asks for it.
    OxObj::CSetup<bool> writeLog(u"Software\\Zentu\\PDFCalvex\\3.00\\Debug", u"WriteLog", false,
                                 OxObj::ST_UserAbsolute);
    // Set before the child starts, since the child reads the setting in its own process, and put
    // back right after the run, ahead of the first check, so an assertion that ends the test
    // leaves no logging on.
    writeLog.Set(true);
    // The add-in's log, in the product's data folder of the user.
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string log =
            (data != nullptr && *data != 0 ? std::string(data) : std::string(std::getenv("HOME")) + "/.local/share") +
            "/Zentu/PDFCalvex/3.00/PDFCVOfficeAddin.log";
    std::error_code missing;
    // The length so far, or 0 if there is no log yet, marks where this run's text begins; reading
    // from there keeps an older destruct line from passing the test.
    const auto before = std::filesystem::exists(log) ? std::filesystem::file_size(log, missing) : 0;
    const ProgramTest::CProgramResult office = RunOffice({Sources().Document});
    writeLog.SetDefault();
    EXPECT_EQ(office.ExitCode, 0) << office.Errors;
    // The log is UTF-16; other runs may have written to it before.
    std::ifstream file(log, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(before));
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Two bytes make one UTF-16 unit, and an odd last byte is dropped by the division. Copying
    // into the string avoids reading the byte buffer through a pointer of another type.
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    const size_t destructed = text.find(u"CWordComAddin Destruct");
    ASSERT_NE(destructed, std::u16string::npos) << log;
    // The search starts at the destruct line, so a closing line written before it does not count:
    // the add-in has to go first and the log after it.
    EXPECT_NE(text.find(u"Closed at : ", destructed), std::u16string::npos);
}

TEST_F(OfficeRoads, ConvertingIntoTheDocumentOfAWordProcessorInAnotherProcessPutsTheTextAtItsCursor) {
    // The user puts the cursor after "Quarterly " and clicks Convert PDF in
    // the word processor, which runs in a program of its own. The
    // conversion's result goes into the range the add-in handed over, which
    // stays in the word processor's process; once the range is let go, the
    // word processor ends and shows its document's text.
    bool handedOver = false;
    bool inserted = false;
    bool inOtherProcess = false;
    const auto insert = [&] {
        // The step runs at each round of waiting, so it leaves at once until the add-in has handed
        // over a range, and again after that range has been dealt with.
        if (handedOver || store.run.GetWordRange() == nullptr) {
            return;
        }
        // Raised before the checks, so a failed assertion, which leaves just this lambda, does not
        // start the work over in the next round.
        handedOver = true;
        EXPECT_EQ(store.run.RunMode, CCallParams::RM_WordRange);
        Com::CComPtr<IDispatch> range;
        ASSERT_EQ(store.run.GetWordRange()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&range)), S_OK);
        // From finds an object that lives in this process; null therefore means that range is a
        // reference into the child.
        inOtherProcess = Office::COfficeObject::From(range) == nullptr;
        const CUnicodeString result = OxObj::TempFile::New(u"p3d");
        std::ofstream(result.ToUtf8()) << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Offer for the harbour crane\\par}";
        range->AddRef(); // the insertion lets its own reference go
        try {
            inserted = InsertIntoWordRange(result, range);
        } catch (OxObj::CException* exception) {
            ADD_FAILURE() << exception->GetErrorText().ToUtf8();
            exception->Delete();
        }
        // Drops the request with its hold on the range; the local pointer goes when the lambda
        // ends. The word processor waits for the range to be let go before it ends and prints its
        // text.
        store.run = CCallParams();
    };
    // The cursor goes to position 10, the length of "Quarterly " with its blank. The paragraph
    // inserted there ends with a line break, so the output reads "Quarterly Offer for the harbour
    // crane" and, on the next line, "letter to the shareholders".
    const ProgramTest::CProgramResult word =
            RunOffice({Sources().Document, "--cursor", "10", "--click", "Convert PDF", "--text"}, insert);
    EXPECT_TRUE(handedOver);
    EXPECT_TRUE(inOtherProcess) << "a reference into the other process";
    EXPECT_TRUE(inserted);
    EXPECT_EQ(word.ExitCode, 0) << word.Output << word.Errors;
    EXPECT_NE(word.Output.find("serving the objects another program holds"), std::string::npos) << word.Output;
    EXPECT_NE(word.Output.find("button ZENTU_PDFCALVEX3_WORD_Create_Button \"Create PDF\" (Create a PDF document from "
                               "the active Word document) face 16x16\n"),
              std::string::npos)
            << word.Output;
    EXPECT_NE(word.Output.find("Quarterly Offer for the harbour crane\nletter to the shareholders\nProfits rose.\n"),
              std::string::npos)
            << word.Output;
}

TEST_F(OfficeRoads, AClickWhoseAddinReportsAFailureEndsTheOfficeProgramWithOne) {
    // The main program cannot be reached: the add-in shows why, and the
    // program that clicked says so and ends with 1.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"PDFCalvex3.CalvexIntegration.1"), ERROR_SUCCESS);
    const ProgramTest::CProgramResult word = RunOffice({Sources().Document, "--click", "Create PDF"});
    EXPECT_EQ(word.ExitCode, 1) << word.Output << word.Errors;
    EXPECT_NE(word.Output.find("clicked Create PDF"), std::string::npos) << word.Output;
    EXPECT_NE(word.Errors.find("calvex-office: the button \"Create PDF\" reported a failure"), std::string::npos)
            << word.Errors;
}

} // namespace

namespace {

std::u16string Value(HKEY root, const std::u16string& key, const std::u16string& name) {
    std::u16string value;
    Win::RegGetString(root, key, name, value);
    return value;
}

bool KeyExists(HKEY root, const std::u16string& key) {
    HKEY opened = nullptr;
    // An error of another kind, such as missing rights, counts as not there too. A key that opens
    // is closed again at once, as only its presence is asked.
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(opened);
    return true;
}

TEST_F(OfficeRoads, RegistrationWritesAndRemovesExactlyTheAddinEntries) {
    // One row for each program's add-in: the key, the same under the user's and the machine's
    // root, and the text expected both as name and as description. The last one lies directly
    // under Microsoft, not under Office like the other four.
    const struct {
        const char16_t* key;
        const char16_t* name;
    } entries[] = {
            {u"Software\\Microsoft\\Office\\Word\\AddIns\\PDFCalvex3.WordIntegration.1",
             u"Zentu PDF Calvex 3.0 MSWord COM Add-In"},
            {u"Software\\Microsoft\\Office\\Excel\\AddIns\\PDFCalvex3.ExcelIntegration.1",
             u"Zentu PDF Calvex 3.0 MSExcel COM Add-In"},
            {u"Software\\Microsoft\\Office\\Outlook\\AddIns\\PDFCalvex3.OutlookIntegration.1",
             u"Zentu PDF Calvex 3.0 MSOutlook COM Add-In"},
            {u"Software\\Microsoft\\Office\\PowerPoint\\AddIns\\PDFCalvex3.PowerPointIntegration.1",
             u"Zentu PDF Calvex 3.0 MSPowerPoint COM Add-In"},
            {u"Software\\Microsoft\\Visio\\AddIns\\PDFCalvex3.VisioIntegration.1",
             u"Zentu PDF Calvex 3.0 MSVisio COM Add-In"},
    };
    ASSERT_EQ(RegisterAddin(TRUE, TRUE), S_OK);
    for (const auto& entry : entries) {
        SCOPED_TRACE(Win::Utf16ToUtf8(entry.key));
        EXPECT_EQ(Value(HKEY_CURRENT_USER, entry.key, u"FriendlyName"), entry.name);
        EXPECT_EQ(Value(HKEY_CURRENT_USER, entry.key, u"Description"), entry.name);
        DWORD behaviour = 0;
        DWORD size = sizeof(behaviour);
        HKEY opened = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, entry.key, 0, KEY_READ, &opened), ERROR_SUCCESS);
        EXPECT_EQ(
                RegQueryValueExW(opened, u"LoadBehavior", nullptr, nullptr, reinterpret_cast<BYTE*>(&behaviour), &size),
                ERROR_SUCCESS);
        RegCloseKey(opened);
        // 3 is the sum of 1, connected, and 2, loaded when the program starts.
        EXPECT_EQ(behaviour, 3u);
        // The machine's entries of the fixture stay as they are.
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, entry.key));
    }
    ASSERT_EQ(RegisterAddin(TRUE, FALSE), S_OK);
    for (const auto& entry : entries) {
        const std::u16string key = entry.key;
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key));
        // Cutting the path at its last backslash gives the parent, for instance the AddIns key of
        // Word. It is shared with other add-ins, so removal must take away the product's own key
        // and leave this one.
        EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, key.substr(0, key.rfind(u'\\'))));
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, key));
    }
    // The classes: identifiers and the in-process server of the library.
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"PDFCalvex3.ExcelIntegration", &clsid), S_OK);
    EXPECT_EQ(Com::GuidToString(clsid), u"{043F8C4E-D44C-4C2B-B756-7FB945B9FB89}");
    const std::u16string server =
            Value(HKEY_CLASSES_ROOT, u"CLSID\\" + Com::GuidToString(clsid) + u"\\InprocServer32", u"");
    EXPECT_NE(server.find(u"PDFCVOfficeAddin"), std::u16string::npos);
}

// The values of the user's hive as "key | value line", read from its file.
std::set<std::string> UserValues() {
    std::set<std::string> values;
    std::ifstream in(AppTest::RegistryFolder() + "/user.reg");
    // The hive's file is read line by line: a line in brackets sets the current key, and the value
    // lines after it are stored with that key in front, so [A] followed by x=1 gives "[A] | x=1".
    // Equal values under two keys thus stay apart. Keys without values do not appear, which is why
    // empty AddIns keys left by an unregistration make no difference.
    std::string key;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line[0] == '[') {
            key = line;
        } else if (!key.empty()) {
            values.insert(key + " | " + line);
        }
    }
    return values;
}

TEST_F(OfficeRoads, RegistrationForTheUserAddsItsFifteenValuesAndUnregistrationTakesBackEveryOne) {
    const std::set<std::string> before = UserValues();
    ASSERT_EQ(RegisterAddin(TRUE, TRUE), S_OK);
    const std::set<std::string> registered = UserValues();
    std::vector<std::string> added;
    // Differences are taken both ways, which relies on the sorted order of the sets. Values that
    // are new land in added, values that are gone in lost; a value that was changed would appear
    // in both, once with its new text and once with its old.
    std::set_difference(registered.begin(), registered.end(), before.begin(), before.end(), std::back_inserter(added));
    std::vector<std::string> lost;
    std::set_difference(before.begin(), before.end(), registered.begin(), registered.end(), std::back_inserter(lost));
    EXPECT_TRUE(lost.empty()) << lost.front();
    // Name, description and load behaviour of each of the five programs' entries.
    ASSERT_EQ(added.size(), 15u) << ::testing::PrintToString(added);
    for (const std::string& value : added) {
        EXPECT_NE(value.find("\\AddIns\\PDFCalvex3."), std::string::npos) << value;
    }
    ASSERT_EQ(RegisterAddin(TRUE, FALSE), S_OK);
    EXPECT_EQ(UserValues(), before);
}

TEST_F(OfficeRoads, ToolbarPlacementSurvivesARestartOfTheProgram) {
    // The program only opens the workbook here; its contents do not matter.
    const std::string book = folder.Path() + "/book.xlsx";
    std::ofstream(book) << "workbook";
    Open(book);
    Com::CComPtr<IDispatch> excel = host->Application(Office::OP_Spreadsheet);
    Com::CVariant bars;
    ASSERT_EQ(Com::InvokeByName(excel, u"CommandBars", DISPATCH_PROPERTYGET, {}, &bars), S_OK);
    Com::CVariant bar;
    ASSERT_EQ(Com::InvokeByName(bars.pdispVal, u"Item", DISPATCH_METHOD,
                                {Com::MakeVariantBStr(u"Zentu PDF Calvex 3.0 Excel Toolbar")}, &bar),
              S_OK);
    // The user drags the toolbar off its dock.
    for (const auto& move : {std::pair<const char16_t*, LONG>{u"Position", 4}, {u"Left", 300}, {u"Top", 200}}) {
        // Position 4 is the floating state: the registry holds it as the word Floating, and Left
        // 300 and Top 200 are joined there into "[300, 200]".
        ASSERT_EQ(Com::InvokeByName(bar.pdispVal, move.first, DISPATCH_PROPERTYPUT, {Com::MakeVariantI4(move.second)},
                                    nullptr),
                  S_OK);
    }
    // The registry is checked after the program has quit, and the second Open starts it anew, so
    // the placement found at the end has to come from what was stored.
    host->Quit(Office::OP_Spreadsheet);
    const std::u16string section = u"Software\\Zentu\\PDFCalvex\\3.00\\msexcel\\Zentu PDF Calvex 3.0 Excel Toolbar";
    EXPECT_EQ(Value(HKEY_CURRENT_USER, section, u"Properties"), u"31");
    EXPECT_EQ(Value(HKEY_CURRENT_USER, section, u"Position"), u"Floating");
    EXPECT_EQ(Value(HKEY_CURRENT_USER, section, u"TopLeft"), u"[300, 200]");

    Open(book);
    const auto toolbars = Office::ListToolbars(host->Application(Office::OP_Spreadsheet));
    ASSERT_EQ(toolbars.size(), 1u);
    EXPECT_EQ(toolbars[0].Position, 4);
    EXPECT_EQ(toolbars[0].Left, 300);
    EXPECT_EQ(toolbars[0].Top, 200);
    EXPECT_TRUE(toolbars[0].Visible);
}

TEST_F(OfficeRoads, ButtonsWithoutADocumentOrForAnotherCommandCallNothing) {
    Com::CComPtr<IDispatch> excel = host->Application(Office::OP_Spreadsheet);
    // No workbook is open: Create does nothing, Convert still asks for the spreadsheet mode.
    store.run = CCallParams();
    ASSERT_TRUE(Office::ClickButton(excel, u"ZENTU_PDFCALVEX3_EXCEL_Create_Button"));
    EXPECT_EQ(store.creation.GetSourceObject(), nullptr);
    ASSERT_TRUE(Office::ClickButton(excel, u"ZENTU_PDFCALVEX3_EXCEL_Transform_Button"));
    EXPECT_EQ(store.run.RunMode, CCallParams::RM_Spreadsheet);
    // The add-in's print bridge answers the main program once the program has started it.
    Com::CVariant addins;
    ASSERT_EQ(Com::InvokeByName(excel, u"COMAddIns", DISPATCH_PROPERTYGET, {}, &addins), S_OK);
    Com::CVariant entry;
    ASSERT_EQ(Com::InvokeByName(addins.pdispVal, u"Item", DISPATCH_METHOD,
                                {Com::MakeVariantBStr(u"PDFCalvex3.ExcelIntegration.1")}, &entry),
              S_OK);
    Com::CVariant object;
    ASSERT_EQ(Com::InvokeByName(entry.pdispVal, u"Object", DISPATCH_PROPERTYGET, {}, &object), S_OK);
    Com::CComPtr<IDispatch> bridge;
    // Object is asked for the bridge's own interface, because the names IsReady and Print are
    // resolved on the pointer they are called through.
    ASSERT_EQ(object.pdispVal->QueryInterface(Office::IID_ICalvex3Addin, reinterpret_cast<void**>(&bridge)), S_OK);
    Com::CVariant ready;
    ASSERT_EQ(Com::InvokeByName(bridge, u"IsReady", DISPATCH_PROPERTYGET, {}, &ready), S_OK);
    // Compared with VARIANT_TRUE, which is -1 and not 1.
    EXPECT_EQ(ready.boolVal, VARIANT_TRUE);
    // A print of something that is no document fails and the bridge stays usable.
    EXPECT_TRUE(FAILED(Com::InvokeByName(bridge, u"Print", DISPATCH_METHOD,
                                         {Com::CVariant(entry), Com::CVariant(entry)}, nullptr)));
    host->Quit(Office::OP_Spreadsheet);
}

} // namespace

namespace {

// ---- the mail program ----

// Writes a message file that carries the files (path, name).
std::string WriteMessage(const std::string& stored, const std::vector<std::pair<std::string, std::string>>& attached) {
    EXPECT_EQ(MessageFileTest::WriteMessageFile(stored, attached, "=_addin_test", "Offers"), 0u);
    return stored;
}

// The boxes the add-in shows, instead of showing them.
std::vector<std::string>& Boxes() {
    // Lives outside the fixture because the box handler is a plain function and gets no pointer to
    // the test. SetUp empties it, so boxes of an earlier test do not count.
    static std::vector<std::string> boxes;
    return boxes;
}

int RecordBox(HWND, const CUnicodeString& text, const CUnicodeString&, UINT) {
    Boxes().push_back(text.ToUtf8());
    // Answers as if the user had pressed OK, so the add-in goes on without waiting.
    return IDOK;
}

class MailAddin : public OfficeRoads {
protected:
    void SetUp() override {
        // The base comes first because it registers the add-in and makes the host; the mail
        // program is not used until later, so the box handler is in place before its add-in can
        // show one.
        OfficeRoads::SetUp();
        Boxes().clear();
        previous = OxObj::SetMessageBoxHandler(&RecordBox);
        boxes = std::make_unique<OxObj::CMessageHandlerSwitcher>(&OxObj::GetMessageBoxHandler());
        // Three attachments, two of them PDFs: a count of 3 in the tests therefore shows that the
        // whole collection was handed over, the text file included.
        offers = WriteMessage(folder.Path() + "/offers.eml", {{Sources().Offer, "Offer 2024.pdf"},
                                                              {Sources().Invoice, "Invoice 7.pdf"},
                                                              {Sources().Folder + "/offer.txt", "notes.txt"}});
    }
    void TearDown() override {
        // The mail program ends while the recorder is still installed, so a box shown during its
        // end is caught too. After that the handlers go back in the reverse of the order in SetUp.
        host->Quit(Office::OP_Mail);
        boxes.reset();
        OxObj::SetMessageBoxHandler(previous);
        OfficeRoads::TearDown();
    }
    Com::CComPtr<IDispatch> Mail() { return host->Application(Office::OP_Mail); }
    static Com::CComPtr<IDispatch> Member(IDispatch* object, const char16_t* name,
                                          const std::vector<VARIANT>& arguments = {}) {
        Com::CVariant value;
        // Both flags are passed so that one helper serves methods such as Add and properties such
        // as ActiveExplorer. A result that is no object gives null.
        EXPECT_EQ(Com::InvokeByName(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, arguments, &value), S_OK)
                << Win::Utf16ToUtf8(name);
        return value.vt == VT_DISPATCH ? Com::CComPtr<IDispatch>(value.pdispVal) : Com::CComPtr<IDispatch>();
    }
    // Clicks the button and tells what the main program was asked for: the
    // number of attachments handed over, or -1 for none.
    LONG ClickAndCount(const std::u16string& tag) {
        // Emptied first, so a button that does nothing leaves no request and gives -1 rather than
        // the count of an earlier click.
        store.run = CCallParams();
        EXPECT_TRUE(Office::ClickButton(Mail(), tag));
        if (store.run.RunMode != CCallParams::RM_MailAttachments || store.run.GetMailAttachments() == nullptr) {
            return -1;
        }
        Com::CComPtr<IDispatch> attachments;
        store.run.GetMailAttachments()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&attachments));
        Com::CVariant count;
        EXPECT_EQ(Com::InvokeByName(attachments, u"Count", DISPATCH_PROPERTYGET, {}, &count), S_OK);
        return count.lVal;
    }
    static LONG TagNumber(const std::u16string& tag) {
        // The number follows "_Button", which is 7 characters long: "X_Button12" gives 12. The
        // last occurrence is taken, and a tag that ends there without a number makes stol throw.
        return std::stol(Win::Utf16ToUtf8(tag.substr(tag.rfind(u"_Button") + 7)));
    }

    std::string offers;
    OxObj::TMessageBoxHandler previous = nullptr;
    // The boxes go to the box hook, not to the console of the test run.
    std::unique_ptr<OxObj::CMessageHandlerSwitcher> boxes;
};

const char16_t* const mailToolbar = u"Zentu PDF Calvex 3.0 Outlook Toolbar";

TEST_F(MailAddin, BothWindowsOfAMessageWithPdfsHandItsAttachmentsToTheMainProgram) {
    Open(offers);
    // The folder view (with the message selected) and the message's own window.
    const auto toolbars = Office::ListToolbars(Mail());
    // One for the folder view, one for the message's window. Name and caption are the same in
    // both, so the tags have to tell them apart, which is checked at the end.
    ASSERT_EQ(toolbars.size(), 2u);
    for (const auto& toolbar : toolbars) {
        EXPECT_EQ(toolbar.Name, mailToolbar);
        EXPECT_TRUE(toolbar.Visible);
        ASSERT_EQ(toolbar.Buttons.size(), 1u);
        EXPECT_EQ(toolbar.Buttons[0].Caption, u"Convert PDF");
        EXPECT_EQ(toolbar.Buttons[0].Tooltip, u"Convert a PDF document into an editable format");
        // Searching backwards from position 0 finds a match only at the start, so this asks
        // whether the tag begins with that text, whatever number follows it.
        EXPECT_EQ(toolbar.Buttons[0].Tag.rfind(u"ZENTU_PDFCALVEX3_OUTLOOK_Attachments_Button", 0), 0u);
        // The main program gets the whole collection; it picks the PDFs itself.
        EXPECT_EQ(ClickAndCount(toolbar.Buttons[0].Tag), 3);
    }
    EXPECT_NE(toolbars[0].Buttons[0].Tag, toolbars[1].Buttons[0].Tag);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MailAddin, TheFolderViewAsksForOneMessageWithAnAttachedPdf) {
    const std::string plain = WriteMessage(folder.Path() + "/plain.eml", {{Sources().Folder + "/offer.txt", "a.txt"}});
    // A PDF that the message only links to.
    const std::string linked = folder.Path() + "/linked.eml";
    std::ofstream(linked, std::ios::binary)
            << "From: a@example.org\r\nSubject: Link\r\nMIME-Version: 1.0\r\n"
               "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nSee the "
               "offer.\r\n--b\r\nContent-Type: message/external-body; access-type=local-file; "
               "name=\"offer.pdf\"\r\nContent-Disposition: attachment; filename=\"offer.pdf\"\r\n\r\n--b--\r\n";
    Com::CComPtr<IDispatch> withPdfs = Open(offers);
    Com::CComPtr<IDispatch> withText = Open(plain);
    Com::CComPtr<IDispatch> withLink = Open(linked);
    // Only the message with a PDF by value got a message window with the toolbar.
    const auto toolbars = Office::ListToolbars(Mail());
    // Three messages are open, but of their windows just the one for offers counts; the other
    // toolbar is the folder view's and comes first in the list.
    ASSERT_EQ(toolbars.size(), 2u);
    const std::u16string folderView = toolbars[0].Buttons.at(0).Tag;
    Com::CComPtr<IDispatch> view = Member(Mail(), u"ActiveExplorer");
    const struct {
        std::vector<IDispatch*> selected;
        // The number of attachments handed over, or -1 with a box. Two selected messages are
        // refused even though one of them has PDFs, and so is an empty selection.
        LONG handed;
    } cases[] = {
            {{withPdfs}, 3}, {{withLink}, -1}, {{withText}, -1}, {{withPdfs, withText}, -1}, {{}, -1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.selected.size());
        Member(view, u"ClearSelection");
        for (IDispatch* message : row.selected) {
            VARIANT item;
            item.vt = VT_DISPATCH;
            item.pdispVal = message; // borrowed: the call frees no argument
            Member(view, u"AddToSelection", {item});
        }
        Boxes().clear();
        EXPECT_EQ(ClickAndCount(folderView), row.handed);
        // A refusal must show exactly one box with this text, and a success none, so a box shown
        // beside a working hand-over fails as well.
        EXPECT_EQ(Boxes(), row.handed == -1
                                   ? std::vector<std::string>{"Please select an e-mail message with an attached PDF "
                                                              "document."}
                                   : std::vector<std::string>{});
    }
}

TEST_F(MailAddin, ANewFolderViewGetsItsToolbarAtItsFirstActivationAndLosesItWhenClosed) {
    Com::CComPtr<IDispatch> mail = Mail();
    ASSERT_EQ(Office::ListToolbars(mail).size(), 1u);
    // The number in the first view's tag is the base for the comparison below: if it is 1, the new
    // view's button has to carry 2.
    const LONG first = TagNumber(Office::ListToolbars(mail)[0].Buttons.at(0).Tag);
    Com::CComPtr<IDispatch> added = Member(Member(mail, u"Explorers"), u"Add");
    ASSERT_FALSE(added.IsNull());
    EXPECT_EQ(Office::ListToolbars(mail).size(), 1u) << "no toolbar before the view is activated";
    for (int activation = 0; activation < 2; activation++) {
        // The first round makes the toolbar; the second has to find it there, so the count stays 2
        // and the tag number stays first + 1.
        Member(added, u"Activate");
        const auto toolbars = Office::ListToolbars(mail);
        ASSERT_EQ(toolbars.size(), 2u) << "one toolbar, made at the first activation";
        ASSERT_EQ(toolbars[1].Buttons.size(), 1u);
        EXPECT_EQ(TagNumber(toolbars[1].Buttons[0].Tag), first + 1);
    }
    // Closing the view removes its set and its toolbar; the first view's button still works.
    Com::CComPtr<IDispatch> bars = Member(added, u"CommandBars");
    Member(added, u"Close");
    Com::CVariant bar;
    EXPECT_TRUE(FAILED(Com::InvokeByName(bars, u"Item", DISPATCH_METHOD, {Com::MakeVariantBStr(mailToolbar)}, &bar)));
    EXPECT_EQ(Office::ListToolbars(mail).size(), 1u);
    Boxes().clear();
    // The box checked next shows that the click reached the first view's handler, which -1 alone
    // would not tell.
    EXPECT_EQ(ClickAndCount(Office::ListToolbars(mail)[0].Buttons.at(0).Tag), -1);
    EXPECT_EQ(Boxes().size(), 1u) << "nothing is selected";
    // Closing every window before the program ends leaves the add-in nothing to remove.
    Member(Member(Member(mail, u"Explorers"), u"Item", {Com::MakeVariantI4(1)}), u"Close");
    EXPECT_TRUE(Office::ListToolbars(mail).empty());
}

} // namespace
