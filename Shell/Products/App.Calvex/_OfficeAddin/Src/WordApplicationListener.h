// Follows the kind of document the word processor shows: 100 ms after it
// starts and after every DocumentChange event of the program, the state is
// asked for again, and a state that differs from the last is reported.
#pragma once

#include <memory>

#include "Com/Com.h"
#include "SharedToolset/Timer.h"
#include "WordTools.h"

class CEventSink;

namespace WordTools {

class CWordApplicationListener : public CTimer {
public:
    CWordApplicationListener();
    ~CWordApplicationListener() override;

    // A null application, or a second start, is an internal error.
    void Start(IDispatch* application);
    // Not started is an internal error.
    void Stop();
    void OnDocumentChange();

protected:
    // A state that differs from the last one. A CUserException makes the
    // listener forget the state and ask again 100 ms later.
    virtual void OnChangeState(TWordState newState, TWordState oldState) = 0;
    void OnTimer() override;

private:
    void Disconnect();

    std::unique_ptr<CEventSink> sink;
    Com::CComPtr<IDispatch> application;
    TWordState state = WS_Indeterminate;
};

} // namespace WordTools
