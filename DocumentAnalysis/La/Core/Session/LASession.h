// The state of one analysis call: the current parameter objects, the stack of
// progress monitors and the analyzer. One session per thread at a time; the
// stages reach it through GetCurrentSession.
#pragma once

#include "OxObj/Object.h"

class IPageProcessingParams;
class CLAProgressMonitor;

// The five parameter objects of a call: the four sub-objects of a processing
// parameter object in the order of its sub-object operations, and the
// synthesis parameter object that some operations add. Any may be null.
struct CSessionParameters {
    static constexpr int Count = 5;
    OxObj::CPtr<OxObj::IObject> Objects[Count];
};

// The four sub-objects of the given object, the fifth null; null parameters
// give the empty set.
CSessionParameters BuildSessionParameters(IPageProcessingParams* params);
// The same with the given fifth object.
CSessionParameters BuildSessionParametersWith(IPageProcessingParams* params, OxObj::IObject* fifth);

class CLASession {
public:
    // Opens the session; a null analyzer or a session already open is an
    // internal error ("LASession").
    explicit CLASession(OxObj::IObject* analyzer);
    virtual ~CLASession();
    CLASession(const CLASession&) = delete;
    CLASession& operator=(const CLASession&) = delete;

    const CSessionParameters& GetParameters() const { return parameters; }
    void SetParameters(const CSessionParameters& other) { parameters = other; }
    OxObj::IObject* GetParameter(int index) const { return parameters.Objects[index].Get(); }
    OxObj::IObject* GetAnalyzer() const { return analyzer; }

    CLAProgressMonitor* GetTopMonitor() const { return topMonitor; }
    void SetTopMonitor(CLAProgressMonitor* monitor) { topMonitor = monitor; }

    // A fresh "PageProcessingParams" whose four sub-objects are copies of the
    // session's first four parameter objects (made under the caller's manager).
    OxObj::CPtr<IPageProcessingParams> CreatePageProcessingParams() const;

private:
    CSessionParameters parameters;
    OxObj::IObject* analyzer = nullptr;
    CLAProgressMonitor* topMonitor = nullptr;
    bool opened = false;
};

// The session of the running call; null outside a call.
CLASession* GetCurrentSession();
// The attribute word of the current session's parameter object of that index;
// 0 without a session or when the object carries no attribute word.
DWORD GetSessionParameterAttributes(int index);

// The session's current set with its first four objects replaced by the
// sub-objects of params; the fifth is kept.
CSessionParameters ReplaceSessionProcessingParameters(const CLASession& session, IPageProcessingParams* params);

// Copies a parameter object into another of its class: the host's objects copy
// themselves (their language lists and paint items with them), others go through
// their serialisation.
void CopyParameterObject(const OxObj::IObject* source, OxObj::IObject* target);

// A new parameter object of the source's class with the source's values: made
// through its serialisation, then given the values by the object's own copy where
// it has one, since a host object's serialisation leaves its languages out. Null
// when the class cannot be made. Made under the current memory manager.
OxObj::CPtr<OxObj::IObject> DuplicateParameterObject(const OxObj::IObject* source);

// Installs a parameter set for its lifetime and puts the previous one back.
class CSessionParametersScope {
public:
    CSessionParametersScope(CLASession& session, const CSessionParameters& parameters);
    ~CSessionParametersScope();
    CSessionParametersScope(const CSessionParametersScope&) = delete;
    CSessionParametersScope& operator=(const CSessionParametersScope&) = delete;

private:
    CLASession& session;
    CSessionParameters saved;
};
