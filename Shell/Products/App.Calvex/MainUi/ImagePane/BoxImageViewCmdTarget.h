// The area-editing commands of the page image view: drawing tools, area
// kinds, text direction, table cells, stamps, undo and redo, and the area
// context menus.
#pragma once

#include "MainUi/ImagePane/ImageViewCmdTarget.h"
#include "Tesk/Menu.h"

class CBoxImageViewCmdTarget : public CImageViewCmdTarget {
public:
    // The menu numbers of the context menus, in the order they are held.
    enum TMenu { M_Mixed = 0, M_Text = 1, M_Table = 2, M_Picture = 3, M_Stamp = 4 };
    static constexpr int MenuNumbers[5] = {110, 111, 112, 113, 114};

    CBoxImageViewCmdTarget();

    OxbelUI::IBoxImageView* GetBoxImageView() const;

    void Attach(OxObj::IObject* view) override;
    void Detach() override;

    // The context menu for the selected areas (null: none).
    Tesk::CMenu* ChooseContextMenu();
    Tesk::CMenu& GetMenu(TMenu which) { return menus[which]; }

    DECLARE_MESSAGE_MAP()

protected:
    void OnUndo();
    void OnUpdateUndo(Tesk::CCmdUI* cmdUI);
    void OnRedo();
    void OnUpdateRedo(Tesk::CCmdUI* cmdUI);
    void OnTool(UINT id);
    void OnUpdateTool(Tesk::CCmdUI* cmdUI);
    void OnSplitCells();
    void OnMergeCells();
    void OnSelectAll();
    void OnAddStamp();
    void OnUpdateAddStamp(Tesk::CCmdUI* cmdUI);
    void OnDeleteAreas();
    void OnCellsAsPicture();
    void OnBold();
    void OnItalic();
    void OnClearStampStyle();
    void OnUpdateClearStampStyle(Tesk::CCmdUI* cmdUI);
    void OnAreaKind(UINT id);
    void OnUpdateAreaKind(Tesk::CCmdUI* cmdUI);
    void OnTextDirection(UINT id);
    void OnUpdateTextDirection(Tesk::CCmdUI* cmdUI);
    void OnContextMenu(NMHDR* header, LRESULT* result);

private:
    OxbelUI::IBoxImageView* boxView = nullptr;
    Tesk::CMenu menus[5];
};
