// The page thumbnail strip ("OxbelUI.PacketView"): the batch's pages as
// small pictures drawn at idle time, with a page selection. Its object
// answers IPacketView and IBatchView and is the notification source of
// IPacketViewNotifications.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "OxObj/Object.h"
#include "OxbelUI/Notify.h"
#include "OxbelUI/ViewFaces.h"

class IBatchPage;

namespace Tesk {
class CCmdUI;
}

namespace OxbelUI {

// What the strip tells its sink; the first three carry the pages concerned.
class IPacketViewNotifications {
public:
    virtual ~IPacketViewNotifications() = default;
    virtual void OnPagesActivated(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) = 0;     // Enter
    virtual void OnPagesDoubleClicked(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) = 0; // double click
    virtual void OnPagesClicked(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) = 0;       // click, arrow keys
    virtual void OnSelectionChanged() = 0;
    virtual void OnThumbnailsDrawn() = 0; // an idle step drew the last missing picture
    virtual void OnPagesListed() = 0;     // the strip read the batch's pages
};

// The strip's settings ("OxbelUI.PacketViewSettings").
class IPacketViewSettings : public virtual OxObj::IObject {
public:
    virtual int GetThumbnailSize() const = 0;      // 0: the longer side of a picture in pixels
    virtual void SetThumbnailSize(int pixels) = 0; // 1
    virtual int GetDefaultValue() const = 0;       // 2: the value the main window hands back in 6 and 8
    virtual void SetHasPages(bool hasPages) = 0;   // 3: false shows the empty strip
    virtual bool HasPages() const = 0;             // 4
    virtual int GetColumns() const = 0;            // 5: pictures side by side (1)
    // 6: value of a slot (0 the spacing between pictures, 1 the caption
    // height, 2 the frame of the selection), each in pixels.
    virtual int GetValue(int slot) const = 0;
    virtual void SetValue(int slot, int value) = 0;        // 7
    virtual int GetCaptionValue(int slot) const = 0;       // 8
    virtual void SetCaptionValue(int slot, int value) = 0; // 9: slot 1 sets the caption height
    virtual void SetFrameWidth(int slot) = 0;              // 10: the frame width of the selection
};

class IPacketView : public virtual OxObj::IObject {
public:
    // Makes the strip's window in parent; the sink gets its notifications.
    // False when it has a window already.
    virtual bool Create(HWND parent, const OxObj::CRect& rect, IPacketViewSettings* settings,
                        IPacketViewNotifications* sink) = 0;
    // The menus shown on a right click on a page and on the empty strip.
    virtual void SetPopupMenus(HMENU onPage, HMENU onStrip) = 0;
    virtual HWND GetWindow() const = 0;
    virtual IPacketViewSettings* GetSettings() = 0;
    // Fills the array with the selected pages, in page order.
    virtual void GetSelectedPages(OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) const = 0;
    virtual void ApplySettings() = 0;
    // Draws one missing picture; true while more are missing.
    virtual bool OnIdle() = 0;
    virtual void SelectAll() = 0;
    virtual void UpdateSelectAll(Tesk::CCmdUI* cmdUI) = 0;

    // The strip's own: selects one page (0-based; -1 none), the number of
    // pictures drawn, the rectangle of a page's picture in the window.
    virtual void SelectPage(int index, bool extend) = 0;
    virtual int GetDrawnCount() const = 0;
    virtual OxObj::CRect GetThumbnailRect(int index) const = 0;
    // The pages' images changed (they were turned): their pictures are drawn
    // again by the idle steps.
    virtual void RedrawPages(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) = 0;
};

extern const WCHAR* const PacketViewClassName;         // "OxbelUI.PacketView"
extern const WCHAR* const PacketViewSettingsClassName; // "OxbelUI.PacketViewSettings"

} // namespace OxbelUI
