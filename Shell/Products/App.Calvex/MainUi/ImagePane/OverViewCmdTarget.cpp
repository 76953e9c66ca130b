/*
 * Owns the page view object, listens to its notifications, and keeps a small floating toolbar at
 * the corner of the selected area. The constructor creates the object and subscribes to it;
 * CreateView then attaches it, creates its window and builds the two popups, one for tables and
 * one for text and pictures. Selection and area changes look up the area's rectangles again and
 * store the visible part of one as the anchor, while scrolling only moves the popup along with
 * that stored anchor. When the view ends, the pointers are cleared, and handlers that can still be
 * called test for this.
 */
#include "MainUi/ImagePane/OverViewCmdTarget.h"

#include "OxObj/Exception.h"
#include "OxObj/Module.h"

namespace {

constexpr const char* sourceName = "Ui\\ImagePane\\OverViewCmdTarget";
constexpr UINT stampPropertiesCommand = 40066;

// Each notification interface has its own source on the same object, so this casts across to the
// one for TSink.
template <class TSink>
OxbelUI::INotifySource<TSink>* SourceOf(OxObj::IObject* view) {
    return dynamic_cast<OxbelUI::INotifySource<TSink>*>(view);
}

// Gives a rectangle of the wanted size one pixel inside the top right corner. For a screen
// rectangle 100, 50, 300, 90 and a size of 60 by 24 the result is 239, 51, 299, 75.
OxObj::CRect Corner(const OxObj::CRect& screen, SIZE size) {
    const int right = screen.right - 1;
    const int top = screen.top + 1;
    return OxObj::CRect(right - size.cx, top, right, top + size.cy);
}

HWND ParentOf(HWND window) {
    const Tesk::CWindow named(window);
    return named.GetParent();
}

SIZE SizeOf(const RECT& rect) { return SIZE{rect.right - rect.left, rect.bottom - rect.top}; }

} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(COverViewCmdTarget, CBoxImageViewCmdTarget)
    ON_COMMAND_RANGE(40021, 40022, OnZoom)
    ON_UPDATE_COMMAND_UI_RANGE(40021, 40022, OnUpdateZoom)
    ON_COMMAND_RANGE(40018, 40019, OnFit)
    ON_UPDATE_COMMAND_UI_RANGE(40018, 40019, OnUpdateFit)
    ON_COMMAND_RANGE(40036, 40036, OnFit)
    ON_UPDATE_COMMAND_UI_RANGE(40036, 40036, OnUpdateFit)
END_MESSAGE_MAP()
// clang-format on

COverViewCmdTarget::COverViewCmdTarget() {
    viewObject = OxObj::CreateObject<OxObj::IObject>(OxbelUI::OverViewClassName);
    if (viewObject.IsNull()) {
        OX_INTERNAL_ERROR_AT(sourceName, 35);
        return;
    }
    tableToolbar = std::make_unique<CCalvexToolbar>(&categories.GetCategories());
    textToolbar = std::make_unique<CCalvexToolbar>(&categories.GetCategories());
    textPopup = std::make_unique<CTransparentPopup>();
    tablePopup = std::make_unique<CTransparentPopup>();
    // The casts pick which of this object's interfaces is registered. The destructor must pass the
    // same ones to Unadvise, so a subscription added here needs its counterpart there.
    SourceOf<OxbelUI::IOverViewBaseNotification>(viewObject.Get())
            ->Advise(static_cast<OxbelUI::IOverViewBaseNotification*>(this), 0);
    SourceOf<OxbelUI::IBoxImageViewNotification>(viewObject.Get())
            ->Advise(static_cast<OxbelUI::IBoxImageViewNotification*>(this), 0);
    SourceOf<OxbelUI::IImageViewNotification>(viewObject.Get())
            ->Advise(static_cast<OxbelUI::IImageViewNotification*>(this), 0);
}

COverViewCmdTarget::~COverViewCmdTarget() {
    // Unsubscribing comes first because the notification handlers use the popups, which are freed
    // next.
    if (!viewObject.IsNull()) {
        SourceOf<OxbelUI::IOverViewBaseNotification>(viewObject.Get())
                ->Unadvise(static_cast<OxbelUI::IOverViewBaseNotification*>(this));
        SourceOf<OxbelUI::IBoxImageViewNotification>(viewObject.Get())
                ->Unadvise(static_cast<OxbelUI::IBoxImageViewNotification*>(this));
        SourceOf<OxbelUI::IImageViewNotification>(viewObject.Get())
                ->Unadvise(static_cast<OxbelUI::IImageViewNotification*>(this));
    }
    // The popups go before the toolbars they carry, so no popup is left holding a toolbar that has
    // been freed.
    tablePopup.reset();
    textPopup.reset();
    tableToolbar.reset();
    textToolbar.reset();
    viewObject.Release();
}

void COverViewCmdTarget::CreateView(HWND parentPane) {
    // Attach sets the pointer used on the next line, and the popups need the window which that
    // line creates.
    Attach(viewObject.Get());
    overViewBase->Create(this, parentPane, 0, WS_CHILD | WS_VISIBLE);
    CreatePopups();
}

IOverViewBase* COverViewCmdTarget::GetOverViewBase() const {
    if (overViewBase == nullptr) {
        OxObj::ThrowUserException();
    }
    return overViewBase;
}

HWND COverViewCmdTarget::GetViewWindow() const { return GetOverViewBase()->GetWindow(); }

void COverViewCmdTarget::Attach(OxObj::IObject* view) {
    // The base keeps its own pointer to the same object and sets the initial scale; the two
    // pointers below give access to the remaining interfaces. None of them owns the view, which
    // viewObject keeps alive.
    CBoxImageViewCmdTarget::Attach(view);
    if (overViewBase != nullptr || view == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 105);
        return;
    }
    overViewBase = dynamic_cast<IOverViewBase*>(view);
    overView = dynamic_cast<IOverView*>(view);
    if (overViewBase == nullptr || overView == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 105);
    }
}

void COverViewCmdTarget::Detach() {
    if (overViewBase == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 112);
        return;
    }
    overViewBase = nullptr;
    overView = nullptr;
    CBoxImageViewCmdTarget::Detach();
}

void COverViewCmdTarget::CreatePopups() {
    HWND view = GetViewWindow();
    // Without a main window, the toolbars send their commands to the pane that contains the view.
    HWND notifyTarget = OxObj::GetMainWindow() != nullptr ? OxObj::GetMainWindow() : ParentOf(view);
    const struct {
        CTransparentPopup* Popup;
        CCalvexToolbar* Toolbar;
        const WCHAR* List;
    } popups[] = {{tablePopup.get(), tableToolbar.get(), u"IDR_CV_SELECT_TABLE"},
                  {textPopup.get(), textToolbar.get(), u"IDR_CV_SELECT_TEXT"}};
    for (const auto& entry : popups) {
        if (!entry.Popup->Create(view)) {
            continue;
        }
        if (!entry.Toolbar->Create(entry.List, *entry.Popup, notifyTarget, false)) {
            continue;
        }
        // The toolbar gets its ideal size before the popup adopts it, and the popup then takes the
        // outer size returned. PlacePopup later reads that size from the window to find the
        // corner, so it has to be right from here on.
        SIZE ideal = {0, 0};
        entry.Toolbar->GetIdealSize(ideal);
        entry.Toolbar->MoveWindow(RECT{0, 0, ideal.cx, ideal.cy});
        const SIZE outer = entry.Popup->AdoptChild(*entry.Toolbar);
        entry.Popup->MoveWindow(RECT{0, 0, outer.cx, outer.cy}, false);
    }
}

// Popups may appear only if both windows exist, the view is not busy and the topmost parent is
// enabled. A modal dialog disables its owner, so no popup comes up over the page while one is
// open.
bool COverViewCmdTarget::PopupsAllowed() const {
    if (overViewBase == nullptr || !textPopup->IsWindow() || !tablePopup->IsWindow()) {
        return false;
    }
    HWND view = overViewBase->GetWindow();
    HWND top = view;
    while (ParentOf(top) != nullptr) {
        top = ParentOf(top);
    }
    return ::IsWindowEnabled(top) != FALSE && !GetImageView()->IsBusy();
}

void COverViewCmdTarget::HidePopups() {
    // The pane calls this whenever its position changes, which can happen before the popups have
    // windows.
    if (textPopup->IsWindow() && tablePopup->IsWindow()) {
        tablePopup->Show(false);
        textPopup->Show(false);
    }
}

bool COverViewCmdTarget::IsPopupWindow(HWND window) const {
    return textPopup->IsWindow() && tablePopup->IsWindow() && window != nullptr &&
           (window == textPopup->GetSafeHwnd() || window == tablePopup->GetSafeHwnd());
}

void COverViewCmdTarget::UpdatePopups(bool keepFade) {
    OxObj::CArray<OxObj::CPtr<OxbelUI::IViewArea>> areas;
    GetBoxImageView()->GetSelectedAreas(areas);
    // A popup belongs to exactly one area; an empty or multiple selection hides both.
    if (areas.GetSize() != 1) {
        HidePopups();
        return;
    }
    OxbelUI::IViewArea& area = *areas[0];
    if (area.GetKind() == OxbelUI::AK_Table) {
        textPopup->Show(false);
        PlacePopup(*tablePopup, area, keepFade);
    } else if (area.GetKind() == OxbelUI::AK_Text || area.GetKind() == OxbelUI::AK_Picture) {
        tablePopup->Show(false);
        PlacePopup(*textPopup, area, keepFade);
    } else {
        HidePopups();
    }
}

// Chooses the popup as UpdatePopups does but keeps the stored anchor and does not ask the area for
// its rectangles. That is enough after a scroll, where the area itself has not changed.
void COverViewCmdTarget::RefreshPopups() {
    OxObj::CArray<OxObj::CPtr<OxbelUI::IViewArea>> areas;
    GetBoxImageView()->GetSelectedAreas(areas);
    if (areas.GetSize() != 1) {
        HidePopups();
        return;
    }
    const int kind = areas[0]->GetKind();
    if (kind == OxbelUI::AK_Table) {
        textPopup->Show(false);
        RepositionPopup(*tablePopup);
    } else if (kind == OxbelUI::AK_Text || kind == OxbelUI::AK_Picture) {
        tablePopup->Show(false);
        RepositionPopup(*textPopup);
    } else {
        HidePopups();
    }
}

void COverViewCmdTarget::PlacePopup(CTransparentPopup& popup, OxbelUI::IViewArea& area, bool keepFade) {
    const OxObj::CRect visible = GetImageView()->GetVisibleImageRect();
    OxObj::CArray<OxObj::CRect> rects;
    area.GetRects(rects);
    OxObj::CRect united;
    OxObj::CRect first;
    bool any = false;
    // Only the visible parts count. With 0, 0, 1000, 800 visible, a piece 50, 700, 300, 900 is cut
    // to 50, 700, 300, 800, and one that starts at 850 is skipped. The first visible piece becomes
    // the anchor, and the union of them all limits how far down the popup may reach.
    for (const OxObj::CRect& rect : rects) {
        OxObj::CRect shown;
        if (!shown.Intersect(rect, visible)) {
            continue;
        }
        if (!any) {
            first = shown;
            any = true;
        }
        united.Union(united, shown);
    }
    if (!any) {
        popup.Show(false);
        return;
    }
    const OxObj::CRect screen = GetImageView()->ImageRectToScreen(first);
    const OxObj::CRect place = Corner(screen, SizeOf(popup.GetWindowRect()));
    const OxObj::CRect bounds = GetImageView()->ImageRectToScreen(united);
    // An area too low for the popup gets none: with a height of 24 the popup ends 25 pixels below
    // the top, so an area from 50 to 74 is refused and one from 50 to 75 is accepted. The width is
    // not tested.
    if (place.top < bounds.top || place.bottom > bounds.bottom) {
        popup.Show(false);
        return;
    }
    // The popup is moved even if the anchor is unchanged, since the same image rectangle can lie
    // elsewhere on the screen after zooming. Show is called only for a new anchor or a hidden
    // popup, which also covers a switch between the two popups, as they share the anchor.
    const bool sameAnchor = first == anchor;
    anchor = first;
    popup.MoveWindow(RECT{place.left, place.top, place.right, place.bottom}, false);
    if (!sameAnchor) {
        popup.Show(true, keepFade);
    } else if (!popup.IsShowing()) {
        popup.Show(true, false);
    }
}

void COverViewCmdTarget::RepositionPopup(CTransparentPopup& popup) {
    OxObj::CRect shown;
    // The popup follows the visible part of the anchor. If the anchor is 100, 100, 500, 300 and
    // the visible part of the image ends at 400 on the right and starts at 150, it sits at the
    // corner 400, 150; it hides once nothing is visible.
    if (!shown.Intersect(anchor, GetImageView()->GetVisibleImageRect())) {
        popup.Show(false);
        return;
    }
    MovePopupToCorner(popup, shown);
    if (!popup.IsShowing()) {
        popup.Show(true, false);
    }
}

void COverViewCmdTarget::MovePopupToCorner(CTransparentPopup& popup, const OxObj::CRect& anchorRect) {
    const OxObj::CRect place = Corner(GetImageView()->ImageRectToScreen(anchorRect), SizeOf(popup.GetWindowRect()));
    popup.MoveWindow(RECT{place.left, place.top, place.right, place.bottom}, false);
}

void COverViewCmdTarget::FocusView() const {
    if (overViewBase != nullptr && overViewBase->GetWindow() != nullptr) {
        ::SetFocus(overViewBase->GetWindow());
    }
}

void COverViewCmdTarget::OnViewEnds(IOverViewBase* view) {
    if (view != overViewBase) {
        OX_INTERNAL_ERROR_AT(sourceName, 51);
        return;
    }
    Detach();
}

void COverViewCmdTarget::OnSelectionChanged() {
    if (PopupsAllowed()) {
        UpdatePopups(true);
    }
}

void COverViewCmdTarget::OnAreaActivated(OxbelUI::IViewArea* area) {
    // The command is posted, not sent, so that it runs after the view has returned from this
    // notification.
    if (area != nullptr && area->GetKind() == OxbelUI::AK_Stamp && OxObj::GetMainWindow() != nullptr) {
        ::PostMessageW(OxObj::GetMainWindow(), WM_COMMAND, stampPropertiesCommand, 0);
    }
}

void COverViewCmdTarget::OnAreasChanged() {
    if (PopupsAllowed()) {
        UpdatePopups(false);
    }
}

void COverViewCmdTarget::OnDragEnded() {
    if (PopupsAllowed()) {
        UpdatePopups(true);
    }
}

void COverViewCmdTarget::OnAreasMoving() {
    // PopupsAllowed refuses while the view is busy, so it cannot be used here, where the view has
    // to be busy.
    if (overViewBase == nullptr || GetImageView()->IsBusy() == false) {
        return;
    }
    if (tablePopup->IsShowing()) {
        RepositionPopup(*tablePopup);
    } else if (textPopup->IsShowing()) {
        RepositionPopup(*textPopup);
    }
}

void COverViewCmdTarget::OnPageShown() {
    if (pageShown) {
        pageShown();
    }
}

void COverViewCmdTarget::OnViewScrolled() {
    if (PopupsAllowed()) {
        RefreshPopups();
    }
}

void COverViewCmdTarget::OnBusyChanged() {
    if (overViewBase == nullptr || !textPopup->IsWindow() || !tablePopup->IsWindow()) {
        return;
    }
    // The window tests above stand in for PopupsAllowed, which would return false in the busy
    // state that has to hide the popups.
    if (GetImageView()->IsBusy()) {
        HidePopups();
    } else {
        UpdatePopups(false);
    }
}

void COverViewCmdTarget::OnZoom(UINT id) {
    if (id == 40021) {
        GetImageView()->ZoomIn();
    } else if (id == 40022) {
        GetImageView()->ZoomOut();
    } else {
        OX_INTERNAL_ERROR_AT(sourceName, 150);
        return;
    }
    // Focus returns to the page, so the keyboard works there again after a click on a toolbar.
    FocusView();
}

void COverViewCmdTarget::OnUpdateZoom(Tesk::CCmdUI* cmdUI) {
    if (cmdUI->m_nID == 40021) {
        GetImageView()->UpdateZoomIn(cmdUI);
    } else if (cmdUI->m_nID == 40022) {
        GetImageView()->UpdateZoomOut(cmdUI);
    } else {
        OX_INTERNAL_ERROR_AT(sourceName, 167);
    }
}

void COverViewCmdTarget::OnFit(UINT id) {
    // Each command mapped to this handler needs a row in the zoom table; without one the lookup
    // reports an internal error.
    GetImageView()->SetScale(*ScaleForCommand(static_cast<int>(id)));
    FocusView();
}

void COverViewCmdTarget::OnUpdateFit(Tesk::CCmdUI* cmdUI) {
    OxObj::CPtr<OxbelUI::IScale> scale = ScaleForCommand(static_cast<int>(cmdUI->m_nID));
    OxbelUI::IImageView* view = GetImageView();
    cmdUI->Enable(view->CanApplyScale(*scale));
    // The button is checked when the view's current scale equals the one its command would set,
    // both taken from the same table row.
    cmdUI->SetCheck(scale->IsEqual(*view->GetScale()) ? 1 : 0);
}
