// The command family of the view toolbars ("IDR_CV_VIEWS") and the control
// factory that makes their zoom box (40020) and page-number box (40025),
// bound to the owner (the main frame).
#pragma once

#include "Base/Support/Categories.h"
#include "Tesk/CmdTarget.h"
#include "Tesk/Font.h"

#include <memory>

class CScaleCombo;
class CPageNumberEdit;

class CViewCategories : public IControlFactory {
public:
    CViewCategories();
    ~CViewCategories() override;

    void SetOwner(Tesk::CCmdTarget* newOwner) { owner = newOwner; }
    CCategories& GetCategories() { return categories; }

    // 40020 and 40025; any other command is an internal error (and null).
    Tesk::CWindow* CreateControl(int commandId, HWND parent) override;
    // Each deletes itself with its window.
    CPageNumberEdit* CreatePageNumberEdit(HWND parent);
    // A null parent is an internal error.
    CScaleCombo* CreateScaleCombo(HWND parent);

private:
    CCategories categories;
    Tesk::CCmdTarget* owner = nullptr;
    std::unique_ptr<Tesk::CFont> font;
};
