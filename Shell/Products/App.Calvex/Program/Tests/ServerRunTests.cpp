// The registration run and the automation server through the program
// itself: "Install" and "Deinstall" write and remove the classes in the
// registry (and the installation log when it is asked for); a client in
// another process calls Transform through the local server, which converts
// the files as the silent run does and answers the call when it is done.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "TestSupport/AppTestSupport.h"
#include "Runs/Application/CalvexApp.h"
#include "Com/Com.h"
#include "OxObj/RegistryKey.h"
#include "OxObj/Setup.h"
#include "Program/Tests/ProgramRun.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/StartupSettings.h"
#include "FileSizeLimit.h"
#include "TestPdfWriter.h"
#include "Win/ModuleFiles.h"
#include "Win/Registry.h"
#include "Win/CodePages.h"

namespace fs = std::filesystem;

namespace {

bool ClassRegistered(const WCHAR* progId) {
    OxObj::CRegistryKey key;
    const OxObj::CUnicodeString path = OxObj::CUnicodeString(progId) + u"\\CLSID";
    return key.Open(HKEY_CLASSES_ROOT, path.Ptr(), OxObj::CRegistryKey::AM_Read);
}

class ServerRunTest : public ::testing::Test {
protected:
    // The word-processor target writes the newer format (its default is the older one).
    void SetUp() override { OxObj::CSetup<OxObj::CUnicodeString>(u"Export\\doc", u"Mode", u"doc").Set(u"docx"); }
    void TearDown() override {
        OxObj::CSetup<OxObj::CUnicodeString>(u"Export\\doc", u"Mode", u"doc").SetDefault();
        WaitForTheServerToEnd();
    }
    // A server the test started ends once idle and then stores its settings:
    // the next test must not meet it. It is known by the test's settings folder.
    void WaitForTheServerToEnd() const {
        const std::string mark = "XDG_CONFIG_HOME=" + folder.Path() + "/config";
        const auto running = [&] {
            for (const auto& entry : fs::directory_iterator("/proc")) {
                std::ifstream environ(entry.path() / "environ", std::ios::binary);
                std::string variable;
                while (std::getline(environ, variable, '\0')) {
                    if (variable == mark) {
                        return true;
                    }
                }
            }
            return false;
        };
        for (int i = 0; i < 200 && running(); i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // The programs' environment: settings and data in the test's folder, and
    // the sockets in a runtime folder of the test's own (by default the
    // fixture's), so that a client meets only a server this test started,
    // never one that an earlier test left waiting for its last calls.
    std::vector<std::string> Environment() const { return Environment(runtime.Path()); }
    std::vector<std::string> Environment(const std::string& runtimeFolder) const {
        chmod(runtimeFolder.c_str(), 0700);
        return {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + folder.Path() + "/config",
                "XDG_DATA_HOME=" + folder.Path() + "/data", "XDG_RUNTIME_DIR=" + runtimeFolder, "OMP_THREAD_LIMIT=1"};
    }
    // The installation log's text (UTF-16 LE, ASCII here).
    std::string InstallLog() const {
        std::string log;
        for (const auto& entry : fs::recursive_directory_iterator(folder.Path() + "/data")) {
            if (entry.path().filename() == "Calvex.log") {
                std::ifstream in(entry.path(), std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                for (size_t i = 0; i < bytes.str().size(); i += 2) {
                    log += bytes.str()[i];
                }
            }
        }
        return log;
    }
    static std::string Client() { return Win::GetProgramFolder() + "/calvex-transform"; }
    // A PDF of pages with a line of text each, in the test's folder.
    std::string Pdf(const std::string& name, int pages = 1) const {
        std::vector<EngineTesting::CTestPage> content(pages);
        for (EngineTesting::CTestPage& page : content) {
            page.width = 200;
            page.height = 100;
            page.text = "Page";
        }
        const std::string path = folder.Path() + "/" + name;
        EngineTesting::WritePdf(path, content);
        return path;
    }
    // The names of the folder's files that start with the stem, sorted.
    std::vector<std::string> FilesBelow(const std::string& path, const std::string& stem) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(stem, 0) == 0) {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    AppTest::CTempFolder folder;
    AppTest::CTempFolder runtime;
};

TEST_F(ServerRunTest, InstallRegistersTheClassesAndDeinstallRemovesThem) {
    OxObj::CSetup<bool>(ProductDebugKey, u"WriteInstallLog", false, OxObj::ST_MachineAbsolute).Set(true);
    ProgramTest::CProgramResult run = ProgramTest::RunCalvex({"-Install"}, Environment());
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_TRUE(ClassRegistered(u"PDFCalvex3.CalvexIntegration.1"));
    EXPECT_TRUE(ClassRegistered(u"PDFCalvex3.PrinterIntegration"));
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"PDFCalvex3.CalvexIntegration.1", &clsid), S_OK);
    EXPECT_TRUE(clsid == CLSID_CalvexIntegration);
    // The installation log names every step; the office add-in library and
    // the context-menu library both register.
    const std::string log = InstallLog();
    EXPECT_NE(log.find("Starting installation (install = true)"), std::string::npos) << log;
    EXPECT_NE(log.find("Finished font cache action"), std::string::npos) << log;
    EXPECT_NE(log.find("Starting register addin action success"), std::string::npos) << log;
    EXPECT_NE(log.find("Starting register shell action success"), std::string::npos) << log;
    EXPECT_TRUE(ClassRegistered(u"PDFCalvex3.PDFCVContextMenu"));

    run = ProgramTest::RunCalvex({"-Deinstall"}, Environment());
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_FALSE(ClassRegistered(u"PDFCalvex3.CalvexIntegration.1"));
    EXPECT_FALSE(ClassRegistered(u"PDFCalvex3.PDFCVContextMenu"));
    OxObj::CSetup<bool>(ProductDebugKey, u"WriteInstallLog", false, OxObj::ST_MachineAbsolute).Set(false);
}

TEST_F(ServerRunTest, InstallLoadsTheExtensionModulesOnlyFromTheProgramFolder) {
    // Loadable libraries under the modules' names in the working folder are
    // never taken for the modules the program folder does not hold.
    const std::string working = folder.Path() + "/working";
    fs::create_directories(working);
    for (const char* name : {"PDFCVContextMenu", "PDFCVOfficeAddin"}) {
        fs::copy_file(Win::GetProgramFolder() + "/" + Win::ModuleFileName("Shell"),
                      working + "/" + Win::ModuleFileName(name));
    }
    OxObj::CSetup<bool>(ProductDebugKey, u"WriteInstallLog", false, OxObj::ST_MachineAbsolute).Set(true);
    ProgramTest::CRunOptions options;
    options.WorkingFolder = working;
    ProgramTest::CProgramResult run = ProgramTest::RunCalvex({"-Install"}, Environment(), options);
    OxObj::CSetup<bool>(ProductDebugKey, u"WriteInstallLog", false, OxObj::ST_MachineAbsolute).Set(false);
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    const std::string log = InstallLog();
    // Both libraries register from the program folder, not the working
    // folder's look-alikes (which hold no registration of their own).
    EXPECT_NE(log.find("Starting register addin action success"), std::string::npos) << log;
    EXPECT_NE(log.find("Starting register shell action success"), std::string::npos) << log;
    std::u16string module;
    EXPECT_TRUE(Win::RegGetString(HKEY_CLASSES_ROOT, u"CLSID\\{2DC8E5F2-C89C-4730-82C9-19120DEE5B0A}\\InprocServer32",
                                  u"", module));
    EXPECT_EQ(Win::Utf16ToUtf8(module), Win::GetProgramFolder() + "/" + Win::ModuleFileName("PDFCVContextMenu"));
    ASSERT_EQ(ProgramTest::RunCalvex({"-Deinstall"}, Environment()).ExitCode, 0);
}

TEST_F(ServerRunTest, TransformReturnsWhenTheResultsAreWrittenAndAFileLeftOutFailsIt) {
    ASSERT_EQ(ProgramTest::RunCalvex({"-Install"}, Environment()).ExitCode, 0);
    const std::vector<std::string> paths = {Pdf("first.pdf"), Pdf("second.pdf")};
    // The client: as the context-menu extension calls the program. Its call
    // returns once the server has written the results.
    ProgramTest::CProgramResult call = ProgramTest::RunProgram(Client(), {"MSWord", paths[0], paths[1]}, Environment());
    ASSERT_EQ(call.ExitCode, 0) << call.Errors;
    // Each source has its result beside it (of the word-processor format the settings choose).
    EXPECT_EQ(FilesBelow(folder.Path(), "first").size(), 2u);
    EXPECT_EQ(FilesBelow(folder.Path(), "second").size(), 2u);

    // A file the server leaves out fails the call with the reason. Nobody can
    // be asked for the password of a protected one: no terminal, no display.
    const std::string locked = folder.Path() + "/locked.pdf";
    ASSERT_EQ(ProgramTest::RunProgram("/usr/bin/qpdf", {"--encrypt", "hidden", "owner", "256", "--", paths[0], locked})
                      .ExitCode,
              0);
    struct CCase {
        std::vector<std::string> files;
        std::string reason; // in the client's error output
        std::string notWritten;
    };
    const CCase cases[] = {
            {{locked}, "locked.pdf", "locked.pdf"},
            {{folder.Path() + "/missing.pdf"}, "missing.pdf", "missing.pdf"},
    };
    ProgramTest::CRunOptions detached;
    detached.WithoutTerminal = true;
    for (const CCase& item : cases) {
        std::vector<std::string> arguments = {"Acrobat"};
        arguments.insert(arguments.end(), item.files.begin(), item.files.end());
        call = ProgramTest::RunProgram(Client(), arguments, Environment(), detached);
        EXPECT_EQ(call.ExitCode, 1) << item.reason << call.Errors;
        EXPECT_NE(call.Errors.find("Transform failed"), std::string::npos) << call.Errors;
        EXPECT_NE(call.Errors.find(item.reason), std::string::npos) << call.Errors;
    }
    EXPECT_NE(ProgramTest::RunProgram(Client(), {"Acrobat", locked}, Environment(), detached).Errors.find("protected"),
              std::string::npos);
    EXPECT_EQ(FilesBelow(folder.Path(), "locked"), std::vector<std::string>{"locked.pdf"});
    ASSERT_EQ(ProgramTest::RunCalvex({"-Deinstall"}, Environment()).ExitCode, 0);
}

TEST_F(ServerRunTest, ALoneFileWhoseConversionFailsTellsItsClientWhy) {
    ASSERT_EQ(ProgramTest::RunCalvex({"-Install"}, Environment()).ExitCode, 0);
    const std::string lone = Pdf("lone.pdf");
    const std::string nested = folder.Path() + "/nested.pdf";
    fs::copy_file(std::string(CALVEX_SAMPLES_DIR) + "/../Fuzz/PdfBatch/corpus/nested-forms.pdf", nested);
    struct CCase {
        std::vector<std::string> files;
        // A limit on the size of the files written fails the result's write
        // as a full disk does; the server the client starts works under it
        // too. 0: none.
        rlim_t sizeLimit;
        // In the client's error output: the reasons the server logged (a
        // file's own after its name).
        std::vector<std::string> reasons;
        std::vector<std::string> left; // the folder's files of the sources' names afterwards
    };
    // Each case has a runtime folder of its own, where its client finds no
    // server and starts one: under the case's limit, and never one that
    // another test's client started.
    std::vector<AppTest::CTempFolder> runtimes(2);
    const CCase cases[] = {
            {{lone},
             static_cast<rlim_t>(fs::file_size(lone) + 200),
             {"Transform failed: lone.pdf: ", "lone(1).pdf cannot be written: File too large"},
             {"lone.pdf", "nested.pdf"}},
            // A page that cannot be converted is left blank in its file's
            // result; the other file's result is whole.
            {{lone, nested},
             0,
             {"Transform failed: The conversion failed or left pages out:\n",
              "of the file 'nested.pdf' draws more objects than a page can hold"},
             {"lone(1).pdf", "lone.pdf", "nested(1).pdf", "nested.pdf"}},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        const CCase& item = cases[i];
        SCOPED_TRACE(item.files.size());
        std::vector<std::string> arguments = {"Acrobat"};
        arguments.insert(arguments.end(), item.files.begin(), item.files.end());
        const std::vector<std::string> environment = Environment(runtimes[i].Path());
        ProgramTest::CProgramResult call;
        {
            std::optional<CFileSizeLimit> limit;
            if (item.sizeLimit != 0) {
                limit.emplace(item.sizeLimit);
            }
            call = ProgramTest::RunProgram(Client(), arguments, environment);
        }
        EXPECT_EQ(call.ExitCode, 1) << call.Errors;
        for (const std::string& reason : item.reasons) {
            EXPECT_NE(call.Errors.find(reason), std::string::npos) << reason << "\n" << call.Errors;
        }
        EXPECT_EQ(call.Errors.find("The conversion was stopped"), std::string::npos) << call.Errors;
        EXPECT_EQ(call.Errors.find("the program's log names the reason"), std::string::npos) << call.Errors;
        std::vector<std::string> left = FilesBelow(folder.Path(), "lone");
        const std::vector<std::string> nestedLeft = FilesBelow(folder.Path(), "nested");
        left.insert(left.end(), nestedLeft.begin(), nestedLeft.end());
        EXPECT_EQ(left, item.left);
    }
    // The servers end before their runtime folders go.
    WaitForTheServerToEnd();
    ASSERT_EQ(ProgramTest::RunCalvex({"-Deinstall"}, Environment()).ExitCode, 0);
}

TEST_F(ServerRunTest, AClientThatGoesAwayHasItsConversionStoppedAndTheNextIsServed) {
    ASSERT_EQ(ProgramTest::RunCalvex({"-Install"}, Environment()).ExitCode, 0);
    // Enough pages that the conversion still runs when its client goes.
    constexpr int longPages = 20000;
    const std::string longFile = Pdf("long.pdf", longPages);
    const std::string shortFile = Pdf("short.pdf");
    ProgramTest::CProgramResult stopped;
    std::thread first([&] {
        ProgramTest::CRunOptions options;
        const auto start = std::chrono::steady_clock::now();
        // Stopped (as by its time limit) once the server has had time to start its conversion.
        options.StopWhen = [start] { return std::chrono::steady_clock::now() - start > std::chrono::seconds(3); };
        stopped = ProgramTest::RunProgram(Client(), {"Acrobat", longFile}, Environment(), options);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The next client's call is answered after the first one's conversion
    // stopped, with its result written.
    const ProgramTest::CProgramResult next = ProgramTest::RunProgram(Client(), {"Acrobat", shortFile}, Environment());
    first.join();
    EXPECT_EQ(stopped.StopSignal, SIGTERM);
    EXPECT_EQ(next.ExitCode, 0) << next.Errors;
    EXPECT_EQ(FilesBelow(folder.Path(), "short").size(), 2u);
    // The stopped conversion wrote nothing.
    EXPECT_EQ(FilesBelow(folder.Path(), "long"), std::vector<std::string>{"long.pdf"});
    ASSERT_EQ(ProgramTest::RunCalvex({"-Deinstall"}, Environment()).ExitCode, 0);
}

TEST_F(ServerRunTest, ClientsAtTheSameMomentAreEachServedAndEachGetsItsResult) {
    ASSERT_EQ(ProgramTest::RunCalvex({"-Install"}, Environment()).ExitCode, 0);
    // As files chosen together in a file manager: one client per file, all
    // started at once.
    constexpr int clientCount = 20;
    std::vector<std::string> paths;
    for (int i = 0; i < clientCount; i++) {
        paths.push_back(Pdf("file" + std::to_string(i) + ".pdf"));
    }
    std::vector<ProgramTest::CProgramResult> calls(clientCount);
    std::vector<std::thread> clients;
    for (int i = 0; i < clientCount; i++) {
        clients.emplace_back([&, i] {
            calls[i] = ProgramTest::RunProgram(Client(), {"Acrobat", paths[i]}, Environment());
        });
    }
    for (std::thread& thread : clients) {
        thread.join();
    }
    for (const ProgramTest::CProgramResult& call : calls) {
        EXPECT_EQ(call.ExitCode, 0) << call.Errors;
    }
    // Each call returned after its result was written beside its file: a
    // PDF named after it that is not the file itself.
    const auto results = [&] {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder.Path())) {
            const std::string name = entry.path().filename().string();
            for (int i = 0; i < clientCount; i++) {
                const std::string stem = "file" + std::to_string(i);
                if (entry.path() != paths[i] && entry.path().extension() == ".pdf" && name.rfind(stem, 0) == 0 &&
                    !std::isdigit(static_cast<unsigned char>(name[stem.size()]))) {
                    found.insert(stem);
                }
            }
        }
        return found.size();
    };
    EXPECT_EQ(results(), size_t(clientCount));
    ASSERT_EQ(ProgramTest::RunCalvex({"-Deinstall"}, Environment()).ExitCode, 0);
}

// The integration object's argument checks, called in this process.
class IntegrationCheckTest : public ::testing::Test, public IRequestStore {
protected:
    void SetUp() override { SetRequestStore(this); }
    void TearDown() override { SetRequestStore(nullptr); }
    CCallParams& GetRunRequest() override { return run; }
    void QueueConversion(const CCallParams& request, std::shared_ptr<Com::CDeferredReply>) override {
        queued.push_back(request);
    }
    CPDFCCallParams& GetCreationRequest() override { return creation; }
    void ShowHelp() override {}

    HRESULT Call(const WCHAR* method, std::initializer_list<std::u16string> names, const std::u16string& word) {
        IDispatch* object = nullptr;
        EXPECT_EQ(CreateCalvexIntegration(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
        std::u16string name = method;
        LPOLESTR list[] = {name.data()};
        DISPID id = 0;
        EXPECT_EQ(object->GetIDsOfNames(IID_NULL, list, 1, 0, &id), S_OK);
        std::vector<std::u16string> texts(names);
        VARIANT arguments[2];
        arguments[1].vt = VT_ARRAY | VT_BSTR;
        arguments[1].parray = Com::MakeBStrArray(texts.data(), texts.size());
        arguments[0] = Com::MakeVariantBStr(word);
        DISPPARAMS parameters{arguments, nullptr, 2, 0};
        const HRESULT hr = object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
        VariantClear(&arguments[0]);
        VariantClear(&arguments[1]);
        // The wait loop that a release ends.
        CWaitCommandMessageLoop loop;
        object->Release();
        EXPECT_FALSE(loop.Continue());
        return hr;
    }

    CCallParams run;
    std::vector<CCallParams> queued;
    CPDFCCallParams creation;
};

TEST_F(IntegrationCheckTest, EachMethodChecksItsArgumentsBeforeItStoresARequest) {
    // Conversions are queued in the order of the calls; none replaces another.
    EXPECT_EQ(Call(u"Transform", {u"/a.pdf", u"/b.pdf"}, u"MSWord"), S_OK);
    EXPECT_EQ(Call(u"Transform", {u"/c.pdf"}, u"Acrobat"), S_OK);
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].RunMode, CCallParams::RM_NoWindow);
    EXPECT_EQ(queued[0].TargetIndex, 0);
    EXPECT_EQ(queued[0].Names.Size(), 2);
    EXPECT_EQ(queued[1].TargetIndex, 6);
    EXPECT_EQ(run.RunMode, CCallParams::RM_None);

    EXPECT_EQ(Call(u"Transform", {u"/a.pdf", u"/b.pdf"}, u"Other"), E_UNEXPECTED);
    EXPECT_EQ(run.RunMode, CCallParams::RM_None);
    EXPECT_EQ(Call(u"Transform", {u"/a.pdf"}, u"Other"), S_OK);
    EXPECT_EQ(run.TargetIndex, -1);
    EXPECT_EQ(Call(u"Transform", {}, u"MSWord"), E_UNEXPECTED);

    EXPECT_EQ(Call(u"Bates", {u"/a.pdf"}, u""), E_UNEXPECTED);
    EXPECT_EQ(Call(u"Bates", {u"/a.pdf"}, u"Profile"), S_OK);
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[2].TargetIndex, 8);

    EXPECT_EQ(Call(u"Create", {u"/a.pdf", u"/b.pdf"}, u"Append"), E_UNEXPECTED);
    EXPECT_EQ(creation.Kind, CPDFCCallParams::K_None);
    EXPECT_EQ(Call(u"Create", {u"/a.pdf", u"/b.pdf"}, u"Merge"), S_OK);
    EXPECT_EQ(creation.Kind, CPDFCCallParams::K_OtherProgramFiles);
    EXPECT_EQ(creation.SubKind, CPDFCCallParams::SK_Merge);
    EXPECT_EQ(Call(u"Create", {u"/a.pdf"}, u"email"), S_OK);
    EXPECT_EQ(creation.Kind, CPDFCCallParams::K_None);
}

TEST_F(IntegrationCheckTest, TheFactoryRefusesAggregationForOtherInterfaces) {
    CComClassFactoryExt factory(&CreateCalvexIntegration);
    void* object = reinterpret_cast<void*>(1);
    IUnknown* outer = static_cast<IUnknown*>(&factory);
    EXPECT_EQ(factory.CreateInstance(outer, IID_IDispatch, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory.CreateInstance(nullptr, IID_IDispatch, nullptr), E_POINTER);
}

} // namespace
