// Where a word-processor document is shown when it is not in a window of its
// own: embedded in another container (a client site without an in-place
// frame), or as the editor of an e-mail message in the mail program's
// window (an in-place site whose frame has the message as its CurrentItem).
#pragma once

#include "Com/OleSite.h"
#include "Office/OfficeObject.h"

namespace Office::Detail {

// The mail program's window around the document: CurrentItem is the message.
class CMailItemFrame final : public COfficeObject, public IOleInPlaceFrame {
public:
    explicit CMailItemFrame(IDispatch* item);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return COfficeObject::AddRef(); }
    ULONG Release() override { return COfficeObject::Release(); }

private:
    Com::CComPtr<IDispatch> item;
};

// The container's site of a document: with a frame it holds the document in place.
class CDocumentSite final : public IOleClientSite, public IOleInPlaceSite {
public:
    // A null frame: a container that only embeds the document.
    explicit CDocumentSite(CMailItemFrame* frame);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position, RECT* clip,
                             OLEINPLACEFRAMEINFO* frameInfo) override;

private:
    virtual ~CDocumentSite() = default;
    Com::CComPtr<CMailItemFrame> frame;
    LONG references = 0;
};

} // namespace Office::Detail
