// The reply to a call from another process that the serving object sends
// later: a method that queues long work takes its call's reply over, returns
// at once (so that the thread serves its other clients meanwhile), and
// completes the reply when the work is done. The caller waits in its call
// until then; the server can ask whether the caller is still there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Com/Dispatch.h"

namespace Com {

class CDeferredReply {
public:
    // Inside an Invoke that a client of another process made on this thread:
    // takes the call's reply over, so that what the Invoke returns is not
    // sent. Null outside such a call (an in-process caller), and for a
    // second take of the same call.
    static std::shared_ptr<CDeferredReply> TakeCurrentCall();

    CDeferredReply(std::uint64_t apartmentSerial, int connectionId, bool wantResult);
    // A reply never completed tells the caller E_ABORT.
    ~CDeferredReply();
    CDeferredReply(const CDeferredReply&) = delete;
    CDeferredReply& operator=(const CDeferredReply&) = delete;

    // Whether the caller can still be answered: its connection is open and
    // its process has not closed it (checked on the socket itself, so that
    // it holds between two passes of the serving loop). On the serving thread.
    bool IsCallerConnected() const;
    // Sends the reply, once (later calls do nothing): hr, and for a failure
    // the description as its error information. On the serving thread.
    void Complete(HRESULT hr, const std::u16string& description = {});

private:
    std::uint64_t apartmentSerial;
    int connectionId;
    bool wantResult;
    bool completed = false;
};

} // namespace Com
