#pragma once

// Installs a block's recognition parameters in the host's recognition session
// from a recognition block's preparation to its finish, and hands the
// session's handle for them to the recogniser through the block.

#include "Host/Recognition.h"

class CRecognizerSessionParamsGuard {
public:
    // Internal errors ("RecognizerSessionParamsGuard"): a null session or
    // parameters (34), a session that refuses the parameters (37).
    CRecognizerSessionParamsGuard(IRecognizerSession* session, IRecognizerParams* params);
    // Releases the handle; an error of the session while releasing is dropped.
    ~CRecognizerSessionParamsGuard();
    CRecognizerSessionParamsGuard(const CRecognizerSessionParamsGuard&) = delete;
    CRecognizerSessionParamsGuard& operator=(const CRecognizerSessionParamsGuard&) = delete;

    DWORD GetHandle() const { return handle; }

private:
    OxObj::CPtr<IRecognizerSession> session;
    DWORD handle = 0;
};
