// Library start-up: module registration, the static part, Initialize/Clean,
// debug flags, registry roots, application name, the message log and module
// loading.
#include "OxObj/Module.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <mutex>

#include "OxObj/AnsiString.h"
#include "OxObj/Array.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Memory.h"
#include "OxObj/Messages.h"
#include "OxObj/RegistryKey.h"
#include "OxObj/ResourceInfo.h"
#include "ProcessWide.h"
#include "ThreadRecord.h"
#include "Win/Debug.h"
#include "Win/Errors.h"
#include "Win/ModuleFiles.h"
#include "Win/Registry.h"
#include "Win/Threads.h"

// Declared by hand because the C++ ABI runtime provides it without a standard header. A handler
// registered with a dsoHandle runs when that library is unloaded, or at process exit, and handlers
// run in reverse order of registration. AttachModules depends on both properties.
extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void* dsoHandle);

namespace OxObj {

namespace {

// Left as the last error by LoadModule when a library loads but AttachModules refuses it, so the
// caller can tell this from a file that was not found.
constexpr DWORD errorDllInitFailed = 1114;
// The library's own debug key, the same for every product.
constexpr const WCHAR* LibraryDebugKey = u"Software\\Zentu\\Oxbel Objects";
constexpr UINT systemModalStop = 0x1010;

// One record per module handle. A module that registers itself enters with loadCount 0, and only
// LoadModule raises the count, so a record with count 0 is one that TerminateModules must not
// free.
struct CModuleRecord {
    HINSTANCE module;
    LONG loadCount;
    TModuleCallback start;
    TModuleCallback end;
    // Set before the start callback runs and cleared before the end callback runs, so a nested
    // walk over the list skips a module whose callback is still on the stack.
    bool started;
};

// Everything the library lock guards.
struct CLibraryData {
    // Must allow re-entry by the same thread: LoadModule holds it while AttachModules calls
    // RegisterModule, which locks it again. It also stays held while start and end callbacks run,
    // so another thread calling into the library waits for them.
    Win::CCriticalSection lock;
    TLibraryState state = LS_NeverInitialized;
    // Initialize calls not yet balanced by Clean. The first call does the start-up work and the
    // Clean that brings the count to 0 does the shutdown.
    int users = 0;
    CArray<CModuleRecord> modules;
    CUnicodeString userRoot;
    CUnicodeString machineRoot;
    CUnicodeString applicationName;
    HWND mainWindow = nullptr;
};

CLibraryData& Library() { return ProcessWideObject<CLibraryData>(); }

// A module whose static part began and that is not attached yet.
struct CPendingModule {
    // Position in the process-wide order of Begin calls. LoadModule notes the next serial before a
    // load and afterwards claims the entries from that number on.
    long long serial;
    // Static initialisers run on the thread that loads the library, so this keeps one thread from
    // taking the modules another thread is loading at the same moment.
    DWORD thread;
    HINSTANCE module;
    TModuleCallback start;
    TModuleCallback end;
    TModuleEntry entry;
    int version;
    void* dsoHandle;
    // The thread's static-part flag as it was before Begin set it. Within one batch only the first
    // module's value shows the state before the load, since later ones already see true.
    bool wasInside;
    // The thread's error count at Begin. A higher count at attach time means that something called
    // SetErrorFlag while the static initialisers ran.
    int errorsBefore;
};

// An attached module; at unload it remembers the static-part state to restore.
struct CAttachedModule {
    HINSTANCE module;
    TModuleEntry entry;
    // Set by DetachModule and looked for by CModuleStatic::End, which thereby tells an unloading
    // module from one that is merely attached.
    bool detaching;
    bool wasInside;
};

// Guarded by its own mutex, apart from the library lock. The mutex is not recursive, so it is held
// only for list operations and released before an entry routine is called, as that routine may
// load modules and come back here.
struct CModuleStates {
    std::mutex lock;
    long long nextSerial = 0;
    CArray<CPendingModule> pending;
    CArray<CAttachedModule> attached;
};

CModuleStates& ModuleStates() { return ProcessWideObject<CModuleStates>(); }

// Constant initialisation makes the record usable before any dynamic initialiser has run, which
// matters because CModuleStatic::Begin reads it during static start-up.
constinit thread_local CThreadRecord threadRecord;
// Shared by all threads, unlike the static-part flag, which belongs to one thread. CanThrow
// combines the two.
constinit std::atomic<bool> exceptionsSwitch{true};
constinit std::atomic<DWORD> debugFlags{DefaultDebugFlags};

// Call with the library lock held. The index is good only until the list changes, so look it up
// again after anything that may register or unregister a module.
int FindModule(const CLibraryData& library, HINSTANCE module) {
    for (int i = 0; i < library.modules.Size(); i++) {
        if (library.modules[i].module == module) {
            return i;
        }
    }
    return -1;
}

// Saves the exceptions switch and turns it on for the lifetime of the scope.
class CExceptionsOn {
public:
    // The exchange reads the old value and stores true in one atomic step, so no change by another
    // thread can slip in between the two.
    CExceptionsOn() : saved(exceptionsSwitch.exchange(true)) {}
    ~CExceptionsOn() { exceptionsSwitch.store(saved); }

private:
    bool saved;
};

void Log(const WCHAR* text) { WriteToMessageLog(CUnicodeString(text)); }

CUnicodeString ModuleFileNameText(HINSTANCE module) { return CUnicodeString::FromUtf8(Win::GetModulePath(module)); }

// Examples: "/usr/lib/a.so" gives "/usr/lib", "/a.so" gives "/" because cutting at position 0
// would leave an empty path, and a bare "a.so" gives ".".
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Library exceptions are thrown as pointers, so whoever catches one must delete it. Handlers that
// end here must not touch the exception afterwards.
void ReportAndDelete(CException* exception) {
    Warning(exception);
    exception->Delete();
}

// Runs the start callbacks of the modules not started yet; the list may grow
// while the walk runs (a callback may load further modules).
bool StartModules(CLibraryData& library) {
    try {
        // The size and the element are read afresh on each pass, and no reference is kept across
        // start(), because a callback that loads a module adds to this array and may move its
        // storage.
        for (int i = 0; i < library.modules.Size(); i++) {
            if (library.modules[i].started) {
                continue;
            }
            // Marked before the call: a callback that calls LoadModule can re-enter StartModules,
            // which would otherwise start this same module again. If the callback throws, the mark
            // stays, the walk stops and the modules after it remain unstarted.
            library.modules[i].started = true;
            TModuleCallback start = library.modules[i].start;
            if (start) {
                WriteToMessageLog(CUnicodeString(u"OxbelObj: Initializing ") +
                                  ModuleFileNameText(library.modules[i].module));
                start();
            }
        }
        return true;
    } catch (CException* exception) {
        ReportAndDelete(exception);
        return false;
    }
}

// End callbacks from the last module to the first, then each library freed
// as often as it was loaded, then the records of unloaded modules removed.
void TerminateModules(CLibraryData& library) {
    for (int i = library.modules.Size() - 1; i >= 0; i--) {
        if (!library.modules[i].started) {
            continue;
        }
        library.modules[i].started = false;
        TModuleCallback end = library.modules[i].end;
        if (!end) {
            continue;
        }
        // The try is inside the loop, so an end callback that throws is reported and the modules
        // before it still get theirs.
        try {
            end();
        } catch (CException* exception) {
            ReportAndDelete(exception);
        }
    }
    // Freeing a library can run DetachModule, which calls UnregisterModule and deletes from
    // library.modules. The walk therefore goes over a copy. A module loaded twice has loadCount 2
    // and is freed twice, while a count of 0 frees nothing.
    CArray<CModuleRecord> copy(library.modules);
    for (int i = copy.Size() - 1; i >= 0; i--) {
        for (LONG load = 0; load < copy[i].loadCount; load++) {
            Win::FreeLibrary(copy[i].module);
        }
    }
    // Walked backwards so that a deletion does not shift records still to be visited. A module
    // that is still loaded, such as the executable, keeps its record with count 0 and started
    // false, so a later Initialize starts it again.
    for (int i = library.modules.Size() - 1; i >= 0; i--) {
        library.modules[i].loadCount = 0;
        if (!Win::IsModuleLoaded(library.modules[i].module)) {
            library.modules.DeleteAt(i);
        }
    }
}

// False means the value is absent or its text is not a Boolean. Callers should then rely on their
// own default and not on what is left in value.
bool ReadBooleanValue(bool machine, const WCHAR* name, bool& value) {
    CUnicodeString text;
    return ReadLibraryDebugValue(machine, name, text) && text.Value(value);
}

void ReadDebugFlags() {
    struct CFlagName {
        const WCHAR* name;
        DWORD bit;
    };
    static const CFlagName names[] = {
            {u"BreakOnMemoryException", DF_BreakOnMemoryException},
            {u"EnableHeapSwitching", DF_EnableHeapSwitching},
            {u"SaveUndefinedMessages", DF_SaveUndefinedMessages},
            {u"KeepTempFiles", DF_KeepTempFiles},
            {u"UnloadLibraries", DF_UnloadLibraries},
            {u"ShowHeapMemoryLeaks", DF_ShowHeapMemoryLeaks},
            {u"CheckAllResourceModulesExistance", DF_CheckAllResourceModulesExistance},
            {u"ReportMemoryErrorInMessageBox", DF_ReportMemoryErrorInMessageBox},
    };
    // Starts from the current flags, so bits set through SetDebugFlags before Initialize survive
    // unless the debug key has a value for them.
    DWORD flags = GetDebugFlags();
    for (const CFlagName& entry : names) {
        CUnicodeString text;
        if (!ReadLibraryDebugValue(false, entry.name, text) || text.IsEmpty()) {
            continue;
        }
        bool on = false;
        // A missing or empty value was skipped above and leaves its bit alone. Here a value that
        // reads as true sets the bit, and everything else, including text that is not a Boolean,
        // clears it.
        if (text.Value(on) && on) {
            flags |= entry.bit;
        } else {
            flags &= ~entry.bit;
        }
    }
    SetDebugFlags(flags);
    Log(u"OxbelObj: Debug flags initialized.");
}

// Installed with std::set_terminate by Initialize. A terminate handler must not return, so the
// process is aborted once the message box closes.
[[noreturn]] void UnhandledErrorTermination() {
    ShowMessageBox(nullptr, CUnicodeString(u"Unhandled Internal Error"), CUnicodeString(u"Oxbel Objects"),
                   systemModalStop);
    Win::AbortProcess("Unhandled Internal Error");
}

// The product's application-data folders; where they cannot be found, the
// folder of the library serves for all three kinds.
void InitializeApplicationDataPath() {
    try {
        FileSystem::SetRelativeApplicationDataPath(CUnicodeString(u"Zentu\\") + GetExecutableName());
    } catch (CException* exception) {
        // Deleted without a report, since the fallback below deals with the failure.
        exception->Delete();
        CUnicodeString folder = GetLibraryFolder();
        FileSystem::SetApplicationDataPath(FileSystem::ADPT_Roaming, folder);
        FileSystem::SetApplicationDataPath(FileSystem::ADPT_Local, folder);
        FileSystem::SetApplicationDataPath(FileSystem::ADPT_AllUsers, folder);
    }
    Log(u"OxbelObj: Application data path initialized.");
}

// The steps of the first Initialize; a library exception ends them.
void InitializeSteps(CLibraryData& library, const WCHAR* userRoot, const WCHAR* machineRoot) {
    ReadDebugFlags();
    bool setLocale = true;
    if (!ReadBooleanValue(false, u"SetLocale", setLocale)) {
        // The failed read may have altered the variable, so the default is set again: the locale
        // is changed unless the value clearly says false.
        setLocale = true;
    }
    if (setLocale) {
        std::setlocale(LC_ALL, "");
        Log(u"OxbelObj: CRT locale changed.");
    }
    InitializeApplicationDataPath();
    CUnicodeString defaultRoot = CUnicodeString(u"Software\\Zentu\\") + GetExecutableName();
    // Each root falls back on its own, so a caller can pass one and leave the other null to get
    // the default built from the executable's name.
    library.userRoot = userRoot ? CUnicodeString(userRoot) : defaultRoot;
    library.machineRoot = machineRoot ? CUnicodeString(machineRoot) : defaultRoot;
    Log(u"OxbelObj: Registry paths initialized.");
    GetResourceBase().Initialize();
    Log(u"OxbelObj: Resource base initialized.");
    CUnicodeString temporaryFolder;
    if (ReadLibraryDebugValue(true, u"Temp", temporaryFolder) && !temporaryFolder.IsEmpty()) {
        TempFile::SetTemporaryDir(temporaryFolder);
    }
    // Set before the start callbacks run, because they may ask for the registry sections, which
    // require LS_Initialized, and because LoadModule starts a new module at once only in this
    // state. A failing callback then moves the state to LS_InitializationFailed.
    library.state = LS_Initialized;
    if (!StartModules(library)) {
        library.state = LS_InitializationFailed;
    }
    Log(u"OxbelObj: All modules initialized.");
}

// The module file: searched as executables are; a name given with the
// original platform's ".dll" (or none) also finds the ".so" file.
std::string FindModuleFile(const CUnicodeString& name) {
    std::string utf8 = name.ToUtf8();
    std::string path = Win::SearchExecutablePath(utf8);
    if (path.empty()) {
        std::string platformName = Win::ModuleFileName(utf8);
        // A second search is worth making only if the platform form of the name differs from the
        // one already tried.
        if (platformName != utf8) {
            path = Win::SearchExecutablePath(platformName);
        }
    }
    if (path.empty()) {
        return path;
    }
    // File names are case-sensitive here, so the path keeps its case.
    char resolved[PATH_MAX];
    // Resolves symbolic links and relative parts, so different spellings of one file lead to the
    // same path. If it fails, the path that was found is used as it is.
    if (realpath(path.c_str(), resolved)) {
        return resolved;
    }
    return path;
}

CUnicodeString SystemTextOf(DWORD code) {
    std::u16string text;
    if (Win::FormatSystemMessage(code, text)) {
        return CUnicodeString(std::u16string_view(text));
    }
    return CUnicodeString();
}

// Reads the counter without advancing it: the result is the serial the next Begin will receive. If
// it is 5 and a load brings in a library and one dependency, they get 5 and 6, and
// TakePendingModules(5) collects both.
long long NextPendingSerial() {
    CModuleStates& states = ModuleStates();
    std::lock_guard<std::mutex> lock(states.lock);
    return states.nextSerial;
}

// Takes this thread's pending modules whose static part began at or after serial.
CArray<CPendingModule> TakePendingModules(long long firstSerial) {
    CModuleStates& states = ModuleStates();
    std::lock_guard<std::mutex> lock(states.lock);
    CArray<CPendingModule> taken;
    DWORD thread = GetCurrentThreadId();
    // The index moves on only when nothing was deleted, because DeleteAt brings the next element
    // into the current position.
    for (int i = 0; i < states.pending.Size();) {
        if (states.pending[i].thread == thread && states.pending[i].serial >= firstSerial) {
            taken.Add(states.pending[i]);
            states.pending.DeleteAt(i);
        } else {
            i++;
        }
    }
    return taken;
}

// The module's entry routine inside a catch of the library's exceptions.
bool CallModuleEntry(TModuleEntry entry, HINSTANCE module, DWORD reason) {
    if (!entry) {
        return true;
    }
    try {
        return entry(module, reason, nullptr) != FALSE;
    } catch (CException* exception) {
        ReportAndDelete(exception);
        return false;
    }
}

// Runs through __cxa_atexit when the module is unloaded or the process exits. Being registered
// after the module's static constructors had finished, it runs before the matching static
// destructors. It opens a static part for them, and CModuleStatic::End restores the flag saved
// here.
void DetachModule(void* argument) {
    HINSTANCE module = static_cast<HINSTANCE>(argument);
    TModuleEntry entry = nullptr;
    {
        CModuleStates& states = ModuleStates();
        std::lock_guard<std::mutex> lock(states.lock);
        for (CAttachedModule& attached : states.attached) {
            if (attached.module == module && !attached.detaching) {
                attached.detaching = true;
                // Saved before BeginStaticPart overwrites the flag below. The entry routine is
                // copied out too, so it can be called after the mutex is released.
                attached.wasInside = threadRecord.inStaticPart;
                entry = attached.entry;
                break;
            }
        }
    }
    CallModuleEntry(entry, module, ModuleProcessDetach);
    GetResourceBase().RemoveOwnModule(module);
    BeginStaticPart();
    UnregisterModule(module);
}

// Closes the static part of the modules loaded since serial: checks the
// library version they were built for, registers them, runs their entry
// routines and arranges their detach. False, with nothing registered, when a
// static initialiser or an entry routine failed.
bool AttachModules(long long firstSerial) {
    // The callers hold the library lock. An empty list is a success: the library was already
    // loaded, or it contains no module that called CModuleStatic::Begin.
    CArray<CPendingModule> modules = TakePendingModules(firstSerial);
    if (modules.IsEmpty()) {
        return true;
    }
    for (const CPendingModule& module : modules) {
        if (module.version != GetOxbelObjectsVersion()) {
            OX_INTERNAL_ERROR();
        }
    }
    // Counts are compared instead of testing the error flag, which may have been set long before
    // this load. With 3 errors at the first Begin, one SetErrorFlag in an initialiser makes the
    // count 4, and the whole batch is refused.
    bool succeeded = GetErrorFlagCount() == modules[0].errorsBefore;
    if (succeeded) {
        for (const CPendingModule& module : modules) {
            RegisterModule(module.module, module.start, module.end);
        }
    }
    // The first module holds the flag from before the batch; taking a later one would leave the
    // thread inside the static part. It is restored before the entry routines run, so CanThrow can
    // be true in them.
    threadRecord.inStaticPart = modules[0].wasInside;
    if (!succeeded) {
        return false;
    }
    // From the end of its static start-up on, a module's own resources take
    // part in the lookups, also in its entry routine.
    for (const CPendingModule& module : modules) {
        // All modules are added before the first entry routine is called, so a routine can also
        // find resources of the others in its batch.
        GetResourceBase().AddOwnModule(module.module);
    }
    for (const CPendingModule& module : modules) {
        // After the first failure the remaining entry routines are not called.
        succeeded = succeeded && CallModuleEntry(module.entry, module.module, ModuleProcessAttach);
    }
    for (const CPendingModule& module : modules) {
        // The batch stands or falls as a whole: one failure takes back the registration and
        // resources of every module in it.
        if (!succeeded) {
            GetResourceBase().RemoveOwnModule(module.module);
            UnregisterModule(module.module);
            continue;
        }
        {
            CModuleStates& states = ModuleStates();
            std::lock_guard<std::mutex> lock(states.lock);
            states.attached.Add(CAttachedModule{module.module, module.entry, false, false});
        }
        // Registered only for accepted modules, so a refused one unloads without DetachModule and
        // is not unregistered twice. The dsoHandle ties the call to the unloading of this
        // particular library.
        __cxa_atexit(&DetachModule, module.module, module.dsoHandle);
    }
    return succeeded;
}

// A refused module is unloaded inside a static part, as its static
// destructors expect.
void UnloadRefusedModule(HINSTANCE module) {
    bool wasInside = threadRecord.inStaticPart;
    BeginStaticPart();
    Win::FreeLibrary(module);
    threadRecord.inStaticPart = wasInside;
}

} // namespace

CThreadRecord& GetThreadRecord() { return threadRecord; }

// ---- registration and the static part ----

void RegisterModule(HINSTANCE module, TModuleCallback start, TModuleCallback end) {
    CLibraryData& library = Library();
    Win::CLock lock(library.lock.Get());
    int index = FindModule(library, module);
    if (index >= 0) {
        if (library.modules[index].start != start) {
            OX_INTERNAL_ERROR();
        }
        if (library.modules[index].end != end) {
            OX_INTERNAL_ERROR();
        }
        return;
    }
    library.modules.Add(CModuleRecord{module, 0, start, end, false});
}

// Removes the record whatever its load count, and does not run the end callback; that is left to
// TerminateModules.
void UnregisterModule(HINSTANCE module) {
    CLibraryData& library = Library();
    Win::CLock lock(library.lock.Get());
    int index = FindModule(library, module);
    if (index < 0) {
        OX_INTERNAL_ERROR();
        return;
    }
    library.modules.DeleteAt(index);
}

// The flag is a plain Boolean and not a nesting counter, so code that may already be inside a
// static part has to save the old value and restore it itself.
void BeginStaticPart() { threadRecord.inStaticPart = true; }

void EndStaticPart() { threadRecord.inStaticPart = false; }

bool IsInsideStaticPart() { return threadRecord.inStaticPart; }

bool GetErrorFlag() { return threadRecord.errorFlag; }

void SetErrorFlag() {
    threadRecord.errorFlag = true;
    // The count keeps rising when the flag is already set, which lets AttachModules notice new
    // errors.
    threadRecord.errorFlagCount++;
}

int GetErrorFlagCount() { return threadRecord.errorFlagCount; }

bool GetExceptionsSwitch() { return exceptionsSwitch.load(); }

void SetExceptionsSwitch(bool on) { exceptionsSwitch.store(on); }

// Code running in static constructors or destructors must not throw, since nothing there could
// catch it. The answer can differ between threads, because the static-part flag is per thread.
bool CanThrow() { return exceptionsSwitch.load() && !threadRecord.inStaticPart; }

void CModuleStatic::Begin(HINSTANCE module, TModuleCallback start, TModuleCallback end, TModuleEntry entry,
                          int moduleVersion, void* dsoHandle) {
    // Built before BeginStaticPart, so that wasInside records the state before this module. The
    // serial is a placeholder until the mutex is held; number and list entry are then assigned
    // together, which keeps the list in serial order.
    CPendingModule pending{0,
                           GetCurrentThreadId(),
                           module,
                           start,
                           end,
                           entry,
                           moduleVersion,
                           dsoHandle,
                           threadRecord.inStaticPart,
                           threadRecord.errorFlagCount};
    BeginStaticPart();
    CModuleStates& states = ModuleStates();
    std::lock_guard<std::mutex> lock(states.lock);
    pending.serial = states.nextSerial++;
    states.pending.Add(pending);
}

// Closes the static part that DetachModule opened. Without an entry marked as detaching it changes
// nothing, which is the case for a module that was refused or whose detach has not begun.
void CModuleStatic::End(HINSTANCE module) {
    CModuleStates& states = ModuleStates();
    std::lock_guard<std::mutex> lock(states.lock);
    for (int i = 0; i < states.attached.Size(); i++) {
        if (states.attached[i].module == module && states.attached[i].detaching) {
            threadRecord.inStaticPart = states.attached[i].wasInside;
            states.attached.DeleteAt(i);
            return;
        }
    }
}

HINSTANCE CModuleStatic::CheckedModule(HINSTANCE module) {
    if (!module) {
        OX_INTERNAL_ERROR();
    }
    return module;
}

bool AttachExecutable() {
    CLibraryData& library = Library();
    Win::CLock lock(library.lock.Get());
    // Serials start at 0, so this takes all modules still pending on the calling thread, including
    // libraries linked to the executable. It has to be called on the thread that ran the static
    // initialisers.
    return AttachModules(0);
}

// ---- Initialize and Clean ----

bool Initialize(const WCHAR* userRoot, const WCHAR* machineRoot) {
    CLibraryData& library = Library();
    Win::CLock lock(library.lock.Get());
    // Later users skip the start-up steps and their roots are ignored, but modules registered
    // since the last walk are started now.
    if (++library.users > 1) {
        return library.state == LS_Initialized && StartModules(library);
    }
    if (library.state != LS_NeverInitialized && library.state != LS_Cleaned) {
        OX_INTERNAL_ERROR();
        return false;
    }
    library.state = LS_Initializing;
    std::set_terminate(&UnhandledErrorTermination);
    // Covers the start-up steps and the start callbacks, and gives the switch back its previous
    // value on return.
    CExceptionsOn exceptionsOn;
    try {
        InitializeSteps(library, userRoot, machineRoot);
    } catch (CException* exception) {
        ReportAndDelete(exception);
        library.state = LS_InitializationFailed;
    }
    return library.state == LS_Initialized;
}

void Clean() {
    CLibraryData& library = Library();
    Win::CLock lock(library.lock.Get());
    // A Clean without a successful Initialize leaves everything alone, including the user count.
    if (library.state != LS_Initialized) {
        return;
    }
    // After two Initialize calls, the first Clean takes the count from 2 to 1 and returns; the
    // second takes it to 0 and shuts the library down.
    if (--library.users > 0) {
        return;
    }
    Log(u"OxbelObj: Deinitializing...");
    {
        CExceptionsOn exceptionsOn;
        if ((GetDebugFlags() & DF_SaveUndefinedMessages) != 0) {
            try {
                SaveUndefinedMessages(UndefinedMessagesFilePath());
                Log(u"OxbelObj: Undefined messages saved.");
            } catch (CFileException* exception) {
                exception->Delete();
            } catch (CException* exception) {
                ReportAndDelete(exception);
            }
        }
        // Each shutdown step has its own try, so a failure in one is reported and the following
        // steps still run.
        try {
            TerminateModules(library);
            Log(u"OxbelObj: All modules terminated.");
        } catch (CException* exception) {
            ReportAndDelete(exception);
        }
        try {
            TempFile::Terminate();
            Log(u"OxbelObj: Temporary files system terminated.");
        } catch (CException* exception) {
            ReportAndDelete(exception);
        }
        try {
            FileSystem::Terminate();
        } catch (CException* exception) {
            ReportAndDelete(exception);
        }
    }
    // Changed only after the end callbacks, which can therefore still read the registry sections.
    // From LS_Cleaned a new Initialize is allowed.
    library.state = LS_Cleaned;
    GetResourceBase().Terminate();
    Log(u"OxbelObj: Resource base deinitialized.");
    Log(u"OxbelObj: Deinitialization complete.");
}

// Waits for the library lock, so a call from another thread during Initialize returns the outcome
// and not LS_Initializing.
TLibraryState GetLibraryState() {
    CLibraryData& library = Library();
    Win::CLock lock(library.lock.Get());
    return library.state;
}

bool IsLibraryInitialized() { return GetLibraryState() == LS_Initialized; }

int GetUsersCount() {
    CLibraryData& library = Library();
    Win::CLock lock(library.lock.Get());
    return library.users;
}

// ---- module loading ----

HINSTANCE LoadModule(const CUnicodeString& name) {
    CLibraryData& library = Library();
    Win::CLock lock(library.lock.Get());
    HINSTANCE module = nullptr;
    CUnicodeString failure;
    std::string path = FindModuleFile(name);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        failure = SystemTextOf(ERROR_MOD_NOT_FOUND);
    } else {
        CMemoryManagerSwitcher defaultManager(nullptr);
        // Has to be read before the load, because the static initialisers call Begin while
        // LoadLibraryPath is running.
        long long firstSerial = NextPendingSerial();
        module = Win::LoadLibraryPath(path);
        if (!module) {
            // Fetched first, before the calls that build the message can change it.
            DWORD error = GetLastError();
            failure = SystemTextOf(error);
            std::string loaderText = Win::LastLoadErrorText();
            if (!loaderText.empty()) {
                failure += CUnicodeString(u" (") + CUnicodeString::FromUtf8(loaderText) + u")";
            }
            // The result is dropped on purpose: static parts may have begun before the load
            // failed, and entries left behind would be attached later for modules that are not
            // there.
            TakePendingModules(firstSerial);
        } else if (!AttachModules(firstSerial)) {
            UnloadRefusedModule(module);
            module = nullptr;
            SetLastError(errorDllInitFailed);
            failure = CUnicodeString(u"The module's initialisation failed.");
        }
    }
    if (!module) {
        GenerateCheck(ERR_CANT_LOAD_DLL, name, failure);
        return nullptr;
    }
    int index = FindModule(library, module);
    // A module that registered itself already has a record. Any other library gets one without
    // callbacks, so that its loads are counted and TerminateModules can free it.
    if (index < 0) {
        index = library.modules.Add(CModuleRecord{module, 0, nullptr, nullptr, false}) - 1;
    }
    library.modules[index].loadCount++;
    // In any other state the module waits for the next walk over the list. A start callback that
    // throws is reported by StartModules, and the handle is still returned.
    if (library.state == LS_Initialized) {
        StartModules(library);
    }
    return module;
}

int GetModuleLoadCount(HINSTANCE module) {
    CLibraryData& library = Library();
    Win::CLock lock(library.lock.Get());
    int index = FindModule(library, module);
    return index < 0 ? 0 : library.modules[index].loadCount;
}

bool IsModuleRegistered(HINSTANCE module) {
    CLibraryData& library = Library();
    Win::CLock lock(library.lock.Get());
    return FindModule(library, module) >= 0;
}

// ---- roots, names, window, version, flags ----

CUnicodeString GetUserRegistrySection() {
    CLibraryData& library = Library();
    Win::CLock lock(library.lock.Get());
    if (library.state != LS_Initialized) {
        OX_INTERNAL_ERROR();
    }
    return library.userRoot;
}

CUnicodeString GetMachineRegistrySection() {
    CLibraryData& library = Library();
    Win::CLock lock(library.lock.Get());
    if (library.state != LS_Initialized) {
        OX_INTERNAL_ERROR();
    }
    return library.machineRoot;
}

void SetApplicationName(const CUnicodeString& name) {
    CLibraryData& library = Library();
    Win::CLock lock(library.lock.Get());
    library.applicationName = name;
}

CUnicodeString GetApplicationName() {
    CLibraryData& library = Library();
    Win::CLock lock(library.lock.Get());
    // Setting an empty name therefore brings back the default.
    if (library.applicationName.IsEmpty()) {
        return CUnicodeString(u"Oxbel Objects");
    }
    return library.applicationName;
}

void SetMainWindow(HWND window) {
    CLibraryData& library = Library();
    Win::CLock lock(library.lock.Get());
    library.mainWindow = window;
}

HWND GetMainWindow() {
    CLibraryData& library = Library();
    Win::CLock lock(library.lock.Get());
    return library.mainWindow;
}

// The system behaves as the NT family did: Unicode throughout.
bool IsWindowsNT() { return true; }

bool IsWindows2000() { return true; }

bool IsWindowsXP() { return true; }

int GetOxbelObjectsVersion() { return OxbelObjectsVersion; }

// Relaxed order is enough, as the flags stand alone and no other data is published through them.
DWORD GetDebugFlags() { return debugFlags.load(std::memory_order_relaxed); }

void SetDebugFlags(DWORD flags) { debugFlags.store(flags, std::memory_order_relaxed); }

// ---- debug values and the message log ----

// The values of the library's debug key. The environment variable
// OXOBJ_<name>, when set, overrides the registry value (for both hives): the
// library's start-up tests set debug values that way.
bool ReadLibraryDebugValue(bool machine, const WCHAR* name, CUnicodeString& value) {
    std::string variable = "OXOBJ_" + CUnicodeString(name).ToUtf8();
    // A variable that is set but empty still counts as found and hides the registry value. For
    // KeepTempFiles the variable is OXOBJ_KeepTempFiles.
    if (const char* text = std::getenv(variable.c_str())) {
        value = CUnicodeString::FromUtf8(text);
        return true;
    }
    // The registry calls can change the last error. It is preserved because logging also comes
    // through here, and a log line must not disturb an error the caller has yet to read.
    DWORD savedError = GetLastError();
    CRegistryKey key;
    bool found = key.Open(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, LibraryDebugKey, CRegistryKey::AM_Read) &&
                 key.GetValueType(name) != 0;
    if (found) {
        value = key.GetStringValue(name);
    }
    key.Close();
    SetLastError(savedError);
    return found;
}

CUnicodeString GetLibraryFolder() {
    // Looks up the module by the address of this very function, which gives the library containing
    // this code and not the executable that uses it.
    HMODULE library = Win::GetModuleOfAddress(reinterpret_cast<const void*>(&GetLibraryFolder));
    return CUnicodeString::FromUtf8(FolderOf(Win::GetModulePath(library)));
}

CUnicodeString GetExecutableName() {
    std::string path = Win::GetModulePath(Win::GetExecutableModule());
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    size_t dot = name.rfind('.');
    // Only the last extension is cut: "Editor.test.bin" becomes "Editor.test". A name whose only
    // dot comes first, such as ".tool", is kept whole instead of becoming empty.
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return CUnicodeString::FromUtf8(name);
}

CUnicodeString GetMessageLogPath() { return GetLibraryFolder() + u"/OxbelObjLog.txt"; }

void WriteToMessageLog(const CUnicodeString& text) {
    bool enabled = false;
    // Read again for every line, so the log can be switched while the process runs. It is off
    // unless the value reads as true.
    if (!ReadBooleanValue(true, u"WriteMessageLog", enabled) || !enabled) {
        return;
    }
    std::string path = GetMessageLogPath().ToUtf8();
    // Opened and closed for each line, with O_APPEND placing every write at the current end, so
    // several processes can share the file without overwriting one another. Failures are ignored,
    // as logging must not break its caller.
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0) {
        return;
    }
    // "HH:MM:SS " takes 9 characters and the terminator, so 16 is enough.
    char time[16];
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    std::strftime(time, sizeof time, "%H:%M:%S ", &local);
    CUnicodeString line = CUnicodeString::FromUtf8(time) + u"ProcessID:" +
                          UnicodeStr(static_cast<unsigned>(GetCurrentProcessId())) + u" " + text + u"\r\n";
    CString ansi = line.CreateString(0);
    ssize_t written = write(file, ansi.Ptr(), static_cast<size_t>(ansi.Length()));
    (void)written;
    close(file);
}

// ---- reset for tests ----

void ResetLibraryState() {
    CLibraryData& library = Library();
    Win::CLock lock(library.lock.Get());
    library.state = LS_NeverInitialized;
    library.users = 0;
    library.userRoot.Empty();
    library.machineRoot.Empty();
    library.applicationName.Empty();
    library.mainWindow = nullptr;
    // Module records and their load counts are kept, since the libraries remain loaded. Clearing
    // started makes the next Initialize run the start callbacks again; end callbacks are not run
    // here.
    for (CModuleRecord& record : library.modules) {
        record.started = false;
    }
    exceptionsSwitch.store(true);
    SetDebugFlags(DefaultDebugFlags);
    ResetStopModes();
    GetResourceBase().Terminate();
}

} // namespace OxObj
