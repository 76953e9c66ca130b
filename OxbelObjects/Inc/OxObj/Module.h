// Library start-up: the list of registered modules with their start and end
// callbacks, the counted process-wide Initialize/Clean, the static part of a
// module (where errors are shown instead of thrown), debug flags, registry
// roots, application name, the message log and module loading.
#pragma once

#include "OxObj/UnicodeString.h"
#include "Win/ModuleFiles.h"
#include "Win/Types.h"

namespace OxObj {

// The library version every module checks at start-up.
constexpr int OxbelObjectsVersion = 904;

// A module's start or end callback.
using TModuleCallback = void (*)();

// A module's own entry routine (module, reason, reserved) -> success, called
// after the module is attached and before it is detached.
using TModuleEntry = BOOL (*)(HINSTANCE module, DWORD reason, void* reserved);
constexpr DWORD ModuleProcessDetach = 0;
constexpr DWORD ModuleProcessAttach = 1;

// Debug flags (GetDebugFlags); the initial word is 0x48.
constexpr DWORD DF_KeepTempFiles = 0x1;
constexpr DWORD DF_SaveUndefinedMessages = 0x2;
constexpr DWORD DF_EnableHeapSwitching = 0x8;
constexpr DWORD DF_ShowHeapMemoryLeaks = 0x10;
constexpr DWORD DF_BreakOnMemoryException = 0x20;
constexpr DWORD DF_UnloadLibraries = 0x80;
constexpr DWORD DF_CheckAllResourceModulesExistance = 0x100;
constexpr DWORD DF_ReportMemoryErrorInMessageBox = 0x200;
constexpr DWORD DefaultDebugFlags = 0x48;

// Library states (GetLibraryState).
enum TLibraryState {
    LS_NeverInitialized = 0,
    LS_Initializing = 1,
    LS_Initialized = 2,
    LS_InitializationFailed = 3,
    LS_Cleaned = 4
};

// Enters a module with its callbacks; a known module must come with the same
// callbacks (otherwise an internal error).
void RegisterModule(HINSTANCE module, TModuleCallback start, TModuleCallback end);
// Removes a module; an unknown module is an internal error.
void UnregisterModule(HINSTANCE module);

// The calling thread's static part (module start-up and shut-down code).
void BeginStaticPart();
void EndStaticPart();
bool IsInsideStaticPart();

// The calling thread's error flag: set when an error could not be thrown.
bool GetErrorFlag();
void SetErrorFlag();
// How many times the calling thread's error flag was set; a module load
// compares it before and after the module's static part.
int GetErrorFlagCount();

// The process-wide exceptions switch (initially on): errors are thrown only
// while it is on and the thread is outside its static part.
bool GetExceptionsSwitch();
void SetExceptionsSwitch(bool on);
// Whether an error may be thrown on this thread now.
bool CanThrow();

// Initialises the library for the process, counted per user; true when it is
// initialised. Null roots give "Software\Zentu\" + the executable's name.
bool Initialize(const WCHAR* userRoot = nullptr, const WCHAR* machineRoot = nullptr);
// Counterpart of Initialize; the last user cleans the library.
void Clean();
TLibraryState GetLibraryState();
bool IsLibraryInitialized();
int GetUsersCount();

// Loads a module by name or path (searched as executables are) and enters it
// in the module list; starts it when the library is initialised. Raises
// ERR_CANT_LOAD_DLL (name, system text) on failure, also when the module's
// static part failed.
HINSTANCE LoadModule(const CUnicodeString& name);
// How many times LoadModule loaded the module (0 when unknown).
int GetModuleLoadCount(HINSTANCE module);
// Whether the module is in the module list.
bool IsModuleRegistered(HINSTANCE module);

// Registry roots; asking before the library is initialised is an internal error.
CUnicodeString GetUserRegistrySection();
CUnicodeString GetMachineRegistrySection();

void SetApplicationName(const CUnicodeString& name);
// The application name, or "Oxbel Objects" while it is empty.
CUnicodeString GetApplicationName();
void SetMainWindow(HWND window);
HWND GetMainWindow();

bool IsWindowsNT();
bool IsWindows2000();
bool IsWindowsXP();

int GetOxbelObjectsVersion();

DWORD GetDebugFlags();
void SetDebugFlags(DWORD flags);

// Appends one line to the message log "OxbelObjLog.txt" beside the library,
// when the machine value "WriteMessageLog" is a true word.
void WriteToMessageLog(const CUnicodeString& text);
// The path of the message log.
CUnicodeString GetMessageLogPath();

// Reads a value of the library's debug key "Software\Zentu\Oxbel Objects"
// (machine: under HKEY_LOCAL_MACHINE, else HKEY_CURRENT_USER); false when absent.
bool ReadLibraryDebugValue(bool machine, const WCHAR* name, CUnicodeString& value);

// The folder of the module that holds the library, without a trailing slash.
CUnicodeString GetLibraryFolder();
// The executable's file name without folder and extension.
CUnicodeString GetExecutableName();

// Puts the process-wide start-up state back as at process start (library
// state, users count, roots, names, main window, debug flags, exceptions
// switch, stop modes); registered modules stay, marked not started.
// For tests whose behaviour is per process.
void ResetLibraryState();

// The static part of a module, compiled into every module by OXOBJ_MODULE.
class CModuleStatic {
public:
    // Runs before the module's own static initialisers (first constructor of
    // the module): opens the static part and keeps the module pending until
    // it is attached. dsoHandle is the module's __dso_handle; entry may be null.
    static void Begin(HINSTANCE module, TModuleCallback start, TModuleCallback end, TModuleEntry entry,
                      int moduleVersion, void* dsoHandle);
    // Runs after the module's static destructors (last destructor of the module).
    static void End(HINSTANCE module);
    // The module handle; null is an internal error.
    static HINSTANCE CheckedModule(HINSTANCE module);
};

// Attaches the executable (and the modules it was linked with) after its
// static initialisers: registers them, checks the library version and closes
// the static part. False when a static initialiser failed; main should then end.
bool AttachExecutable();

// The handle of the module that holds the call (defined by OXOBJ_MODULE in
// every module).
__attribute__((visibility("hidden"))) HINSTANCE GetModuleInstance();

} // namespace OxObj

extern "C" __attribute__((visibility("hidden"))) void* __dso_handle;

// Every module built on the library puts this in one of its sources, with its
// start and end callbacks (either may be null). Before the module's static
// initialisers run, it opens the static part on the loading thread; after
// them, LoadModule (or AttachExecutable, for an executable) registers the
// module, checks the library version and closes the static part, refusing
// the module when one of its static initialisers failed. At unload the static
// part is opened again before the module's static destructors. It also
// defines the exported marker __OxbelObjUsed.
#define OXOBJ_MODULE(startCallback, endCallback) OXOBJ_MODULE_WITH_ENTRY(startCallback, endCallback, nullptr)

// The same for a module with an entry routine of its own: it runs once the
// module is attached (ModuleProcessAttach; false or a library exception,
// reported as a warning, refuses the module) and before it is detached
// (ModuleProcessDetach).
#define OXOBJ_MODULE_WITH_ENTRY(startCallback, endCallback, entryRoutine)                                              \
    extern "C" {                                                                                                       \
    __attribute__((visibility("default"))) int __OxbelObjUsed = 1;                                                     \
    }                                                                                                                  \
    namespace {                                                                                                        \
    HINSTANCE OxobjThisModule() { return ::Win::GetModuleOfAddress(reinterpret_cast<const void*>(&OxobjThisModule)); } \
    __attribute__((constructor(101))) void OxobjModuleBegin() {                                                        \
        ::OxObj::CModuleStatic::Begin(OxobjThisModule(), startCallback, endCallback, entryRoutine,                     \
                                      ::OxObj::OxbelObjectsVersion, &__dso_handle);                                    \
    }                                                                                                                  \
    __attribute__((destructor(101))) void OxobjModuleEnd() { ::OxObj::CModuleStatic::End(OxobjThisModule()); }         \
    }                                                                                                                  \
    __attribute__((visibility("hidden"))) HINSTANCE OxObj::GetModuleInstance() {                                       \
        return ::OxObj::CModuleStatic::CheckedModule(OxobjThisModule());                                               \
    }
