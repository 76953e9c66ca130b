// The main program's automation classes, served as a local server in the
// "Automation" run: "PDFCalvex3.CalvexIntegration.1" (ICalvexIntegration)
// stores a conversion or PDF-creation request for the application to carry
// out after the client let go; "PDFCalvex3.PrinterIntegration.1"
// (IPrinterIntegration) opens the help and hands out two web addresses.
// Each method checks its arguments, stores its request and returns. A
// conversion (Transform to a target, Bates) is queued, so that every client
// of a burst is carried out in the order of its call; a client in another
// process gets its answer when its conversion has been carried out (its
// reply is taken over and queued with it). The final release of an
// instance ends a wait loop that is running.
#pragma once

#include <functional>
#include <memory>

#include "Base/Application/CallParams.h"
#include "Com/Com.h"
#include "Com/DeferredReply.h"
#include "Tesk/MessageLoop.h"

extern const CLSID CLSID_CalvexIntegration;
extern const CLSID CLSID_PrinterIntegration;
extern const IID IID_ICalvexIntegration;
extern const IID IID_IPrinterIntegration;
extern const GUID LIBID_ZentuCalvex3Object;

// Dispatch ids of ICalvexIntegration.
enum TCalvexIntegrationMember : DISPID {
    CIM_OpenInExcel = 1,
    CIM_OpenInWord = 2,
    CIM_OpenFromOutlook = 3,
    CIM_Transform = 4,
    CIM_Bates = 5,
    CIM_Create = 6,
    CIM_Print = 7
};

// Dispatch ids of IPrinterIntegration.
enum TPrinterIntegrationMember : DISPID { PIM_OpenHelp = 2, PIM_SupportLink = 4, PIM_WebSiteLink = 5 };

// Where the methods store their requests: the application's pending run
// request and PDF-creation request, and the queue of conversions.
class IRequestStore {
public:
    virtual CCallParams& GetRunRequest() = 0;
    // Adds a conversion without a window after those queued before it, with
    // the reply of the call from another process that asked for it (null for
    // a caller in this process): the store completes it when the conversion
    // has been carried out.
    virtual void QueueConversion(const CCallParams& request, std::shared_ptr<Com::CDeferredReply> reply) = 0;
    virtual CPDFCCallParams& GetCreationRequest() = 0;
    virtual void ShowHelp() = 0;

protected:
    ~IRequestStore() = default;
};
// The store of the process (the application object); null before it exists.
void SetRequestStore(IRequestStore* store);

// A loop that ends at the first final release of an integration object
// (an in-process host of the objects). One at a time.
class CWaitCommandMessageLoop : public Tesk::CMessageLoop {
public:
    CWaitCommandMessageLoop(); // a second one is an internal error
    ~CWaitCommandMessageLoop() override;
    bool Continue() override;
    void Stop() { stop = true; }
    static CWaitCommandMessageLoop* GetCurrent();

private:
    bool stop = false;
};

// Creates the object of the class as iid (the class factories' work).
HRESULT CreateCalvexIntegration(IUnknown* outer, REFIID iid, void** object);
HRESULT CreatePrinterIntegration(IUnknown* outer, REFIID iid, void** object);

// The class factory of both classes.
class CComClassFactoryExt : public IClassFactory {
public:
    using TCreator = HRESULT (*)(IUnknown*, REFIID, void**);
    explicit CComClassFactoryExt(TCreator creator_) : creator(creator_) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    // E_POINTER for a null out pointer; CLASS_E_NOAGGREGATION for an outer
    // object asking for another interface than IUnknown.
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT LockServer(BOOL lock) override { return S_OK; }

private:
    TCreator creator;
};

// The registration script of both classes, with %MODULE% for the program.
extern const char16_t* const ServerRegistrationScript;
