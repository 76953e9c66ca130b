#include "Runs/Application/CalvexApp.h"

#include <cstdio>
#include <memory>

#include <sys/stat.h>

#include "Engine/PdfReader.h"
#include "Engine/Support.h"
#include "Runs/TaskWindows/AppendFrame.h"
#include "Runs/TaskWindows/CreateFrame.h"
#include "Runs/TaskWindows/EMailFrame.h"
#include "Base/Support/EnvironmentTexts.h"
#include "Runs/TaskWindows/MergeFrame.h"
#include "Office/OfficeHost.h"
#include "Options/Settings/ExportOptions.h"
#include "Runs/PrintProcessor/FilePasswords.h"
#include "Runs/PrintProcessor/PrintProcessor.h"
#include "Runs/PrintProcessor/UserPasswordPrompt.h"
#include "Runs/Application/HelpSupport.h"
#include "OxObj/Exception.h"
#include "OxObj/Messages.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Module.h"
#include "OxObj/ResourceInfo.h"
#include "TaskProcessor/Source/ProcessDialogImpl.h"
#include "Base/Controls/Popups/SplashScreen.h"
#include "Com/Com.h"
#include "SharedToolset/ComSupport.h"
#include "SharedToolset/FileLog.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/StartupSettings.h"
#include "Base/Application/RegisteredNames.h"
#include "Tesk/MessageBox.h"
#include "Runs/Application/WindowMessageBoxes.h"
#include "Base/Application/TraceLogStartup.h"
#include "Runs/MainFrame/TransformFrame.h"
#include "Win/ModuleFiles.h"
#include "Win/TerminationCleanup.h"

using OxObj::CArray;
using OxObj::CPtr;
using OxObj::CUnicodeString;

namespace {

const WCHAR* const productDisplayName = u"Zentu PDF Calvex 3.0";
// The start-up picture of the shared module, and its form for screens of 256 colours or fewer.
const WCHAR* const splashPicture = u"IDB_CV_SPLASH";
const WCHAR* const splashLowColourPicture = u"IDB_CV_SPLASH_LOW";
const WCHAR* const relativeApplicationDataPath = u"Zentu\\PDFCalvex\\3.00";

// The object of the interface, with its own reference; null for none.
void* QueryOfficeObject(IUnknown* object, REFIID iid) {
    return object != nullptr ? QueryInterfaceOrNull(object, iid) : nullptr;
}

bool closeRequested = false;

// The exit code of a run that needs a window where none can be shown, as for
// a command line that cannot be carried out.
constexpr int noDisplayExitCode = 2;

const OxObj::CMessage MSG_CV_NO_DISPLAY_FOR_MAIN_WINDOW(
        u"MSG_CV_NO_DISPLAY_FOR_MAIN_WINDOW", 0,
        u"Calvex: no display to show the main window on; give two or more PDF files to convert them without a "
        u"window, or start Calvex on a desktop.");
const OxObj::CMessage MSG_CV_NO_DISPLAY_FOR_TASK_WINDOW(
        u"MSG_CV_NO_DISPLAY_FOR_TASK_WINDOW", 0,
        u"Calvex: no display to show the task window on; add -OK to run the task without a window.");

// The program folder joined with a module's platform file name.
CUnicodeString ProgramModulePath(const char* name) {
    return CUnicodeString::FromUtf8(Win::GetProgramFolder() + "/" + Win::ModuleFileName(name));
}

bool ProgramModuleExists(const char* name) {
    struct stat info {};
    return stat((Win::GetProgramFolder() + "/" + Win::ModuleFileName(name)).c_str(), &info) == 0;
}

// Loads a module of the program folder; what it brings is found by name later.
void LoadProgramModule(const char* name) { OxObj::LoadModule(ProgramModulePath(name)); }

// A language family is offered only when the program folder holds its
// modules: a family without any would leave no language that every family has.
bool FamilyInstalled(const char* prefix) { return ProgramModuleExists((std::string(prefix) + "0").c_str()); }

void AddResourceModules() {
    const CUnicodeString folder = CUnicodeString::FromUtf8(Win::GetProgramFolder());
    for (const char* prefix : {"Engine", "OxbelUI", "QuentaRes", "Res.Calvex"}) {
        if (FamilyInstalled(prefix)) {
            OxObj::AddResourcePrefix(folder.Ptr(), CUnicodeString::FromUtf8(prefix).Ptr());
        }
    }
    for (const char* module : {"OxbelUIRes", "EngineRes"}) {
        if (ProgramModuleExists(module)) {
            OxObj::AddResourceModule(ProgramModulePath(module));
        }
    }
}

OxObj::CArray<CUnicodeString> ProcessCommandLine() {
    OxObj::CArray<CUnicodeString> arguments;
    std::FILE* stream = std::fopen("/proc/self/cmdline", "rb");
    if (stream == nullptr) {
        return arguments;
    }
    std::string current;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        if (c == 0) {
            arguments.Add(CUnicodeString::FromUtf8(current));
            current.clear();
        } else {
            current += static_cast<char>(c);
        }
    }
    std::fclose(stream);
    return arguments;
}

} // namespace

// ---- the hidden window ----

bool CClassHolderWindow::CreateApplicationWindow(HWND parent) {
    return Create(ClassName, Title, WS_POPUP, RECT{0, 0, 0, 0}, parent);
}

void CClassHolderWindow::OnClose() { CCalvexApp::RequestClose(); }

bool CCalvexApp::IsCloseRequested() { return closeRequested; }

void CCalvexApp::RequestClose() { closeRequested = true; }

// ---- the object ----

CCalvexApp::CCalvexApp(const OxObj::CArray<CUnicodeString>* commandLine) {
    LinkTaskProcessorClasses();
    closeRequested = false;
    SetRequestStore(this);
    parser.Parse(commandLine != nullptr ? *commandLine : ProcessCommandLine());
}

CCalvexApp::~CCalvexApp() {
    mainFrame.reset();
    windowBoxes.reset();
    officeHost.reset();
    SetRequestStore(nullptr);
    creationRequest = CPDFCCallParams();
    taskProcessor.Release();
    queuedConversions.clear();
    runRequest = CCallParams();
}

bool CCalvexApp::InitInstance() {
    OxObj::FileSystem::SetRelativeApplicationDataPath(relativeApplicationDataPath);
    OpenTraceLogAtStartUp();
    Tesk::CTeskMessageHandler::SetMessageBoxType(0);
    Tesk::TeskOleInit();
    shellSettings.Load();
    const int language = shellSettings.InterfaceLanguage;
    if (OxObj::FindLanguageIndex(language) < 0) {
        OxObj::GenerateCheck(ERR_CV_NO_LANGUAGES);
    }
    OxObj::SetCurrentLanguageCode(language);
    // A protected PDF is asked for in the password dialog where the user sees
    // the windows, else on the terminal.
    passwordPrompt = std::make_unique<CUserPasswordPrompt>(!Tesk::IsHeadless());
    if (parser.IsAutomationRun()) {
        RunAutomationServer();
    } else {
        ChooseRunFromCommandLine();
    }
    if (!Tesk::CanShowWindows() && RefuseWindowWithoutDisplay()) {
        return false;
    }
    try {
        if (runRequest.RunMode != CCallParams::RM_None || !queuedConversions.empty()) {
            Tesk::TeskSetAppTitle(productDisplayName);
            return StartInteractiveSession();
        }
        if (creationRequest.Kind != CPDFCCallParams::K_None) {
            Tesk::TeskSetAppTitle(productDisplayName);
            return RunDirectTask();
        }
        return false;
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
        exitCode = 1;
        return false;
    }
}

// The command line's file names made absolute against the working folder,
// once: every path formed from them later (results beside the source, the
// converter's work folder) is then a full path.
OxObj::CArray<CUnicodeString> AbsoluteFileNames(const OxObj::CArray<CUnicodeString>& names) {
    OxObj::CArray<CUnicodeString> absolute;
    for (const CUnicodeString& name : names) {
        CUnicodeString full = name;
        try {
            OxObj::FileSystem::NormalizePath(full);
        } catch (OxObj::CFileException* exception) {
            exception->Delete(); // the name stays as given; checking it reports it
            full = name;
        }
        absolute.Add(full);
    }
    return absolute;
}

void CCalvexApp::ChooseRunFromCommandLine() {
    runRequest.Names = AbsoluteFileNames(parser.GetFileNames());
    creationRequest.Names = runRequest.Names;
    const WCHAR* first = FindRunModeSwitch(parser);
    const CUnicodeString choice = first != nullptr ? CUnicodeString(first) : CUnicodeString();
    if (choice == u"C" || choice == u"A" || choice == u"M" || choice == u"E") {
        creationRequest.Kind = CPDFCCallParams::K_CommandLineFiles;
        creationRequest.SubKind = choice == u"C"   ? CPDFCCallParams::SK_Create
                                  : choice == u"A" ? CPDFCCallParams::SK_Append
                                  : choice == u"M" ? CPDFCCallParams::SK_Merge
                                                   : CPDFCCallParams::SK_EMail;
    } else if (choice == u"T") {
        runRequest.RunMode = CCallParams::RM_MainWindow;
    } else if (choice == u"S") {
        runRequest.Profile = parser.GetSwitchValue(u"S");
        if (runRequest.Profile.IsEmpty()) {
            runRequest.RunMode = CCallParams::RM_MainWindow;
        } else {
            runRequest.RunMode = CCallParams::RM_NoWindow;
            runRequest.TargetIndex = ET_PdfI;
        }
    } else {
        runRequest.RunMode = runRequest.Names.Size() >= 2 ? CCallParams::RM_NoWindow : CCallParams::RM_MainWindow;
    }
}

bool CCalvexApp::RefuseWindowWithoutDisplay() {
    const bool mainWindow =
            runRequest.RunMode != CCallParams::RM_None && runRequest.RunMode != CCallParams::RM_NoWindow;
    const bool taskWindow = creationRequest.Kind != CPDFCCallParams::K_None && !parser.HasSwitch(u"OK");
    if (!mainWindow && !taskWindow) {
        return false;
    }
    // Nobody could see or close the window: the run ends at once and says what works instead.
    const OxObj::CMessage& text = mainWindow ? MSG_CV_NO_DISPLAY_FOR_MAIN_WINDOW : MSG_CV_NO_DISPLAY_FOR_TASK_WINDOW;
    std::fprintf(stderr, "%s\n", text.UnicodeStr().ToUtf8().c_str());
    std::fflush(stderr);
    exitCode = noDisplayExitCode;
    return true;
}

void CCalvexApp::LoadEngine() {
    if (!taskProcessor.IsNull()) {
        return;
    }
    // The start-up picture stands while the engine, the interface module,
    // the user session and the task processor load; it closes before the
    // run's task or window starts.
    CSplashScreen splash;
    splash.Show(splashLowColourPicture, splashPicture, productDisplayName);
    LoadProgramModule("Engine");
    if (ProgramModuleExists("OxbelUI")) {
        LoadProgramModule("OxbelUI");
    }
    {
        CPtr<IUserSession> session = OxObj::CreateObject<IUserSession>(u"UserSession");
        session->Open();
    }
    taskProcessor = OxObj::CreateObject<ITaskProcessor>(TaskProcessorClassName);
}

bool CCalvexApp::StartInteractiveSession() {
    LoadEngine();
    if (!queuedConversions.empty()) {
        RunQueuedConversions();
        if (runRequest.RunMode == CCallParams::RM_None) {
            return false;
        }
    } else if (runRequest.RunMode == CCallParams::RM_NoWindow && runRequest.TargetIndex != -1 &&
               !runRequest.Names.IsEmpty()) {
        RunSilentTask();
        return false;
    }
    SetHelpContext(HC_Conversion);
    InitHelpFile();
    if (Tesk::IsHeadless()) {
        CProcessDialog::SetWaitWhenFinished(false);
    }
    windowBoxes = std::make_unique<CWindowMessageBoxes>();
    mainFrame = std::make_unique<CTransformFrame>(taskProcessor.Get());
    // The office add-in's objects: the word-processor range a conversion goes
    // into, the attachments of an e-mail message.
    Com::CComPtr<IDispatch> range;
    range.Attach(static_cast<IDispatch*>(QueryOfficeObject(runRequest.GetWordRange(), IID_WordRange)));
    Com::CComPtr<IDispatch> attachments;
    attachments.Attach(
            static_cast<IDispatch*>(QueryOfficeObject(runRequest.GetMailAttachments(), IID_OutlookAttachments)));
    mainFrame->SetOfficeObjects(range.Get(), attachments.Get());
    const int mode = runRequest.RunMode;
    mainFrame->SetFrameMode(mode == CCallParams::RM_WordRange || mode == CCallParams::RM_Spreadsheet ||
                                            mode == CCallParams::RM_MailAttachments
                                    ? mode
                                    : CCallParams::RM_MainWindow);
    if (mode == CCallParams::RM_MailAttachments) {
        mainFrame->OpenStartAttachment();
    } else if (!runRequest.Names.IsEmpty()) {
        mainFrame->OpenStartFile(runRequest.Names[0]);
    }
    return true;
}

namespace {

// A file's problem: its path, then the system's own text of the problem.
const OxObj::CError ERR_CV_FILE_PROBLEM(u"ERR_CV_FILE_PROBLEM", 2, u"%0: %1");

void CheckSilentTaskFile(Image::IPDFReader& reader, const CUnicodeString& file) {
    if (!OxObj::FileSystem::AccessFile(file, OxObj::FileSystem::AccessExists) || OxObj::FileSystem::AccessDir(file)) {
        OxObj::GenerateCheck(ERR_CV_CANT_ACCESS_PDF_FILE);
    }
    if (!reader.IsFilePDF(file)) {
        OxObj::GenerateCheck(ERR_CV_NOT_PDF_FILE, OxObj::FileSystem::GetNameExt(file));
    }
}

} // namespace

void CheckSilentTaskFiles(const OxObj::CArray<CUnicodeString>& files) {
    CPtr<Image::IPDFReader> reader = OxObj::CreateObject<Image::IPDFReader>(u"Image.PdfReader");
    for (const CUnicodeString& file : files) {
        CUnicodeString problem;
        try {
            CheckSilentTaskFile(*reader, file);
            continue;
        } catch (OxObj::CException* exception) {
            problem = exception->GetErrorText();
            exception->Delete();
        }
        OxObj::GenerateCheck(ERR_CV_FILE_PROBLEM, file, problem);
    }
}

CUnicodeString GetSilentOutputFolder(const CUnicodeString& firstFile) {
    CUnicodeString folder = OxObj::FileSystem::GetDrivePath(firstFile);
    if (folder.IsEmpty()) {
        folder = u".";
    }
    if (!IsFolderWritable(folder)) {
        folder = CShellSettings::GetDefaultDocumentsFolder();
    }
    return folder;
}

void CCalvexApp::AddRunProblem(const CUnicodeString& text) {
    if (!runProblem.IsEmpty()) {
        runProblem += u"\n";
    }
    runProblem += text;
}

bool CCalvexApp::RunSilentTask() {
    exitCode = 1;
    CExportSettings settings;
    settings.mode = CCallParams::RM_NoWindow;
    settings.LoadTarget();
    // A file that is missing or no PDF stops the run before anything is written.
    CheckSilentTaskFiles(runRequest.Names);
    OxObj::CArray<OxObj::CString> passwords;
    const OxObj::CArray<CUnicodeString> asked = runRequest.Names;
    CollectPdfPasswords(nullptr, runRequest.Names, passwords);
    // A file whose password was not given is left out; the user is told which.
    for (const CUnicodeString& file : asked) {
        if (runRequest.Names.Find(file) < 0) {
            const CUnicodeString left = MSG_CV_FILE_PASSWORD_PROTECTED.SubstParam(file);
            AddRunProblem(left);
            OxObj::MessageBoxW(left, 0x30);
        }
    }
    if (runRequest.Names.IsEmpty()) {
        return false;
    }
    const CUnicodeString folder = GetSilentOutputFolder(runRequest.Names[0]);
    CTaskDescription task(settings.GetFormatCode(runRequest.TargetIndex), &settings, folder, OxObj::CDynamicBitSet());
    task.Files = runRequest.Names;
    task.Passwords = passwords;
    if (task.Files.Size() != task.Passwords.Size()) {
        OX_INTERNAL_ERROR();
    }
    if (IsPdfFormat(task.FormatCode)) {
        const CBatesTemplates& templates = shellSettings.BatesTemplates;
        if (runRequest.Profile.IsEmpty()) {
            const int current = shellSettings.CurrentBatesTemplate;
            if (shellSettings.EnableBatesStamping && current >= 0 && current < templates.Size()) {
                task.BatesTemplate = templates[current].Get();
            }
        } else {
            for (const CPtr<CBatesTemplate>& item : templates) {
                if (item->GetName() == runRequest.Profile) {
                    task.BatesTemplate = item.Get();
                    break;
                }
            }
        }
    }
    if (!runRequest.Profile.IsEmpty() && task.BatesTemplate == nullptr) {
        OxObj::GenerateCheck(ERR_CV_NO_BATES_TEMPLATE_AVAILABLE, runRequest.Profile);
    }
    if (task.FormatCode == OF_PdfWithText) {
        task.Recognize = runRequest.Profile.IsEmpty();
    }
    // Without a display the log goes to standard error and nobody could
    // close a finished dialog.
    if (Tesk::IsHeadless()) {
        CProcessDialog::SetWaitWhenFinished(false);
    }
    const bool done = taskProcessor->RunTask(nullptr, task);
    // One line per written result; a file that gave none, or a page that
    // could not be converted, fails the run.
    for (const CUnicodeString& result : task.ResultPaths) {
        std::printf("%s\n", result.ToUtf8().c_str());
    }
    std::fflush(stdout);
    // A file left out for want of its password fails the run too.
    const bool allFiles = task.Files.Size() == asked.Size();
    exitCode = done && allFiles && task.FailedFiles == 0 && !task.ErrorsLogged ? 0 : 1;
    // The caller learns why from the log's error lines; a run stopped
    // without one was stopped from outside.
    if (!done) {
        AddRunProblem(task.ErrorText.IsEmpty() ? CUnicodeString(u"The conversion was stopped") : task.ErrorText);
    } else if (task.FailedFiles != 0 || task.ErrorsLogged) {
        AddRunProblem(task.ErrorText.IsEmpty()
                              ? CUnicodeString(u"The conversion failed or left pages out; the program's log names "
                                               u"the reason")
                              : CUnicodeString(u"The conversion failed or left pages out:\n") + task.ErrorText);
    }
    return exitCode == 0;
}

void CCalvexApp::RunQueuedConversions() {
    const CCallParams windowRequest = runRequest;
    bool allDone = true;
    while (!queuedConversions.empty()) {
        allDone = RunNextQueuedConversion() && allDone;
    }
    runRequest = windowRequest;
    exitCode = allDone ? 0 : 1;
}

bool CCalvexApp::RunNextQueuedConversion() {
    CQueuedConversion next = std::move(queuedConversions.front());
    queuedConversions.pop_front();
    if (next.Reply != nullptr && !next.Reply->IsCallerConnected()) {
        GetTraceLog() << u"A conversion whose caller has gone is left out" << u"\r\n";
        return true;
    }
    const CCallParams windowRequest = runRequest;
    runRequest = next.Request;
    runningReply = next.Reply;
    runProblem.Empty();
    bool done = false;
    try {
        LoadEngine();
        done = RunSilentTask();
    } catch (OxObj::CException* exception) {
        runProblem = exception->GetErrorText();
        OxObj::Warning(exception);
        exception->Delete();
    }
    runningReply = nullptr;
    runRequest = windowRequest;
    if (next.Reply != nullptr) {
        next.Reply->Complete(done ? S_OK : E_FAIL, runProblem.Ptr());
    }
    return done;
}

void CCalvexApp::StopWhenCallerGone() {
    if (runningReply != nullptr && !runningReply->IsCallerConnected() && !taskProcessor.IsNull() &&
        taskProcessor->IsProcessing()) {
        taskProcessor->StopProcessing();
    }
}

void CCalvexApp::StartOfficePrograms() {
    // The office programs live in this process: documents and printers pass
    // between them, their add-ins and the print processor as interface
    // pointers, which the COM layer does not carry to another process.
    if (officeHost == nullptr && Office::COfficeHost::Current() == nullptr) {
        CoInitialize(nullptr);
        officeHost = std::make_unique<Office::COfficeHost>();
    }
}

bool CCalvexApp::RunDirectTask() {
    // A task window prints office documents inside their office program, and
    // which files count as printable depends on the programs being there.
    StartOfficePrograms();
    if (!creationRequest.HasSourceObject()) {
        for (int i = creationRequest.Names.Size(); i-- > 0;) {
            if (OxObj::FileSystem::GetExt(creationRequest.Names[i]).CompareNoCase(u".pdf") != 0 &&
                !IsFilePrintable(creationRequest.Names[i])) {
                creationRequest.Names.DeleteAt(i);
            }
        }
    } else if (creationRequest.Names.Size() != 1) {
        OX_INTERNAL_ERROR();
    }
    const int subKind = creationRequest.SubKind;
    static const int helpContexts[] = {HC_Create, HC_Append, HC_Merge, HC_EMail};
    SetHelpContext(helpContexts[subKind >= 0 && subKind <= 3 ? subKind : 0]);
    InitHelpFile();
    // Every task reads PDF sources through the engine's PDF reader.
    LoadProgramModule("Engine");
    OxObj::CArray<CUnicodeString> names = creationRequest.Names;
    std::unique_ptr<CUI2Frame> window;
    if (subKind == CPDFCCallParams::SK_Merge) {
        window = std::make_unique<CMergeFrame>();
    } else if (subKind == CPDFCCallParams::SK_Append && names.Size() == 1) {
        window = std::make_unique<CAppendFrame>();
    } else {
        // The Create and E-mail windows take a name only when exactly one was given.
        if (names.Size() != 1) {
            names.Empty();
        }
        if (subKind == CPDFCCallParams::SK_EMail) {
            window = std::make_unique<CEMailFrame>();
        } else {
            window = std::make_unique<CCreateFrame>();
        }
    }
    window->SetCreationRequest(&creationRequest);
    window->CreateTaskWindow(creationRequest.Kind, names);
    CUI2Frame* shown = window.get();
    taskWindow = window.release();
    OxObj::SetMainWindow(*shown);
    shown->ShowWindow(SW_SHOW);
    ::SetForegroundWindow(*shown);
    shown->StartTask();
    if (parser.HasSwitch(u"OK")) {
        // A task started with its OK ends the run, with success or failure.
        shown->SetEndAfterTask(true);
        shown->PostMessage(WM_COMMAND, IDOK, 0);
    }
    return true;
}

bool CCalvexApp::PreTranslateMessage(MSG& message) {
    constexpr UINT keyF1Message = 0x4D;
    constexpr WORD showHelpCommand = 40040;
    if (message.message == keyF1Message && (GetKeyState(VK_SHIFT) & 0x8000) != 0) {
        PostMessageW(OxObj::GetMainWindow(), WM_COMMAND, showHelpCommand, 0);
        return true;
    }
    return Tesk::CWinApp::PreTranslateMessage(message);
}

bool CCalvexApp::OnIdle(LONG idleCount) {
    bool more = Tesk::CWinApp::OnIdle(idleCount);
    if (mainFrame != nullptr) {
        // The run ends with its window.
        if (!mainFrame->IsWindow()) {
            PostQuitMessage(0);
            return false;
        }
        more = mainFrame->DoIdleWork() || more;
        if (closeRequested) {
            mainFrame->SetCloseWithoutAsking(true);
        }
    }
    if (closeRequested) {
        if (!taskProcessor.IsNull() && taskProcessor->IsProcessing()) {
            taskProcessor->StopProcessing();
        } else {
            PostQuitMessage(0);
        }
    }
    return more;
}

void CCalvexApp::ShowHelp() { ShowContextHelp(); }

void CCalvexApp::DestroyTaskWindow() {
    // A task window that did not end its task with success fails the run.
    if (auto* frame = dynamic_cast<CUI2Frame*>(taskWindow); frame != nullptr && frame->GetTaskResult() != IDOK) {
        exitCode = 1;
    }
    if (taskWindow != nullptr && taskWindow->IsWindow()) {
        taskWindow->DestroyWindow();
    }
    delete taskWindow;
    taskWindow = nullptr;
}

int CCalvexApp::ExitInstance() {
    if (runRequest.RunMode != CCallParams::RM_None) {
        mainFrame.reset();
        windowBoxes.reset();
        if (!taskProcessor.IsNull()) {
            taskProcessor->StoreRecognitionLanguages();
            taskProcessor.Release();
        }
    } else if (creationRequest.Kind != CPDFCCallParams::K_None) {
        // A task window belongs to a pending PDF-creation request of any kind
        // but 6 (none): context-menu requests (kind 5) release theirs too.
        DestroyTaskWindow();
    }
    passwordPrompt.reset();
    // The office programs quit (their add-ins are told) before COM ends.
    if (officeHost != nullptr) {
        officeHost.reset();
        CoUninitialize();
    }
    shellSettings.Store();
    Tesk::TeskOleExit();
    CloseTraceLog();
    return exitCode;
}

int ApplicationMain(const OxObj::CArray<CUnicodeString>* commandLine) {
    if (!OxObj::Initialize(ProductRegistryKey, ProductRegistryKey)) {
        return -1;
    }
    // A stop by Ctrl-C or the session's end leaves no half-written result
    // and no converter running.
    Win::InstallTerminationCleanup();
    InstallComErrorInfoOperations();
    int result = 0;
    try {
        OxObj::AddResourceModule(ProgramModulePath("Res.Shared.Calvex"));
        Tesk::TeskSetAppTitle(MSG_CV_PRODUCT_NAME.UnicodeStr().Ptr());
        CCalvexApp app(commandLine);
        if (app.RunRegistrationMode()) {
            result = 0;
        } else {
            AddResourceModules();
            result = Tesk::TeskMain(ProductRegistryKey, ProductRegistryKey);
        }
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
        result = -1;
    }
    OxObj::Clean();
    return result;
}
