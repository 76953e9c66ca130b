// Exceptions at COM boundaries and small automation helpers.
#include "SharedToolset/ComSupport.h"

#include "OxObj/Exception.h"
#include "SharedToolset/FileLog.h"
#include "Tesk/Foreground.h"
#include "Win/ModuleFiles.h"
#include "Win/ResourceData.h"

using OxObj::CUnicodeString;

namespace {

// Turns a system error code into a failure HRESULT. Code 0 becomes E_FAIL, because an exception
// without a code must not reach the COM caller as S_OK. Code 32 becomes 0x80070020, and a code
// with the top bit set, such as 0x80004005, passes through unchanged.
HRESULT SystemCodeToHResult(DWORD code) {
    if (code == 0) {
        return E_FAIL;
    }
    LONG signedCode = static_cast<LONG>(code);
    // A negative code is an HRESULT already.
    if (signedCode < 0) {
        return signedCode;
    }
    return HRESULT_FROM_WIN32(code & 0xFFFF);
}

void AddRefErrorInfo(IErrorInfo* info) { info->AddRef(); }

void ReleaseErrorInfo(IErrorInfo* info) { info->Release(); }

// Copies the description out before the BSTR is freed, since GetDescription hands its ownership to
// the caller. On failure description keeps its former value.
bool GetErrorInfoDescription(IErrorInfo* info, CUnicodeString& description) {
    BSTR text = nullptr;
    if (FAILED(info->GetDescription(&text))) {
        return false;
    }
    description = CUnicodeString(Com::BStrToString(text));
    SysFreeString(text);
    return true;
}

// The window library holds the foreground permission call.
const WCHAR* const windowLibraryName = u"Tesk";
// Narrow, unlike the library name, because exported names are looked up as ANSI text.
const char* const allowForegroundName = "AllowSetForegroundWindow";

const OxObj::CErrorInfoOperations errorInfoOperations = {&AddRefErrorInfo, &ReleaseErrorInfo, &GetErrorInfoDescription};

// Late-bound access in two steps: the name is resolved to its DISPID, then Invoke runs with the
// given flags. A failed lookup is returned as it is. No EXCEPINFO is requested, so an error raised
// inside the object arrives only as its HRESULT.
HRESULT InvokeProperty(IDispatch* object, const CUnicodeString& name, WORD flags, DISPPARAMS& parameters,
                       VARIANT* result) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name.Ptr())};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
        return hr;
    }
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, result, nullptr, nullptr);
}

} // namespace

void InstallComErrorInfoOperations() { OxObj::SetErrorInfoOperations(&errorInfoOperations); }

// The first matching type decides the result. A null pointer fails each dynamic_cast and gives
// E_FAIL, as does any exception type not tested here. File and last-error exceptions go through
// SystemCodeToHResult, so access denied (5) becomes 0x80070005.
HRESULT ExceptionToHResult(const OxObj::CException* exception) {
    if (dynamic_cast<const OxObj::CUserException*>(exception) != nullptr) {
        return E_ABORT;
    }
    if (dynamic_cast<const OxObj::CInternalError*>(exception) != nullptr) {
        return E_UNEXPECTED;
    }
    if (auto com = dynamic_cast<const OxObj::CCOMException*>(exception)) {
        return com->GetHRESULT();
    }
    if (auto file = dynamic_cast<const OxObj::CFileException*>(exception)) {
        return SystemCodeToHResult(file->ErrorCode());
    }
    if (auto lastError = dynamic_cast<const OxObj::CLastErrorException*>(exception)) {
        return SystemCodeToHResult(lastError->GetLastErrorCode());
    }
    return E_FAIL;
}

// Logs the exception and publishes its text as the thread's COM error information. The exception
// stays the caller's to delete; HandleComException is the variant that deletes it.
HRESULT ComExceptionToHResult(OxObj::CException* exception) {
    try {
        // Tested before anything else: building and logging a text would need memory again. The
        // caller gets the bare code, with no log line and no new error information.
        if (dynamic_cast<OxObj::CMemoryException*>(exception) != nullptr) {
            return E_OUTOFMEMORY;
        }
        HRESULT hr = ExceptionToHResult(exception);
        CUnicodeString text = exception->GetErrorText();
        if (dynamic_cast<OxObj::CCOMException*>(exception) != nullptr) {
            GetTraceLog().Printf(u"COM Exception #%X : %s\r\n", static_cast<unsigned>(hr), text.Ptr());
        } else {
            GetTraceLog().Printf(u"Exception : %s\r\n", text.Ptr());
        }
        SetErrorInfoText(text);
        return hr;
    } catch (OxObj::CException* inner) {
        // The conversion itself failed: the caller gets the generic failure.
        inner->Delete();
        return E_UNEXPECTED;
    } catch (const std::exception&) {
        return E_UNEXPECTED;
    }
}

// Takes ownership of the exception, so a catch block at a COM boundary returns this result and
// must not touch the pointer afterwards.
HRESULT HandleComException(OxObj::CException* exception) {
    HRESULT hr = ComExceptionToHResult(exception);
    exception->Delete();
    return hr;
}

// Standard exceptions are caught by reference, so nothing is deleted here. The code is
// E_UNEXPECTED on each path; only the description can be lost.
HRESULT HandleStdException(const std::exception& exception) {
    try {
        SetErrorInfoText(CUnicodeString(exception.what(), 0));
    } catch (OxObj::CException* inner) {
        // Without the text the caller still gets the failure code.
        inner->Delete();
    } catch (const std::exception&) {
        return E_UNEXPECTED;
    }
    return E_UNEXPECTED;
}

// Best effort: a failing step returns silently, and the thread keeps whatever error information it
// had. An empty text also leaves the earlier information in place.
void SetErrorInfoText(const CUnicodeString& text) {
    if (text.IsEmpty()) {
        return;
    }
    Com::CComPtr<ICreateErrorInfo> created;
    if (FAILED(CreateErrorInfo(&created)) || created.IsNull()) {
        return;
    }
    if (FAILED(created->SetDescription(const_cast<LPOLESTR>(text.Ptr())))) {
        return;
    }
    // The text is set through ICreateErrorInfo, but SetErrorInfo takes the IErrorInfo side of the
    // same object, hence the query.
    Com::CComPtr<IErrorInfo> info;
    if (FAILED(created.QueryInterface(IID_IErrorInfo, info)) || info.IsNull()) {
        return;
    }
    SetErrorInfo(0, info);
}

// Never returns. GetErrorInfo removes the pending information from the thread and passes its
// reference to this function, so it must run before other COM calls can replace that information.
// The exception is thrown as a pointer, and its handler has to delete it.
void ThrowComErrorWithInfo(HRESULT hr) {
    IErrorInfo* info = nullptr;
    GetErrorInfo(0, &info);
    // The exception holds its own reference to the error information.
    OxObj::CCOMException* exception = new OxObj::CCOMException(hr, info);
    if (info != nullptr) {
        info->Release();
    }
    throw exception;
}

// The returned pointer carries a reference the caller must release. Only E_NOINTERFACE counts as a
// normal "no"; any other failure is thrown as a COM exception.
void* QueryInterfaceOrNull(IUnknown* object, REFIID iid) {
    if (object == nullptr) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    void* found = nullptr;
    HRESULT hr = object->QueryInterface(iid, &found);
    if (SUCCEEDED(hr)) {
        return found;
    }
    if (hr == E_NOINTERFACE) {
        return nullptr;
    }
    ThrowComErrorWithInfo(hr);
}

// value must be an initialised VARIANT, because it is cleared first. Its old content is gone even
// when the read fails.
HRESULT GetDispatchProperty(IDispatch* object, const CUnicodeString& name, VARIANT& value) {
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VariantClear(&value);
    return InvokeProperty(object, name, DISPATCH_PROPERTYGET, none, &value);
}

// Objects, by-reference values and arrays are first put by reference, and on any failure put again
// by value; the caller then sees only the second result. VT_ARRAY | VT_BSTR (0x2008) takes this
// path through its array bit, while VT_BOOL goes straight to the plain put.
HRESULT PutDispatchProperty(IDispatch* object, const CUnicodeString& name, const VARIANT& value) {
    Com::CVariant argument(value);
    // Automation requires the new value of a property put to be a named argument with this DISPID.
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS parameters = {&argument, &putId, 1, 1};
    VARTYPE type = value.vt;
    bool byReference = (type & VT_TYPEMASK) == VT_DISPATCH || (type & VT_TYPEMASK) == VT_UNKNOWN ||
                       (type & (VT_BYREF | VT_ARRAY)) != 0;
    if (byReference) {
        HRESULT hr = InvokeProperty(object, name, DISPATCH_PROPERTYPUTREF, parameters, nullptr);
        if (SUCCEEDED(hr)) {
            return hr;
        }
    }
    return InvokeProperty(object, name, DISPATCH_PROPERTYPUT, parameters, nullptr);
}

CDispatchPropertyGuard::CDispatchPropertyGuard() = default;

CDispatchPropertyGuard::~CDispatchPropertyGuard() {
    if (object != nullptr) {
        Restore();
    }
    VariantClear(&saved);
}

// A guard holds one property at a time. The old value has to be read before the new one is
// written, as Restore puts it back later. When the write throws, the guard still holds the object,
// and its destructor writes the old value.
void CDispatchPropertyGuard::Set(IDispatch* target, const CUnicodeString& propertyName, bool value) {
    if (object != nullptr || target == nullptr) {
        OX_INTERNAL_ERROR();
        return;
    }
    target->AddRef();
    object = target;
    name = propertyName;
    HRESULT hr = GetDispatchProperty(object, name, saved);
    if (FAILED(hr)) {
        OxObj::ThrowCOMException(hr, nullptr);
    }
    Com::CVariant flag;
    flag.vt = VT_BOOL;
    // Automation's true is -1 with all bits set, not 1.
    flag.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    hr = PutDispatchProperty(object, name, flag);
    if (FAILED(hr)) {
        OxObj::ThrowCOMException(hr, nullptr);
    }
}

// May be called early to learn the result, which the destructor drops. Afterwards the guard is
// empty, the destructor does not write again, and Set may be used once more.
HRESULT CDispatchPropertyGuard::Restore() {
    if (object == nullptr) {
        OX_INTERNAL_ERROR();
        return E_UNEXPECTED;
    }
    // The hold is given up first, so a failing write leaves the guard empty.
    IDispatch* held = object;
    object = nullptr;
    HRESULT hr = PutDispatchProperty(held, name, saved);
    held->Release();
    VariantClear(&saved);
    return hr;
}

void AllowAnyForegroundWindow() {
    // Looked up by name: a module that does not use the window library still
    // links this toolset. A process without it (an office program of ours
    // run from the command line) has no foreground to give away.
    HMODULE windowLibrary = GetModuleHandleW(windowLibraryName);
    if (windowLibrary == nullptr) {
        return;
    }
    auto allow = reinterpret_cast<decltype(&::AllowSetForegroundWindow)>(
            Win::GetProcAddress(windowLibrary, allowForegroundName));
    if (allow == nullptr) {
        OX_INTERNAL_ERROR();
        return;
    }
    allow(ASFW_ANY);
}

// The site is returned with a reference the caller must release. Null means that the object is no
// OLE object, has no site or refused the call.
IOleClientSite* GetOleClientSite(IUnknown* object) {
    if (object == nullptr) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    Com::CComPtr<IOleObject> embedded;
    if (FAILED(object->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&embedded))) || embedded.IsNull()) {
        return nullptr;
    }
    IOleClientSite* site = nullptr;
    if (FAILED(embedded->GetClientSite(&site))) {
        return nullptr;
    }
    return site;
}

IOleInPlaceFrame* GetInPlaceFrame(IUnknown* object) {
    Com::CComPtr<IOleClientSite> site;
    // Attach takes over the reference GetOleClientSite returned; adding another would leak the
    // site.
    site.Attach(GetOleClientSite(object));
    Com::CComPtr<IOleInPlaceSite> inPlace;
    if (site.IsNull() || FAILED(site.QueryInterface(IID_IOleInPlaceSite, inPlace)) || inPlace.IsNull()) {
        return nullptr;
    }
    Com::CComPtr<IOleInPlaceFrame> frame;
    Com::CComPtr<IOleInPlaceUIWindow> document;
    RECT position{};
    RECT clip{};
    OLEINPLACEFRAMEINFO frameInfo{};
    // The size has to be filled in before the call, so that the container knows which version of
    // the structure it receives.
    frameInfo.cb = sizeof(frameInfo);
    if (FAILED(inPlace->GetWindowContext(&frame, &document, &position, &clip, &frameInfo))) {
        return nullptr;
    }
    // Detach passes the frame's reference to the caller, while the document window's reference is
    // released on return.
    return frame.Detach();
}

bool IsDocumentHosted(IUnknown* object) {
    Com::CComPtr<IOleClientSite> site;
    site.Attach(GetOleClientSite(object));
    return !site.IsNull();
}
