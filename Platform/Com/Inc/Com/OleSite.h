// Embedding: an object placed in a document container learns its container
// through its client site, and an in-place site gives the container's frame.
// Only the operations the system calls are declared.
#pragma once

#include "Com/Unknown.h"

struct RECT;

constexpr IID IID_IOleObject = {0x00000112, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IOleClientSite = {0x00000118, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IOleInPlaceSite = {0x00000119, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IOleInPlaceUIWindow = {0x00000115, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IOleInPlaceFrame = {0x00000116, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The container's side of an embedded object.
class IOleClientSite : public IUnknown {
protected:
    ~IOleClientSite() = default;
};

// An embedded object.
class IOleObject : public IUnknown {
public:
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    // The site the container gave (one reference), E_FAIL when it has none.
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;

protected:
    ~IOleObject() = default;
};

// A document window of the container.
class IOleInPlaceUIWindow : public IUnknown {
protected:
    ~IOleInPlaceUIWindow() = default;
};

// The container's frame window.
class IOleInPlaceFrame : public IOleInPlaceUIWindow {
protected:
    ~IOleInPlaceFrame() = default;
};

// What the container tells of its frame; cb is set by the caller.
struct OLEINPLACEFRAMEINFO {
    UINT cb;
    BOOL fMDIApp;
    HWND hwndFrame;
    void* haccel;
    UINT cAccelEntries;
};

// A site that can hold the object in place.
class IOleInPlaceSite : public IUnknown {
public:
    // The frame and the document window (one reference each; the document
    // window may be null), the object's position and clipping rectangles and
    // the frame's information.
    virtual HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                     RECT* clip, OLEINPLACEFRAMEINFO* frameInfo) = 0;

protected:
    ~IOleInPlaceSite() = default;
};
