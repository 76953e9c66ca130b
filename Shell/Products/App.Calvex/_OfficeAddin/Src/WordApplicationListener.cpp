/*
 * Turns events of the word processor into delayed questions about its state. The start and a
 * DocumentChange event set the timer; OnTimer calls GetWordState and hands a changed result to
 * OnChangeState. The application pointer is also the mark of being started, so Start needs it null
 * and Stop needs it set.
 */
#include "WordApplicationListener.h"

#include "EventSink.h"
#include "Office/OfficeInterfaces.h"
#include "OxObj/Exception.h"
#include "SharedToolset/ComSupport.h"

namespace WordTools {

namespace {

// How long after a start or a document change the state is asked for: the
// program has finished opening or switching its document by then.
constexpr int stateDelayMs = 100;

} // namespace

CWordApplicationListener::CWordApplicationListener()
    : sink(std::make_unique<CEventSink>(Office::IID_WordApplicationEvents, [this](DISPID id, DISPPARAMS*) {
          if (id == Office::DISPID_WordDocumentChange) {
              OnDocumentChange();
          }
      })) {}

CWordApplicationListener::~CWordApplicationListener() {
    if (!application.IsNull()) {
        Disconnect();
    }
}

void CWordApplicationListener::Start(IDispatch* host) {
    if (host == nullptr || !application.IsNull()) {
        OX_INTERNAL_ERROR();
        return;
    }
    state = WS_Indeterminate;
    // Kept before the sink connects, so a failed connection still leaves a started listener that
    // Stop accepts.
    application = host;
    try {
        sink->Connect(host);
    } catch (OxObj::CException* exception) {
        // Without the events the state is still asked for once, below.
        exception->Delete();
    }
    Set(stateDelayMs);
}

void CWordApplicationListener::Stop() {
    if (application.IsNull()) {
        OX_INTERNAL_ERROR();
        return;
    }
    Set(0);
    Disconnect();
}

void CWordApplicationListener::Disconnect() {
    sink->Disconnect();
    application.Release();
}

void CWordApplicationListener::OnDocumentChange() {
    try {
        Set(stateDelayMs);
    } catch (OxObj::CException* exception) {
        HandleComException(exception);
    }
}

void CWordApplicationListener::OnTimer() {
    if (application.IsNull()) {
        return;
    }
    const TWordState old = state;
    const TWordState current = GetWordState(application);
    if (current == old) {
        return;
    }
    // Stored before the report: after an ordinary failure in OnChangeState the same state is not
    // reported again.
    state = current;
    try {
        OnChangeState(current, old);
    } catch (OxObj::CUserException* exception) {
        exception->Delete();
        // The next query then finds a difference again, so WS_Document, say, is reported once
        // more, with WS_Indeterminate as the old state.
        state = WS_Indeterminate;
        Set(stateDelayMs);
    } catch (OxObj::CException* exception) {
        HandleComException(exception);
    }
}

} // namespace WordTools
