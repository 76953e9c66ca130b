#pragma once

// An open analysis session whose first parameter object is a page flags object, for
// the stages that read the session's page flags (the legacy-only switch and the like).

#include "Core/Session/LASession.h"
#include "Host/Params.h"

class CTestPageFlags : public CBinaryAttributesImpl<IPageFlagsParams>, public OxObj::CObject {
public:
    explicit CTestPageFlags(DWORD flags) { attributes = flags; }
};

struct CSessionWithPageFlags {
    class CAnyObject : public OxObj::CObject {};

    explicit CSessionWithPageFlags(DWORD flags) {
        CSessionParameters parameters;
        parameters.Objects[0] = OxObj::CPtr<OxObj::IObject>(new CTestPageFlags(flags));
        session.SetParameters(parameters);
    }
    OxObj::CPtr<CAnyObject> analyzer{new CAnyObject};
    CLASession session{analyzer.Get()};
};
