// COM errors of the main program: failed HRESULTs of outside objects become
// the library's COM exception, and every automation method converts what it
// raised into an HRESULT with error information (SharedToolset/ComSupport.h).
#pragma once

#include "Com/Com.h"
#include "SharedToolset/ComSupport.h"
#include "SharedToolset/FileLog.h"

// Raises the COM exception with the HRESULT and the thread's error
// information (which is released afterwards).
[[noreturn]] void ThrowCOMError(HRESULT hr);
// The hook of the COM wrapper types of the office object models: raises the
// COM exception with both.
[[noreturn]] void ComWrapperErrorHook(HRESULT hr, IErrorInfo* info);
// Raises ThrowCOMError for a failed HRESULT; returns it otherwise.
HRESULT CheckComResult(HRESULT hr);

// The running object of the class (one reference), or null when none runs.
IUnknown* GetActiveComObject(REFCLSID clsid);
// The same by ProgID; an unknown ProgID raises ThrowCOMError.
IUnknown* GetActiveComObjectByProgID(const WCHAR* progId);

// The frame of every automation method: clears the thread's error
// information, traces the method as "Class::Method", and turns a raised
// exception into the HRESULT. The body returns AUTOMATION_SUCCESS() on success.
//   HRESULT CApp::Convert(...) { AUTOMATION_METHOD_BEGIN(u"CApp::Convert") ...;
//       return AUTOMATION_SUCCESS(); AUTOMATION_METHOD_END }
#define AUTOMATION_METHOD_BEGIN(name)                                                                                  \
    SetErrorInfo(0, nullptr);                                                                                          \
    CScopeTrace scopeTrace(name, __FILE__, __LINE__);                                                                  \
    try {
#define AUTOMATION_SUCCESS() (scopeTrace.MarkSuccess(), S_OK)
#define AUTOMATION_METHOD_END                                                                                          \
    }                                                                                                                  \
    TOOLSET_COM_BOUNDARY_CATCH
