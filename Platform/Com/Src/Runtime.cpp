/*
 * Tracks COM initialization for each thread and turns a class id into a class object. A thread
 * must call CoInitializeEx first; until then CoGetClassObject and CoRegisterClassObject fail.
 * CoGetClassObject tries the objects registered in this process, then a registered module, then a
 * server in another process, and CoCreateInstance builds on it. Initialization counts belong to
 * the thread, while registrations and loaded modules are shared by the process, each list under
 * its own lock. The last CoUninitialize of a thread revokes what that thread registered and then
 * destroys its apartment.
 */
#include "Com/Runtime.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "Com/ErrorInfo.h"
#include "LocalClient.h"
#include "ServerApartment.h"
#include "Socket.h"
#include "Win/Errors.h"
#include "Win/ModuleFiles.h"
#include "Win/Registry.h"
#include "Win/Threads.h"
#include "Win/CodePages.h"

namespace {

struct CThreadState {
    int initializations = 0;
    DWORD mode = COINIT_APARTMENTTHREADED;
};

thread_local CThreadState threadState;

// A class object registered by this process.
struct CRegistration {
    DWORD cookie;
    CLSID clsid;
    // The registration owns one reference, given back by CoRevokeClassObject.
    IUnknown* classObject;
    DWORD context;
    DWORD flags;
    DWORD thread;
    // Zero when no listener was opened, as for a registration without CLSCTX_LOCAL_SERVER.
    int listenerId;
};

std::mutex registrationsLock;
std::vector<CRegistration> registrations;
DWORD nextCookie = 1;

// An in-process server module loaded by its registered path.
struct CLibrary {
    HMODULE module;
    DllGetClassObjectFunction getClassObject;
    DllCanUnloadNowFunction canUnloadNow;
};

std::mutex librariesLock;
// Keyed by the path as registered, so later requests for the same path reuse the loaded module and
// its entry points. An entry lasts until CoFreeUnusedLibraries drops it.
std::map<std::string, CLibrary> libraries;

HRESULT Fail(HRESULT hr, const std::u16string& description) {
    Com::SetErrorText(description, u"COM");
    return hr;
}

// The class object registered in this process for clsid, with a reference.
IUnknown* FindRegisteredClassObject(REFCLSID clsid, DWORD context) {
    std::lock_guard<std::mutex> hold(registrationsLock);
    for (auto it = registrations.rbegin(); it != registrations.rend(); ++it) {
        // A registration for CLSCTX_LOCAL_SERVER alone is used directly only with
        // REGCLS_MULTIPLEUSE; without it, the request goes on to the later steps of
        // CoGetClassObject.
        bool inProcess = (it->context & CLSCTX_INPROC_SERVER) != 0 ||
                         ((it->context & CLSCTX_LOCAL_SERVER) != 0 && (it->flags & REGCLS_MULTIPLEUSE) != 0);
        if (it->clsid == clsid && inProcess && (context & (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER)) != 0) {
            it->classObject->AddRef();
            return it->classObject;
        }
    }
    return nullptr;
}

HRESULT LoadInprocServer(const std::string& path, CLibrary& library) {
    // Held through the whole load so that two threads asking for the same path do not both load
    // it.
    std::lock_guard<std::mutex> hold(librariesLock);
    auto found = libraries.find(path);
    if (found != libraries.end()) {
        library = found->second;
        return S_OK;
    }
    HMODULE module = Win::LoadLibraryPath(path);
    if (module == nullptr) {
        return Fail(CO_E_DLLNOTFOUND, u"The server module " + Win::Utf8ToUtf16(path) + u" cannot be loaded: " +
                                              Win::Utf8ToUtf16(Win::LastLoadErrorText()));
    }
    library.module = module;
    library.getClassObject =
            reinterpret_cast<DllGetClassObjectFunction>(Win::GetProcAddress(module, "DllGetClassObject"));
    library.canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(Win::GetProcAddress(module, "DllCanUnloadNow"));
    if (library.getClassObject == nullptr) {
        Win::FreeLibrary(module);
        return Fail(CO_E_ERRORINDLL, u"The server module " + Win::Utf8ToUtf16(path) + u" has no DllGetClassObject");
    }
    // Stored only after the entry point was found, so a cached entry has a getClassObject that can
    // be called.
    libraries[path] = library;
    return S_OK;
}

// The class object from the module registered under InprocServer32; S_FALSE
// when none is registered.
HRESULT GetInprocClassObject(REFCLSID clsid, REFIID iid, void** object) {
    std::u16string path;
    if (!Win::RegGetString(HKEY_CLASSES_ROOT, u"CLSID\\" + Com::GuidToString(clsid) + u"\\InprocServer32", u"", path) ||
        path.empty()) {
        return S_FALSE;
    }
    // Only a full path is loaded: a bare name would be looked for in folders
    // the registering program did not choose.
    if (path[0] != u'/') {
        return Fail(CO_E_DLLNOTFOUND, u"The registered server module is not a full path: " + path);
    }
    CLibrary library{};
    HRESULT hr = LoadInprocServer(Win::Utf16ToUtf8(path), library);
    if (FAILED(hr)) {
        return hr;
    }
    return library.getClassObject(clsid, iid, object);
}

} // namespace

HRESULT CoInitializeEx(void* reserved, DWORD coinit) {
    DWORD mode = (coinit & COINIT_APARTMENTTHREADED) != 0 ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED;
    if (threadState.initializations > 0) {
        // A refused change of mode does not raise the count, so it must not be matched by a
        // CoUninitialize. A repeated call in the same mode does count although it returns S_FALSE:
        // after S_OK and S_FALSE, two CoUninitialize calls are due.
        if (threadState.mode != mode) {
            return RPC_E_CHANGED_MODE;
        }
        ++threadState.initializations;
        return S_FALSE;
    }
    threadState.mode = mode;
    threadState.initializations = 1;
    return S_OK;
}

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
    if (threadState.initializations == 0) {
        return;
    }
    if (--threadState.initializations > 0) {
        return;
    }
    // Cookies are gathered first and revoked after the lock is released, because
    // CoRevokeClassObject takes the same lock and erases from the vector walked here.
    std::vector<DWORD> cookies;
    {
        std::lock_guard<std::mutex> hold(registrationsLock);
        for (const CRegistration& registration : registrations) {
            if (registration.thread == GetCurrentThreadId()) {
                cookies.push_back(registration.cookie);
            }
        }
    }
    for (DWORD cookie : cookies) {
        CoRevokeClassObject(cookie);
    }
    // Comes after the revokes, which still need the apartment to stop their listeners.
    Com::CServerApartment::DestroyCurrent();
    Com::ReapServerProcesses();
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (threadState.initializations == 0) {
        return CO_E_NOTINITIALIZED;
    }
    if (IUnknown* registered = FindRegisteredClassObject(clsid, context)) {
        HRESULT hr = registered->QueryInterface(iid, object);
        registered->Release();
        return hr;
    }
    if (context & CLSCTX_INPROC_SERVER) {
        HRESULT hr = GetInprocClassObject(clsid, iid, object);
        // S_FALSE means that no module is registered, and the search goes on. An error from a
        // registered module ends it, even if a local server is allowed too.
        if (hr != S_FALSE) {
            return hr;
        }
    }
    if (context & CLSCTX_LOCAL_SERVER) {
        std::u16string command;
        // Only the presence of the entry matters here; the command text is not passed on.
        if (Win::RegGetString(HKEY_CLASSES_ROOT, u"CLSID\\" + Com::GuidToString(clsid) + u"\\LocalServer32", u"",
                              command)) {
            return Com::GetRemoteClassFactory(clsid, iid, object);
        }
        // A server that runs already serves the class even when it is not registered.
        HRESULT hr = S_OK;
        std::string path = Com::LocalServerSocketPath(clsid, &hr);
        int fd = path.empty() ? -1 : Com::ConnectSocket(path);
        if (fd >= 0) {
            // The connection only shows that something listens on the socket;
            // GetRemoteClassFactory gets the class id, not this descriptor.
            Com::CDescriptor probe(fd);
            return Com::GetRemoteClassFactory(clsid, iid, object);
        }
    }
    return Fail(REGDB_E_CLASSNOTREG, u"The class " + Com::GuidToString(clsid) + u" is not registered");
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) {
        return hr;
    }
    // outer goes to the factory unchanged, so whether aggregation works is up to the class.
    hr = factory->CreateInstance(outer, iid, object);
    factory->Release();
    return hr;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags, DWORD* cookie) {
    if (cookie == nullptr || classObject == nullptr) {
        return E_INVALIDARG;
    }
    *cookie = 0;
    if (threadState.initializations == 0) {
        return CO_E_NOTINITIALIZED;
    }
    int listenerId = 0;
    {
        std::lock_guard<std::mutex> hold(registrationsLock);
        for (const CRegistration& registration : registrations) {
            // Refused only when the old and the new registration both include CLSCTX_LOCAL_SERVER.
            // In-process registrations of one class may repeat, and the newest is found first.
            if (registration.clsid == clsid && (registration.context & context & CLSCTX_LOCAL_SERVER) != 0) {
                return CO_E_OBJISREG;
            }
        }
    }
    if (context & CLSCTX_LOCAL_SERVER) {
        Com::CServerApartment* apartment = Com::CServerApartment::Current(true);
        if (apartment == nullptr) {
            return E_OUTOFMEMORY;
        }
        // Listening starts before the registration is recorded, so a failure here leaves no entry,
        // no added reference and a cookie of 0.
        HRESULT hr = apartment->Listen(clsid, classObject, (flags & REGCLS_MULTIPLEUSE) == 0, listenerId);
        if (FAILED(hr)) {
            return hr;
        }
    }
    classObject->AddRef();
    std::lock_guard<std::mutex> hold(registrationsLock);
    *cookie = nextCookie++;
    registrations.push_back({*cookie, clsid, classObject, context, flags, GetCurrentThreadId(), listenerId});
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
    CRegistration revoked{};
    {
        std::lock_guard<std::mutex> hold(registrationsLock);
        auto it = registrations.begin();
        while (it != registrations.end() && it->cookie != cookie) {
            ++it;
        }
        if (it == registrations.end()) {
            return CO_E_OBJNOTREG;
        }
        // The listener belongs to the registering thread's apartment, while Current(false) below
        // gives the caller's. The entry stays in the list, so the right thread can still revoke
        // it.
        if (it->thread != GetCurrentThreadId()) {
            return RPC_E_WRONG_THREAD;
        }
        revoked = *it;
        registrations.erase(it);
    }
    if (revoked.listenerId != 0) {
        if (Com::CServerApartment* apartment = Com::CServerApartment::Current(false)) {
            apartment->StopListening(revoked.listenerId);
        }
    }
    // Runs outside the lock, since this may be the last reference and the object's destructor may
    // call back into these functions.
    revoked.classObject->Release();
    return S_OK;
}

void CoFreeUnusedLibraries() {
    std::vector<HMODULE> unload;
    {
        std::lock_guard<std::mutex> hold(librariesLock);
        for (auto it = libraries.begin(); it != libraries.end();) {
            // A module without DllCanUnloadNow stays loaded. The entry is erased under the lock,
            // so a later request loads the module afresh instead of getting entry points that are
            // about to vanish.
            if (it->second.canUnloadNow != nullptr && it->second.canUnloadNow() == S_OK) {
                unload.push_back(it->second.module);
                it = libraries.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Unloading may run the module's own exit code, which can call back here without a deadlock
    // once the lock is released.
    for (HMODULE module : unload) {
        Win::FreeLibrary(module);
    }
}

// One byte is requested in place of zero, because malloc(0) may return null, which callers take to
// mean out of memory.
void* CoTaskMemAlloc(size_t size) { return std::malloc(size == 0 ? 1 : size); }

void CoTaskMemFree(void* memory) { std::free(memory); }

namespace Com {

// Returns an empty path on failure and stores the result code in hr when the caller passed one.
// CoGetClassObject treats an empty path like a server that is not running.
std::string LocalServerSocketPath(REFCLSID clsid, HRESULT* hr) {
    HRESULT result = S_OK;
    const std::string name = GuidToUtf8(clsid) + ".sock";
    std::string folder = SocketFolder(result, name.size());
    std::string path = folder.empty() ? std::string() : folder + "/" + name;
    if (path.size() > SocketPathLimit()) {
        result = HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
        SetErrorText(u"The socket path " + Win::Utf8ToUtf16(path) + u" is longer than a socket address holds", u"COM");
        path.clear();
    }
    if (hr != nullptr) {
        *hr = result;
    }
    return path;
}

} // namespace Com
