/*
 * Turns the commands of the image pane into calls on the attached box image view, and lets that
 * view set the state of the commands that have an update handler. Attach must come first: the
 * handlers reach the view through GetBoxImageView, which throws while none is attached. Commands
 * that share a handler are told apart by their identifiers through small lookup functions. Two
 * handlers do more than forward: adding a stamp builds one from the shell settings, and a context
 * menu request picks a menu by the kinds of the selected areas.
 */
#include "MainUi/ImagePane/BoxImageViewCmdTarget.h"

#include "OxObj/Exception.h"
#include "Options/Stamps/PdfStamps.h"
#include "Options/Settings/ShellSettings.h"
#include "Options/Stamps/StampTemplates.h"

namespace {

constexpr const char* sourceName = "Ui\\ImagePane\\BoxImageViewCmdTarget";

// The tool of each tool command.
struct CToolCommand {
    UINT Id;
    int Tool;
};
// Each identifier in the OnTool ranges of the message map needs a row here, or the command ends in
// OnTool's internal error. 40011 lies in neither range and has no row.
constexpr CToolCommand toolCommands[] = {{40003, OxbelUI::VT_Scroll},
                                         {40004, OxbelUI::VT_TextArea},
                                         {40005, OxbelUI::VT_TableArea},
                                         {40006, OxbelUI::VT_PictureArea},
                                         {40033, OxbelUI::VT_RedactedArea},
                                         {40007, OxbelUI::VT_Move},
                                         {40008, OxbelUI::VT_AddPart},
                                         {40009, OxbelUI::VT_CutPart},
                                         {40010, OxbelUI::VT_Renumber},
                                         {40012, OxbelUI::VT_VerticalSeparator},
                                         {40013, OxbelUI::VT_HorizontalSeparator},
                                         {40014, OxbelUI::VT_DeleteSeparator}};

// Gives -1 for a command that is not in the table. The callers take any negative value as not
// found, so the tool constants must not be negative.
int ToolOfCommand(UINT id) {
    for (const CToolCommand& command : toolCommands) {
        if (command.Id == id) {
            return command.Tool;
        }
    }
    return -1;
}

// Covers the identifiers the message map sends to OnAreaKind and OnUpdateAreaKind, 40050 to 40052
// and the separate 40059; a new kind needs a case here and entries there.
int KindOfCommand(UINT id) {
    switch (id) {
    case 40050:
        return OxbelUI::AK_Text;
    case 40051:
        return OxbelUI::AK_Table;
    case 40052:
        return OxbelUI::AK_Picture;
    case 40059:
        return OxbelUI::AK_Redacted;
    default:
        return -1;
    }
}

int DirectionOfCommand(UINT id) {
    switch (id) {
    case 40060:
        return OxbelUI::TD_Horizontal;
    case 40061:
        return OxbelUI::TD_TopToBottom;
    case 40062:
        return OxbelUI::TD_BottomToTop;
    default:
        return -1;
    }
}

} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CBoxImageViewCmdTarget, CImageViewCmdTarget)
    ON_COMMAND(40000, OnUndo)
    ON_UPDATE_COMMAND_UI(40000, OnUpdateUndo)
    ON_COMMAND(40001, OnRedo)
    ON_UPDATE_COMMAND_UI(40001, OnUpdateRedo)
    ON_COMMAND_RANGE(40003, 40010, OnTool)
    ON_UPDATE_COMMAND_UI_RANGE(40003, 40010, OnUpdateTool)
    ON_COMMAND_RANGE(40012, 40014, OnTool)
    ON_UPDATE_COMMAND_UI_RANGE(40012, 40014, OnUpdateTool)
    ON_COMMAND_RANGE(40033, 40033, OnTool)
    ON_UPDATE_COMMAND_UI(40033, OnUpdateTool)
    ON_COMMAND(40016, OnSplitCells)
    ON_COMMAND(40017, OnMergeCells)
    ON_COMMAND(40034, OnSelectAll)
    ON_COMMAND(40035, OnAddStamp)
    ON_UPDATE_COMMAND_UI(40035, OnUpdateAddStamp)
    ON_COMMAND(40053, OnDeleteAreas)
    ON_COMMAND(40055, OnCellsAsPicture)
    ON_COMMAND(40063, OnBold)
    ON_COMMAND(40064, OnItalic)
    ON_COMMAND(40065, OnClearStampStyle)
    ON_UPDATE_COMMAND_UI(40065, OnUpdateClearStampStyle)
    ON_COMMAND_RANGE(40050, 40052, OnAreaKind)
    ON_UPDATE_COMMAND_UI_RANGE(40050, 40052, OnUpdateAreaKind)
    ON_COMMAND_RANGE(40059, 40059, OnAreaKind)
    ON_UPDATE_COMMAND_UI_RANGE(40059, 40059, OnUpdateAreaKind)
    ON_COMMAND_RANGE(40060, 40062, OnTextDirection)
    ON_UPDATE_COMMAND_UI_RANGE(40060, 40062, OnUpdateTextDirection)
    ON_NOTIFY(OxbelUI::VN_CONTEXTMENU, 0, OnContextMenu)
END_MESSAGE_MAP()
// clang-format on

CBoxImageViewCmdTarget::CBoxImageViewCmdTarget() {
    // ChooseContextMenu indexes the menus by the M_ constants, so MenuNumbers has to follow the
    // order of those constants.
    for (int i = 0; i < 5; i++) {
        menus[i].LoadMenu(MenuNumbers[i]);
    }
}

OxbelUI::IBoxImageView* CBoxImageViewCmdTarget::GetBoxImageView() const {
    // Throwing here spares the handlers a null test: a command that arrives with no view attached
    // ends before it calls anything on one.
    if (boxView == nullptr) {
        OxObj::ThrowUserException();
    }
    return boxView;
}

void CBoxImageViewCmdTarget::Attach(OxObj::IObject* view) {
    CImageViewCmdTarget::Attach(view);
    // One view at a time: a second Attach without a Detach between them, or a null view, is an
    // internal error and leaves boxView as it was. The base class has already been given the view
    // by then.
    if (boxView != nullptr || view == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 141);
        return;
    }
    boxView = dynamic_cast<OxbelUI::IBoxImageView*>(view);
    if (boxView == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 141);
        return;
    }
    boxView->SetAllowedOperations(OxbelUI::AllowedOperationsOfMainWindow);
}

void CBoxImageViewCmdTarget::Detach() {
    if (boxView == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 150);
        return;
    }
    // Cleared before the base class detaches, so a command arriving meanwhile finds no view.
    boxView = nullptr;
    CImageViewCmdTarget::Detach();
}

Tesk::CMenu* CBoxImageViewCmdTarget::ChooseContextMenu() {
    OxObj::CArray<OxObj::CPtr<OxbelUI::IViewArea>> areas;
    GetBoxImageView()->GetSelectedAreas(areas);
    // This test must precede the comparisons below: with nothing selected, the stamp count 0 would
    // equal the selection count 0 and choose the stamp menu.
    if (areas.IsEmpty()) {
        return nullptr;
    }
    int stamps = 0;
    int texts = 0;
    int tables = 0;
    int pictures = 0;
    for (const OxObj::CPtr<OxbelUI::IViewArea>& area : areas) {
        switch (area->GetKind()) {
        case OxbelUI::AK_Stamp:
            stamps++;
            break;
        case OxbelUI::AK_Text:
            texts++;
            break;
        case OxbelUI::AK_Table:
            tables++;
            break;
        case OxbelUI::AK_Picture:
            pictures++;
            break;
        // Other kinds, redacted areas among them, count only in the total, so a selection holding
        // one matches no single-kind menu: two texts and a redacted area give 2 of 3 and end in
        // the mixed menu.
        default:
            break;
        }
    }
    const int count = areas.GetSize();
    // Stamps do not mix with other areas: one stamp and two texts get no menu at all.
    if (stamps != 0 && stamps != count) {
        return nullptr;
    }
    if (stamps == count) {
        return &menus[M_Stamp];
    }
    if (texts == count) {
        return &menus[M_Text];
    }
    if (tables == count) {
        return &menus[M_Table];
    }
    if (pictures == count) {
        return &menus[M_Picture];
    }
    return &menus[M_Mixed];
}

void CBoxImageViewCmdTarget::OnUndo() { GetBoxImageView()->Undo(); }
void CBoxImageViewCmdTarget::OnUpdateUndo(Tesk::CCmdUI* cmdUI) { GetBoxImageView()->UpdateUndo(cmdUI); }
void CBoxImageViewCmdTarget::OnRedo() { GetBoxImageView()->Redo(); }
void CBoxImageViewCmdTarget::OnUpdateRedo(Tesk::CCmdUI* cmdUI) { GetBoxImageView()->UpdateRedo(cmdUI); }

// The range entries of the message map pass the identifier along, which a plain command entry does
// not; hence even the single command 40033 is mapped as a range.
void CBoxImageViewCmdTarget::OnTool(UINT id) {
    const int tool = ToolOfCommand(id);
    if (tool < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 284);
        return;
    }
    GetBoxImageView()->SetTool(tool);
}

void CBoxImageViewCmdTarget::OnUpdateTool(Tesk::CCmdUI* cmdUI) {
    const int tool = ToolOfCommand(cmdUI->m_nID);
    if (tool < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 329);
        return;
    }
    GetBoxImageView()->UpdateTool(cmdUI, tool);
}

void CBoxImageViewCmdTarget::OnSplitCells() { GetBoxImageView()->SplitCells(); }
void CBoxImageViewCmdTarget::OnMergeCells() { GetBoxImageView()->MergeCells(); }
void CBoxImageViewCmdTarget::OnSelectAll() { GetBoxImageView()->SelectAllAreas(); }

void CBoxImageViewCmdTarget::OnAddStamp() {
    OxbelUI::IBoxImageView* view = GetBoxImageView();
    // The view is handed a template of its own, not the one in the settings list. Without shell
    // settings, or with an index outside the list such as -1, it stays the blank one made here.
    OxObj::CPtr<CStampTemplate> stamp(new CStampTemplate(u""));
    if (HasShellSettings()) {
        CShellSettings& settings = GetShellSettings();
        const int index = settings.CurrentStampTemplate;
        if (index >= 0 && index < settings.StampTemplates.GetSize()) {
            stamp->CopyFrom(*settings.StampTemplates[index]);
        }
    }
    view->AddStamp(stamp.Get());
    // The stamp is placed with its text as it reads now (date fields
    // expanded), as large as that text is on the page.
    CStampBlock block;
    stamp->ApplyTo(block);
    view->SetStampToPlace(PlacedStampOf(block, view->GetPageResolution()));
    // Placing starts last, once the view has both the template and the stamp sized for the page's
    // resolution.
    view->StartPlaceStamp();
}

void CBoxImageViewCmdTarget::OnUpdateAddStamp(Tesk::CCmdUI* cmdUI) { GetBoxImageView()->UpdateAddStamp(cmdUI); }
void CBoxImageViewCmdTarget::OnDeleteAreas() { GetBoxImageView()->DeleteAreas(); }
void CBoxImageViewCmdTarget::OnCellsAsPicture() { GetBoxImageView()->CellsAsPicture(); }
void CBoxImageViewCmdTarget::OnBold() { GetBoxImageView()->SetBold(); }
void CBoxImageViewCmdTarget::OnItalic() { GetBoxImageView()->SetItalic(); }
void CBoxImageViewCmdTarget::OnClearStampStyle() { GetBoxImageView()->ClearStampStyle(); }
void CBoxImageViewCmdTarget::OnUpdateClearStampStyle(Tesk::CCmdUI* cmdUI) {
    GetBoxImageView()->UpdateClearStampStyle(cmdUI);
}

void CBoxImageViewCmdTarget::OnAreaKind(UINT id) {
    const int kind = KindOfCommand(id);
    if (kind < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 239);
        return;
    }
    GetBoxImageView()->SetAreaKind(kind);
}

void CBoxImageViewCmdTarget::OnUpdateAreaKind(Tesk::CCmdUI* cmdUI) {
    const int kind = KindOfCommand(cmdUI->m_nID);
    if (kind < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 239);
        return;
    }
    GetBoxImageView()->UpdateAreaKind(cmdUI, kind);
}

// An identifier the lookup does not know is dropped after the internal error, and the view is not
// touched.
void CBoxImageViewCmdTarget::OnTextDirection(UINT id) {
    const int direction = DirectionOfCommand(id);
    if (direction < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 423);
        return;
    }
    GetBoxImageView()->SetTextDirection(direction);
}

void CBoxImageViewCmdTarget::OnUpdateTextDirection(Tesk::CCmdUI* cmdUI) {
    const int direction = DirectionOfCommand(cmdUI->m_nID);
    if (direction < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 423);
        return;
    }
    GetBoxImageView()->UpdateTextDirection(cmdUI, direction);
}

void CBoxImageViewCmdTarget::OnContextMenu(NMHDR* header, LRESULT* result) {
    auto* notify = reinterpret_cast<OxbelUI::CViewNotify*>(header);
    // Cleared first because ChooseContextMenu throws when no view is attached; the field then
    // reads null, as it does for a selection without a menu, and not some leftover value.
    notify->Field = nullptr;
    notify->Field = ChooseContextMenu();
    *result = 0;
}
