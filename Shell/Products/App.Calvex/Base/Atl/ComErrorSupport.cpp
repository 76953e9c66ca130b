// COM errors of the main program.
#include "Base/Atl/ComErrorSupport.h"

#include "OxObj/Exception.h"

void ThrowCOMError(HRESULT hr) { ThrowComErrorWithInfo(hr); }

void ComWrapperErrorHook(HRESULT hr, IErrorInfo* info) { OxObj::ThrowCOMException(hr, info); }

HRESULT CheckComResult(HRESULT hr) {
    if (FAILED(hr)) {
        ThrowCOMError(hr);
    }
    return hr;
}

IUnknown* GetActiveComObject(REFCLSID clsid) {
    IUnknown* object = nullptr;
    // A failure of any kind reads as not running, so null doesn't tell the cause. A returned
    // object is the caller's to release.
    if (FAILED(GetActiveObject(clsid, nullptr, &object))) {
        return nullptr;
    }
    return object;
}

IUnknown* GetActiveComObjectByProgID(const WCHAR* progId) {
    CLSID clsid = CLSID_NULL;
    // Only the ProgID lookup raises; a known class without a running object still gives null.
    CheckComResult(CLSIDFromProgID(progId, &clsid));
    return GetActiveComObject(clsid);
}
