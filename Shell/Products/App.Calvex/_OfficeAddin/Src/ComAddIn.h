// The base of every add-in object: the office program's add-in connection
// interface, which keeps the program's application object, publishes the
// add-in as its COM add-ins entry's Object and starts and stops the add-in
// at the right moments; and the print bridge that the add-in objects of the
// word processor, spreadsheet, presentation and diagram programs offer the
// main program as ICalvex3Addin.
#pragma once

#include "Com/Com.h"
#include "Office/OfficeInterfaces.h"

enum TAddInState { AS_NotConnected = 0, AS_Connected = 1, AS_Started = 2 };

class CComAddIn : public Office::IDTExtensibility2 {
public:
    HRESULT OnConnection(IDispatch* application, LONG connectMode, IDispatch* addInInstance,
                         SAFEARRAY** custom) override;
    HRESULT OnDisconnection(LONG removeMode, SAFEARRAY** custom) override;
    HRESULT OnAddInsUpdate(SAFEARRAY** custom) override;
    HRESULT OnStartupComplete(SAFEARRAY** custom) override;
    HRESULT OnBeginShutdown(SAFEARRAY** custom) override;

    // Not connected is an internal error; the pointer is not add-ref'd.
    IDispatch* GetApplication() const;
    bool IsConnected() const;
    bool IsStarted() const;

protected:
    CComAddIn() = default;
    virtual ~CComAddIn();

    virtual void StartAddin() = 0;
    virtual void StopAddin() = 0;
    // The add-in object's own IDispatch (its identity for the program).
    virtual IDispatch* OwnDispatch() = 0;

private:
    void connect(IDispatch* application, IDispatch* addInInstance);
    void start();
    void stop(bool disconnect);
    void checkState() const;

    IDispatch* application = nullptr;
    TAddInState state = AS_NotConnected;
};

using Office::IID_ICalvex3Addin;
constexpr DISPID DISPID_Calvex3Print = 0x60020000;
constexpr DISPID DISPID_Calvex3IsReady = 0x60020001;

class ICalvex3Addin : public IDispatch {
public:
    virtual HRESULT Print(IDispatch* printObject, IDispatch* printer) = 0;
    virtual HRESULT get_IsReady(VARIANT_BOOL* ready) = 0;

protected:
    ~ICalvex3Addin() = default;
};

class CCalvex3Addin : public ICalvex3Addin {
public:
    HRESULT Print(IDispatch* printObject, IDispatch* printer) override;
    HRESULT get_IsReady(VARIANT_BOOL* ready) override;

protected:
    CCalvex3Addin() = default;
    ~CCalvex3Addin();

    // Creates the PDF-printing add-in in this process and connects it to the
    // program; failures are reported and leave the bridge not ready.
    void StartPrintAddin(IDispatch* application);
    void ReleasePrintAddin();

private:
    Office::IPdfPrintAddin* printAddin = nullptr;
    bool connected = false;
    LONG started = 0;
    LONG busy = 0;
};

// The COM side every printing add-in object shares: one identity, one
// IDispatch that serves ICalvex3Addin's members by name, the module lock
// unit.
class CPrintingAddin : public CComAddIn, public CCalvex3Addin {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override;

protected:
    CPrintingAddin();
    ~CPrintingAddin() override;
    IDispatch* OwnDispatch() override { return static_cast<CComAddIn*>(this); }

private:
    LONG references = 0;
};
