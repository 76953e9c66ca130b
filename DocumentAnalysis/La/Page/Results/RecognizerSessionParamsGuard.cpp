/*
 * Ties a set of recognition parameters to a scope: the constructor installs them in the session
 * and keeps the handle, and the destructor gives that handle back before letting go of the
 * session.
 */
#include "Page/Results/RecognizerSessionParamsGuard.h"

#include "OxObj/Exception.h"
#include "Core/Session/LAHeapManager.h"

CRecognizerSessionParamsGuard::CRecognizerSessionParamsGuard(IRecognizerSession* session, IRecognizerParams* params)
    : session(session) {
    if (session == nullptr || params == nullptr) {
        OX_INTERNAL_ERROR_AT("RecognizerSessionParamsGuard", 34);
    }
    CCallerMemoryScope callerMemory;
    handle = session->Install(params);
    if (handle == 0) {
        OX_INTERNAL_ERROR_AT("RecognizerSessionParamsGuard", 37);
    }
}

CRecognizerSessionParamsGuard::~CRecognizerSessionParamsGuard() {
    if (session.IsNull()) {
        return;
    }
    try {
        CCallerMemoryScope callerMemory;
        session->ReleaseParams(handle, 1);
    } catch (OxObj::CException* exception) {
        // The parameters are gone with the session either way: nothing to report.
        const OxObj::CUnicodeString text = exception->GetErrorText();
        // The exception arrives as a pointer, so the handler that swallows it must also delete it.
        exception->Delete();
    }
    // The session is released by hand so that this happens inside the memory scope; the member's
    // own destructor would run after the scope has ended.
    CCallerMemoryScope callerMemory;
    session.Release();
}
