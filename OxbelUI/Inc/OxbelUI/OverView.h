// The page image view ("OxbelUI.OverView"): a page image with a zoom,
// scrolling within the page, and selectable areas of the kinds text,
// picture, redacted, table and stamp that the drawing tools make and change,
// with undo and redo. One object answers IOverViewBase, IOverView,
// IImageView and IBoxImageView, and is the notification source of the three
// sink interfaces below.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "OxObj/Object.h"
#include "Host/MarkedAreas.h"
#include "OxbelUI/Notify.h"
#include "OxbelUI/Scale.h"
#include "OxbelUI/ViewFaces.h"
#include "Tesk/Bitmap.h"

class IStampTemplate;

namespace Tesk {
class CCmdUI;
}

namespace OxbelUI {

// Kinds of areas, as the view reports them and as SetAreaKind takes them.
enum TAreaKind { AK_Text = 0, AK_Picture = 1, AK_Redacted = 2, AK_Table = 3, AK_Stamp = 6 };

// Text directions of text and table areas.
enum TTextDirection { TD_Horizontal = 0, TD_TopToBottom = 1, TD_BottomToTop = 3 };

// Where ScrollToPageEdge goes.
enum TPageEdge { PE_Top = 1, PE_End = 2 };

// The mouse tools of the view.
enum TViewTool {
    VT_Scroll,
    VT_TextArea,
    VT_TableArea,
    VT_PictureArea,
    VT_RedactedArea,
    VT_Move,
    VT_AddPart,
    VT_CutPart,
    VT_Renumber,
    VT_VerticalSeparator,
    VT_HorizontalSeparator,
    VT_DeleteSeparator
};

// SetAllowedOperations: 0 makes the view show only; any other word allows
// the editing tools the view has (the main window passes 0x34FDE).
constexpr DWORD AllowedOperationsOfMainWindow = 0x34FDE;

// The notification codes the view sends (WM_NOTIFY records: the header and
// one pointer-sized field, or the scroll record below).
constexpr UINT VN_SETSCALE = 259;    // field: IScale* to apply
constexpr UINT VN_GETSCALES = 260;   // field: OxObj::CArray<OxObj::CPtr<IScale>>* to fill
constexpr UINT VN_FITNEXT = 263;     // HandleNotification263
constexpr UINT VN_ZOOMOUT = 264;     // ZoomOut
constexpr UINT VN_CONTEXTMENU = 265; // to the command target; field: receives the menu (HMENU) to show
constexpr UINT VN_SCROLLEDGE = 266;  // to the parent: a scroll past the page's edge

// The record of VN_SCROLLEDGE: a scroll the view could not carry out
// because it is at the page's top or end. Code: SB_LINEUP, SB_LINEDOWN,
// SB_PAGEUP, SB_PAGEDOWN or WM_MOUSEWHEEL (amount in notches, positive
// towards the document's end). The receiver sets Handled when it took it.
struct CScrollEdgeNotify {
    NMHDR Header;
    UINT Code;
    int Amount;
    BOOL Handled;
};

// The record of the one-field notifications.
struct CViewNotify {
    NMHDR Header;
    void* Field;
};

// The vertical or horizontal scrolling within the page, in view pixels.
struct CScrollState {
    int Min = 0;
    int Max = 0;
    int Page = 0;
    int Pos = 0;
};

// One area of the page (an element of GetSelectedAreas).
class IViewArea : public virtual OxObj::IObject {
public:
    virtual int GetKind() const = 0; // TAreaKind
    // The rectangles the area is made of, in page-image coordinates.
    virtual void GetRects(OxObj::CArray<OxObj::CRect>& rects) const = 0;
};

// How the page image is drawn ("OxbelUI.ImageViewSettings").
class IImageViewSettings : public virtual OxObj::IObject {
public:
    virtual bool GetShowAreas() const = 0;           // 0: areas drawn (true)
    virtual void SetShowAreas(bool show) = 0;        // 1
    virtual bool GetShowSeparators() const = 0;      // 2: separators drawn (true)
    virtual void SetShowSeparators(bool show) = 0;   // 3
    virtual COLORREF GetBackground() const = 0;      // 4: around the page
    virtual void SetBackground(COLORREF colour) = 0; // 5
    virtual bool GetSmoothScaling() const = 0;       // 6: smooth zooming (true)
    // 7: areas may be edited with the mouse (false: the view only shows).
    virtual void SetEditable(bool editable) = 0;
    virtual bool IsEditable() const = 0; // 8
};

class IImageView : public virtual OxObj::IObject {
public:
    virtual void SetSettings(IImageViewSettings* settings) = 0; // kept; null: the defaults
    // True while a size-move loop of the main window runs: the view paints
    // fast and defers its popups.
    virtual void SetSizeMoveLoop(bool inLoop) = 0;
    virtual bool IsInSizeMoveLoop() const = 0;
    // True while a mouse drag of the view runs (the popups stay hidden).
    virtual bool IsBusy() const = 0;
    virtual OxObj::CPtr<IScale> GetScale() const = 0;
    // True when a page is shown and the scale differs from the one in force.
    virtual bool CanApplyScale(const IScale& scale) const = 0;
    // Shows the zoom in the command's control (its text) and enables it with a page.
    virtual void UpdateScaleControl(Tesk::CCmdUI* cmdUI) = 0;
    virtual void UpdateZoomIn(Tesk::CCmdUI* cmdUI) = 0;
    virtual void UpdateZoomOut(Tesk::CCmdUI* cmdUI) = 0;
    virtual void SetScale(const IScale& scale) = 0;
    // Steps through the fits: page, width, height, page again.
    virtual void HandleNotification263() = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    // The visible part of the page image in image coordinates (empty without a page).
    virtual OxObj::CRect GetVisibleImageRect() const = 0;
    // An image rectangle in screen coordinates.
    virtual OxObj::CRect ImageRectToScreen(const OxObj::CRect& rect) const = 0;
    virtual void ScrollToPageEdge(int where) = 0; // TPageEdge

    // The view's own scrolling, which the page pane joins into one bar for
    // the whole document: the state of the bar (false when the page fits in
    // that direction), and a scroll request (SB_ codes, SB_THUMBTRACK with
    // position; WM_MOUSEWHEEL with amount in notches). False when the view
    // did not move (at the page's edge, or nothing to scroll).
    virtual bool GetScrollState(bool vertical, CScrollState& state) const = 0;
    virtual bool OnScroll(bool vertical, UINT code, int position, int amount) = 0;
    // The zoom in force in percent of the image's pixels (fits resolved).
    virtual int GetZoomPercent() const = 0;
};

class IBoxImageView : public virtual OxObj::IObject {
public:
    // Fills the array with the selected areas, in page order.
    virtual void GetSelectedAreas(OxObj::CArray<OxObj::CPtr<IViewArea>>& areas) const = 0;
    virtual void Undo() = 0;
    virtual void UpdateUndo(Tesk::CCmdUI* cmdUI) = 0;
    virtual void Redo() = 0;
    virtual void UpdateRedo(Tesk::CCmdUI* cmdUI) = 0;
    virtual void SetAllowedOperations(DWORD flags) = 0;
    virtual void SetTool(int tool) = 0; // TViewTool; one not allowed is refused
    virtual int GetTool() const = 0;
    virtual void UpdateTool(Tesk::CCmdUI* cmdUI, int tool) = 0;
    virtual void StartPlaceStamp() = 0;
    virtual void UpdateAddStamp(Tesk::CCmdUI* cmdUI) = 0;
    virtual void SetAreaKind(int kind) = 0; // of the selected areas
    virtual void UpdateAreaKind(Tesk::CCmdUI* cmdUI, int kind) = 0;
    virtual void DeleteAreas() = 0;
    virtual void SelectAllAreas() = 0;
    virtual void SetTextDirection(int direction) = 0;
    virtual void UpdateTextDirection(Tesk::CCmdUI* cmdUI, int direction) = 0;
    virtual void SplitCells() = 0;
    virtual void MergeCells() = 0;
    virtual void CellsAsPicture() = 0;
    virtual void SetBold() = 0;
    virtual void SetItalic() = 0;
    virtual void ClearStampStyle() = 0;
    virtual void UpdateClearStampStyle(Tesk::CCmdUI* cmdUI) = 0;
    // The stamp that StartPlaceStamp places with the next click.
    virtual void AddStamp(IStampTemplate* stamp) = 0;

    // Every area of the page, in page order.
    virtual void GetAreas(OxObj::CArray<OxObj::CPtr<IViewArea>>& areas) const = 0;
    // Adds an area as the drawing tools do (one undo step); its index.
    virtual int AddArea(int kind, const OxObj::CRect& rect) = 0;
    // Selects the areas that meet the image rectangle (empty: none).
    virtual void SelectAreasAt(const OxObj::CRect& rect) = 0;

    // The stamp that StartPlaceStamp places with the next click: its text,
    // look and, in its rectangle, its size in page pixels (an empty one
    // places a stamp of the default size).
    virtual void SetStampToPlace(const CMarkedArea& stamp) = 0;
    // Whether redacted areas are offered (the output is a PDF file): when not,
    // the redacted-area tool and kind are refused and shown disabled.
    virtual void OfferRedaction(bool offered) = 0;
    // True when exactly one area is selected and it is a stamp: its text,
    // look and rectangle.
    virtual bool GetSelectedStamp(CMarkedArea& stamp) const = 0;
    // The one selected stamp gets the text and look (one undo step); see
    // CAreaEdit::ChangeStamp for its rectangle.
    virtual void ChangeSelectedStamp(const CMarkedArea& look) = 0;
    // A stamp drawn over the page that is not one of its areas (a preview of
    // the stamps a conversion adds); null shows none.
    virtual void SetPreviewStamp(const CMarkedArea* stamp) = 0;
    // True with the preview stamp while one is shown.
    virtual bool GetPreviewStamp(CMarkedArea& stamp) const = 0;
    // The shown page's image size in pixels and its resolution (0 without a page).
    virtual OxObj::CSize GetPageSize() const = 0;
    virtual int GetPageResolution() const = 0;
};

// What the view tells its sinks.
class IOverViewBaseNotification {
public:
    virtual ~IOverViewBaseNotification() = default;
    virtual void OnViewEnds(IOverViewBase* view) = 0;
};

class IBoxImageViewNotification {
public:
    virtual ~IBoxImageViewNotification() = default;
    virtual void OnSelectionChanged() = 0;             // a click or a select-all changed the selection
    virtual void OnAreaActivated(IViewArea* area) = 0; // double click on an area
    virtual void OnAreasChanged() = 0;                 // an edit, an undo or a redo
    virtual void OnDragEnded() = 0;                    // a move or drawing drag ended
    virtual void OnAreasMoving() = 0;                  // areas move under a drag
};

class IImageViewNotification {
public:
    virtual ~IImageViewNotification() = default;
    virtual void OnPageShown() = 0;
    virtual void OnViewScrolled() = 0; // scrolled or zoomed
    virtual void OnBusyChanged() = 0;  // a drag started or ended
};

extern const WCHAR* const OverViewClassName;          // "OxbelUI.OverView"
extern const WCHAR* const ImageViewSettingsClassName; // "OxbelUI.ImageViewSettings"

// The zoom steps of ZoomIn and ZoomOut, in percent.
constexpr int ZoomSteps[] = {10, 25, 50, 75, 100, 150, 200, 400, 800};

} // namespace OxbelUI
