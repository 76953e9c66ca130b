/*
 * A static pointer to the registered lock marks the engine as busy: the constructor sets it and
 * the destructor clears it, so the busy period is the lock's lifetime. CheckNotLocked and
 * RequestStop read that same pointer.
 */
#include "TaskProcessor/Engine/EngineProcessLock.h"

#include "OxObj/Exception.h"
#include "TaskProcessor/Source/ProcessContext.h"
#include "Base/Application/StartupMessages.h"

CEngineProcessLock* CEngineProcessLock::current = nullptr;

CEngineProcessLock::CEngineProcessLock(IProcessContext* context_) : context(context_) {
    if (current) {
        OX_INTERNAL_ERROR();
        return;
    }
    current = this;
}

CEngineProcessLock::~CEngineProcessLock() {
    // A lock that did not register must not clear the entry of the one that did.
    if (current == this) {
        current = nullptr;
    }
}

void CEngineProcessLock::CheckNotLocked() {
    if (current) {
        OxObj::GenerateCheck(ERR_CV_BATCH_ALREADY_IN_PROCESS);
    }
}

void CEngineProcessLock::RequestStop() {
    if (!current || !current->context) {
        OX_INTERNAL_ERROR();
        return;
    }
    current->context->GetAttributes()->ModifyAttributes(0, PA_StopRequested);
}
