// The automation-server run: both integration classes are served to other
// processes of the same user (the COM layer's local server refuses any
// other) until the first final release of an integration object; the
// request a call stored is then carried out as if it came from the command line.
#include "Runs/Application/CalvexApp.h"

#include "Base/Atl/ComErrorSupport.h"
#include "OxObj/Exception.h"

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
    try {
        CWaitCommandMessageLoop loop;
        loop.DoMessageLoop();
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
    }
    CoRevokeClassObject(printerCookie);
    CoRevokeClassObject(calvexCookie);
}
