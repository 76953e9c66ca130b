/*
 * Ties one set of recognition parameters in the session to this object's lifetime: the constructor
 * installs it and the destructor releases it by the same handle, where zero means that nothing was
 * installed.
 */
#include "Manager/Recognizer/RecognizerSessionParamsGuard.h"

#include "OxObj/Exception.h"
#include "Src/Session/LAHeapManager.h"

CRecognizerSessionParamsGuard::CRecognizerSessionParamsGuard(IRecognizerSession* givenSession,
                                                             IRecognizerParams* params)
    : session(givenSession) {
    if (givenSession == nullptr || params == nullptr) {
        OX_INTERNAL_ERROR_AT("RecognizerSessionParamsGuard", 34);
        return;
    }
    CCallerMemoryScope callerMemory;
    handle = session->Install(params);
    if (handle == 0) {
        OX_INTERNAL_ERROR_AT("RecognizerSessionParamsGuard", 37);
    }
}

CRecognizerSessionParamsGuard::~CRecognizerSessionParamsGuard() {
    if (session.IsNull() || handle == 0) {
        return;
    }
    CCallerMemoryScope callerMemory;
    // A destructor is noexcept by default, so an exception leaving it would end the process.
    try {
        session->ReleaseParams(handle, 1);
    } catch (OxObj::CException* error) {
        // The block's finish goes on; the session keeps its own state.
        (void)error->GetErrorText();
        error->Delete();
    }
}
