// The registration run and the automation server through the program
// itself: "Install" and "Deinstall" write and remove the classes in the
// registry (and the installation log when it is asked for); a client in
// another process calls Transform through the local server, and after its
// release the server converts the files as the silent run does.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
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
    void TearDown() override { OxObj::CSetup<OxObj::CUnicodeString>(u"Export\\doc", u"Mode", u"doc").SetDefault(); }
    std::vector<std::string> Environment() const {
        return {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + folder.Path() + "/config",
                "XDG_DATA_HOME=" + folder.Path() + "/data", "OMP_THREAD_LIMIT=1"};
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
    AppTest::CTempFolder folder;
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

TEST_F(ServerRunTest, TransformFromAnotherProcessConvertsAfterTheRelease) {
    ASSERT_EQ(ProgramTest::RunCalvex({"-Install"}, Environment()).ExitCode, 0);
    std::vector<std::string> paths;
    for (const char* name : {"first.pdf", "second.pdf"}) {
        EngineTesting::CTestPage page;
        page.width = 200;
        page.height = 100;
        page.text = "Page";
        paths.push_back(folder.Path() + "/" + name);
        EngineTesting::WritePdf(paths.back(), {page});
    }
    // The client: as the context-menu extension calls the program.
    const std::string client = Win::GetProgramFolder() + "/calvex-transform";
    ProgramTest::CProgramResult call = ProgramTest::RunProgram(client, {"MSWord", paths[0], paths[1]}, Environment());
    ASSERT_EQ(call.ExitCode, 0) << call.Errors;
    // The server converts on its own after the client let go.
    const fs::path first = folder.Path() + "/first.docx";
    const fs::path second = folder.Path() + "/second.docx";
    for (int i = 0; i < 1200 && !(fs::exists(first) && fs::exists(second)); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
    ASSERT_EQ(ProgramTest::RunCalvex({"-Deinstall"}, Environment()).ExitCode, 0);
}

TEST_F(ServerRunTest, ClientsAtTheSameMomentAreEachServedAndEachGetsItsResult) {
    ASSERT_EQ(ProgramTest::RunCalvex({"-Install"}, Environment()).ExitCode, 0);
    // As files chosen together in a file manager: one client per file, all
    // started at once.
    constexpr int clientCount = 8;
    std::vector<std::string> paths;
    for (int i = 0; i < clientCount; i++) {
        EngineTesting::CTestPage page;
        page.width = 200;
        page.height = 100;
        page.text = "Page";
        paths.push_back(folder.Path() + "/file" + std::to_string(i) + ".pdf");
        EngineTesting::WritePdf(paths.back(), {page});
    }
    const std::string client = Win::GetProgramFolder() + "/calvex-transform";
    std::vector<ProgramTest::CProgramResult> calls(clientCount);
    std::vector<std::thread> clients;
    for (int i = 0; i < clientCount; i++) {
        clients.emplace_back([&, i] {
            calls[i] = ProgramTest::RunProgram(client, {"Acrobat", paths[i]}, Environment());
        });
    }
    for (std::thread& thread : clients) {
        thread.join();
    }
    for (const ProgramTest::CProgramResult& call : calls) {
        EXPECT_EQ(call.ExitCode, 0) << call.Errors;
    }
    // Every file's result appears beside it: a PDF named after it that is not the file itself.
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
    for (int i = 0; i < 1200 && results() < clientCount; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(results(), size_t(clientCount));
    ASSERT_EQ(ProgramTest::RunCalvex({"-Deinstall"}, Environment()).ExitCode, 0);
}

// The integration object's argument checks, called in this process.
class IntegrationCheckTest : public ::testing::Test, public IRequestStore {
protected:
    void SetUp() override { SetRequestStore(this); }
    void TearDown() override { SetRequestStore(nullptr); }
    CCallParams& GetRunRequest() override { return run; }
    void QueueConversion(const CCallParams& request) override { queued.push_back(request); }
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
