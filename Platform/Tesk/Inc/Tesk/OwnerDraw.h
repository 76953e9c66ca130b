// Controls drawn by their owner, icons, cursors and clipping regions.
//
// An owner-drawn button (BS_OWNERDRAW) or combo box (CBS_OWNERDRAWFIXED,
// CBS_OWNERDRAWVARIABLE) sends WM_DRAWITEM, and a combo box WM_MEASUREITEM
// for its list items, to its parent with the item's record. The default
// handling of a parent passes both back to the control's own window object
// (OCM_DRAWITEM, OCM_MEASUREITEM); COwnerDrawControl turns them into calls
// of its DrawItem and MeasureItem.
// The record's device context is a painting context: PainterOf gives the
// painter it draws through. A draw call nobody answers leaves the control its
// own look.
//
// Push buttons show an icon (BM_SETIMAGE) or the pictures of an image list
// (BCM_SETIMAGELIST) beside their text; a disabled button shows the embossed
// grey form of its picture. Icon statics show an icon (STM_SETIMAGE).
//
// Owner-drawn buttons and static controls with a window object ask it for
// their cursor (WM_SETCURSOR, SetCursor while it runs) when the mouse enters
// them; owner-drawn buttons also report mouse moves (WM_MOUSEMOVE) and, once
// asked with TrackMouseEvent, the mouse leaving them (WM_MOUSELEAVE).
#pragma once

#include "Tesk/DeviceContext.h"
#include "Tesk/ImageList.h"
#include "Tesk/Paint.h"
#include "Tesk/Window.h"

#include <string>

class QImage;

// Button styles of the content's layout.
constexpr DWORD BS_LEFTTEXT = 0x20;
constexpr DWORD BS_LEFT = 0x100;
constexpr DWORD BS_RIGHT = 0x200;
constexpr DWORD BS_CENTER = 0x300;
constexpr DWORD BS_TOP = 0x400;
constexpr DWORD BS_BOTTOM = 0x800;
constexpr DWORD BS_VCENTER = 0xC00;
constexpr DWORD BS_PUSHLIKE = 0x1000;
// Static control styles of pictures.
constexpr DWORD SS_CENTERIMAGE = 0x0200;
constexpr DWORD SS_REALSIZEIMAGE = 0x0800;

// System colours of selections, lights and links (GetSysColor).
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_HOTLIGHT = 26;

constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT OCM_DRAWITEM = OCM__BASE + WM_DRAWITEM;
constexpr UINT OCM_MEASUREITEM = OCM__BASE + WM_MEASUREITEM;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_ERASEBKGND = 0x0014;

// Owner-drawn control types, actions and item states.
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 0x1;
constexpr UINT ODA_SELECT = 0x2;
constexpr UINT ODA_FOCUS = 0x4;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_DEFAULT = 0x0020;
constexpr UINT ODS_HOTLIGHT = 0x0040;
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    // The item's index; -1 (as UINT) for an empty selection field.
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    std::uintptr_t itemData;
};

struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    // The item's index; -1 (as UINT) for the selection field.
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    std::uintptr_t itemData;
};

// Pictures of buttons and statics.
using HICON = struct CIconBody*;
constexpr WPARAM IMAGE_BITMAP = 0;
constexpr WPARAM IMAGE_ICON = 1;
constexpr UINT BM_GETIMAGE = 0x00F6;
constexpr UINT BM_SETIMAGE = 0x00F7;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr UINT BCM_SETIMAGELIST = 0x1602;
// The pictures of a push button: one for every state, or six (normal, hot,
// pressed, disabled, default, hot default) of which the fourth shows while
// the button is disabled.
struct BUTTON_IMAGELIST {
    HIMAGELIST himl;
    RECT margin;
    UINT uAlign;
};

// An icon of the resource modules (an icon group, "#101" or a name), its
// image nearest the size; null when no module holds it.
HICON LoadIconResource(const std::u16string& name, int cx, int cy);
// An icon made from a picture of an image list; null for an unknown picture.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
BOOL DestroyIcon(HICON icon);
// The size of a live icon; FALSE for another handle.
BOOL GetIconSize(HICON icon, SIZE* size);

// Cursors: the system's arrow and hand, and cursors of the resource modules.
using HCURSOR = struct CCursorBody*;
constexpr UINT_PTR IDC_ARROW = 32512;
constexpr UINT_PTR IDC_HAND = 32649;
// A system cursor (instance null, IDC_ARROW or IDC_HAND); null for another one.
HCURSOR LoadCursorW(void* instance, UINT_PTR id);
// A cursor of the resource modules by name; the system hand when the
// modules hold a cursor of that name this library cannot read, null when
// none holds one.
HCURSOR LoadCursorResource(const std::u16string& name);
// System cursors live for the process; DestroyCursor releases the others.
BOOL DestroyCursor(HCURSOR cursor);
// The cursor of the window whose WM_SETCURSOR runs; returns the one before.
HCURSOR SetCursor(HCURSOR cursor);
// The cursor a window shows, or null (its default).
HCURSOR GetWindowCursor(HWND window);

// Mouse-leave tracking of owner-drawn buttons.
constexpr DWORD TME_LEAVE = 0x2;
struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
// FALSE for a window that reports no mouse leaving.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);

// Regions for the clipping of painting contexts.
using HRGN = struct CRegionBody*;
HRGN CreateRectRgn(int left, int top, int right, int bottom);
// A rectangle with corners rounded by ellipses of the given size.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
BOOL DeleteRegion(HRGN region);
// Copies the context's clipping region into the region: 1 when the context
// has one, 0 when it has none, -1 for an unknown context or region.
int GetClipRgn(HDC dc, HRGN region);
// The region (copied) becomes the context's clipping region; null removes it.
// 0 for an unknown context.
int SelectClipRgn(HDC dc, HRGN region);
// Draws the region's outline, width by height pixels thick, in the colour.
BOOL FrameRgn(HDC dc, HRGN region, COLORREF colour, int width, int height);

namespace Tesk {

// A control class whose window object draws and measures its owner-drawn
// items: the parent's WM_DRAWITEM and WM_MEASUREITEM come back to it as
// OCM_DRAWITEM and OCM_MEASUREITEM and reach DrawItem and MeasureItem,
// which answer true when they drew or measured (the defaults do nothing).
template <class TControl>
class COwnerDrawControl : public TControl {
public:
    using TControl::TControl;
    virtual bool DrawItem(DRAWITEMSTRUCT* /*item*/) { return false; }
    virtual bool MeasureItem(MEASUREITEMSTRUCT* /*item*/) { return false; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == OCM_DRAWITEM) {
            return lParam != 0 && DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
        }
        if (message == OCM_MEASUREITEM) {
            return lParam != 0 && MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
        }
        return TControl::WindowProc(message, wParam, lParam);
    }
};

// The painter of a painting context of an owner-draw call, or null.
CPainter* PainterOf(HDC dc);

// For layers drawn with Qt (and for tests): an icon's picture (null for
// another handle), and an icon made from a picture.
QImage GetIconImage(HICON icon);
HICON CreateIconFromImage(const QImage& image);
// The embossed grey form of a picture, as a disabled control shows it: its
// opaque pixels in the highlight colour one pixel down and right, under the
// same pixels in the shadow colour.
QImage MakeDisabledPicture(const QImage& picture);

} // namespace Tesk
