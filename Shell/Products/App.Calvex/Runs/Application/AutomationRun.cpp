// The automation-server run: both integration classes are served to other
// processes of the same user (the COM layer's local server refuses any
// other) until no client has been connected for a while, so that every
// client of a burst is served. The conversions the calls queued are carried
// out in order, as if they came from the command line, while the server
// goes on taking calls; each caller waits in its call until its conversion
// is done and learns whether its results were written. A caller that goes
// away is not served, or its running conversion stops.
#include "Runs/Application/CalvexApp.h"

#include "Base/Atl/ComErrorSupport.h"
#include "Com/Com.h"
#include "OxObj/Exception.h"

namespace {

// How long the server waits for a further client after the last one left:
// the clients of one burst (files handed over together from a file manager)
// connect within moments of each other, and a client that starts the server
// connects as soon as its socket is there.
constexpr int serverIdleMs = 3000;

} // namespace

void CCalvexApp::RunAutomationServer() {
    static CComClassFactoryExt calvexFactory(&CreateCalvexIntegration);
    static CComClassFactoryExt printerFactory(&CreatePrinterIntegration);
    CoInitialize(nullptr);
    DWORD calvexCookie = 0;
    DWORD printerCookie = 0;
    CheckComResult(CoRegisterClassObject(CLSID_CalvexIntegration, &calvexFactory, CLSCTX_LOCAL_SERVER,
                                         REGCLS_MULTIPLEUSE, &calvexCookie));
    const HRESULT printer = CoRegisterClassObject(CLSID_PrinterIntegration, &printerFactory, CLSCTX_LOCAL_SERVER,
                                                  REGCLS_MULTIPLEUSE, &printerCookie);
    if (FAILED(printer)) {
        CoRevokeClassObject(calvexCookie);
        ThrowCOMError(printer);
    }
    Com::SetClientReleaseHook([this] { StopWhenCallerGone(); });
    bool allDone = true;
    try {
        while (!Com::ServeUntilIdle(serverIdleMs, [this] { return queuedConversions.empty(); })) {
            allDone = RunNextQueuedConversion() && allDone;
        }
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
        allDone = false;
    }
    Com::SetClientReleaseHook({});
    exitCode = allDone ? 0 : 1;
    // Calls still queued are answered as not carried out.
    queuedConversions.clear();
    CoRevokeClassObject(printerCookie);
    CoRevokeClassObject(calvexCookie);
}
