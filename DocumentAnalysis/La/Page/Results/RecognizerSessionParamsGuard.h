#pragma once

// Installs recognition parameters in the host's recognition session for the
// guard's lifetime and hands out the session's handle for them. The session is
// called under the caller's memory manager; a failure while releasing the
// parameters never leaves the destructor.

#include "Host/Params.h"
#include "Host/Recognition.h"
#include "OxObj/Object.h"

class CRecognizerSessionParamsGuard {
public:
    // Internal errors "RecognizerSessionParamsGuard" 34 for a null session or null
    // parameters, 37 when the session refuses them (handle 0).
    CRecognizerSessionParamsGuard(IRecognizerSession* session, IRecognizerParams* params);
    ~CRecognizerSessionParamsGuard();
    CRecognizerSessionParamsGuard(const CRecognizerSessionParamsGuard&) = delete;
    CRecognizerSessionParamsGuard& operator=(const CRecognizerSessionParamsGuard&) = delete;

    DWORD Handle() const { return handle; }

private:
    OxObj::CPtr<IRecognizerSession> session;
    DWORD handle = 0;
};
