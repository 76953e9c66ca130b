// The main program's application object and its runs: the registration run
// (servers registered or unregistered, then the end), the automation-server
// run (the integration objects served until the client lets go, then the
// stored request carried out), the direct task run (one quick-task window),
// the silent run (one conversion without a window, then the end) and the
// interactive run (the main window). It owns the task processor, the shell
// settings and the two pending requests for the whole process.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "Base/Application/CallParams.h"
#include "Base/Application/CommandLineParser.h"
#include "Runs/Server/IntegrationObjects.h"
#include "Options/Settings/ShellSettings.h"
#include "TaskProcessor/Include/TaskProcessor.h"
#include "Tesk/App.h"
#include "Tesk/Window.h"

class CTransformFrame;
class CUserPasswordPrompt;
class CWindowMessageBoxes;

namespace Office {
class COfficeHost;
}

// The hidden window another part of the program asks to close.
class CClassHolderWindow : public Tesk::CWindow {
public:
    static constexpr const WCHAR* ClassName = u"Zentu PDF Calvex 3.0 App Window";
    static constexpr const WCHAR* Title = u"Zentu PDF Calvex 3.0";

    // Creates the hidden popup window with the given parent (or none).
    bool CreateApplicationWindow(HWND parent);

protected:
    // Notes the close request; the next idle pass acts on it.
    void OnClose() override;
};

class CCalvexApp : public Tesk::CWinApp, public IRequestStore {
public:
    // Creates the instance mutex and parses the process's command line
    // (arguments given: those, else /proc/self/cmdline).
    explicit CCalvexApp(const OxObj::CArray<OxObj::CUnicodeString>* commandLine = nullptr);
    ~CCalvexApp() override;

    bool InitInstance() override;
    int ExitInstance() override;
    bool PreTranslateMessage(MSG& message) override;
    bool OnIdle(LONG idleCount) override;

    // True when the command line asked for the registration run and it ran.
    bool RunRegistrationMode();
    void RunAutomationServer();

    CCallParams& GetRunRequest() override { return runRequest; }
    void QueueConversion(const CCallParams& request, std::shared_ptr<Com::CDeferredReply> reply) override {
        queuedConversions.push_back({request, std::move(reply)});
    }
    CPDFCCallParams& GetCreationRequest() override { return creationRequest; }
    void ShowHelp() override;

    const CCommandLineParser& GetParser() const { return parser; }
    CShellSettings& GetSettings() { return shellSettings; }
    ITaskProcessor* GetTaskProcessor() const { return taskProcessor.Get(); }
    CTransformFrame* GetMainFrame() const { return mainFrame.get(); }
    // The exit code of the run: 0, 1 after a failed or refused task, 2 for a
    // window that no display could show.
    int GetExitCode() const { return exitCode; }

    static bool IsCloseRequested();
    static void RequestClose();

private:
    void ChooseRunFromCommandLine();
    // Without a display: true, after its one line on standard error, for a
    // run that needs a window (the main window, a task window without OK).
    bool RefuseWindowWithoutDisplay();
    bool StartInteractiveSession();
    // Loads the engine, the interface module and the user session, and makes
    // the task processor (once).
    void LoadEngine();
    bool RunSilentTask();
    // Runs each queued conversion in turn as the silent run; a conversion
    // that fails is reported and the next one still runs. The exit code is 1
    // when any failed.
    void RunQueuedConversions();
    // Runs the first queued conversion and answers its caller: success only
    // when its results were written, else the reason. A caller that has gone
    // is not served; one that goes while its conversion runs stops it at its
    // next page. False when the conversion failed.
    bool RunNextQueuedConversion();
    // Adds a line to what the caller of the running conversion is told.
    void AddRunProblem(const OxObj::CUnicodeString& text);
    // Stops the running conversion when the caller it answers has gone.
    void StopWhenCallerGone();
    bool RunDirectTask();
    // Destroys the task window of a direct task run and forgets it.
    void DestroyTaskWindow();
    // Starts the office programs in this process for the runs that print
    // office documents through them (once; the host registers them).
    void StartOfficePrograms();

    int instanceMutex = -1;
    CClassHolderWindow applicationWindow;
    CShellSettings shellSettings;
    CCommandLineParser parser;
    CCallParams runRequest;
    // The conversions the automation server's clients asked for, in order,
    // each with the reply its caller waits for (null: none waits).
    struct CQueuedConversion {
        CCallParams Request;
        std::shared_ptr<Com::CDeferredReply> Reply;
    };
    std::deque<CQueuedConversion> queuedConversions;
    // The reply of the conversion that runs (null when none or no caller waits).
    std::shared_ptr<Com::CDeferredReply> runningReply;
    // Why the last silent run failed, for its caller (empty: it did not).
    OxObj::CUnicodeString runProblem;
    OxObj::CPtr<ITaskProcessor> taskProcessor;
    CPDFCCallParams creationRequest;
    // The quick-task window of a direct task run (none until one is made).
    Tesk::CWindow* taskWindow = nullptr;
    // The main window of the interactive run (none in the other runs), and
    // the message boxes its user answers while it is up.
    std::unique_ptr<CWindowMessageBoxes> windowBoxes;
    std::unique_ptr<CTransformFrame> mainFrame;
    // The password question of protected PDF files, for every run that reads them.
    std::unique_ptr<CUserPasswordPrompt> passwordPrompt;
    // The office programs of a run that prints office documents (none in the other runs).
    std::unique_ptr<Office::COfficeHost> officeHost;
    int exitCode = 0;
};

// The main routine: adds the language-neutral module, sets the title, builds
// the application object and runs it. Returns the process exit code.
int ApplicationMain(const OxObj::CArray<OxObj::CUnicodeString>* commandLine = nullptr);

// The silent run's check of its files: every file exists
// (ERR_CV_CANT_ACCESS_PDF_FILE) and is a PDF file (ERR_CV_NOT_PDF_FILE, with its name).
void CheckSilentTaskFiles(const OxObj::CArray<OxObj::CUnicodeString>& files);

// The folder the silent run writes into: the first file's folder, or the
// default documents folder when that is not writable.
OxObj::CUnicodeString GetSilentOutputFolder(const OxObj::CUnicodeString& firstFile);
