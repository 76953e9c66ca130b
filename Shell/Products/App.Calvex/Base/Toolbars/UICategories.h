// The control factory of the main frame's command family "IDR_CV_MENU": it
// makes the zoom box (40020) and the page-number box (40025) that sit on
// toolbars, bound to the owner (the main frame).
#pragma once

#include "Base/Support/Categories.h"
#include "Tesk/CmdTarget.h"
#include "Tesk/Font.h"

#include <memory>

constexpr int ID_ZOOM_COMMAND = 40020;
constexpr int ID_PAGE_NUMBER_COMMAND = 40025;

class CUICategories : public IControlFactory {
public:
    // Loads the family, becomes its control factory and marks the two
    // commands as controls.
    CUICategories();
    ~CUICategories() override;

    // The notification target of the controls made from now on.
    void SetOwner(Tesk::CCmdTarget* newOwner) { owner = newOwner; }
    CCategories& GetCategories() { return categories; }

    // The zoom box or the page-number box; any other command is an internal
    // error. The toolbar owns the window, which deletes its object.
    Tesk::CWindow* CreateControl(int commandId, HWND parent) override;

private:
    CCategories categories;
    Tesk::CCmdTarget* owner = nullptr;
    std::unique_ptr<Tesk::CFont> zoomFont;
};
