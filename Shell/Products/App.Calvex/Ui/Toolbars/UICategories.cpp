/*
 * Loads the command categories and acts as their control factory: the zoom and page number
 * commands are flagged as controls, and CreateControl builds the matching box for each, with the
 * owner as notify target.
 */
#include "UICategories.h"

#include "ComboBoxExt.h"
#include "OxObj/Exception.h"
#include "PageNumberEdit.h"
#include "ScaleCombo.h"

void MarkControlCommands(CCategories& categories, std::initializer_list<int> ids) {
    for (int id : ids) {
        if (CCommand* command = categories.FindCommand(id)) {
            // Adds the flag to those already set; ids without a command are skipped.
            command->SetFlags(command->GetFlags() | CCommand::FlagControl);
        }
    }
}

CUICategories::CUICategories() : categories(u"IDR_CV_MENU") {
    categories.Load();
    categories.SetControlFactory(this);
    // Must follow Load, so that there are commands to find.
    MarkControlCommands(categories, {ID_ZOOM_COMMAND, ID_PAGE_NUMBER_COMMAND});
    zoomFont.reset(CreateAdjustedFont(nullptr, 0));
}

// Unregisters the factory, so the categories keep no pointer to this object while it is destroyed.
CUICategories::~CUICategories() { categories.SetControlFactory(nullptr); }

Tesk::CWindow* CUICategories::CreateControl(int commandId, HWND parent) {
    if (commandId == ID_ZOOM_COMMAND) {
        if (parent == nullptr) {
            OX_INTERNAL_ERROR_AT("UICategories", 65);
        }
        auto* zoom = new CScaleCombo;
        zoom->NotifyTarget = owner;
        zoom->AutoDelete = true;
        zoom->CreateControl(parent, ID_ZOOM_COMMAND,
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_OWNERDRAWVARIABLE |
                                    CBS_AUTOHSCROLL | CBS_HASSTRINGS,
                            zoomFont.get());
        // The list is filled only once the control has been created with its font, which stays
        // owned by this object.
        zoom->FillList();
        return zoom;
    }
    if (commandId == ID_PAGE_NUMBER_COMMAND) {
        auto* page = new CPageNumberEdit;
        page->NotifyTarget = owner;
        page->AutoDelete = true;
        page->CreateControl(parent, ID_PAGE_NUMBER_COMMAND, WS_CHILD | ES_CENTER, WS_EX_CLIENTEDGE);
        return page;
    }
    OX_INTERNAL_ERROR_AT("UICategories", 57);
    return nullptr;
}
