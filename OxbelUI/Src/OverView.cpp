/*
 * Draws a page image with its areas on a Qt widget and turns mouse, wheel, key and command input
 * into scrolling, zooming, selection and undoable layout edits. The canvas widget forwards its
 * events to the view object, which holds the state and paints. ShowPage takes a picture of the
 * image and reads the areas; an edit is gathered in a CAreaEdit, carried out and pushed on the
 * undo stack by Run, and then the areas are read again from the layout. Factor, Origin and the
 * scroll offsets define one mapping between image and view, used for painting and for hit tests
 * alike. Create has to come first for anything to be seen.
 */
#include "OxbelUI/OverView.h"

#include "Engine/Batch.h"
#include "OxObj/Exception.h"
#include "PageAreas.h"
#include "PageImage.h"
#include "Tesk/CmdTarget.h"
#include "Tesk/Menu.h"
#include "Tesk/QtAccess.h"
#include "Tesk/ScrollBar.h"
#include "Tesk/Window.h"

// Qt after the library's headers: its keyword macros would change their code.
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace OxbelUI {

const WCHAR* const OverViewClassName = u"OxbelUI.OverView";
const WCHAR* const ImageViewSettingsClassName = u"OxbelUI.ImageViewSettings";

namespace {

using Detail::CAreaEdit;
using Detail::CShownArea;

// Space around the page, in view pixels.
constexpr int pageMargin = 8;
// 100 % shows the page at its paper size on a screen of this resolution.
constexpr int screenResolution = 96;
// Line step of the scroll requests, and the wheel's lines per notch.
constexpr int lineStep = 40;
constexpr int linesPerNotch = 3;
// A drawn rectangle smaller than this (image pixels) is a click.
constexpr int smallestArea = 4;
// A new stamp: 2 by 1/2 inches.
constexpr int stampWidthInches100 = 200;
// In hundredths of an inch, like the width: at 300 dots per inch a new stamp measures 600 by 150
// pixels.
constexpr int stampHeightInches100 = 50;

// Plain storage. The setters do not tell the view that uses the object, so a change shows at that
// view's next repaint.
class CImageViewSettings : public IImageViewSettings, public OxObj::CObject {
public:
    bool GetShowAreas() const override { return showAreas; }
    void SetShowAreas(bool show) override { showAreas = show; }
    bool GetShowSeparators() const override { return showSeparators; }
    void SetShowSeparators(bool show) override { showSeparators = show; }
    COLORREF GetBackground() const override { return background; }
    void SetBackground(COLORREF colour) override { background = colour; }
    bool GetSmoothScaling() const override { return true; }
    void SetEditable(bool value) override { editable = value; }
    bool IsEditable() const override { return editable; }

private:
    bool showAreas = true;
    bool showSeparators = true;
    COLORREF background = RGB(128, 128, 128);
    bool editable = false;
};

const OxObj::CRegisterCreateObject<CImageViewSettings> registerSettings(ImageViewSettingsClassName);

// A snapshot for callers: it copies kind and rectangles, so it stays as it was when the view reads
// its areas again.
class CViewArea : public IViewArea, public OxObj::CObject {
public:
    explicit CViewArea(const CShownArea& area) : kind(area.Kind), rects(area.Rects) {}
    int GetKind() const override { return kind; }
    void GetRects(OxObj::CArray<OxObj::CRect>& out) const override {
        out.Empty();
        for (const OxObj::CRect& rect : rects) {
            out.Add(rect);
        }
    }

private:
    int kind;
    std::vector<OxObj::CRect> rects;
};

// Kinds without a case of their own, stamps among them, share the violet default.
QColor ColourOfKind(int kind) {
    switch (kind) {
    case AK_Text:
        return QColor(0, 150, 0);
    case AK_Picture:
        return QColor(200, 40, 40);
    case AK_Table:
        return QColor(30, 60, 220);
    case AK_Redacted:
        return QColor(0, 0, 0);
    default:
        return QColor(150, 0, 170);
    }
}

// Gives -1 for a tool that draws no new area; callers test for 0 or more to tell drawing tools
// from the rest.
int ToolKind(int tool) {
    switch (tool) {
    case VT_TextArea:
        return AK_Text;
    case VT_TableArea:
        return AK_Table;
    case VT_PictureArea:
        return AK_Picture;
    case VT_RedactedArea:
        return AK_Redacted;
    default:
        return -1;
    }
}

// The tools this view carries out; the others stay disabled.
bool IsBuiltTool(int tool) {
    return tool == VT_Scroll || ToolKind(tool) >= 0 || tool == VT_Move || tool == VT_AddPart || tool == VT_CutPart;
}

// Makes the result independent of the drag's direction: from (50, 80) to (10, 20) gives left 10,
// top 20, right 50, bottom 80.
OxObj::CRect Normalised(const QPoint& a, const QPoint& b) {
    return OxObj::CRect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y()));
}

class COverViewObject;

class CPageCanvas : public QWidget {
public:
    CPageCanvas(COverViewObject& view, QWidget* parent) : QWidget(parent), view(view) {
        setFocusPolicy(Qt::StrongFocus);
        // Move events arrive only while a button is down, so MouseMove is not called for a pointer
        // that merely passes over.
        setMouseTracking(false);
        // Tells Qt not to erase the background, which obliges Paint to fill the whole canvas each
        // time.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    COverViewObject& view;
};

// The canvas belongs to its Qt parent and may be deleted before this object, so code that touches
// it checks the QPointer first or goes through helpers such as Width and Repaint that do.
class COverViewObject : public IOverViewBase,
                        public IOverView,
                        public IImageView,
                        public IBoxImageView,
                        public INotifySource<IOverViewBaseNotification>,
                        public INotifySource<IBoxImageViewNotification>,
                        public INotifySource<IImageViewNotification>,
                        public OxObj::CObject {
public:
    COverViewObject() {
        scale = OxObj::CreateObject<IScale>(ScaleClassName);
        // The value 100 is stored but has no effect while the scale is a fit.
        scale->Set(SK_FitPage, 100);
    }
    ~COverViewObject() override {
        if (!canvas.isNull()) {
            // Deleting the canvas emits destroyed. The connection is cut first, so that its
            // handler does not run on an object that is being torn down and tell the sinks about
            // it.
            QObject::disconnect(canvas, nullptr, nullptr, nullptr);
            delete canvas.data();
        }
    }

    // IOverViewBase
    bool Create(Tesk::CCmdTarget* target, HWND parent, int, DWORD style) override {
        // A second call while the canvas exists, or a parent without a widget, is refused before
        // anything has changed.
        QWidget* parentWidget = Tesk::GetWidget(parent);
        if (!canvas.isNull() || parentWidget == nullptr) {
            return false;
        }
        commandTarget = target;
        canvas = new CPageCanvas(*this, parentWidget);
        handle = Tesk::RegisterWidget(canvas, nullptr, 0, OverViewClassName);
        // Runs when the parent widget deletes the canvas. The handle is cleared first, so a sink
        // that asks GetWindow during OnViewEnds gets null.
        QObject::connect(canvas, &QObject::destroyed, [this]() {
            handle = nullptr;
            overViewSinks.Notify([this](IOverViewBaseNotification* sink) { sink->OnViewEnds(this); });
        });
        canvas->setVisible((style & WS_VISIBLE) != 0);
        return true;
    }
    HWND GetWindow() const override { return handle; }
    void Reserved2() override {}
    // Clear lets the page go, so IsShowing turns false and the commands that need a page are
    // disabled while the message stands.
    void ShowError(const OxObj::CUnicodeString& text) override {
        Clear();
        errorText = QString::fromUtf16(text.Ptr());
        Repaint();
    }
    // Layout page and image are both required; without one of them the view is left empty and an
    // internal error is raised. The undo stack may be null: edits then work but cannot be undone.
    void ShowPage(IAnalysisPage* layoutPage, IBatchPageImage* pageImage, IUndoStack* undo) override {
        Clear();
        errorText.clear();
        if (layoutPage == nullptr || pageImage == nullptr) {
            OX_INTERNAL_ERROR();
            return;
        }
        page = layoutPage;
        undoStack = undo;
        shownPageImage = pageImage;
        // Comes before Relayout, because the scroll limits are worked out from the picture's size
        // and resolution.
        TakePicture();
        scrollX = scrollY = 0;
        ReadAreas();
        Relayout();
        imageSinks.Notify([](IImageViewNotification* sink) { sink->OnPageShown(); });
    }
    // Scale, tool and preview stamp survive, so the next page opens with the same zoom and tool.
    // The error text is left alone too, which is why ShowPage empties it itself.
    void Clear() override {
        page.Release();
        undoStack.Release();
        shownPageImage.Release();
        // This bare pointer came from the page image released above, so it has to go with it.
        shownImage = nullptr;
        picture = QImage();
        scaled = QImage();
        areas.clear();
        selected.clear();
        drag = D_None;
        placingStamp = false;
        Repaint();
    }
    bool IsShowing() const override { return !page.IsNull(); }

    // IOverView
    void Reserved0() override {}
    void Reserved1() override {}
    // The arguments are not used: the whole list of areas is read again, whichever of them
    // changed.
    void OnPageAreaChanged(int, int) override {
        ReadAreas();
        Repaint();
    }
    bool OnPageFinished() override {
        // The analysis may have given the page a new image (turned upright,
        // straightened): its areas lie on that image, so the view shows it.
        if (IsShowing() && CurrentImage() != shownImage) {
            // The scroll offsets are kept and merely clamped to the new picture's size, unlike in
            // ShowPage, which starts at the top left.
            TakePicture();
            Relayout();
        }
        ReadAreas();
        Repaint();
        return IsShowing();
    }

    // IImageView
    void SetSettings(IImageViewSettings* newSettings) override {
        // Null is allowed; Paint then uses a grey background and shows the areas.
        settings = newSettings;
        Repaint();
    }
    void SetSizeMoveLoop(bool inLoop) override { sizeMoveLoop = inLoop; }
    bool IsInSizeMoveLoop() const override { return sizeMoveLoop; }
    // Busy means a mouse drag is under way, of whatever kind.
    bool IsBusy() const override { return drag != D_None; }
    // Hands out a copy, so a caller cannot change the zoom behind SetScale's back, which has to
    // clamp the offsets, repaint and notify.
    OxObj::CPtr<IScale> GetScale() const override {
        OxObj::CPtr<IScale> copy = OxObj::CreateObject<IScale>(ScaleClassName);
        copy->CopyFrom(*scale);
        return copy;
    }
    bool CanApplyScale(const IScale& other) const override { return IsShowing() && !other.IsEqual(*scale); }
    // Shows the percentage in effect, for the fits as well, where it follows the window's size.
    void UpdateScaleControl(Tesk::CCmdUI* cmdUI) override {
        cmdUI->Enable(IsShowing());
        if (IsShowing()) {
            cmdUI->SetText(OxObj::CUnicodeString::Format(u"%d%%", GetZoomPercent()).Ptr());
        }
    }
    void UpdateZoomIn(Tesk::CCmdUI* cmdUI) override {
        // Takes the last step as the largest; like StepZoom, this needs ZoomSteps in ascending
        // order.
        cmdUI->Enable(IsShowing() && GetZoomPercent() < ZoomSteps[std::size(ZoomSteps) - 1]);
    }
    void UpdateZoomOut(Tesk::CCmdUI* cmdUI) override { cmdUI->Enable(IsShowing() && GetZoomPercent() > ZoomSteps[0]); }
    // The middle is converted with the old scale, then the offsets are solved for the new one. If
    // the middle shows image column 500 and the new factor is 2 in a view 400 wide, scrollX
    // becomes 500 * 2 + 8 - 200 = 808.
    void SetScale(const IScale& other) override {
        // Keep the point at the middle of the view where it is.
        const QPointF middle = ViewToImage(QPointF(Width() / 2.0, Height() / 2.0));
        scale->CopyFrom(other);
        if (scale->GetKind() == SK_Percent) {
            // Limits percentages to 1 up to the largest step; the fits are worked out from the
            // window and need no limit here.
            scale->SetValue(std::clamp(scale->GetValue(), 1, ZoomSteps[std::size(ZoomSteps) - 1]));
        }
        scaled = QImage();
        Relayout();
        if (IsShowing()) {
            const double factor = Factor();
            scrollX = static_cast<int>(std::lround(middle.x() * factor + pageMargin - Width() / 2.0));
            scrollY = static_cast<int>(std::lround(middle.y() * factor + pageMargin - Height() / 2.0));
            // The computed offset can lie outside the page, for example after zooming out near an
            // edge; a page that now fits goes back to 0.
            ClampScroll();
        }
        Repaint();
        NotifyScrolled();
    }
    // Steps through the fits: whole page, width, height and back to whole page. A percentage scale
    // goes to whole page first.
    void HandleNotification263() override {
        const int next = scale->GetKind() == SK_FitPage    ? SK_FitWidth
                         : scale->GetKind() == SK_FitWidth ? SK_FitHeight
                                                           : SK_FitPage;
        OxObj::CPtr<IScale> fit = OxObj::CreateObject<IScale>(ScaleClassName);
        fit->Set(next, 100);
        SetScale(*fit);
    }
    void ZoomIn() override { StepZoom(true); }
    void ZoomOut() override { StepZoom(false); }
    // Rounds outwards, so pixels seen in part count as visible, and then cuts to the picture,
    // because the margins around the page map to points outside it.
    OxObj::CRect GetVisibleImageRect() const override {
        if (!IsShowing()) {
            return OxObj::CRect();
        }
        const QPointF topLeft = ViewToImage(QPointF(0, 0));
        const QPointF bottomRight = ViewToImage(QPointF(Width(), Height()));
        OxObj::CRect visible(static_cast<int>(std::floor(topLeft.x())), static_cast<int>(std::floor(topLeft.y())),
                             static_cast<int>(std::ceil(bottomRight.x())),
                             static_cast<int>(std::ceil(bottomRight.y())));
        OxObj::CRect result;
        result.Intersect(visible, OxObj::CRect(0, 0, picture.width(), picture.height()));
        return result;
    }
    OxObj::CRect ImageRectToScreen(const OxObj::CRect& rect) const override {
        const QRect view = ImageToView(rect);
        const QPoint origin = canvas.isNull() ? QPoint() : canvas->mapToGlobal(QPoint(0, 0));
        // Adds width and height to the left and top edges because QRect's own right() and bottom()
        // lie one pixel further in.
        return OxObj::CRect(view.left() + origin.x(), view.top() + origin.y(), view.left() + view.width() + origin.x(),
                            view.top() + view.height() + origin.y());
    }
    void ScrollToPageEdge(int where) override {
        CScrollState state;
        GetScrollState(true, state);
        // The last scroll position: with content 1000 and window 400, Max is 999 and the result
        // 999 - 400 + 1 = 600. A page that fits gives 0, and any value other than PE_End goes to
        // the top.
        scrollY = where == PE_End ? std::max(0, state.Max - state.Page + 1) : 0;
        Repaint();
        NotifyScrolled();
    }
    // Fills the state in any case; the result tells whether there is something to scroll. Max is
    // the last content pixel, not the last position, so callers subtract the page size.
    bool GetScrollState(bool vertical, CScrollState& state) const override {
        const int content = vertical ? ContentHeight() : ContentWidth();
        const int window = vertical ? Height() : Width();
        state.Min = 0;
        state.Max = std::max(0, content - 1);
        state.Page = std::max(1, window);
        state.Pos = vertical ? scrollY : scrollX;
        return IsShowing() && content > window;
    }
    // False means that the page did not move; Wheel and Key then pass the scroll on to the parent
    // window. position counts for the thumb codes and amount for the wheel, where 1 moves 1 * 3 *
    // 40 = 120 pixels down.
    bool OnScroll(bool vertical, UINT code, int position, int amount) override {
        CScrollState state;
        if (!GetScrollState(vertical, state)) {
            return false;
        }
        const int last = std::max(0, state.Max - state.Page + 1);
        int target = state.Pos;
        switch (code) {
        case SB_LINEUP:
            target -= lineStep;
            break;
        case SB_LINEDOWN:
            target += lineStep;
            break;
        case SB_PAGEUP:
            // Keeps one line step of the old view in sight: a window 400 high moves by 360. A very
            // small window still moves by a full line step.
            target -= std::max(lineStep, state.Page - lineStep);
            break;
        case SB_PAGEDOWN:
            target += std::max(lineStep, state.Page - lineStep);
            break;
        case SB_TOP:
            target = 0;
            break;
        case SB_BOTTOM:
            target = last;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            target = position;
            break;
        case WM_MOUSEWHEEL:
            target += amount * linesPerNotch * lineStep;
            break;
        default:
            return false;
        }
        target = std::clamp(target, 0, last);
        // Being at the edge already counts as not handled, which is what lets the parent take over
        // there.
        if (target == state.Pos) {
            return false;
        }
        (vertical ? scrollY : scrollX) = target;
        Repaint();
        NotifyScrolled();
        return true;
    }
    int GetZoomPercent() const override {
        // Undoes the percentage case of Factor: a factor of 0.32 at 300 dots per inch gives 0.32 *
        // 100 * 300 / 96 = 100.
        return static_cast<int>(std::lround(Factor() * 100.0 * resolution / screenResolution));
    }

    // IBoxImageView
    void GetSelectedAreas(OxObj::CArray<OxObj::CPtr<IViewArea>>& out) const override {
        out.Empty();
        // Goes through the areas and not the selection, so the result follows the layout's order
        // whatever order they were clicked in.
        for (const CShownArea& area : areas) {
            if (IsSelected(area)) {
                out.Add(OxObj::CPtr<IViewArea>(new CViewArea(area)));
            }
        }
    }
    void GetAreas(OxObj::CArray<OxObj::CPtr<IViewArea>>& out) const override {
        out.Empty();
        for (const CShownArea& area : areas) {
            out.Add(OxObj::CPtr<IViewArea>(new CViewArea(area)));
        }
    }
    void Undo() override {
        if (CanEdit() && !undoStack.IsNull() && undoStack->CanUndo()) {
            undoStack->Undo();
            // Undo works on the layout, not on the view's copy of the areas, so they have to be
            // read again.
            AfterEdit();
        }
    }
    void UpdateUndo(Tesk::CCmdUI* cmdUI) override {
        cmdUI->Enable(CanEdit() && !undoStack.IsNull() && undoStack->CanUndo());
    }
    void Redo() override {
        if (CanEdit() && !undoStack.IsNull() && undoStack->CanRedo()) {
            undoStack->Redo();
            AfterEdit();
        }
    }
    void UpdateRedo(Tesk::CCmdUI* cmdUI) override {
        cmdUI->Enable(CanEdit() && !undoStack.IsNull() && undoStack->CanRedo());
    }
    // The view tests these flags only for being 0 or not: 0 forbids editing, any other value
    // allows it.
    void SetAllowedOperations(DWORD flags) override { allowed = flags; }
    // A tool that is not carried out, not permitted or not offered is refused silently and the
    // current one stays. Taking up a tool also cancels a stamp that waits to be placed.
    void SetTool(int newTool) override {
        if (IsBuiltTool(newTool) && (newTool == VT_Scroll || allowed != 0) &&
            (newTool != VT_RedactedArea || redactionOffered)) {
            tool = newTool;
            placingStamp = false;
        }
    }
    int GetTool() const override { return tool; }
    void UpdateTool(Tesk::CCmdUI* cmdUI, int which) override {
        const bool usable = IsShowing() && IsBuiltTool(which) && (which == VT_Scroll || CanEdit()) &&
                            (which != VT_RedactedArea || redactionOffered);
        cmdUI->Enable(usable);
        cmdUI->SetCheck(usable && tool == which ? 1 : 0);
    }
    // Arms the next left press, which places the stamp. Escape, a newly set tool or a Clear call
    // it off.
    void StartPlaceStamp() override {
        if (CanEdit()) {
            placingStamp = true;
        }
    }
    void UpdateAddStamp(Tesk::CCmdUI* cmdUI) override {
        cmdUI->Enable(CanEdit());
        cmdUI->SetCheck(placingStamp ? 1 : 0);
    }
    // A change of kind is a removal and an addition in one edit, and so one undo step. Rectangles
    // and text direction carry over; stamps and areas that already have the kind are skipped.
    void SetAreaKind(int kind) override {
        if (!CanEdit() || (kind != AK_Text && kind != AK_Picture && kind != AK_Redacted && kind != AK_Table) ||
            (kind == AK_Redacted && !redactionOffered)) {
            return;
        }
        OxObj::CPtr<CAreaEdit> edit(new CAreaEdit(page->GetLayout()));
        std::vector<CShownArea> changed;
        for (const CShownArea& area : areas) {
            if (IsSelected(area) && area.Kind != kind && area.Kind != AK_Stamp) {
                edit->RemoveArea(area);
                edit->AddArea(kind, area.Rects, area.Direction, edit->IndexOf(area));
                // Used for its size only: that many new areas are selected after the edit.
                changed.push_back(area);
            }
        }
        if (Run(edit)) {
            // The new areas stay selected: they are the last ones of their kind.
            SelectNewest(static_cast<int>(changed.size()), kind);
        }
    }
    void UpdateAreaKind(Tesk::CCmdUI* cmdUI, int kind) override {
        if (kind == AK_Redacted && !redactionOffered) {
            cmdUI->Enable(false);
            cmdUI->SetCheck(0);
            return;
        }
        // Stamps are left out of both questions, so they neither enable the command nor spoil its
        // check mark.
        UpdateForSelected(
                cmdUI, [](const CShownArea& area) { return area.Kind != AK_Stamp; },
                [kind](const CShownArea& area) { return area.Kind == kind; });
    }
    void DeleteAreas() override {
        if (!CanEdit()) {
            return;
        }
        OxObj::CPtr<CAreaEdit> edit(new CAreaEdit(page->GetLayout()));
        for (const CShownArea& area : areas) {
            if (IsSelected(area)) {
                edit->RemoveArea(area);
            }
        }
        // The edit has taken in the areas by now, so the selection can be emptied before Run reads
        // the layout again.
        selected.clear();
        Run(edit);
    }
    void SelectAllAreas() override {
        // Takes in areas of each kind, stamps too; the commands pick out the ones they apply to.
        selected = areas;
        Repaint();
        boxSinks.Notify([](IBoxImageViewNotification* sink) { sink->OnSelectionChanged(); });
    }
    void SetTextDirection(int direction) override {
        if (!CanEdit()) {
            return;
        }
        // Areas other than text and tables are passed over; if none is left, the edit is empty and
        // Run does nothing.
        OxObj::CPtr<CAreaEdit> edit(new CAreaEdit(page->GetLayout()));
        for (const CShownArea& area : areas) {
            if (IsSelected(area) && (area.Kind == AK_Text || area.Kind == AK_Table)) {
                edit->ChangeDirection(area, direction);
            }
        }
        Run(edit);
    }
    void UpdateTextDirection(Tesk::CCmdUI* cmdUI, int direction) override {
        UpdateForSelected(
                cmdUI, [](const CShownArea& area) { return area.Kind == AK_Text || area.Kind == AK_Table; },
                [direction](const CShownArea& area) { return area.Direction == direction; });
    }
    // The selected table areas: every cell of their grid apart, or all one
    // cell (one undo step).
    void SplitCells() override { ChangeCells(true); }
    void MergeCells() override { ChangeCells(false); }
    void ChangeCells(bool split) {
        if (!CanEdit()) {
            return;
        }
        OxObj::CPtr<CAreaEdit> edit(new CAreaEdit(page->GetLayout()));
        for (const CShownArea& area : areas) {
            if (IsSelected(area) && area.Kind == AK_Table) {
                edit->ChangeCells(area, split);
            }
        }
        Run(edit);
    }
    // Turns the selected areas as a whole into pictures, not single cells.
    void CellsAsPicture() override { SetAreaKind(AK_Picture); }
    void SetBold() override { ChangeStampStyle(true, false); }
    void SetItalic() override { ChangeStampStyle(false, true); }
    void ClearStampStyle() override {
        if (!CanEdit()) {
            return;
        }
        OxObj::CPtr<CAreaEdit> edit(new CAreaEdit(page->GetLayout()));
        for (const CShownArea& area : areas) {
            if (IsSelected(area) && area.Kind == AK_Stamp) {
                edit->ChangeStampStyle(area, false, false);
            }
        }
        Run(edit);
    }
    void UpdateClearStampStyle(Tesk::CCmdUI* cmdUI) override { cmdUI->Enable(false); }
    void AddStamp(IStampTemplate* stamp) override { stampTemplate = stamp; }
    // Keeps a copy, used for each placing until another is set. Its rectangle gives the size,
    // while the click gives the position.
    void SetStampToPlace(const CMarkedArea& stamp) override { stampToPlace = stamp; }
    // If redaction is withdrawn while its tool is active, the view falls back to scrolling, as
    // SetTool would not accept that tool any more. Redacted areas already on the page stay.
    void OfferRedaction(bool offered) override {
        redactionOffered = offered;
        if (!offered && tool == VT_RedactedArea) {
            tool = VT_Scroll;
        }
    }
    // Needs exactly one selected area, and that a stamp; otherwise the argument is left untouched.
    bool GetSelectedStamp(CMarkedArea& stamp) const override {
        if (selected.size() != 1 || selected[0].Kind != AK_Stamp) {
            return false;
        }
        stamp = selected[0].Mark;
        return true;
    }
    void ChangeSelectedStamp(const CMarkedArea& look) override {
        if (!CanEdit() || selected.size() != 1 || selected[0].Kind != AK_Stamp) {
            return;
        }
        OxObj::CPtr<CAreaEdit> edit(new CAreaEdit(page->GetLayout()));
        edit->ChangeStamp(selected[0], look);
        Run(edit);
    }
    // Null removes the preview. It is drawn on top of the page but is no area of the layout, so it
    // cannot be hit or selected.
    void SetPreviewStamp(const CMarkedArea* stamp) override {
        previewStamp = stamp != nullptr ? std::optional<CMarkedArea>(*stamp) : std::nullopt;
        Repaint();
    }
    bool GetPreviewStamp(CMarkedArea& stamp) const override {
        if (previewStamp) {
            stamp = *previewStamp;
        }
        return previewStamp.has_value();
    }
    OxObj::CSize GetPageSize() const override {
        return IsShowing() ? OxObj::CSize(picture.width(), picture.height()) : OxObj::CSize(0, 0);
    }
    int GetPageResolution() const override { return IsShowing() ? resolution : 0; }
    // Gives the index of the new area in the list GetAreas fills, or -1 when nothing was added.
    // The rectangle is cut to the page: on a page 1000 wide, 900 to 1100 becomes 900 to 1000.
    int AddArea(int kind, const OxObj::CRect& rect) override {
        if (!CanEdit() || rect.IsEmpty() || (kind == AK_Redacted && !redactionOffered)) {
            return -1;
        }
        OxObj::CRect clipped;
        if (!clipped.Intersect(rect, OxObj::CRect(0, 0, picture.width(), picture.height()))) {
            return -1;
        }
        OxObj::CPtr<CAreaEdit> edit(new CAreaEdit(page->GetLayout()));
        edit->AddArea(kind, {clipped});
        if (!Run(edit)) {
            return -1;
        }
        SelectNewest(1, kind);
        // SelectNewest has left just the new area selected, so the selected entry found here is
        // that one.
        for (size_t i = 0; i < areas.size(); i++) {
            if (IsSelected(areas[i])) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // A rectangle without width and height stands for a point, which Contains tests against each
    // part of an area.
    void SelectAreasAt(const OxObj::CRect& rect) override {
        selected.clear();
        for (const CShownArea& area : areas) {
            for (const OxObj::CRect& part : area.Rects) {
                OxObj::CRect common;
                if (common.Intersect(part, rect) || (rect.Width() == 0 && rect.Height() == 0 && Contains(part, rect))) {
                    selected.push_back(area);
                    // One part that matches is enough; going on could list an area of several
                    // parts more than once.
                    break;
                }
            }
        }
        Repaint();
        boxSinks.Notify([](IBoxImageViewNotification* sink) { sink->OnSelectionChanged(); });
    }

    // Notification sources
    void Advise(IOverViewBaseNotification* sink, int) override { overViewSinks.Add(sink); }
    void Unadvise(IOverViewBaseNotification* sink) override { overViewSinks.Remove(sink); }
    void Advise(IBoxImageViewNotification* sink, int) override { boxSinks.Add(sink); }
    void Unadvise(IBoxImageViewNotification* sink) override { boxSinks.Remove(sink); }
    void Advise(IImageViewNotification* sink, int) override { imageSinks.Add(sink); }
    void Unadvise(IImageViewNotification* sink) override { imageSinks.Remove(sink); }

    // The canvas's part.
    void Paint(QPainter& painter);
    void Resized() {
        // A new window size changes the factor of the fits and the scroll limits, so the offsets
        // are clamped before the sinks are told.
        Relayout();
        NotifyScrolled();
    }
    void MousePress(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void MouseRelease(QMouseEvent* event);
    void MouseDoubleClick(QMouseEvent* event);
    void Wheel(QWheelEvent* event);
    bool Key(QKeyEvent* event);
    void ContextMenu(QContextMenuEvent* event);

private:
    // What a held left button does: D_Band draws a rectangle, D_Pan drags the page and D_Move
    // shifts the selected areas.
    enum TDrag { D_None, D_Band, D_Pan, D_Move };

    // A stamp's text in its look inside its rectangle, a border around it
    // when it has one; a stamp without text shows its kind's name.
    void PaintStamp(QPainter& painter, const CMarkedArea& stamp, const OxObj::CRect& rect) const {
        const QRect box = ImageToView(rect);
        // A COLORREF holds red in its lowest byte, then green, then blue.
        const QColor colour(static_cast<int>(stamp.Color & 0xFF), static_cast<int>((stamp.Color >> 8) & 0xFF),
                            static_cast<int>((stamp.Color >> 16) & 0xFF));
        painter.save();
        QFont font = painter.font();
        if (!stamp.FontName.IsEmpty()) {
            font.setFamily(QString::fromUtf16(stamp.FontName.Ptr()));
        }
        if (stamp.Size > 0) {
            // Turns points into view pixels: 36 points at 300 dots per inch are 150 image pixels,
            // and with a factor of 0.32 that makes 48. A size of 0 keeps the painter's own.
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(stamp.Size * resolution / 72.0 * Factor()))));
        }
        font.setBold((stamp.Attributes & MSA_Bold) != 0);
        font.setItalic((stamp.Attributes & MSA_Italic) != 0);
        font.setUnderline((stamp.Attributes & MSA_Underline) != 0);
        painter.setFont(font);
        painter.setPen(colour);
        painter.setBrush(Qt::NoBrush);
        if ((stamp.Attributes & MSA_Border) != 0) {
            painter.drawRect(box);
        }
        const QString text = stamp.Text.IsEmpty() ? QStringLiteral("STAMP") : QString::fromUtf16(stamp.Text.Ptr());
        painter.drawText(box, Qt::AlignCenter, text);
        painter.restore();
    }
    // Places the stamp to place with its top left corner at the image point.
    void PlaceStamp(const QPoint& image) {
        int width = stampToPlace.Rect.Width();
        int height = stampToPlace.Rect.Height();
        if (stampToPlace.Rect.IsEmpty()) {
            width = resolution * stampWidthInches100 / 100;
            height = resolution * stampHeightInches100 / 100;
        }
        OxObj::CRect rect(image.x(), image.y(), image.x() + width, image.y() + height);
        // A stamp that would reach past the page's right or bottom edge moves in.
        rect.Offset(std::min(0, picture.width() - rect.right), std::min(0, picture.height() - rect.bottom));
        // Done last, so the top left corner wins for a stamp larger than the page. On a page 500
        // wide, a stamp of 600 placed at 100 first moves to -100 and then to 0.
        rect.Offset(std::max(0, -rect.left), std::max(0, -rect.top));
        // Works on a copy, so stampToPlace keeps its own rectangle for the next placing.
        CMarkedArea stamp = stampToPlace;
        stamp.Rect = rect;
        OxObj::CPtr<CAreaEdit> edit(new CAreaEdit(page->GetLayout()));
        edit->AddStamp(stamp);
        if (Run(edit)) {
            SelectNewest(1, AK_Stamp);
        }
    }

    // Prefers the colour image and takes the other one when there is none. OnPageFinished compares
    // this pointer with shownImage to see whether the page got a new image.
    Image::IImage* CurrentImage() const {
        if (shownPageImage.IsNull()) {
            return nullptr;
        }
        Image::IImage* colour = shownPageImage->GetColorImage();
        return colour != nullptr ? colour : shownPageImage->GetImage();
    }
    // The picture of the page's present image, and its resolution.
    void TakePicture() {
        Image::IImage* image = CurrentImage();
        shownImage = image;
        picture = Detail::PictureOfImage(image);
        // Paint compares sizes only, so without this a new image of the same size would still be
        // drawn from the old scaled copy.
        scaled = QImage();
        resolution = image != nullptr ? image->GetInfo()->GetHorizontalResolution() : 0;
        if (resolution <= 0) {
            // Stands in for an image without a usable resolution; Factor divides by it, so it has
            // to stay above 0.
            resolution = 300;
        }
    }

    int Width() const { return canvas.isNull() ? 0 : canvas->width(); }
    int Height() const { return canvas.isNull() ? 0 : canvas->height(); }
    // Needs a shown page as well as the permission, since an edit is built on the page's layout.
    bool CanEdit() const { return IsShowing() && allowed != 0; }

    // View pixels per image pixel.
    double Factor() const {
        // Without a picture there is no size to divide by; 1 leaves lengths as they are.
        if (picture.isNull()) {
            return 1.0;
        }
        // Kept at 1 or more, so that a window smaller than its margins still gives a factor above
        // 0.
        const double width = std::max(1, Width() - 2 * pageMargin);
        const double height = std::max(1, Height() - 2 * pageMargin);
        switch (scale->GetKind()) {
        case SK_FitWidth:
            return width / picture.width();
        case SK_FitHeight:
            return height / picture.height();
        case SK_FitPage:
            return std::min(width / picture.width(), height / picture.height());
        default:
            // At 100 % and 300 dots per inch this gives 1 * 96 / 300 = 0.32, so a page 2550 pixels
            // wide is shown 816 wide.
            return scale->GetValue() / 100.0 * screenResolution / resolution;
        }
    }
    int ContentWidth() const { return static_cast<int>(std::lround(picture.width() * Factor())) + 2 * pageMargin; }
    int ContentHeight() const { return static_cast<int>(std::lround(picture.height() * Factor())) + 2 * pageMargin; }
    // The page's top left corner in the view.
    QPointF Origin() const {
        // A direction in which the page fits is centred and ignores its offset. With content 832
        // in a view 1000 wide the page starts at (1000 - 832) / 2 + 8 = 92.
        const double x = ContentWidth() <= Width() ? (Width() - ContentWidth()) / 2.0 : -scrollX;
        const double y = ContentHeight() <= Height() ? (Height() - ContentHeight()) / 2.0 : -scrollY;
        return QPointF(x + pageMargin, y + pageMargin);
    }
    // The result may lie outside the picture, for points in the margin or the space around the
    // page.
    QPointF ViewToImage(const QPointF& point) const {
        const double factor = Factor();
        const QPointF origin = Origin();
        return QPointF((point.x() - origin.x()) / factor, (point.y() - origin.y()) / factor);
    }
    // Rounds down and not towards 0, so that a point just left of the page becomes -1 and does not
    // hit column 0.
    QPoint ViewToImagePixel(const QPoint& point) const {
        const QPointF image = ViewToImage(QPointF(point));
        return QPoint(static_cast<int>(std::floor(image.x())), static_cast<int>(std::floor(image.y())));
    }
    // Each edge is rounded by itself, so rectangles that touch in the image also touch in the
    // view. Rounding a width apart could leave a gap of one pixel.
    QRect ImageToView(const OxObj::CRect& rect) const {
        const double factor = Factor();
        const QPointF origin = Origin();
        const int left = static_cast<int>(std::lround(origin.x() + rect.left * factor));
        const int top = static_cast<int>(std::lround(origin.y() + rect.top * factor));
        const int right = static_cast<int>(std::lround(origin.x() + rect.right * factor));
        const int bottom = static_cast<int>(std::lround(origin.y() + rect.bottom * factor));
        return QRect(left, top, right - left, bottom - top);
    }
    void ClampScroll() {
        // The upper limit is 0 for content that fits, which keeps std::clamp's bounds in order.
        scrollX = std::clamp(scrollX, 0, std::max(0, ContentWidth() - Width()));
        scrollY = std::clamp(scrollY, 0, std::max(0, ContentHeight() - Height()));
    }
    void Relayout() {
        ClampScroll();
        Repaint();
    }
    void Repaint() {
        if (!canvas.isNull()) {
            canvas->update();
        }
    }
    void NotifyScrolled() {
        imageSinks.Notify([](IImageViewNotification* sink) { sink->OnViewScrolled(); });
    }
    // Goes to the next step above or below the percentage in effect and makes the scale a
    // percentage, also when it was a fit. Were the steps 50, 75 and 100, a page at 83 would go in
    // to 100 and out to 75.
    void StepZoom(bool in) {
        if (!IsShowing()) {
            return;
        }
        const int current = GetZoomPercent();
        int next = current;
        if (in) {
            for (int step : ZoomSteps) {
                if (step > current) {
                    next = step;
                    break;
                }
            }
        } else {
            // No break here: the steps ascend, so the last one below the current value is the
            // nearest.
            for (int step : ZoomSteps) {
                if (step < current) {
                    next = step;
                }
            }
        }
        if (next == current) {
            return;
        }
        OxObj::CPtr<IScale> zoom = OxObj::CreateObject<IScale>(ScaleClassName);
        zoom->Set(SK_Percent, next);
        SetScale(*zoom);
    }

    // A command that acts on the selected areas it applies to: enabled when
    // there is one, checked when all of them already have what it sets.
    template <class TApplies, class THas>
    void UpdateForSelected(Tesk::CCmdUI* cmdUI, TApplies applies, THas has) const {
        bool any = false;
        bool all = true;
        for (const CShownArea& area : areas) {
            if (IsSelected(area) && applies(area)) {
                any = true;
                all = all && has(area);
            }
        }
        cmdUI->Enable(CanEdit() && any);
        // With nothing suitable selected, all is still true, so any has to be tested as well.
        cmdUI->SetCheck(any && all ? 1 : 0);
    }
    // Compares by SameAs, because the entries of areas are new objects after each reading of the
    // layout.
    bool IsSelected(const CShownArea& area) const {
        return std::any_of(selected.begin(), selected.end(),
                           [&area](const CShownArea& chosen) { return chosen.SameAs(area); });
    }
    // Looks at the left and top of the second rectangle alone. Right and bottom edges are outside,
    // so a point on the border of two touching parts belongs to one of them.
    static bool Contains(const OxObj::CRect& rect, const OxObj::CRect& point) {
        return point.left >= rect.left && point.left < rect.right && point.top >= rect.top && point.top < rect.bottom;
    }
    // The last area under the image point (areas drawn later lie on top).
    const CShownArea* AreaAt(const QPoint& point) const {
        // The pointer returned leads into areas, so it holds only until ReadAreas replaces them.
        const OxObj::CRect spot(point.x(), point.y(), point.x(), point.y());
        for (auto area = areas.rbegin(); area != areas.rend(); ++area) {
            for (const OxObj::CRect& part : area->Rects) {
                if (Contains(part, spot)) {
                    return &*area;
                }
            }
        }
        return nullptr;
    }
    void ReadAreas() {
        areas = IsShowing() ? Detail::ReadAreas(page->GetLayout()) : std::vector<CShownArea>();
        // Areas that are gone from the layout drop out of the selection. The rest are taken from
        // the new list, so that the selection holds their present data.
        std::vector<CShownArea> still;
        for (const CShownArea& area : areas) {
            if (IsSelected(area)) {
                still.push_back(area);
            }
        }
        selected = still;
    }
    // Does the edit as one undo step; false when it changes nothing.
    bool Run(const OxObj::CPtr<CAreaEdit>& edit) {
        // An empty edit is not pushed, so the user does not meet undo steps that do nothing.
        if (edit->IsEmpty()) {
            return false;
        }
        // The first run goes the same way as a later redo, so the edit is carried out here and
        // then pushed.
        edit->Redo();
        if (!undoStack.IsNull()) {
            undoStack->Push(edit.Get());
        }
        AfterEdit();
        return true;
    }
    // Reads the areas before it notifies, so sinks that ask for them in OnAreasChanged get the new
    // ones.
    void AfterEdit() {
        ReadAreas();
        Repaint();
        boxSinks.Notify([](IBoxImageViewNotification* sink) { sink->OnAreasChanged(); });
    }
    // Walks back from the end, and so relies on new areas being the last of their kind in the
    // list. Call it after Run, which has read the areas again.
    void SelectNewest(int count, int kind) {
        selected.clear();
        for (auto area = areas.rbegin(); area != areas.rend() && count > 0; ++area) {
            if (area->Kind == kind) {
                selected.push_back(*area);
                count--;
            }
        }
        Repaint();
        boxSinks.Notify([](IBoxImageViewNotification* sink) { sink->OnSelectionChanged(); });
    }
    // True switches an attribute over, false leaves it as it is. Each stamp is switched by its own
    // state, so a bold and a plain one swap when SetBold meets both.
    void ChangeStampStyle(bool bold, bool italic) {
        if (!CanEdit()) {
            return;
        }
        OxObj::CPtr<CAreaEdit> edit(new CAreaEdit(page->GetLayout()));
        for (const CShownArea& area : areas) {
            if (IsSelected(area) && area.Kind == AK_Stamp) {
                edit->ChangeStampStyle(area, bold ? !area.IsBold() : area.IsBold(),
                                       italic ? !area.IsItalic() : area.IsItalic());
            }
        }
        Run(edit);
    }
    // The sinks hear of a change between idle and busy, not of a change from one kind of drag to
    // another.
    void SetBusy(TDrag newDrag) {
        const bool was = IsBusy();
        drag = newDrag;
        if (was != IsBusy()) {
            imageSinks.Notify([](IImageViewNotification* sink) { sink->OnBusyChanged(); });
        }
    }
    // Tells the parent of a scroll the page could not follow.
    void ScrollPastEdge(UINT code, int amount) {
        HWND parent = Tesk::GetHandle(canvas.isNull() ? nullptr : canvas->parentWidget());
        if (parent == nullptr) {
            return;
        }
        // Sent with the control id the host gave the view's window.
        const UINT_PTR id = static_cast<UINT_PTR>(::GetDlgCtrlID(handle));
        // Lives on the stack, which is enough because SendMessage returns after the parent has
        // dealt with it.
        CScrollEdgeNotify notify{{handle, id, VN_SCROLLEDGE}, code, amount, FALSE};
        ::SendMessageW(parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&notify));
    }

    QPointer<CPageCanvas> canvas;
    HWND handle = nullptr;
    // A plain pointer that ContextMenu calls through, so the target must live as long as the view
    // can get events.
    Tesk::CCmdTarget* commandTarget = nullptr;
    OxObj::CPtr<IImageViewSettings> settings;
    OxObj::CPtr<IScale> scale;
    OxObj::CPtr<IAnalysisPage> page;
    OxObj::CPtr<IUndoStack> undoStack;
    OxObj::CPtr<IBatchPageImage> shownPageImage;
    Image::IImage* shownImage = nullptr; // the image the picture was taken of
    QImage picture;
    // The picture at its present size in the view, kept so that repaints during a drag need not
    // scale again. Emptying it forces a new one.
    QImage scaled;
    // Dots per inch of the shown image, above 0 at all times.
    int resolution = 300;
    QString errorText;
    int scrollX = 0;
    int scrollY = 0;
    bool sizeMoveLoop = false;
    DWORD allowed = 0;
    int tool = VT_Scroll;
    bool placingStamp = false;
    IStampTemplate* stampTemplate = nullptr;
    CMarkedArea stampToPlace;
    bool redactionOffered = true;
    std::optional<CMarkedArea> previewStamp;
    // A copy of the layout's areas in their order. Edits go to the layout, and ReadAreas then
    // replaces this list.
    std::vector<CShownArea> areas;
    // Copies of the chosen areas, not indices, since positions in the list can shift with an edit.
    std::vector<CShownArea> selected;
    TDrag drag = D_None;
    QPoint dragStart;   // view pixels
    QPoint dragCurrent; // view pixels
    // The offsets at the press. Each move is worked out from them and the whole distance, so
    // clamping at an edge adds up to no drift.
    int panStartX = 0;
    int panStartY = 0;
    CSinkList<IOverViewBaseNotification> overViewSinks;
    CSinkList<IBoxImageViewNotification> boxSinks;
    CSinkList<IImageViewNotification> imageSinks;
};

void COverViewObject::Paint(QPainter& painter) {
    const COLORREF back = settings.IsNull() ? RGB(128, 128, 128) : settings->GetBackground();
    // Covers the whole canvas first, because Qt does not erase it for this widget.
    painter.fillRect(QRect(0, 0, Width(), Height()), QColor(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF));
    if (!errorText.isEmpty()) {
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, Width(), Height()), Qt::AlignCenter | Qt::TextWordWrap, errorText);
        return;
    }
    if (picture.isNull()) {
        return;
    }
    const QRect target = ImageToView(OxObj::CRect(0, 0, picture.width(), picture.height()));
    // Scales again when the target size differs from the kept copy. While the window is being
    // resized this happens often, so the faster, rougher method is used then.
    if (scaled.size() != target.size()) {
        scaled = picture.scaled(target.size(), Qt::IgnoreAspectRatio,
                                sizeMoveLoop ? Qt::FastTransformation : Qt::SmoothTransformation);
    }
    // A dark rectangle two pixels off, which the page then covers except for a shadow along its
    // right and bottom edges.
    painter.fillRect(target.translated(2, 2), QColor(60, 60, 60));
    painter.drawImage(target.topLeft(), scaled);
    // Ends the painting here, so the preview stamp and the rectangle being drawn are left out
    // along with the areas.
    if (!settings.IsNull() && !settings->GetShowAreas()) {
        return;
    }
    for (const CShownArea& area : areas) {
        const QColor colour = ColourOfKind(area.Kind);
        const bool chosen = IsSelected(area);
        QColor fill = colour;
        // Redacted areas nearly hide the page below them, while the others are a light tint that
        // keeps it readable.
        fill.setAlpha(area.Kind == AK_Redacted ? 200 : 40);
        QPen pen(colour, chosen ? 3 : 1, chosen ? Qt::DashLine : Qt::SolidLine);
        painter.setPen(pen);
        painter.setBrush(fill);
        for (const OxObj::CRect& part : area.Rects) {
            painter.drawRect(ImageToView(part));
        }
        if (area.Kind == AK_Stamp) {
            PaintStamp(painter, area.Mark, area.Bounds);
        }
    }
    if (previewStamp) {
        PaintStamp(painter, *previewStamp, previewStamp->Rect);
    }
    if (drag == D_Band) {
        // The part tools have no kind, so their -1 is raised to 0 before the colour is looked up.
        painter.setPen(QPen(ColourOfKind(std::max(0, ToolKind(tool))), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(dragStart, dragCurrent).normalized());
    }
}

void COverViewObject::MousePress(QMouseEvent* event) {
    if (!IsShowing() || event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint point = event->position().toPoint();
    const QPoint image = ViewToImagePixel(point);
    // Both are set, so that a release without a move in between counts as a drag of no length.
    dragStart = dragCurrent = point;
    // The order of the tests decides what a press does: a waiting stamp goes first, then a drawing
    // tool, then the areas under the pointer, and last dragging the page.
    if (placingStamp && CanEdit()) {
        // One press places one stamp, whether or not the edit goes through.
        placingStamp = false;
        PlaceStamp(image);
        return;
    }
    const bool drawing = ToolKind(tool) >= 0 || tool == VT_AddPart || tool == VT_CutPart;
    if (drawing && CanEdit()) {
        SetBusy(D_Band);
        return;
    }
    const CShownArea* hit = AreaAt(image);
    // A press on an area that is selected already leaves the selection alone, so that several
    // areas can be moved together.
    if (tool == VT_Move && CanEdit() && hit != nullptr && IsSelected(*hit)) {
        SetBusy(D_Move);
        return;
    }
    if (hit != nullptr) {
        // With Ctrl the area is added to or taken out of the selection; without it the area
        // replaces the selection.
        if ((event->modifiers() & Qt::ControlModifier) != 0) {
            if (IsSelected(*hit)) {
                const CShownArea copy = *hit;
                selected.erase(std::remove_if(selected.begin(), selected.end(),
                                              [&copy](const CShownArea& area) { return area.SameAs(copy); }),
                               selected.end());
            } else {
                selected.push_back(*hit);
            }
        } else {
            selected = {*hit};
        }
        Repaint();
        boxSinks.Notify([](IBoxImageViewNotification* sink) { sink->OnSelectionChanged(); });
        // The move tool can select an area and drag it with the same press.
        if (tool == VT_Move && CanEdit()) {
            SetBusy(D_Move);
        }
        return;
    }
    if (!selected.empty()) {
        selected.clear();
        Repaint();
        boxSinks.Notify([](IBoxImageViewNotification* sink) { sink->OnSelectionChanged(); });
    }
    // A press beside the areas has cleared the selection above and now drags the page.
    panStartX = scrollX;
    panStartY = scrollY;
    SetBusy(D_Pan);
}

void COverViewObject::MouseMove(QMouseEvent* event) {
    dragCurrent = event->position().toPoint();
    if (drag == D_Pan) {
        // Subtracted so that the page follows the pointer: 30 pixels to the right lower scrollX by
        // 30.
        scrollX = panStartX - (dragCurrent.x() - dragStart.x());
        scrollY = panStartY - (dragCurrent.y() - dragStart.y());
        ClampScroll();
        NotifyScrolled();
    } else if (drag == D_Move) {
        // The sinks are merely told. The areas stay where they are until the release turns the
        // drag into an edit.
        boxSinks.Notify([](IBoxImageViewNotification* sink) { sink->OnAreasMoving(); });
    }
    Repaint();
}

void COverViewObject::MouseRelease(QMouseEvent* event) {
    // A press that placed a stamp or only selected an area started no drag, so its release has
    // nothing to finish.
    if (drag == D_None) {
        return;
    }
    dragCurrent = event->position().toPoint();
    // Remembered because SetBusy resets drag. That comes before the edit, so sinks notified by it
    // find the view idle again.
    const TDrag ended = drag;
    SetBusy(D_None);
    if (ended == D_Band) {
        // Measured in image pixels, so the smallest size does not depend on the zoom.
        const OxObj::CRect rect = Normalised(ViewToImagePixel(dragStart), ViewToImagePixel(dragCurrent));
        if (rect.Width() >= smallestArea && rect.Height() >= smallestArea) {
            if (ToolKind(tool) >= 0) {
                AddArea(ToolKind(tool), rect);
            } else if (selected.size() == 1) {
                // Add or cut a part of the one selected area.
                const CShownArea area = selected.front();
                std::vector<OxObj::CRect> parts;
                if (tool == VT_AddPart) {
                    parts = area.Rects;
                    parts.push_back(rect);
                } else {
                    // A part the cut touches is replaced by up to four pieces: full-width strips
                    // above and below, and the rest left and right at the cut's height, so none
                    // overlap. Cutting 20,30,60,50 from 0,0,100,100 leaves 0,0,100,30;
                    // 0,50,100,100; 0,30,20,50 and 60,30,100,50.
                    for (const OxObj::CRect& part : area.Rects) {
                        OxObj::CRect common;
                        if (!common.Intersect(part, rect)) {
                            parts.push_back(part);
                            continue;
                        }
                        // What is left of the part around the cut.
                        const OxObj::CRect pieces[] = {{part.left, part.top, part.right, common.top},
                                                       {part.left, common.bottom, part.right, part.bottom},
                                                       {part.left, common.top, common.left, common.bottom},
                                                       {common.right, common.top, part.right, common.bottom}};
                        for (const OxObj::CRect& piece : pieces) {
                            // A cut that reaches the part's edge leaves nothing on that side.
                            if (!piece.IsEmpty()) {
                                parts.push_back(piece);
                            }
                        }
                    }
                }
                OxObj::CPtr<CAreaEdit> edit(new CAreaEdit(page->GetLayout()));
                // A cut over the whole area removes it, as an area without rectangles would have
                // nothing to show.
                if (parts.empty()) {
                    edit->RemoveArea(area);
                } else {
                    edit->ChangeRects(area, parts);
                }
                Run(edit);
            }
        }
    } else if (ended == D_Move) {
        // Both ends are converted to whole image pixels before subtracting. At a factor of 0.32,
        // 32 view pixels move an area by about 100; a drag within one image pixel moves nothing
        // and adds no undo step.
        const QPoint from = ViewToImagePixel(dragStart);
        const QPoint to = ViewToImagePixel(dragCurrent);
        const int dx = to.x() - from.x();
        const int dy = to.y() - from.y();
        if (dx != 0 || dy != 0) {
            OxObj::CPtr<CAreaEdit> edit(new CAreaEdit(page->GetLayout()));
            for (const CShownArea& area : areas) {
                if (IsSelected(area)) {
                    std::vector<OxObj::CRect> moved;
                    for (OxObj::CRect part : area.Rects) {
                        moved.push_back(OxObj::CRect(part.left + dx, part.top + dy, part.right + dx, part.bottom + dy));
                    }
                    edit->ChangeRects(area, moved);
                }
            }
            // One edit for all the selected areas, so a single undo takes them all back.
            Run(edit);
        }
    }
    Repaint();
    // Sent after each kind of drag, also when it changed nothing.
    boxSinks.Notify([](IBoxImageViewNotification* sink) { sink->OnDragEnded(); });
}

void COverViewObject::MouseDoubleClick(QMouseEvent* event) {
    if (!IsShowing()) {
        return;
    }
    if (const CShownArea* hit = AreaAt(ViewToImagePixel(event->position().toPoint()))) {
        // Passes a snapshot, so a sink that edits the layout in its handler does not change the
        // area it was given.
        OxObj::CPtr<IViewArea> area(new CViewArea(*hit));
        boxSinks.Notify([&area](IBoxImageViewNotification* sink) { sink->OnAreaActivated(area.Get()); });
    }
}

void COverViewObject::Wheel(QWheelEvent* event) {
    // Qt reports one wheel notch as 120. The division drops fractions, so an event of less than a
    // notch is ignored.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0 || !IsShowing()) {
        return;
    }
    if ((event->modifiers() & Qt::ControlModifier) != 0) {
        // One zoom step per notch; with Ctrl held the page is not scrolled and the parent is not
        // told.
        for (int i = 0; i < std::abs(notches); i++) {
            StepZoom(notches > 0);
        }
        return;
    }
    // Wheel away from the user (positive) goes towards the document's top.
    const int amount = -notches;
    // At the page's edge, or when the whole page fits, the parent is told and can act on the
    // scroll itself.
    if (!OnScroll(true, WM_MOUSEWHEEL, 0, amount)) {
        ScrollPastEdge(WM_MOUSEWHEEL, amount);
    }
}

// True means the key was used here, also when the page could not move, since the parent has then
// been told by ScrollPastEdge. False leaves the key to Qt's default handling.
bool COverViewObject::Key(QKeyEvent* event) {
    UINT code = 0;
    switch (event->key()) {
    case Qt::Key_Up:
        code = SB_LINEUP;
        break;
    case Qt::Key_Down:
        code = SB_LINEDOWN;
        break;
    case Qt::Key_PageUp:
        code = SB_PAGEUP;
        break;
    case Qt::Key_PageDown:
        code = SB_PAGEDOWN;
        break;
    case Qt::Key_Escape:
        placingStamp = false;
        return true;
    default:
        return false;
    }
    if (!OnScroll(true, code, 0, 0)) {
        ScrollPastEdge(code, 0);
    }
    return true;
}

void COverViewObject::ContextMenu(QContextMenuEvent* event) {
    if (!IsShowing() || commandTarget == nullptr) {
        return;
    }
    const CShownArea* hit = AreaAt(ViewToImagePixel(event->pos()));
    // A right click beside the selection selects the area below it alone, so the menu's commands
    // act on what was clicked. On a selected area the whole selection stays.
    if (hit != nullptr && !IsSelected(*hit)) {
        selected = {*hit};
        Repaint();
        boxSinks.Notify([](IBoxImageViewNotification* sink) { sink->OnSelectionChanged(); });
    }
    // The target is called directly and answers by putting a menu into Field; if it stays null, no
    // menu is shown.
    CViewNotify notify{{handle, 0, VN_CONTEXTMENU}, nullptr};
    LRESULT result = 0;
    commandTarget->OnMsgNotify(&notify.Header, &result);
    if (auto* menu = static_cast<Tesk::CMenu*>(notify.Field)) {
        // The menu is owned by the top-level window, or by the view itself when that has no
        // handle.
        HWND owner = Tesk::GetHandle(canvas->window());
        menu->TrackPopupMenu(0, event->globalPos().x(), event->globalPos().y(), owner != nullptr ? owner : handle);
    }
}

void CPageCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    view.Paint(painter);
}

void CPageCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    view.Resized();
}

void CPageCanvas::mousePressEvent(QMouseEvent* event) {
    // Takes the focus before the press is handled, so that the arrow and page keys work in the
    // view from then on.
    setFocus(Qt::MouseFocusReason);
    view.MousePress(event);
}

void CPageCanvas::mouseMoveEvent(QMouseEvent* event) { view.MouseMove(event); }

void CPageCanvas::mouseReleaseEvent(QMouseEvent* event) { view.MouseRelease(event); }

void CPageCanvas::mouseDoubleClickEvent(QMouseEvent* event) { view.MouseDoubleClick(event); }

void CPageCanvas::wheelEvent(QWheelEvent* event) {
    view.Wheel(event);
    // Keeps Qt from passing the event on to the parent widget, which ScrollPastEdge has told
    // already if the page could not move.
    event->accept();
}

void CPageCanvas::keyPressEvent(QKeyEvent* event) {
    // Keys the view does not use go to the base class, which lets Qt offer them to the parent
    // widget.
    if (!view.Key(event)) {
        QWidget::keyPressEvent(event);
    }
}

void CPageCanvas::contextMenuEvent(QContextMenuEvent* event) { view.ContextMenu(event); }

const OxObj::CRegisterCreateObject<COverViewObject> registerOverView(OverViewClassName);

} // namespace

} // namespace OxbelUI
