/*
 * Lets a word-processor document find out where it is shown. The document asks its site for
 * IOleInPlaceSite, takes the frame from GetWindowContext and reads CurrentItem there to reach the
 * message. A site without a frame refuses that interface, which is how a merely embedded document
 * is told apart. The frame leaves its reference count to COfficeObject, while the site counts for
 * itself and deletes itself at zero.
 */
#include "DocumentSites.h"

#include "Com/HResults.h"

namespace Office::Detail {

CMailItemFrame::CMailItemFrame(IDispatch* item) : item(item) {
    AddProperty(u"CurrentItem", [this](VARIANT* result) { return ReturnObject(result, this->item.Get()); });
}

HRESULT CMailItemFrame::QueryInterface(REFIID iid, void** object) {
    if (object != nullptr && (iid == IID_IOleInPlaceFrame || iid == IID_IOleInPlaceUIWindow)) {
        *object = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
        return S_OK;
    }
    return COfficeObject::QueryInterface(iid, object);
}

CDocumentSite::CDocumentSite(CMailItemFrame* frame) : frame(frame) {}

HRESULT CDocumentSite::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
        *object = static_cast<IOleClientSite*>(this);
    } else if (iid == IID_IOleInPlaceSite && !frame.IsNull()) {
        *object = static_cast<IOleInPlaceSite*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG CDocumentSite::AddRef() { return static_cast<ULONG>(++references); }

ULONG CDocumentSite::Release() {
    // The count is copied first, because the member is gone once the object has deleted itself.
    const LONG left = --references;
    if (left == 0) {
        delete this;
    }
    return static_cast<ULONG>(left);
}

HRESULT CDocumentSite::GetWindowContext(IOleInPlaceFrame** frameOut, IOleInPlaceUIWindow** document, RECT*, RECT*,
                                        OLEINPLACEFRAMEINFO*) {
    // The rectangles and the frame info are left unwritten, so a caller can rely on the two
    // interface pointers alone.
    if (frameOut == nullptr || frame.IsNull()) {
        return E_FAIL;
    }
    *frameOut = static_cast<IOleInPlaceFrame*>(frame.Get());
    (*frameOut)->AddRef();
    if (document != nullptr) {
        *document = nullptr;
    }
    return S_OK;
}

} // namespace Office::Detail
