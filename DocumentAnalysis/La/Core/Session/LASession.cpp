/*
 * Opens the one analysis session a thread may hold and manages the parameter objects kept in it.
 * The constructor claims a thread-local slot, which GetCurrentSession reads and the destructor
 * empties. Parameter sets are built from page-processing parameters or from the session's present
 * set, and CSessionParametersScope installs one temporarily. Slots 0 to 3 hold page flags, table,
 * recognizer and barcode parameters, an order that building and copying must share.
 */
#include "Core/Session/LASession.h"

#include <atomic>

#include "Host/Params.h"
#include "Core/Session/LAHeapManager.h"
#include "OxObj/Archive.h"
#include "Core/Session/UniqueIdGenerator.h"

namespace {

// The session of the thread's call: one call at a time per thread, calls on
// several threads at once each with their own.
thread_local std::atomic<CLASession*> currentSession{nullptr};

// Touches slots 0 to 3 only, which lets ReplaceSessionProcessingParameters keep the session's
// fifth object. Null params empties those four slots instead of leaving earlier objects in them.
void SetSubObjects(CSessionParameters& set, IPageProcessingParams* params) {
    if (params == nullptr) {
        for (int i = 0; i < 4; i++) {
            set.Objects[i].Release();
        }
        return;
    }
    set.Objects[0] = static_cast<OxObj::IObject*>(params->GetPageFlags());
    set.Objects[1] = static_cast<OxObj::IObject*>(params->GetTableParams());
    set.Objects[2] = static_cast<OxObj::IObject*>(params->GetRecognizerParams());
    set.Objects[3] = static_cast<OxObj::IObject*>(params->GetBarcodeParameters());
}

} // namespace

CSessionParameters BuildSessionParameters(IPageProcessingParams* params) {
    CSessionParameters set;
    SetSubObjects(set, params);
    return set;
}

CSessionParameters BuildSessionParametersWith(IPageProcessingParams* params, OxObj::IObject* fifth) {
    CSessionParameters set = BuildSessionParameters(params);
    set.Objects[4] = fifth;
    return set;
}

CSessionParameters ReplaceSessionProcessingParameters(const CLASession& session, IPageProcessingParams* params) {
    // Edits a copy of the set, so the session changes only once the result is installed in it.
    CSessionParameters set = session.GetParameters();
    SetSubObjects(set, params);
    return set;
}

CLASession::CLASession(OxObj::IObject* analyzerObject) {
    if (analyzerObject == nullptr) {
        OX_INTERNAL_ERROR();
        OxObj::ThrowUserException();
    }
    CLASession* expected = nullptr;
    // The claim succeeds only on an empty slot and comes before the id reset, so a refused session
    // cannot restart the running one's ids. Since the constructor throws, the destructor never
    // runs and the running session keeps its slot.
    if (!currentSession.compare_exchange_strong(expected, this)) {
        // The running session stays current.
        OX_INTERNAL_ERROR();
        OxObj::ThrowUserException();
    }
    analyzer = analyzerObject;
    opened = true;
    // Ids of objects, models and blocks start at 0 in every call.
    CUniqueIdGenerator::ResetAll();
}

CLASession::~CLASession() {
    if (opened) {
        // The slot is emptied before the parameters are released, so code run by a release finds
        // no current session.
        currentSession.store(nullptr);
    }
    for (int i = CSessionParameters::Count - 1; i >= 0; i--) {
        parameters.Objects[i].Release();
    }
}

CLASession* GetCurrentSession() { return currentSession.load(); }

DWORD GetSessionParameterAttributes(int index) {
    const CLASession* session = GetCurrentSession();
    const auto* attributes =
            session != nullptr ? dynamic_cast<const IBinaryAttributes*>(session->GetParameter(index)) : nullptr;
    // Zero also results when there is no session, the slot is empty or the object has no binary
    // attributes, so callers cannot tell these cases from attributes that are really 0.
    return attributes != nullptr ? attributes->GetAttributes() : 0;
}

OxObj::CPtr<IPageProcessingParams> CLASession::CreatePageProcessingParams() const {
    // The result goes to the host and must outlive the call's private heap, so it is created and
    // filled under the caller's memory manager.
    CCallerMemoryScope callerMemory;
    OxObj::CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
    if (params.IsNull()) {
        OX_INTERNAL_ERROR();
        return params;
    }
    OxObj::IObject* targets[4] = {params->GetPageFlags(), params->GetTableParams(), params->GetRecognizerParams(),
                                  params->GetBarcodeParameters()};
    // A missing session object leaves the new sub-object as the host made it.
    for (int i = 0; i < 4; i++) {
        OxObj::IObject* source = parameters.Objects[i].Get();
        if (source == nullptr) {
            continue;
        }
        CopyParameterObject(source, targets[i]);
    }
    return params;
}

void CopyParameterObject(const OxObj::IObject* source, OxObj::IObject* target) {
    // The host's parameter objects copy themselves; others go through their
    // serialisation.
    if (IParamsCopy* copy = dynamic_cast<IParamsCopy*>(target)) {
        copy->CopyFrom(source);
    } else {
        OxObj::CopyObject(source, target);
    }
}

OxObj::CPtr<OxObj::IObject> DuplicateParameterObject(const OxObj::IObject* source) {
    OxObj::CPtr<OxObj::IObject> copy = OxObj::DuplicateObject(source);
    // For types with their own copy operation, CopyFrom runs over the duplicate and has the last
    // word on its contents.
    if (auto* own = dynamic_cast<IParamsCopy*>(copy.Get())) {
        own->CopyFrom(source);
    }
    return copy;
}

// The previous set is saved before the new one is installed and comes back even when an exception
// unwinds. Nested scopes must therefore close in reverse order.
CSessionParametersScope::CSessionParametersScope(CLASession& session, const CSessionParameters& parameters)
    : session(session), saved(session.GetParameters()) {
    session.SetParameters(parameters);
}

CSessionParametersScope::~CSessionParametersScope() { session.SetParameters(saved); }
