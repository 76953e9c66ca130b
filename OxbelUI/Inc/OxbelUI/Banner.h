// The news banner: a pane that shows one message at a time (its heading and
// body) and pages through the messages its callback serves; a click on the
// message tells the callback, the two small arrows at its top right corner
// show the previous and the next message while the callback allows them.
#pragma once

#include "OxObj/Object.h"
#include "OxObj/UnicodeString.h"
#include "Tesk/WinUser.h"

namespace OxbelUI {

// What the program gives the banner, in this order.
class IBannerPaneCallback {
public:
    virtual ~IBannerPaneCallback() = default;
    // slot 0: the message shown was clicked.
    virtual void OnClick() = 0;
    // slots 1-3: whether a message before the one shown exists and may be
    // shown now; its heading and body.
    virtual bool HasPrevious() = 0;
    virtual bool CanShowPrevious() = 0;
    virtual void ShowPrevious(OxObj::CUnicodeString& heading, OxObj::CUnicodeString& body) = 0;
    // slots 4-6: the same for the next message.
    virtual bool HasNext() = 0;
    virtual bool CanShowNext() = 0;
    virtual void ShowNext(OxObj::CUnicodeString& heading, OxObj::CUnicodeString& body) = 0;
};

class IBannerPane : public virtual OxObj::IObject {
public:
    // slot 0: makes the banner's window, a child of the parent, hidden; the
    // callback must outlive the window. The margin is the space in pixels
    // around the text. False when the window exists or the parent is no window.
    virtual bool Create(HWND parent, IBannerPaneCallback* callback, int flags, int margin) = 0;
    // slot 1: the banner's window; null before Create.
    virtual HWND GetWindow() const = 0;
    // slot 2: the height the message shown needs at the width.
    virtual int GetHeight(int width) const = 0;
    // slot 3: destroys the window.
    virtual void Destroy() = 0;
    // slot 4: shows the next message when the callback has one.
    virtual void Start() = 0;
    // The heading and body shown now (empty before the first message).
    virtual OxObj::CUnicodeString GetHeading() const = 0;
    virtual OxObj::CUnicodeString GetBody() const = 0;
    // What a click at the point (client coordinates) does: 0 the message, 1 the
    // previous one, 2 the next one (as the banner's own clicks do).
    virtual void ClickAt(int x, int y) = 0;
};

extern const WCHAR* const BannerPaneClassName;

} // namespace OxbelUI
