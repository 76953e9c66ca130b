/*
 * Loads the view command family, registers itself as the factory for two of its commands, and
 * builds those controls on request. The owner is read when a control is made, so SetOwner has to
 * come first.
 */
#include "Base/Controls/Bound/ViewCategories.h"

#include "Base/Controls/Combos/ComboBoxExt.h"
#include "OxObj/Exception.h"
#include "Base/Controls/Edits/PageNumberEdit.h"
#include "Base/Controls/Combos/ScaleCombo.h"

namespace {

constexpr int zoomCommand = 40020;
constexpr int pageNumberCommand = 40025;

} // namespace

CViewCategories::CViewCategories() : categories(u"IDR_CV_VIEWS") {
    categories.Load();
    categories.SetControlFactory(this);
    categories.MarkAsControls({zoomCommand, pageNumberCommand});
    font.reset(CreateAdjustedFont(nullptr, 0));
}

// The family holds a plain pointer to this object, so it is cleared while both are still whole.
CViewCategories::~CViewCategories() { categories.SetControlFactory(nullptr); }

Tesk::CWindow* CViewCategories::CreateControl(int commandId, HWND parent) {
    if (commandId == zoomCommand) {
        return CreateScaleCombo(parent);
    }
    if (commandId == pageNumberCommand) {
        return CreatePageNumberEdit(parent);
    }
    OX_INTERNAL_ERROR_AT("ViewCategories", 58);
    return nullptr;
}

CPageNumberEdit* CViewCategories::CreatePageNumberEdit(HWND parent) {
    return CPageNumberEdit::CreateBound(parent, owner);
}

CScaleCombo* CViewCategories::CreateScaleCombo(HWND parent) {
    if (parent == nullptr) {
        OX_INTERNAL_ERROR_AT("ViewCategories", 67);
    }
    // The font stays owned by this object; the combo gets only the pointer.
    CScaleCombo* combo = CScaleCombo::CreateBound(parent, owner, font.get());
    if (combo != nullptr) {
        combo->IdleUpdate = true;
        // The first state is fetched at once; a failed creation skips this and returns null.
        combo->UpdateFromHandler();
    }
    return combo;
}
