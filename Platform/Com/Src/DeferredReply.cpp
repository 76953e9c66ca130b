/*
 * Lets a server method answer its remote call after the method has returned. TakeCurrentCall
 * claims the running call, and Complete later sends one answer over the connection it came from.
 * The apartment's serial is compared first, so completing under another apartment sends nothing.
 */
#include "Com/DeferredReply.h"

#include "ServerApartment.h"

namespace Com {

std::shared_ptr<CDeferredReply> CDeferredReply::TakeCurrentCall() {
    CServerApartment::CCurrentInvoke* invoke = CServerApartment::CurrentInvoke();
    if (invoke == nullptr || invoke->taken) {
        return nullptr;
    }
    invoke->taken = true;
    return std::make_shared<CDeferredReply>(invoke->apartmentSerial, invoke->connectionId, invoke->wantResult);
}

CDeferredReply::CDeferredReply(std::uint64_t apartmentSerial_, int connectionId_, bool wantResult_)
    : apartmentSerial(apartmentSerial_), connectionId(connectionId_), wantResult(wantResult_) {}

// An object dropped without an answer reports E_ABORT to the caller; after an earlier Complete
// this does nothing.
CDeferredReply::~CDeferredReply() { Complete(E_ABORT, u"The call was not carried out"); }

bool CDeferredReply::IsCallerConnected() const {
    CServerApartment* apartment = CServerApartment::Current(false);
    return !completed && apartment != nullptr && apartment->Serial() == apartmentSerial &&
           apartment->IsConnected(connectionId);
}

void CDeferredReply::Complete(HRESULT hr, const std::u16string& description) {
    if (completed) {
        return;
    }
    // Set even when no matching apartment is found below, so an unsent answer is not tried again.
    completed = true;
    CServerApartment* apartment = CServerApartment::Current(false);
    if (apartment != nullptr && apartment->Serial() == apartmentSerial) {
        apartment->SendDeferredReply(connectionId, hr, wantResult, description);
    }
}

} // namespace Com
