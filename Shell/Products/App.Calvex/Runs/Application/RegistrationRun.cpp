// The registration run: "Install" or "Deinstall" as the only argument
// registers or unregisters the program's COM servers, builds or removes the
// engine's font cache, and registers or unregisters the office add-in and
// the context-menu extension; every step is written to the installation log
// when "WriteInstallLog" is on. The run always ends with 0.
#include "Runs/Application/CalvexApp.h"

#include <sys/stat.h>

#include "Com/Registration.h"
#include "Engine/Support.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Module.h"
#include "SharedToolset/FileLog.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/StartupSettings.h"
#include "Win/ModuleFiles.h"

using OxObj::CUnicodeString;

namespace {

// Carries out the registration steps in a fixed order and notes each one in the trace log.
// RunRegistrationMode checks the parsed command line and brackets RunInstallationActions with COM
// start-up and shutdown. That function prepares the base library and the log, then passes the one
// install flag through the server, font cache, add-in and context-menu steps, where it picks an
// entry point, a method or an argument. A step that returns a failure does not stop the ones after
// it; an exception does.
void WriteLine(const CUnicodeString& text) {
    CFileLog& log = GetTraceLog();
    log << text;
    log << u"\r\n";
}

using TRegisterServer = HRESULT (*)();
using TRegisterAddin = HRESULT (*)(BOOL perUser, BOOL install);
using TRegisterShell = HRESULT (*)(BOOL install);

bool CallDllRegistration(HMODULE module, bool install) {
    WriteLine(u"Starting register dll module action prepare");
    if (module == nullptr) {
        OX_INTERNAL_ERROR();
        return false;
    }
    // The entry point is looked up by name at run time, so a module without it counts as failed,
    // not as having nothing to do.
    auto entry = reinterpret_cast<TRegisterServer>(
            Win::GetProcAddress(module, install ? "DllRegisterServer" : "DllUnregisterServer"));
    if (entry == nullptr) {
        return false;
    }
    WriteLine(u"Starting register dll module action");
    // FAILED tests only the sign: S_FALSE (1) counts as success, E_FAIL (0x80004005) as failure.
    return !FAILED(entry());
}

bool CallRegisterAddin(HMODULE module, bool install) {
    WriteLine(u"Starting register addin module action prepare");
    if (module == nullptr) {
        OX_INTERNAL_ERROR();
        return false;
    }
    // The compiler cannot check this cast: the exported function must have exactly the signature
    // of TRegisterAddin.
    auto entry = reinterpret_cast<TRegisterAddin>(Win::GetProcAddress(module, "RegisterAddin"));
    if (entry == nullptr) {
        return false;
    }
    WriteLine(u"Starting register action module action");
    // perUser is FALSE in both directions, so the removal addresses the same scope as the
    // registration.
    return !FAILED(entry(FALSE, install ? TRUE : FALSE));
}

bool CallRegisterShell(HMODULE module, bool install) {
    WriteLine(u"Starting register shell module action prepare");
    if (module == nullptr) {
        OX_INTERNAL_ERROR();
        return false;
    }
    auto entry = reinterpret_cast<TRegisterShell>(Win::GetProcAddress(module, "RegisterShell"));
    if (entry == nullptr) {
        return false;
    }
    WriteLine(u"Starting register shell module action");
    return !FAILED(entry(install ? TRUE : FALSE));
}

// A module of the program folder, loaded by its absolute path so that no
// file of the working folder or the search path is ever taken for it; stays
// loaded. Null when the program folder does not hold it.
HMODULE LoadByFileName(const char* name) {
    const std::string path = Win::GetProgramFolder() + "/" + Win::ModuleFileName(name);
    struct stat status {};
    // Any failure of stat gives null, and the loader is then not called at all.
    return stat(path.c_str(), &status) == 0 ? Win::LoadLibraryPath(path) : nullptr;
}

// Has no result to hand back: unlike the add-in and menu steps, a failure can reach the caller
// only as an exception, which skips the steps after it.
void RegisterFontCache(bool install) {
    WriteLine(u"Starting font cache prepare");
    OxObj::LoadModule(CUnicodeString::FromUtf8(Win::GetProgramFolder() + "/" + Win::ModuleFileName("Engine")));
    OxObj::CPtr<IInstallSupport> support = OxObj::CreateObject<IInstallSupport>(u"InstallSupportClass");
    WriteLine(u"Starting font cache action");
    if (install) {
        support->Install();
    } else {
        support->Uninstall();
    }
    WriteLine(u"Finished font cache action");
}

bool RegisterOfficeAddin(bool install) {
    WriteLine(u"Starting register addin action load");
    HMODULE library = LoadByFileName("PDFCVOfficeAddin");
    // The order matters: the COM registration comes first, and if it fails RegisterAddin is not
    // called, on removal as well. The null test here keeps a missing module from raising the
    // helpers' internal error.
    if (library != nullptr && CallDllRegistration(library, install) && CallRegisterAddin(library, install)) {
        WriteLine(u"Starting register addin action success");
        return true;
    }
    WriteLine(u"Starting register addin action failed");
    return false;
}

bool RegisterContextMenu(bool install) {
    WriteLine(u"Starting register shell action load");
    HMODULE library = LoadByFileName("PDFCVContextMenu");
    if (library != nullptr && CallDllRegistration(library, install) && CallRegisterShell(library, install)) {
        WriteLine(u"Starting register shell action success");
        return true;
    }
    WriteLine(u"Starting register shell action failed");
    return false;
}

// Writes or removes the registration of both classes with %MODULE% the program.
HRESULT RegisterServer(bool install) {
    Com::CRegistrar registrar;
    registrar.AddModuleReplacement(reinterpret_cast<const void*>(&RegisterServer));
    return install ? registrar.RegisterScript(ServerRegistrationScript)
                   : registrar.UnregisterScript(ServerRegistrationScript);
}

} // namespace

bool RunInstallationActions(bool install) {
    // Tells the handler whether Clean is due; it stays false when Initialize itself fails.
    bool initialized = false;
    try {
        if (!OxObj::Initialize(ProductRegistryKey, ProductRegistryKey)) {
            OxObj::ThrowUserException();
        }
        initialized = true;
        OxObj::FileSystem::SetRelativeApplicationDataPath(u"Zentu\\PDFCalvex\\3.00");
        if (StartupSettings::WriteInstallLog.Get()) {
            OpenTraceLog(GetTraceLogPath());
            // WriteLine ends each text with a line feed, so each line is flushed at once and the
            // log shows the last step begun even if a module brings the process down.
            SetTraceLogFlushOnLineFeed(true);
        }
        WriteLine(CUnicodeString(u"Starting installation (install = ") + OxObj::CSetupTextForm<bool>::Format(install) +
                  u")");
        const HRESULT hr = RegisterServer(install);
        // The result is written as a signed decimal: E_ACCESSDENIED (0x80070005) appears as
        // -2147024891.
        WriteLine(CUnicodeString::Format(u"Registering server (result = %d)", static_cast<int>(hr)));
        RegisterFontCache(install);
        // The results of this step and the next are dropped here; their failures show only in the
        // log. The true returned below means that the steps were gone through, not that they
        // succeeded.
        RegisterOfficeAddin(install);
        RegisterContextMenu(install);
        CloseTraceLog();
        OxObj::Clean();
        return true;
    } catch (OxObj::CException* exception) {
        // The exception arrives as a pointer that the handler must release, through its own
        // Delete.
        exception->Delete();
        if (initialized) {
            OxObj::Clean();
        }
        return false;
    }
}

bool CCalvexApp::RunRegistrationMode() {
    // The return value says whether this was a registration run, not whether it went well.
    if (!parser.IsRegistrationRun()) {
        return false;
    }
    CoInitialize(nullptr);
    RunInstallationActions(parser.IsInstall());
    CoUninitialize();
    return true;
}
