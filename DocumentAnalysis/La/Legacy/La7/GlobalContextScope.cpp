/*
 * Sets the global context from a resolution and the session's page flags for the lifetime of a
 * scope object, and answers queries on the same flags. Each call fetches the flags object afresh
 * from the current session.
 */
#include "Legacy/La7/GlobalContextScope.h"

#include "Host/BinaryAttributes.h"
#include "Core/Session/LASession.h"

namespace LA7 {

namespace {

// The page flags object of the current session (held by a counted reference while
// it is read), or null.
OxObj::CPtr<IBinaryAttributes> SessionPageFlags() {
    const CLASession* session = GetCurrentSession();
    if (session == nullptr) {
        return OxObj::CPtr<IBinaryAttributes>();
    }
    return OxObj::CPtr<IBinaryAttributes>(dynamic_cast<IBinaryAttributes*>(session->GetParameter(0)));
}

} // namespace

// The old context is copied before the first write. Page flags of 0x1020, for example, give
// singDetFlag true and singDetDetection false.
CGlobalContextScope::CGlobalContextScope(int resolution) : saved(CGlobalContext::Current()) {
    CGlobalContext& context = CGlobalContext::Current();
    context.active = true;
    context.resolution = resolution;
    const OxObj::CPtr<IBinaryAttributes> flags = SessionPageFlags();
    if (flags) {
        const bool singDet = (flags->GetAttributes() & SessionFlagSingDet) == SessionFlagSingDet;
        context.singDetFlag = singDet;
        context.singDetDetection = !singDet;
    }
}

// The whole context is written back, so other changes made to it during the scope are undone too.
CGlobalContextScope::~CGlobalContextScope() { CGlobalContext::Current() = saved; }

bool TestSessionParamsFlag() {
    const OxObj::CPtr<IBinaryAttributes> flags = SessionPageFlags();
    return flags && (flags->GetAttributes() & SessionFlagLegacyOnly) != 0;
}

bool TestSessionFlags(unsigned mask) {
    const OxObj::CPtr<IBinaryAttributes> flags = SessionPageFlags();
    // A mask of 0 gives true as soon as a flags object exists.
    return flags && (flags->GetAttributes() & mask) == mask;
}

} // namespace LA7
