/*
 * Splits an event listener into an owner and a COM object with its own reference count, because
 * the connected source holds the object too. Connect registers the object at the source's
 * connection point, and the source then calls Invoke, which passes the event's id and arguments to
 * the handler. When the owner goes, Drop empties the handler and ends the connection.
 */
#include "EventSink.h"

#include "OxObj/Exception.h"

class CEventSink::CObject final : public IDispatch {
public:
    CObject(const IID& events, CHandler handler) : events(events), handler(std::move(handler)) {}

    HRESULT QueryInterface(REFIID iid, void** result) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == events) {
            *result = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *result = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++references); }
    ULONG Release() override {
        const LONG left = --references;
        if (left == 0) {
            delete this;
        }
        return static_cast<ULONG>(left);
    }
    HRESULT GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*, UINT*) override {
        // A copy: the handler may end the listener, which drops its own.
        const CHandler call = handler;
        // The handler may cause the last other reference to be released, so one is held through
        // the call.
        Com::CComPtr<IDispatch> keep(this);
        if (call) {
            call(id, parameters);
        }
        return S_OK;
    }

    void Connect(IUnknown* source) {
        Disconnect();
        Com::CComPtr<IConnectionPointContainer> container;
        HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
        Com::CComPtr<IConnectionPoint> found;
        if (SUCCEEDED(hr)) {
            hr = container->FindConnectionPoint(events, &found);
        }
        if (SUCCEEDED(hr)) {
            hr = found->Advise(this, &cookie);
        }
        if (FAILED(hr)) {
            OxObj::ThrowCOMException(hr, nullptr);
        }
        // Stored only after Advise has succeeded, so Disconnect does not give back a cookie that
        // was never issued.
        point = found;
    }
    void Disconnect() {
        if (!point.IsNull()) {
            // Moved out first, so a call back into Disconnect finds no connection and Unadvise
            // runs once.
            Com::CComPtr<IConnectionPoint> leaving = std::move(point);
            leaving->Unadvise(cookie);
        }
    }
    void Drop() {
        // Emptied before the connection ends, so an event arriving during Unadvise finds no
        // handler.
        handler = nullptr;
        Disconnect();
    }

private:
    ~CObject() = default;

    LONG references = 0;
    IID events;
    CHandler handler;
    Com::CComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
};

CEventSink::CEventSink(const IID& events, CHandler handler) : object(new CObject(events, std::move(handler))) {}

CEventSink::~CEventSink() { object->Drop(); }

void CEventSink::Connect(IUnknown* source) { object->Connect(source); }

void CEventSink::Disconnect() { object->Disconnect(); }
