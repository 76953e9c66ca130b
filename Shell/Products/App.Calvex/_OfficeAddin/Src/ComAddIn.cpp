/*
 * Follows the office program's add-in events through three states (not connected, connected,
 * started) and offers a print bridge to callers by name. OnConnection stores the host and
 * publishes the object; the start waits for OnStartupComplete when the host itself is starting up
 * and happens at once otherwise. OnBeginShutdown stops the add-in but keeps the host, and
 * OnDisconnection lets go of both. Print needs an earlier StartPrintAddin, which creates the print
 * add-in it calls. The connection events and Print turn failures into log entries or error codes.
 */
#include "ComAddIn.h"

#include "AddinTools.h"
#include "OxObj/Exception.h"
#include "OxObj/Messages.h"
#include "SharedToolset/ComSupport.h"
#include "SharedToolset/FileLog.h"
#include "Win/Registry.h"
#include "Win/Threads.h"

namespace {

const OxObj::CError ERR_CV_PRINTING_ALREADY(u"ERR_CV_PRINTING_ALREADY", 0,
                                            u"Another file is being converted into PDF. Please wait until the "
                                            u"conversion ends and try again.");
const OxObj::CError ERR_CV_APPLICATION_IS_NOT_START_UP(u"ERR_CV_APPLICATION_IS_NOT_START_UP", 0,
                                                       u"The application cannot be started.");

} // namespace

// Throwing again with no operand picks up the exception being handled, so one function can sort
// the kinds for its callers' catch (...) blocks. Called outside a catch block, it would end the
// process.
void ReportCurrentException() {
    try {
        throw;
    } catch (OxObj::CException* exception) {
        HandleComException(exception);
    } catch (const std::exception& exception) {
        HandleStdException(exception);
        GetTraceLog() << u"Exception : " << OxObj::CUnicodeString::FromUtf8(exception.what()) << u"\r\n";
    } catch (...) {
        SetErrorInfoText(u"Unknown exception");
        GetTraceLog() << u"Unknown exception" << u"\r\n";
    }
}

// ---- the connection base ----

CComAddIn::~CComAddIn() {
    // Covers an object destroyed without OnDisconnection; otherwise stop(true) has already cleared
    // the pointer.
    if (application != nullptr) {
        application->Release();
    }
}

// The pointer and the state must agree: a host is held exactly when the state is not
// AS_NotConnected. IsConnected and IsStarted check this first, so code that changes one must
// change the other before it calls them.
void CComAddIn::checkState() const {
    if ((application == nullptr) != (state == AS_NotConnected)) {
        OX_INTERNAL_ERROR();
    }
}

IDispatch* CComAddIn::GetApplication() const {
    if (!IsConnected()) {
        OX_INTERNAL_ERROR();
    }
    return application;
}

bool CComAddIn::IsConnected() const {
    checkState();
    return state != AS_NotConnected;
}

bool CComAddIn::IsStarted() const {
    checkState();
    return state == AS_Started;
}

void CComAddIn::connect(IDispatch* host, IDispatch* addInInstance) {
    if (IsConnected() || host == nullptr || addInInstance == nullptr) {
        OX_INTERNAL_ERROR();
    }
    Com::CComPtr<IDispatch> entry;
    const HRESULT hr = addInInstance->QueryInterface(Office::IID_COMAddIn, reinterpret_cast<void**>(&entry));
    if (FAILED(hr)) {
        ThrowComErrorWithInfo(hr);
    }
    Com::CVariant self = AddinTools::Owned(AddinTools::Object(OwnDispatch()));
    // Publishing comes before the members change: if the entry refuses the object, the exception
    // leaves the add-in not connected.
    AddinTools::Put(entry, u"Object", self);
    state = AS_Connected;
    host->AddRef();
    if (application != nullptr) {
        application->Release();
    }
    application = host;
}

void CComAddIn::start() {
    if (!IsConnected() || IsStarted()) {
        OX_INTERNAL_ERROR();
    }
    StartAddin();
    // Reached only when StartAddin returns. If it throws, the add-in stays connected, and
    // OnStartupComplete can try the start again.
    state = AS_Started;
}

// With disconnect false the host stays held, so a later stop(true) finds the add-in connected and
// just releases the host.
void CComAddIn::stop(bool disconnect) {
    if (IsStarted()) {
        // Lowered before StopAddin runs: a failure there is only reported and cannot leave the
        // add-in marked as started, and a second stop does not call StopAddin again.
        state = AS_Connected;
        try {
            StopAddin();
        } catch (...) {
            ReportCurrentException();
        }
    }
    if (disconnect && IsConnected()) {
        state = AS_NotConnected;
        application->Release();
        application = nullptr;
    }
}

HRESULT CComAddIn::OnConnection(IDispatch* host, LONG connectMode, IDispatch* addInInstance, SAFEARRAY**) {
    TOOLSET_TRACE_SCOPE(u"CComAddIn::raw_OnConnection");
    try {
        connect(host, addInInstance);
        if (connectMode != Office::ext_cm_Startup) {
            start();
        }
        TOOLSET_TRACE_SUCCESS();
    } catch (...) {
        ReportCurrentException();
    }
    // The host gets S_OK even after a failure, which is only reported; the state tells the later
    // events how far the connection came.
    return S_OK;
}

HRESULT CComAddIn::OnStartupComplete(SAFEARRAY**) {
    TOOLSET_TRACE_SCOPE(u"CComAddIn::raw_OnStartupComplete");
    SetErrorInfo(0, nullptr);
    try {
        // After a failed connection, or when OnConnection has already started the add-in, there is
        // nothing to do and the event still succeeds.
        if (IsConnected() && !IsStarted()) {
            start();
        }
        TOOLSET_TRACE_SUCCESS();
        return S_OK;
    }
    TOOLSET_COM_BOUNDARY_CATCH
}

HRESULT CComAddIn::OnBeginShutdown(SAFEARRAY**) {
    TOOLSET_TRACE_SCOPE(u"CComAddIn::raw_OnBeginShutdown");
    SetErrorInfo(0, nullptr);
    try {
        stop(false);
        TOOLSET_TRACE_SUCCESS();
        return S_OK;
    }
    TOOLSET_COM_BOUNDARY_CATCH
}

HRESULT CComAddIn::OnDisconnection(LONG, SAFEARRAY**) {
    TOOLSET_TRACE_SCOPE(u"CComAddIn::raw_OnDisconnection");
    SetErrorInfo(0, nullptr);
    try {
        stop(true);
        TOOLSET_TRACE_SUCCESS();
        return S_OK;
    }
    TOOLSET_COM_BOUNDARY_CATCH
}

HRESULT CComAddIn::OnAddInsUpdate(SAFEARRAY**) {
    TOOLSET_TRACE_SCOPE(u"CComAddIn::raw_OnAddInsUpdate");
    SetErrorInfo(0, nullptr);
    TOOLSET_TRACE_SUCCESS();
    return S_OK;
}

// ---- the print bridge ----

CCalvex3Addin::~CCalvex3Addin() {
    if (printAddin != nullptr) {
        printAddin->Release();
    }
}

void CCalvex3Addin::StartPrintAddin(IDispatch* host) {
    TOOLSET_TRACE_SCOPE(u"CCalvex3Addin::StartPrintAddin");
    if (host == nullptr || printAddin != nullptr) {
        OX_INTERNAL_ERROR();
    }
    // Set before the print add-in is created, so this flag tells that a start was asked for, while
    // connected tells that it worked. get_IsReady needs both.
    InterlockedExchange(&started, 1);
    try {
        CLSID clsid{};
        HRESULT hr = CLSIDFromProgID(Office::PdfPrintAddinProgId, &clsid);
        if (FAILED(hr)) {
            OxObj::ThrowCOMException(hr, nullptr);
        }
        // In this process only: the print add-in is handed the document and
        // the printer object as interface pointers.
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, Office::IID_IPdfPrintAddin,
                              reinterpret_cast<void**>(&printAddin));
        if (FAILED(hr)) {
            // Keeps the null tests in the destructor and in ReleasePrintAddin valid, whatever the
            // failed call left in the pointer.
            printAddin = nullptr;
            OxObj::ThrowCOMException(hr, nullptr);
        }
        hr = printAddin->Connect(host);
        if (FAILED(hr)) {
            ThrowComErrorWithInfo(hr);
        }
        connected = true;
    } catch (OxObj::CCOMException* exception) {
        HandleComException(exception);
    }
    TOOLSET_TRACE_SUCCESS();
}

void CCalvex3Addin::ReleasePrintAddin() {
    TOOLSET_TRACE_SCOPE(u"CCalvex3Addin::ReleasePrintAddin");
    InterlockedExchange(&started, 0);
    connected = false;
    if (printAddin != nullptr) {
        Office::IPdfPrintAddin* kept = printAddin;
        // The member is cleared before the call out, so a call that comes back in during
        // Disconnect finds no print add-in and the reference is released once.
        printAddin = nullptr;
        try {
            const HRESULT hr = kept->Disconnect();
            // Released before the result is looked at, so a failing Disconnect does not leak the
            // reference.
            kept->Release();
            if (FAILED(hr)) {
                ThrowComErrorWithInfo(hr);
            }
        } catch (OxObj::CCOMException* exception) {
            HandleComException(exception);
        }
    }
    TOOLSET_TRACE_SUCCESS();
}

HRESULT CCalvex3Addin::get_IsReady(VARIANT_BOOL* ready) {
    TOOLSET_TRACE_SCOPE(u"CCalvex3Addin::get_IsReady");
    SetErrorInfo(0, nullptr);
    if (ready == nullptr) {
        return E_POINTER;
    }
    // Ready only with a connected print add-in: without one every print would fail.
    *ready = started != 0 && connected ? VARIANT_TRUE : VARIANT_FALSE;
    TOOLSET_TRACE_SUCCESS();
    return S_OK;
}

HRESULT CCalvex3Addin::Print(IDispatch* printObject, IDispatch* printer) {
    TOOLSET_TRACE_SCOPE(u"CCalvex3Addin::Print");
    SetErrorInfo(0, nullptr);
    try {
        // Takes the flag in one step: the first caller turns 0 into 1 and gets 0 back; a second
        // one gets 1 back and is refused.
        if (InterlockedCompareExchange(&busy, 1, 0) != 0) {
            OxObj::GenerateCheck(ERR_CV_PRINTING_ALREADY);
        }
        // Gives the flag back on every way out. It is built only after the flag was taken, so a
        // refused call does not clear the flag of the print still running.
        struct CBusy {
            LONG& flag;
            ~CBusy() { InterlockedCompareExchange(&flag, 0, 1); }
        } release{busy};
        if (started == 0) {
            OxObj::GenerateCheck(ERR_CV_APPLICATION_IS_NOT_START_UP);
        }
        if (printAddin == nullptr || printer == nullptr || printObject == nullptr) {
            OX_INTERNAL_ERROR();
        }
        BSTR key = SysAllocString(u"Software\\Zentu\\PDFCalvex\\3.00\\PDFXChange");
        const LONG result = printAddin->Print(HKEY_CURRENT_USER, key, printObject, printer);
        SysFreeString(key);
        // A result of 1 is a print the user cancelled; the caller gets the failing code E_NOTIMPL
        // without an exception being raised. Of the other results, negative ones are treated as
        // HRESULT failures and the rest as success.
        if (result == 1) {
            GetTraceLog() << u"Special User Cancel Processing..." << u"\r\n";
            TOOLSET_TRACE_SUCCESS();
            return E_NOTIMPL;
        }
        if (result < 0) {
            ThrowComErrorWithInfo(result);
        }
        TOOLSET_TRACE_SUCCESS();
        return S_OK;
    } catch (OxObj::CException* exception) {
        return HandleComException(exception);
    } catch (const std::exception& exception) {
        return HandleStdException(exception);
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// ---- the COM side of a printing add-in ----

CPrintingAddin::CPrintingAddin() {
    // Raised here and lowered in the destructor, so the module count covers the object's whole
    // life, even before its first reference.
    InterlockedIncrement(&AddinModuleLocks());
    // The main program in another process asks the add-in object for the
    // print bridge, which this IDispatch serves by name.
    Com::RegisterDispatchInterface(IID_ICalvex3Addin);
}

CPrintingAddin::~CPrintingAddin() { InterlockedDecrement(&AddinModuleLocks()); }

HRESULT CPrintingAddin::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // Both bases derive from IDispatch, so the object has two such pointers. COM compares IUnknown
    // pointers for identity, so the same one must be returned each time: the CComAddIn side, which
    // OwnDispatch uses too.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == Office::IID_IDTExtensibility2) {
        *object = static_cast<CComAddIn*>(this);
    } else if (iid == IID_ICalvex3Addin) {
        *object = static_cast<CCalvex3Addin*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

// The count starts at 0, so whoever creates the object must take a reference before anything
// releases one.
ULONG CPrintingAddin::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references)); }

ULONG CPrintingAddin::Release() {
    // Kept in a local because the member is gone once the object has deleted itself.
    const LONG left = InterlockedDecrement(&references);
    if (left == 0) {
        delete this;
    }
    return static_cast<ULONG>(left);
}

HRESULT CPrintingAddin::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

HRESULT CPrintingAddin::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (names == nullptr || ids == nullptr || count < 1) {
        return E_POINTER;
    }
    // Names are matched without regard to case. Further names would be argument names, and none
    // are known here, so a count above 1 gives DISP_E_UNKNOWNNAME even when the first id was
    // found.
    const OxObj::CUnicodeString name(names[0]);
    ids[0] = name.CompareNoCase(u"Print") == 0     ? DISPID_Calvex3Print
             : name.CompareNoCase(u"IsReady") == 0 ? DISPID_Calvex3IsReady
                                                   : DISPID_UNKNOWN;
    return ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT CPrintingAddin::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                               UINT*) {
    const UINT count = parameters != nullptr ? parameters->cArgs : 0;
    if (id == DISPID_Calvex3IsReady && (flags & DISPATCH_PROPERTYGET) != 0) {
        VARIANT_BOOL ready = VARIANT_FALSE;
        const HRESULT hr = get_IsReady(&ready);
        if (SUCCEEDED(hr) && result != nullptr) {
            *result = Com::MakeVariantBool(ready != VARIANT_FALSE);
        }
        return hr;
    }
    if (id == DISPID_Calvex3Print && (flags & DISPATCH_METHOD) != 0) {
        if (count != 2) {
            return DISP_E_BADPARAMCOUNT;
        }
        // The arguments arrive last to first.
        const VARIANT& document = parameters->rgvarg[1];
        const VARIANT& printer = parameters->rgvarg[0];
        // Only plain VT_DISPATCH arguments are taken, with no conversion. A null pointer inside
        // one passes this test and is refused by Print.
        if (document.vt != VT_DISPATCH || printer.vt != VT_DISPATCH) {
            return DISP_E_TYPEMISMATCH;
        }
        return Print(document.pdispVal, printer.pdispVal);
    }
    return DISP_E_MEMBERNOTFOUND;
}
