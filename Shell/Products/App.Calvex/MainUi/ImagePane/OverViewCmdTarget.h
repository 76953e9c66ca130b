// The page image view's own command target: makes the UI library's view
// object and its window in the page image pane, listens to the view's
// notifications and shows the table and text selection popups next to the
// one selected area.
#pragma once

#include "MainUi/ImagePane/BoxImageViewCmdTarget.h"
#include "Base/Toolbars/CalvexToolbar.h"
#include "OxObj/Geometry.h"
#include "Base/Controls/Popups/TransparentPopup.h"
#include "Base/Toolbars/UICategories.h"

#include <functional>
#include <memory>

class COverViewCmdTarget : public CBoxImageViewCmdTarget,
                           public OxbelUI::IOverViewBaseNotification,
                           public OxbelUI::IBoxImageViewNotification,
                           public OxbelUI::IImageViewNotification {
public:
    COverViewCmdTarget();
    ~COverViewCmdTarget() override;

    // Attaches the view object and makes its window in the pane, then the popups.
    void CreateView(HWND parentPane);
    IOverViewBase* GetOverViewBase() const;
    HWND GetViewWindow() const;
    // The view object (what the task processor shows pages in).
    OxObj::IObject* GetViewObject() const { return viewObject.Get(); }

    void Attach(OxObj::IObject* view) override;
    void Detach() override;

    // Called each time the view has shown a page.
    void SetPageShownHandler(std::function<void()> handler) { pageShown = std::move(handler); }

    void HidePopups();
    bool IsPopupWindow(HWND window) const;
    CTransparentPopup& GetTextPopup() { return *textPopup; }
    CTransparentPopup& GetTablePopup() { return *tablePopup; }

    // IOverViewBaseNotification
    void OnViewEnds(IOverViewBase* view) override;
    // IBoxImageViewNotification
    void OnSelectionChanged() override;
    void OnAreaActivated(OxbelUI::IViewArea* area) override;
    void OnAreasChanged() override;
    void OnDragEnded() override;
    void OnAreasMoving() override;
    // IImageViewNotification
    void OnPageShown() override;
    void OnViewScrolled() override;
    void OnBusyChanged() override;

    DECLARE_MESSAGE_MAP()

protected:
    void OnZoom(UINT id);
    void OnUpdateZoom(Tesk::CCmdUI* cmdUI);
    void OnFit(UINT id);
    void OnUpdateFit(Tesk::CCmdUI* cmdUI);

private:
    void CreatePopups();
    bool PopupsAllowed() const;
    void UpdatePopups(bool keepFade);
    void RefreshPopups();
    void PlacePopup(CTransparentPopup& popup, OxbelUI::IViewArea& area, bool keepFade);
    void RepositionPopup(CTransparentPopup& popup);
    void MovePopupToCorner(CTransparentPopup& popup, const OxObj::CRect& anchorRect);
    void FocusView() const;

    OxObj::CPtr<OxObj::IObject> viewObject;
    IOverViewBase* overViewBase = nullptr;
    IOverView* overView = nullptr;
    OxObj::CRect anchor;
    CUICategories categories;
    std::unique_ptr<CCalvexToolbar> tableToolbar;
    std::unique_ptr<CCalvexToolbar> textToolbar;
    std::unique_ptr<CTransparentPopup> textPopup;
    std::unique_ptr<CTransparentPopup> tablePopup;
    std::function<void()> pageShown;
};
