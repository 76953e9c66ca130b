/*
 * Connects a command family with the controls its toolbars embed: the constructor loads the family
 * and registers this object as its factory, and a bar adding a control command calls back into
 * CreateControl.
 */
#include "Base/Toolbars/UICategories.h"

#include "Base/Controls/Combos/ComboBoxExt.h"
#include "Base/Toolbars/ProgramCommandIcons.h"
#include "OxObj/Exception.h"
#include "Base/Controls/Edits/PageNumberEdit.h"
#include "Base/Controls/Combos/ScaleCombo.h"

CUICategories::CUICategories() : categories(u"IDR_CV_MENU") {
    NameCommandIcons();
    categories.Load();
    categories.SetControlFactory(this);
    categories.MarkAsControls({ID_ZOOM_COMMAND, ID_PAGE_NUMBER_COMMAND});
    zoomFont.reset(CreateAdjustedFont(nullptr, 0));
}

// Unregisters before the members are destroyed, so the family does not keep a pointer to a factory
// that is going away.
CUICategories::~CUICategories() { categories.SetControlFactory(nullptr); }

Tesk::CWindow* CUICategories::CreateControl(int commandId, HWND parent) {
    if (commandId == ID_ZOOM_COMMAND) {
        if (parent == nullptr) {
            OX_INTERNAL_ERROR_AT("UICategories", 65);
        }
        CScaleCombo* zoom = CScaleCombo::CreateBound(parent, owner, zoomFont.get());
        if (zoom != nullptr) {
            zoom->FillList();
        }
        return zoom;
    }
    if (commandId == ID_PAGE_NUMBER_COMMAND) {
        return CPageNumberEdit::CreateBound(parent, owner);
    }
    OX_INTERNAL_ERROR_AT("UICategories", 57);
    return nullptr;
}
