// The COM runtime of a thread: initialisation, creating objects of registered
// classes (in-process modules and local servers in other processes) and
// serving this process's class objects to other processes.
//
// A local server listens on a Unix-domain socket per class in
// $XDG_RUNTIME_DIR/calvex-com (or /tmp/calvex-com-<uid> when that variable is
// not set): the folder is 0700 and must belong to the user, the socket is
// 0600, and a peer of another user id is refused on both sides. Calls from
// other processes reach the object on the thread that registered its class
// object, when that thread calls ProcessPendingCalls or ServeUntil, or while
// it waits for a call of its own on the same connection.
#pragma once

#include <functional>
#include <string>

#include "Com/Dispatch.h"

enum COINIT : DWORD {
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
};

enum CLSCTX : DWORD {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_REMOTE_SERVER = 0x10,
};
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER;

enum REGCLS : DWORD {
    REGCLS_SINGLEUSE = 0,
    REGCLS_MULTIPLEUSE = 1,
};

// Counts an initialisation of the calling thread: S_OK for the first, S_FALSE
// for a further one of the same kind, RPC_E_CHANGED_MODE for one of the other
// kind (not counted).
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD coinit);
// Undoes one successful initialisation; the last one revokes the class
// objects this thread still has registered.
void CoUninitialize();

// The class object of clsid. Looked up, in this order and as context allows:
// the class objects registered in this process; the module registered under
// HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 (loaded by its full path,
// its DllGetClassObject asked); for CLSCTX_LOCAL_SERVER a class factory whose
// CreateInstance reaches the local server. REGDB_E_CLASSNOTREG when nothing
// is registered, CO_E_NOTINITIALIZED before CoInitialize.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID iid, void** object);

// Creates an object of clsid and asks it for iid. For a local server in
// another process: connects to its socket; when nothing listens, starts the
// command registered under LocalServer32 (split into arguments, no shell) and
// waits up to 10 s for its class object (CO_E_SERVER_EXEC_FAILURE when it
// exits first or does not come). The object in the other process is reached
// through an IDispatch proxy, which is used from the thread that got it
// (RPC_E_WRONG_THREAD from another). Besides IID_IUnknown and IID_IDispatch
// it answers the interfaces the object answers with its own IDispatch (its
// dual interfaces), asking the other process; the answer is the proxy itself,
// to be called through IDispatch.
//
// Values a proxy call carries: VT_EMPTY, VT_NULL, VT_ERROR, VT_BOOL, VT_I2,
// VT_I4, VT_INT, VT_UI4, VT_UINT, VT_BSTR, arrays of VT_BSTR (any number of
// dimensions), and VT_DISPATCH/VT_UNKNOWN. An interface pointer, in the
// arguments or the result, crosses as a reference: the object stays in its
// process, held for the other side in a table of the connection, and the
// other side gets a proxy whose calls come back over the connection (a
// process that waits for its own call serves them meanwhile). The table
// holds one reference per reference handed over; a proxy's final release
// gives it back, and a connection that closes gives back all of its. A
// proxy handed back to its owner arrives as the owner's own object. A
// reference to an id the connection does not hold is refused with
// RPC_E_INVALID_OBJECT. A VT_BYREF argument is refused with
// RPC_E_CLIENT_CANTMARSHAL_DATA (and the argument's index); such a result with
// RPC_E_SERVER_CANTMARSHAL_DATA. Error information and EXCEPINFO come back
// from the server. A server that goes away gives RPC_E_SERVER_DIED (or
// RPC_E_DISCONNECTED afterwards).
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);

// Registers a class object of this process under a cookie. With
// CLSCTX_LOCAL_SERVER other processes can reach it (a second registration of
// a class that another live process serves gives CO_E_OBJISREG). With
// REGCLS_SINGLEUSE the class object serves one creation from outside, then
// stops listening.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags, DWORD* cookie);
// Revokes it: no new creations; objects already made stay connected.
// CO_E_OBJNOTREG for an unknown cookie, RPC_E_WRONG_THREAD from another thread.
HRESULT CoRevokeClassObject(DWORD cookie);

// Unloads the in-process server modules whose DllCanUnloadNow returns S_OK.
void CoFreeUnusedLibraries();

// Memory that COM hands from callee to caller (ProgIDFromCLSID's text).
void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* memory);

namespace Com {

// A descriptor that becomes readable when calls for this thread's class
// objects and objects wait; -1 before the thread registered a class object
// or connected to a local server. A window loop watches it and calls
// ProcessPendingCalls.
int GetPendingCallsDescriptor();

// Serves every call that waits for this thread's class objects and objects,
// without blocking. Returns the number of messages handled.
int ProcessPendingCalls();

// Serves calls until keepGoing() is false (true is returned) or timeoutMs
// passed (false; a negative time-out waits for ever). keepGoing is tested
// before waiting and after every message.
bool ServeUntil(const std::function<bool()>& keepGoing, int timeoutMs);

// Serves calls until the thread has been idle for idleMs: no client of
// another process connected and no object of the thread held elsewhere. A
// local server serves a burst of clients this way, one after the other and
// at the same time, and ends once the last one is done.
void ServeUntilIdle(int idleMs);
// The same, but ends early (false) as soon as keepGoing() is false; it is
// tested before waiting and after every pass. True when the thread was idle.
bool ServeUntilIdle(int idleMs, const std::function<bool()>& keepGoing);

// Whether another process holds a reference to an object of this thread; a
// program that handed out its objects serves (ServeUntil) until they are
// given back.
bool HasObjectsHeldElsewhere();

// Called on the serving thread each time a client releases (or loses by
// disconnecting) the last reference it held to objects of this process.
// An empty function removes the hook.
void SetClientReleaseHook(std::function<void()> hook);

// Declares iid a dispatch interface: one whose members the objects of this
// process serve by name through their IDispatch, although the pointer they
// give for it is another one (a second dual interface of the same object).
// A proxy in another process then stands for iid where the object answers
// it with an interface of the same object; undeclared interfaces a proxy
// stands for only where the object gives its IDispatch itself.
void RegisterDispatchInterface(REFIID iid);

// The socket a local server of clsid listens on (the folder is created and
// checked); empty with an HRESULT in hr when the folder is unsafe.
std::string LocalServerSocketPath(REFCLSID clsid, HRESULT* hr = nullptr);

// The largest message either side accepts, in bytes.
constexpr size_t MaxMessageSize = 16 * 1024 * 1024;

} // namespace Com
