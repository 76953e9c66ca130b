// An event sink of one outgoing interface, connected to one source and
// owned by one listener. The handler may end its own listener: the COM
// object behind the sink lives on until the event under way has returned,
// and a listener that is gone gets no more events.
#pragma once

#include <functional>

#include "Com/Com.h"

class CEventSink {
public:
    using CHandler = std::function<void(DISPID, DISPPARAMS*)>;
    CEventSink(const IID& events, CHandler handler);
    ~CEventSink();
    CEventSink(const CEventSink&) = delete;
    CEventSink& operator=(const CEventSink&) = delete;

    // Connects to the source's connection point of the event interface; a
    // failure is thrown as CCOMException.
    void Connect(IUnknown* source);
    void Disconnect();

private:
    class CObject;
    Com::CComPtr<CObject> object;
};
