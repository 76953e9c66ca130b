// The task processor with the real engine: output formats and result names,
// the export options it hands the engine, and whole tasks over files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "TestSupport/AppTestSupport.h"
#include "Options/Settings/ExportOptions.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Module.h"
#include "OxObj/Setup.h"
#include "Office/OfficeHost.h"
#include "Office/OfficeInterfaces.h"
#include "TestSupport/ScriptedWordProcessor.h"
#include "TestSupport/ShellOpenerStandIn.h"
#include "TaskProcessor/Source/SendToTools.h"
#include "SharedToolset/DispatchCalls.h"
#include "Win/Registry.h"
#include "Win/CodePages.h"
#include "TaskProcessor/Source/ProcessDialogImpl.h"
#include "TestSupport/ProgramResourceModules.h"
#include "Options/Settings/ShellSettings.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/StartupSettings.h"
#include "Base/Application/RegisteredNames.h"
#include "TaskProcessor/Source/TaskProcessorImpl.h"
#include "Tesk/App.h"
#include "Tesk/MessageLoop.h"
#include "TestPdfWriter.h"
#include "Win/ModuleFiles.h"

namespace fs = std::filesystem;
using OxObj::CUnicodeString;

namespace {

CUnicodeString U(const std::string& text) { return CUnicodeString::FromUtf8(text); }

// Runs the action and tells whether it raised an internal error. Errors of this kind are thrown as
// pointers, so the handler takes a pointer and frees the object itself. Another kind of exception
// is not caught here and fails the test that made the call.
template <class TAction>
bool RaisesInternalError(TAction action) {
    try {
        action();
    } catch (OxObj::CInternalError* error) {
        error->Delete();
        return true;
    }
    return false;
}

// The codes have gaps, and both sides are tested: a listed code replaces the extension of "a.pdf",
// an unlisted one raises an internal error. Several codes share an extension, for example 8, 9 and
// 10 all give "a.txt", so an extension does not lead back to one code.
TEST(OutputFormatTest, EachCodeGivesItsExtensionAndTheOpenDocumentKeepsTheName) {
    struct Case {
        int code;
        const char* expected;
    } cases[] = {{0, "a.rtf"},   {1, "a.doc"},  {3, "a.docx"}, {4, "a.xls"},   {5, "a.xlsx"},  {6, "a.pdf"},
                 {8, "a.txt"},   {9, "a.txt"},  {10, "a.txt"}, {14, "a.html"}, {15, "a.html"}, {16, "a.ppt"},
                 {17, "a.pptx"}, {20, "a.pdf"}, {21, "a.pdf"}, {22, "a.pdf"}};
    for (const Case& c : cases) {
        // ReplaceExtension changes its argument in place, so every case starts from a new name.
        CUnicodeString name(u"a.pdf");
        ReplaceExtension(name, c.code);
        EXPECT_EQ(name.ToUtf8(), c.expected) << c.code;
    }
    for (int code : {2, 7, 11, 12, 13, 18, 19, 23}) {
        CUnicodeString name(u"a.pdf");
        EXPECT_TRUE(RaisesInternalError([&] { ReplaceExtension(name, code); })) << code;
        // A refused code must leave the caller's string as it was, with no half-changed name
        // behind the error.
        EXPECT_EQ(name.ToUtf8(), "a.pdf");
    }
}

// Checks the two mappings against each other: target 4 gives code 14, and code 14 gives target 4
// again. The error cases show where the mapping ends.
TEST(ExportSettingsTest, TargetsAndFormatCodesMapBothWays) {
    CExportSettings settings;
    // Targets 0 and 2 take their code from the stored mode, so the modes are set to 3 and 5 to
    // match the first and third entries of the expected list.
    settings.doc.Mode = 3;
    settings.xls.Mode = 5;
    const int expected[] = {3, 0, 5, 10, 14, 22, 6, 20, 21};
    for (int target = 0; target <= 8; target++) {
        EXPECT_EQ(settings.GetFormatCode(target), expected[target]) << target;
        EXPECT_EQ(CExportSettings::GetTargetIndex(expected[target]), target) << target;
    }
    // The targets run from 0 to 8, so 9 is the first one past the end. Code 15 is a valid output
    // format with the extension .html, but no target stands for it, so it has no way back.
    EXPECT_TRUE(RaisesInternalError([&] { settings.GetFormatCode(9); }));
    EXPECT_TRUE(RaisesInternalError([] { CExportSettings::GetTargetIndex(15); }));
}

// The startup settings are static and cached, so the caches are dropped before and after a test.
// Otherwise a value cached by one test could hide what the next one stores.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { StartupSettings::InvalidateCaches(); }
    void TearDown() override { StartupSettings::InvalidateCaches(); }

    static void Write(const CUnicodeString& section, const WCHAR* name, const CUnicodeString& value) {
        OxObj::CSetup<CUnicodeString>(section, name, CUnicodeString()).Set(value);
    }
    static CUnicodeString Read(const CUnicodeString& section, const WCHAR* name) {
        return OxObj::CSetup<CUnicodeString>(section, name, CUnicodeString(u"<none>")).Get();
    }
};

TEST_F(SettingsTest, ExportSettingsLoadStoredNamesAndKeepTheOpenDocumentFlowing) {
    // Modes, formats and targets are stored as words rather than numbers: "docx" has to come back
    // as code 3 and "PDFI" as ET_PdfI.
    Write(u"Export\\doc", u"Mode", u"docx");
    // This value is stored on purpose to be passed over: after loading, the format of wordDocument
    // is still expected to be 0.
    Write(u"Export\\docDocument", u"Format", u"Layout");
    // Options is read as a number, so text that is not one must fall back to the default instead
    // of giving 0 or an error.
    Write(u"Export\\xls", u"Options", u"not a number");
    Write(u"Export", u"Target", u"PDFI");
    CExportSettings settings;
    settings.LoadTarget();
    EXPECT_EQ(settings.GetFormatCode(ET_Doc), 3);
    EXPECT_EQ(settings.wordDocument.Format, 0);
    EXPECT_EQ(settings.xls.Options, static_cast<DWORD>(XEO_Numbers)); // the default: numbers as numbers
    EXPECT_EQ(settings.target, ET_PdfI);

    // A restricted window stores the options but not the target.
    settings.mode = 1;
    settings.target = ET_Rtf;
    settings.html.Format = 1;
    settings.StoreTarget();
    // The target is ET_Rtf in memory by now, so finding the old "PDFI" proves that the store
    // skipped it, while the HTML format next to it was written.
    EXPECT_EQ(Read(u"Export", u"Target").ToUtf8(), "PDFI");
    EXPECT_EQ(Read(u"Export\\html", u"Format").ToUtf8(), "Plain");
    // The same object with mode 0 writes the target too, so the mode alone decides.
    settings.mode = 0;
    settings.StoreTarget();
    EXPECT_EQ(Read(u"Export", u"Target").ToUtf8(), "RTF");
}

TEST_F(SettingsTest, ShellSettingsNeedABatesTemplateToStampAndResetKeepsTheTaskWindows) {
    CShellSettings settings;
    // Stamping is stored as on, but the test sets no template, and that is why Load is expected to
    // turn it off.
    StartupSettings::EnableBatesStamping.Set(true);
    StartupSettings::MergeRect.Set(OxObj::CRect(1, 2, 3, 4));
    StartupSettings::FrameCmdShow.Set(1);
    // Load must see the stored values, not copies cached before the three writes above.
    StartupSettings::InvalidateCaches();
    settings.Load();
    EXPECT_FALSE(settings.EnableBatesStamping);
    EXPECT_FALSE(StartupSettings::FirstRun.Get());
    EXPECT_FALSE(settings.TransformOpenPath.IsEmpty());
    EXPECT_EQ(settings.FrameCmdShow, 1);
    // A message marked not to show again shows again after the reset.
    const auto mark = [] {
        // A new setup object is built at each call, so the read after the reset goes back to the
        // store and not to a value held from before. The key is the text of the message.
        return OxObj::CSetup<bool>(u"Shell\\OxbelMessageBox", u"A hint marked in the test.", false, OxObj::ST_User);
    };
    mark().Set(true);
    ASSERT_TRUE(mark().Get());
    settings.ResetToDefaults();
    EXPECT_FALSE(mark().Get());
    // The reset moves the show command from the stored 1 to 3 but leaves the merge rectangle
    // alone, so it does not simply clear the whole store.
    EXPECT_EQ(settings.FrameCmdShow, 3);
    EXPECT_EQ(settings.MergeRect, OxObj::CRect(1, 2, 3, 4));
    // The first settings object is still alive here. A second one at the same time is an internal
    // error, which also matters for the fixture below, as it holds one itself.
    EXPECT_TRUE(RaisesInternalError([] { CShellSettings second; }));
}

// A task processor over the real engine, with the program's texts.
class TaskTest : public AppTest::CProgramResourceModulesTest {
protected:
    void SetUp() override {
        AppTest::CProgramResourceModulesTest::SetUp();
        Tesk::EnsureApplication();
        // The static makes the engine load once for the whole test program; later tests reuse the
        // handle. If loading fails, the assertion ends SetUp and the test body is not run.
        static const HINSTANCE engine =
                OxObj::LoadModule(U(Win::GetProgramFolder() + "/" + Win::ModuleFileName("Engine")));
        ASSERT_NE(engine, nullptr);
        // The processor is created by class name two lines further down, so its classes are linked
        // in before that.
        LinkTaskProcessorClasses();
        // Nobody is there to close a finished dialog, so a task must not wait for it. The switch
        // is static and outlives the test, which is why TearDown sets it back to true.
        CProcessDialog::SetWaitWhenFinished(false);
        processor = OxObj::CreateObject<ITaskProcessor>(TaskProcessorClassName);
    }
    void TearDown() override {
        // The processor goes first, while the application and the program's resources it may use
        // are still there. The base class is torn down last, in the reverse order of SetUp.
        processor.Release();
        CProcessDialog::SetWaitWhenFinished(true);
        Tesk::ResetMessageQueue();
        AppTest::CProgramResourceModulesTest::TearDown();
    }
    std::string Pdf(const std::string& name) { return TextPdf(name, {"Page"}); }
    // A PDF in the test's folder with a small page for each text.
    std::string TextPdf(const std::string& name, const std::vector<std::string>& texts) {
        const std::string path = folder.Path() + "/" + name;
        // The name may contain a subfolder, as in "a/report.pdf", so the parent folder is created
        // first.
        fs::create_directories(fs::path(path).parent_path());
        std::vector<EngineTesting::CTestPage> pages(texts.size());
        for (size_t i = 0; i < texts.size(); i++) {
            pages[i].width = 200;
            pages[i].height = 100;
            // An empty text is allowed and gives a page without text, which the tests use for
            // blank pages.
            pages[i].text = texts[i];
        }
        EngineTesting::WritePdf(path, pages);
        return path;
    }
    // Gives the engine the processor itself works with, so a test sees the file opened through
    // Open and the parameters a task would use. The cast to a reference throws if the processor is
    // of another class.
    IEngine& Engine() { return dynamic_cast<CTaskProcessor&>(*processor).GetEngine(); }
    // Opens one file without a window. The function has to stay void, because a failing
    // ASSERT_TRUE returns from it without a value.
    void Open(const std::string& path) {
        OxObj::CArray<CUnicodeString> files;
        files.Add(U(path));
        // An empty password list is accepted for one file; a list that is not empty has to match
        // the number of files, as a later test shows.
        ASSERT_TRUE(processor->OpenFiles(nullptr, files, OxObj::CArray<OxObj::CString>()));
    }

    // Only one such object may exist at a time, so tests on this fixture must not create their
    // own.
    CShellSettings settings;
    AppTest::CTempFolder folder;
    OxObj::CPtr<ITaskProcessor> processor;
};

// Walks through the cases for the second argument: empty keeps the source's folder and name, an
// existing folder keeps the name alone, and a file path is taken as given. The last argument
// allows overwriting.
TEST_F(TaskTest, ResultNamesFollowTheSourceTheFolderOrTheGivenName) {
    const std::string source = Pdf("a/report.pdf");
    Open(source);
    const std::string out = folder.Path() + "/out";
    fs::create_directories(out);
    EXPECT_EQ(MakeResultName(Engine(), CUnicodeString(), OF_Docx, false).ToUtf8(), folder.Path() + "/a/report.docx");
    // Occupies the plain name. Without leave to overwrite, the next result moves on to
    // "report(1).docx"; with it, "report.docx" is given again.
    std::ofstream(folder.Path() + "/a/report.docx") << "taken";
    EXPECT_EQ(MakeResultName(Engine(), CUnicodeString(), OF_Docx, false).ToUtf8(), folder.Path() + "/a/report(1).docx");
    EXPECT_EQ(MakeResultName(Engine(), CUnicodeString(), OF_Docx, true).ToUtf8(), folder.Path() + "/a/report.docx");
    EXPECT_EQ(MakeResultName(Engine(), U(out), OF_Rtf, false).ToUtf8(), out + "/report.rtf");
    // A name chosen by the caller keeps its extension, even if it does not fit the format: .txt
    // stays although the format is OF_Docx.
    EXPECT_EQ(MakeResultName(Engine(), U(out + "/chosen.txt"), OF_Docx, false).ToUtf8(), out + "/chosen.txt");
    EXPECT_EQ(MakeResultName(Engine(), U(out + "/word.doc"), OF_WordDocument, false).ToUtf8(), out + "/word.doc");
    // A PDF result of the source's own name, even where results may be overwritten, gets a numbered name.
    for (const bool overwrite : {false, true}) {
        EXPECT_EQ(MakeResultName(Engine(), CUnicodeString(), OF_PdfWithText, overwrite).ToUtf8(),
                  folder.Path() + "/a/report(1).pdf");
        // The source is named here as the target outright, and the numbered name still wins, so a
        // conversion cannot write over the file it reads.
        EXPECT_EQ(MakeResultName(Engine(), U(source), OF_Pdf, overwrite).ToUtf8(), folder.Path() + "/a/report(1).pdf");
    }
    // A folder that cannot be written gives no name (the warning went to the log).
    EXPECT_TRUE(MakeResultName(Engine(), U("/proc/none/x.docx"), OF_Docx, false).IsEmpty());
}

// The same parameter object is filled again and again, as in a real session. A call must therefore
// set what its format needs and also clear what the call before left behind.
TEST_F(TaskTest, ExportOptionsReachTheEngineParameters) {
    CExportSettings export_;
    // With this option on, the compression bit is still expected to be off for OF_PdfWithText and
    // on for OF_Pdf, so the format has a say as well as the option.
    export_.pdf.UseMRC = true;
    export_.doc.Options = 0;
    IExportParams* params = Engine().GetBatchOptions()->GetExportParams();
    ApplyExportOptions(params, OF_PdfWithText, export_, u"/x/source.pdf", OxObj::CString("secret"));
    EXPECT_EQ(params->GetPdfGroup()->GetSourceFile().ToUtf8(), "/x/source.pdf");
    EXPECT_EQ(std::string(params->GetPdfGroup()->GetPassword().Ptr()), "secret");
    EXPECT_EQ(params->GetPdfGroup()->GetAttributes() & EGB_PdfCompressed, 0u);
    ApplyExportOptions(params, OF_Pdf, export_, u"/x/source.pdf", OxObj::CString("secret"));
    // The call for OF_PdfWithText had put the source path here. The plain PDF format must empty it
    // again, although the path is passed in this time too.
    EXPECT_TRUE(params->GetPdfGroup()->GetSourceFile().IsEmpty());
    EXPECT_EQ(params->GetPdfGroup()->GetResolution(), 200);
    EXPECT_NE(params->GetPdfGroup()->GetAttributes() & EGB_PdfCompressed, 0u);
    ApplyExportOptions(params, OF_Docx, export_, CUnicodeString(), OxObj::CString());
    // This follows from doc.Options being 0 above: with no option set, the pictures are dropped.
    EXPECT_EQ(params->GetWordProcessorGroup()->GetPictureValue(), EPV_DropPictures);
    // Each box of the spreadsheet pane reaches its own engine bit.
    IExportParamGroup* sheet = params->GetSpreadsheetGroup();
    const struct {
        DWORD options;
        // The order of the rows matters: the third follows one that set the number bit, so it also
        // proves that a box switched off clears its bit.
        DWORD engineBits;
    } sheetCases[] = {{0, 0},
                      {XEO_Numbers, EGB_SheetNumbers},
                      {XEO_IgnoreOuterText, EGB_SheetIgnoreOuterText},
                      {XEO_Numbers | XEO_IgnoreOuterText, EGB_SheetNumbers | EGB_SheetIgnoreOuterText}};
    for (const auto& sheetCase : sheetCases) {
        export_.xls.Options = sheetCase.options;
        ApplyExportOptions(params, OF_Xlsx, export_, CUnicodeString(), OxObj::CString());
        // The mask leaves just the two bits under test, so other attributes of the group do not
        // disturb the comparison.
        EXPECT_EQ(sheet->GetAttributes() & (EGB_SheetNumbers | EGB_SheetIgnoreOuterText), sheetCase.engineBits)
                << sheetCase.options;
    }
}

// One target name is given for two sources. The first takes out.pdf, the second finds it occupied
// and moves on to out(1).pdf, so no result is lost.
TEST_F(TaskTest, SeveralFilesIntoOneNamedPdfGiveEachSourceItsOwnResult) {
    const std::string first = Pdf("one.pdf");
    const std::string second = Pdf("two.pdf");
    CExportSettings export_;
    const std::string target = folder.Path() + "/out.pdf";
    CTaskDescription task(OF_PdfWithText, &export_, U(target), OxObj::CDynamicBitSet());
    task.Files.Add(U(first));
    task.Files.Add(U(second));
    task.Recognize = false;
    EXPECT_TRUE(processor->RunTask(nullptr, task));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(fs::exists(folder.Path() + "/out(1).pdf"));
    // With several results, ResultPath holds the last one written.
    EXPECT_EQ(task.ResultPath.ToUtf8(), folder.Path() + "/out(1).pdf");
}

TEST_F(TaskTest, AFileThatCannotBeOpenedIsLoggedAndTheNextIsConverted) {
    const std::string good = Pdf("good.pdf");
    CExportSettings export_;
    CTaskDescription task(OF_Rtf, &export_, CUnicodeString(), OxObj::CDynamicBitSet());
    // This file is never created. It stands first in the list so that the test shows the task
    // going on after a failure.
    task.Files.Add(U(folder.Path() + "/absent.pdf"));
    task.Files.Add(U(good));
    task.Recognize = false;
    // The task as a whole still counts as a success when one of two files fails; the failure shows
    // up in FailedFiles alone.
    EXPECT_TRUE(processor->RunTask(nullptr, task));
    EXPECT_TRUE(fs::exists(folder.Path() + "/good.rtf"));
    EXPECT_EQ(task.ResultPath.ToUtf8(), folder.Path() + "/good.rtf");
    // The caller learns which file failed and which results were written.
    EXPECT_EQ(task.FailedFiles, 1);
    ASSERT_EQ(task.ResultPaths.Size(), 1);
    EXPECT_EQ(task.ResultPaths[0].ToUtf8(), folder.Path() + "/good.rtf");
}

// The text a reader extracts from a PDF (empty when it cannot).
std::string PdfText(const std::string& pdf) {
    const std::string text = pdf + ".txt";
    const std::string command = "pdftotext '" + pdf + "' '" + text + "' 2>/dev/null";
    // A missing tool or an unreadable PDF gives an empty string, so a test that looks for a word
    // in the text then fails instead of passing by accident.
    if (std::system(command.c_str()) != 0) {
        return std::string();
    }
    std::ifstream in(text);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(text);
    return content;
}

TEST_F(TaskTest, FilesRecognisedTogetherGiveEachResultItsOwnPagesInTheFilesOrder) {
    // Two files (the first of two pages) around one that cannot be opened:
    // their pages are recognised together, yet each result holds its own
    // pages alone, the results come in the files' order and the broken file
    // fails alone. The plain text reads the recognised pages; the PDF with
    // text rebuilds each source from its own pages.
    // A rebuilt PDF never replaces its source: it gets a numbered name beside it.
    const struct {
        int format;
        const char* first;
        const char* second;
    } cases[] = {{OF_Txt, "first.txt", "second.txt"}, {OF_PdfWithText, "first(1).pdf", "second(1).pdf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string first = TextPdf("first.pdf", {"Alpha", "Bravo"});
        // The header is that of a PDF but no document follows, so the failure comes from the
        // content, not from a missing file.
        std::ofstream(folder.Path() + "/broken.pdf") << "%PDF-1.4\nnot a document\n";
        const std::string second = TextPdf("second.pdf", {"Charlie"});
        CExportSettings export_;
        // Recognize keeps its default here, unlike in the tests that switch it off, because the
        // joint recognition is what is being tested.
        CTaskDescription task(c.format, &export_, CUnicodeString(), OxObj::CDynamicBitSet());
        task.Files.Add(U(first));
        task.Files.Add(U(folder.Path() + "/broken.pdf"));
        task.Files.Add(U(second));
        processor->RunTask(nullptr, task);
        EXPECT_EQ(task.FailedFiles, 1);
        const std::string firstResult = folder.Path() + "/" + c.first;
        const std::string secondResult = folder.Path() + "/" + c.second;
        // This has to be an assertion that stops the test, since the two lines after it index into
        // the list.
        ASSERT_EQ(task.ResultPaths.Size(), 2);
        EXPECT_EQ(task.ResultPaths[0].ToUtf8(), firstResult);
        EXPECT_EQ(task.ResultPaths[1].ToUtf8(), secondResult);
        const auto text = [&](const std::string& path) {
            // The words inside a PDF cannot be searched for in its raw bytes, so they are
            // extracted first; the text format is read directly.
            if (c.format == OF_PdfWithText) {
                return PdfText(path);
            }
            std::ifstream in(path);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        const std::string firstText = text(firstResult), secondText = text(secondResult);
        EXPECT_NE(firstText.find("Alpha"), std::string::npos) << firstText;
        EXPECT_NE(firstText.find("Bravo"), std::string::npos) << firstText;
        EXPECT_EQ(firstText.find("Charlie"), std::string::npos) << firstText;
        EXPECT_NE(secondText.find("Charlie"), std::string::npos) << secondText;
        EXPECT_EQ(secondText.find("Alpha"), std::string::npos) << secondText;
        EXPECT_EQ(secondText.find("Bravo"), std::string::npos) << secondText;
        // Empties the folder before the next format. A leftover such as first(1).pdf would push
        // the next result to another number and break the expected names.
        for (const auto& entry : fs::directory_iterator(folder.Path())) {
            fs::remove(entry.path());
        }
    }
}

TEST_F(TaskTest, FilesRecognisedTogetherWriteWhatEachFileAloneWrites) {
    // Each file's result is written while the later files' pages are still
    // being recognised: byte for byte what the file converted alone gives,
    // a file whose pages hold no text among files that do included.
    const std::vector<std::string> files = {TextPdf("one.pdf", {"Alpha", "", "Bravo"}), TextPdf("blank.pdf", {""}),
                                            TextPdf("two.pdf", {"Charlie", "Delta"})};
    const auto read = [](const std::string& path) {
        // Binary mode keeps line ends as they are, since the comparison is byte for byte.
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    for (const int format : {OF_Txt, OF_Rtf}) {
        SCOPED_TRACE(format);
        // Converts the sources in one task into the folder and returns the bare file names in the
        // order the task reports them. Leaving out the folder lets the lists of the two runs be
        // compared directly.
        const auto run = [&](const std::vector<std::string>& sources, const std::string& out) {
            // The folder must exist before the task runs, so that the path is taken as a folder
            // and not as the name of a result file.
            fs::create_directories(out);
            CExportSettings export_;
            CTaskDescription task(format, &export_, U(out), OxObj::CDynamicBitSet());
            for (const std::string& source : sources) {
                task.Files.Add(U(source));
            }
            processor->RunTask(nullptr, task);
            EXPECT_EQ(task.FailedFiles, 0);
            std::vector<std::string> results;
            for (const CUnicodeString& result : task.ResultPaths) {
                results.push_back(fs::path(result.ToUtf8()).filename().string());
            }
            return results;
        };
        const std::string together = folder.Path() + "/together", alone = folder.Path() + "/alone";
        const std::vector<std::string> names = run(files, together);
        std::vector<std::string> aloneNames;
        for (const std::string& file : files) {
            // Each file gets a task of its own, but they share the folder. The three base names
            // differ, so none of them is numbered.
            const std::vector<std::string> one = run({file}, alone);
            aloneNames.insert(aloneNames.end(), one.begin(), one.end());
        }
        EXPECT_EQ(names, aloneNames);
        // The blank file must have a result too. The check also guards the index 2 used further
        // down.
        ASSERT_EQ(names.size(), files.size());
        for (const std::string& name : names) {
            EXPECT_EQ(read(together + "/" + name), read(alone + "/" + name)) << name;
        }
        // Equal files could still both be empty. Finding a word of the last source in the third
        // result rules that out.
        EXPECT_NE(read(together + "/" + names[2]).find("Delta"), std::string::npos);
        fs::remove_all(together);
        fs::remove_all(alone);
    }
}

// Hands the result of an open page over to a word processor. The fixture opens the page and picks
// a temporary result name; a test prepares the scripted word processor, calls Run with its range
// and then looks at the recorded calls and at what became of the file.
class WordHandOverTest : public TaskTest {
protected:
    void SetUp() override {
        TaskTest::SetUp();
        // COM is started for this thread before a scripted object is used and ended in TearDown,
        // before the base fixture goes.
        CoInitialize(nullptr);
        Open(Pdf("page.pdf"));
        result = OxObj::TempFile::New(u"sendto");
    }
    void TearDown() override {
        // A name still marked as temporary is cleaned up at the program's end. Once a task has
        // taken that mark away, the file belongs to nobody else, so it is removed here.
        if (!OxObj::TempFile::IsTempFile(result)) {
            fs::remove(result.ToUtf8());
        }
        CoUninitialize();
        TaskTest::TearDown();
    }
    // Converts the open page into the word processor through the range.
    CTaskDescription Run(IDispatch* range) {
        CTaskDescription task(OF_WordDocument, &exportSettings, result, OxObj::CDynamicBitSet());
        // Without this, an existing file at the result path would lead to a numbered name, and the
        // tests compare with the exact path.
        task.OverwriteExisting = true;
        // The task lists no files, so the page opened in SetUp is converted, and without
        // recognition.
        task.Recognize = false;
        task.WordRange = range;
        processor->RunTask(nullptr, task);
        return task;
    }

    // A member rather than a local of Run, because the task that Run returns was given its
    // address.
    CExportSettings exportSettings;
    CUnicodeString result;
};

TEST_F(WordHandOverTest, TheResultGoesIntoTheRangeWithScreenAndQuestionsOffMeanwhile) {
    CScriptedWord word;
    const CTaskDescription task = Run(word.range.Get());
    EXPECT_EQ(task.FailedFiles, 0);
    // The words after the path record the state at the moment of the insertion. The checks after
    // the task could not show it, since both switches are back by then.
    const std::vector<std::string> expected = {"insert " + result.ToUtf8() + " silently still", "activate window",
                                               "activate program"};
    EXPECT_EQ(word.calls, expected);
    // Both switches are back, the document asks to be saved and shows.
    EXPECT_TRUE(word.screenUpdating);
    EXPECT_TRUE(word.confirmConversions);
    EXPECT_FALSE(word.saved);
    EXPECT_TRUE(word.visible);
    // The word processor read the file; the program's end removes it.
    EXPECT_TRUE(OxObj::TempFile::IsTempFile(result));
}

TEST_F(WordHandOverTest, ARangeThatCannotTakeTheTextGivesANewDocumentOfTheWordProcessor) {
    const struct {
        const char* name;
        bool focusInMailHeader, selectionInMail, parentIsDocument;
    } cases[] = {{"cursor in a mail header", true, false, true},
                 {"selection in an e-mail message", false, true, true},
                 {"range outside any document", false, false, false}};
    // One host serves the three rounds, so each round has to quit the word processor at its end;
    // otherwise the next would count more than one document.
    Office::COfficeHost host;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CScriptedWord word;
        word.focusInMailHeader = row.focusInMailHeader;
        word.selectionInMail = row.selectionInMail;
        word.parentIsDocument = row.parentIsDocument;
        const CTaskDescription task = Run(word.range.Get());
        EXPECT_EQ(task.FailedFiles, 0);
        // Nothing may be done to the program that owns the unsuitable range. The first call is
        // read just for the failure message, so an empty list is not indexed when the check
        // passes.
        EXPECT_TRUE(word.calls.empty()) << word.calls[0];
        // Automation started the word processor: the result is its new, unsaved document.
        ASSERT_TRUE(host.IsRunning(Office::OP_WordProcessor));
        Com::CComPtr<IDispatch> documents =
                DispatchCalls::GetObject(host.Application(Office::OP_WordProcessor), u"Documents");
        // Exactly one document must be open, which also makes sure that item 1 exists; the
        // collection counts from 1.
        ASSERT_EQ(DispatchCalls::LongOf(DispatchCalls::Get(documents, u"Count")), 1);
        Com::CVariant document = DispatchCalls::Call(documents, u"Item", {DispatchCalls::Long(1)});
        // Untitled, made from the result: saving asks for a name rather than
        // writing into the temporary file.
        const CUnicodeString name = DispatchCalls::TextOf(DispatchCalls::Get(document.pdispVal, u"FullName"));
        // Searching backwards from position 0 matches at the very start or not at all. A name like
        // "Document1" passes, a full path to the temporary file does not.
        EXPECT_EQ(name.ToUtf8().rfind("Document", 0), 0u) << name.ToUtf8();
        EXPECT_FALSE(DispatchCalls::BoolOf(DispatchCalls::Get(document.pdispVal, u"Saved")));
        host.Quit(Office::OP_WordProcessor);
    }
}

TEST_F(WordHandOverTest, WithoutAWordProcessorTheShellOpensTheFileAndAFailedOpenIsAFailure) {
    // No word processor is registered and no document class is known: the
    // shell's opener gets the file; the test's opener records it, or refuses.
    AppTest::CShellOpener opener;
    // The answer 0 lets the opener succeed, 1 makes it refuse.
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        opener.Answer(answer);
        CScriptedWord word;
        // Makes the range unfit for the text, so the task has to look for another way to hand the
        // result over.
        word.focusInMailHeader = true;
        const CTaskDescription task = Run(word.range.Get());
        // Opened or not, the result stays on disk, no longer a temporary file.
        EXPECT_FALSE(OxObj::TempFile::IsTempFile(result));
        EXPECT_TRUE(fs::exists(result.ToUtf8()));
        // The opener lives through both rounds, yet a single path is expected in each, so setting
        // the answer also starts a new list.
        EXPECT_EQ(opener.Opened(), std::vector<std::string>{result.ToUtf8()});
        // A refused open is a failure, not "sent".
        EXPECT_EQ(task.FailedFiles, answer == 0 ? 0 : 1);
        // The file is no longer temporary, so the test deletes it. The new name gives the next
        // round, and TearDown after the last one, a temporary file to work with.
        fs::remove(result.ToUtf8());
        result = OxObj::TempFile::New(u"sendto");
    }
}

TEST_F(WordHandOverTest, AnEmptyDocumentTheWordProcessorPublishesLateTakesTheResult) {
    // The shell knows the document class but no word processor answers
    // automation: the empty document goes to the shell, and the word
    // processor publishes it under its file name a little later.
    Win::RegSetString(HKEY_CLASSES_ROOT, u".doc", u"", u"Word.Document.8");
    AppTest::CShellOpener opener;
    CScriptedWord word;
    word.focusInMailHeader = true;
    std::vector<std::string> calls;
    auto documents = Office::Make<CScripted>();
    // The result parameter of this function hides the fixture's member of the same name; here it
    // is the value returned to the caller.
    documents->AddMethod(u"Add", [&](const Office::CArguments& arguments, VARIANT* result) {
        calls.push_back("new from " + Win::Utf16ToUtf8(Office::TextOf(arguments[0])));
        return Office::ReturnObject(result, word.document.Get());
    });
    // The task can get from the published document to its application and needs the Documents
    // collection there to create the new document.
    word.application->AddProperty(u"Documents",
                                  [&](VARIANT* result) { return Office::ReturnObject(result, documents.Get()); });
    word.document->AddMethod(u"Close", [&](const Office::CArguments& arguments, VARIANT*) {
        // A call without an argument counts as saving, so the expected "close unsaved" proves that
        // the caller passed false.
        calls.push_back(Office::BoolOf(arguments[0], true) ? "close saving" : "close unsaved");
        return S_OK;
    });
    // Long enough for the first round: the thread below looks every 50 milliseconds and waits 300
    // more before it publishes, far less than five seconds.
    SetDocumentSearchTime(std::chrono::seconds(5));
    for (const bool published : {true, false}) {
        SCOPED_TRACE(published);
        calls.clear();
        word.calls.clear();
        opener.Answer(0);
        DWORD cookie = 0;
        // Plays the word processor starting up while Run waits on the main thread. It watches for
        // the empty document for at most 100 times 50 milliseconds, about five seconds. In the
        // round without publishing, the loop condition is false at once and the thread ends.
        std::thread program([&] {
            for (int i = 0; i < 100 && published; i++) {
                const std::vector<std::string> opened = opener.Opened();
                if (!opened.empty()) {
                    // The delay makes the first searches find nothing, so the test covers the
                    // waiting and not just a lookup that succeeds at once.
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    IRunningObjectTable* table = nullptr;
                    Com::CComPtr<IMoniker> name;
                    GetRunningObjectTable(0, &table);
                    // The moniker is made from the path the shell was given, since that file name
                    // is what the document is looked up by.
                    CreateFileMoniker(Win::Utf8ToUtf16(opened[0]).c_str(), &name);
                    // With flags of 0 the table holds the document weakly, so the entry relies on
                    // the scripted word processor, which lives until the test ends. The cookie is
                    // read by the main thread after the join.
                    table->Register(0, static_cast<IDispatch*>(word.document.Get()), name, &cookie);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        if (!published) {
            // Nothing will be published in this round, so the search is cut to 300 milliseconds to
            // keep the test short.
            SetDocumentSearchTime(std::chrono::milliseconds(300));
        }
        const CTaskDescription task = Run(word.range.Get());
        // The join comes before the assertions because a failing one leaves the function, and
        // destroying a thread that is still joinable ends the whole program.
        program.join();
        const std::vector<std::string> opened = opener.Opened();
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(task.FailedFiles, 0);
        if (published) {
            // The result became a new document of the program that had the empty
            // one, which was hidden, then closed unsaved and deleted; the shell
            // never got the result.
            EXPECT_EQ(calls, (std::vector<std::string>{"new from " + result.ToUtf8(), "close unsaved"}));
            EXPECT_EQ(word.calls, (std::vector<std::string>{"activate window", "activate program"}));
            EXPECT_FALSE(word.saved);
            EXPECT_EQ(opened.size(), 1u);
            EXPECT_FALSE(fs::exists(opened[0])) << "the empty document is deleted";
            EXPECT_TRUE(OxObj::TempFile::IsTempFile(result));
            IRunningObjectTable* table = nullptr;
            GetRunningObjectTable(0, &table);
            // Success shows that the thread really registered the document, and it takes the entry
            // out of the table again.
            EXPECT_EQ(table->Revoke(cookie), S_OK);
        } else {
            // Nothing showed within the search time: the shell gets the result itself.
            EXPECT_TRUE(calls.empty());
            // The test cannot know the name of the empty document, so the first entry is compared
            // with itself. What counts is that there are two entries and that the second is the
            // result.
            EXPECT_EQ(opened, (std::vector<std::string>{opened[0], result.ToUtf8()}));
            EXPECT_FALSE(OxObj::TempFile::IsTempFile(result));
            fs::remove(result.ToUtf8());
            result = OxObj::TempFile::New(u"sendto");
        }
    }
    // Both the search time and the registry key outlast the test, so they are put back here. The
    // test without a word processor relies on .doc having no class.
    SetDocumentSearchTime(std::chrono::seconds(10));
    RegDeleteTreeW(HKEY_CLASSES_ROOT, u".doc");
}

TEST_F(TaskTest, SplitterGivesEachStageItsSliceOfThreeFiles) {
    CProcessDialog dialog;
    struct CNoCancel : IProcessCancelCallback {
        void Cancel() override {}
        void EndModal() override {}
    } noCancel;
    dialog.SetCancelCallback(&noCancel);
    ASSERT_TRUE(dialog.CreateWindow(nullptr));
    // The total is 300 because there are three files of 100 units: 15, 60, 15 and 10 make up one
    // file.
    CProgressSplitter splitter(&dialog, 300);
    // Positions are percentages of the total, rounded down from the running sum. After the first
    // file it is 100 of 300, which gives 33; the next step makes 115, or 38.3, which gives 38. Two
    // files are stepped through, so the last value is 200 of 300, or 66.
    const int expected[] = {5, 25, 30, 33, 38, 58, 63, 66};
    const int units[] = {15, 60, 15, 10, 15, 60, 15, 10};
    for (int i = 0; i < 8; i++) {
        splitter.Step(units[i]);
        EXPECT_EQ(splitter.GetPosition(), expected[i]) << i;
    }
    dialog.DestroyWindow();
    // A total of 0 leaves nothing to divide by, so the constructor refuses it.
    EXPECT_TRUE(RaisesInternalError([&] { CProgressSplitter none(&dialog, 0); }));
}

TEST_F(TaskTest, PasswordsOfAnotherCountThanTheFilesAreAnInternalError) {
    CExportSettings export_;
    CTaskDescription task(OF_Rtf, &export_, CUnicodeString(), OxObj::CDynamicBitSet());
    // The file exists, so the error can come from the count alone: two passwords for one file.
    task.Files.Add(U(Pdf("x.pdf")));
    task.Passwords.Add(OxObj::CString());
    task.Passwords.Add(OxObj::CString());
    EXPECT_TRUE(RaisesInternalError([&] { processor->RunTask(nullptr, task); }));
}

TEST_F(TaskTest, WithoutStoredLanguagesTheBoxOffersAutomaticDefaultAndSingleLanguages) {
    CLanguageComboItems items;
    processor->GetLanguageSupport()->GetComboItems(items);
    // The shortest list has five entries: automatic, a separator, one language, a separator and
    // the entry for more languages. The fixed indexes below depend on it.
    ASSERT_GE(items.Keys.Size(), 5);
    EXPECT_EQ(items.Texts[0].ToUtf8(), MSG_CV_AUTOMATIC.UnicodeStr().ToUtf8());
    EXPECT_EQ(items.Keys[1].ToUtf8(), CUnicodeString(LanguageSeparatorKey).ToUtf8());
    EXPECT_EQ(items.Texts[2].ToUtf8(), "English");
    const int last = items.Keys.Size() - 1;
    EXPECT_EQ(items.Keys[last].ToUtf8(), CUnicodeString(MoreLanguagesKey).ToUtf8());
    EXPECT_EQ(items.Keys[last - 1].ToUtf8(), CUnicodeString(LanguageSeparatorKey).ToUtf8());
    // At most five sets between the two separators, each offered once.
    EXPECT_LE(last - 1 - 2, 5);
    for (int i = 2; i < last - 1; i++) {
        for (int j = i + 1; j < last - 1; j++) {
            EXPECT_NE(items.Keys[i].ToUtf8(), items.Keys[j].ToUtf8());
        }
    }
    // Picking the separator changes nothing.
    const CUnicodeString before =
            CBatchOptionsLanguagesMRU::EncodeLanguageSet(Engine().GetBatchOptions()->GetLanguages().Get());
    const CUnicodeString separator(LanguageSeparatorKey);
    processor->GetLanguageSupport()->OnItemSelected(&separator, nullptr);
    EXPECT_EQ(CBatchOptionsLanguagesMRU::EncodeLanguageSet(Engine().GetBatchOptions()->GetLanguages().Get()).ToUtf8(),
              before.ToUtf8());
}

} // namespace
