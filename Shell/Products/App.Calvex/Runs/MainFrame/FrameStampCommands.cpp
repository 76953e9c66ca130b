// The main window's commands of stamps, Bates numbers, table areas, help and
// its drop-down buttons.
#include "Runs/MainFrame/FrameStampCommands.h"

#include <algorithm>

#include "Engine/Batch.h"
#include "Runs/Application/HelpSupport.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"
#include "Options/Stamps/PdfStamps.h"
#include "Options/Settings/ShellSettings.h"
#include "Options/Stamps/StampDialogs.h"
#include "TaskProcessor/Include/TaskProcessor.h"
#include "Tesk/ToolBar.h"
#include "Runs/MainFrame/TransformFrame.h"

namespace {

// Answers the main window's toolbar drop-downs and its stamp, Bates and table commands. A
// drop-down builds a menu under its button, and the chosen item comes back to the window as an
// ordinary command. The shared state is the shell settings, which hold the template lists and the
// current indexes; an index may lie outside its list and is checked before it is used to fetch a
// template. The page side goes through GetBoxView, which can be null, and SelectedBlock, which
// turns the selected area into a block index for the task processor.
constexpr const char* sourceName = "Ui\\TransformFrame";
// The commands of the stamp menu's own two items.
constexpr int stampMenuItems = 2;

// Popup menus are placed in screen coordinates, while a button's rectangle is relative to its
// toolbar.
POINT ScreenPoint(HWND window, LONG x, LONG y) {
    POINT point{x, y};
    ::ClientToScreen(window, &point);
    return point;
}

// The page-image size in pixels of a text measured in points at the resolution.
void MeasureInPixels(const CStampBlock& block, int resolution, int& width, int& height) {
    MeasureStampText(block, width, height);
    // A point is 1/72 inch; adding 71 rounds the division up so that the text is never cut short.
    // 100 points at 300 dpi give 30071 / 72 = 417 (exactly 416.67), while 72 points give exactly
    // 300.
    width = (width * resolution + 71) / 72;
    height = (height * resolution + 71) / 72;
}

} // namespace

// Expects the freshly loaded menu with just its own two items and otherwise returns false, leaving
// it unchanged. Templates go in front of those two in list order: with three templates they take
// positions 0 to 2, the separator 3 and the own items 4 and 5.
bool BuildStampMenu(Tesk::CMenu& menu, const CStampTemplates& templates, int current) {
    if (menu.GetMenuItemCount() != stampMenuItems) {
        return false;
    }
    // The cap keeps the consecutive command ids within the range meant for templates.
    const int count = std::min(templates.Size(), MaxStampTemplates);
    for (int index = 0; index < count; index++) {
        const UINT position = static_cast<UINT>(menu.GetMenuItemCount() - stampMenuItems);
        const UINT id = ID_FRAME_FIRST_STAMP_TEMPLATE + static_cast<UINT>(index);
        menu.InsertMenu(position, Tesk::MF_BYPOSITION | Tesk::MF_STRING, id,
                        std::u16string(templates[index]->GetName().Ptr()));
        // A current index outside the list matches no item, and the menu then has no default.
        if (index == current && !menu.SetDefaultItem(id, false)) {
            OX_INTERNAL_ERROR_AT(sourceName, 973);
        }
    }
    // True only if at least one template was inserted, so an empty list gets no separator at the
    // top.
    if (menu.GetMenuItemCount() > stampMenuItems) {
        menu.InsertMenu(static_cast<UINT>(menu.GetMenuItemCount() - stampMenuItems),
                        Tesk::MF_BYPOSITION | Tesk::MF_SEPARATOR, 0, u"");
    }
    if (count == 0) {
        menu.DeleteMenu(ID_FRAME_MANAGE_STAMP_TEMPLATES, Tesk::MF_BYCOMMAND);
    }
    return true;
}

// Gives null while the image pane has no view; callers must test for it.
OxbelUI::IBoxImageView* CTransformFrame::GetBoxView() {
    COverViewCmdTarget& target = viewsPane.GetGripperPane().GetImageViewPane().GetCmdTarget();
    return target.HasView() ? target.GetBoxImageView() : nullptr;
}

// ---- the drop-down buttons ----

void CTransformFrame::OnToolbarDropDown(UINT, NMHDR* header, LRESULT* result) {
    // NMTOOLBARW begins with the NMHDR, which makes the cast valid for a toolbar's drop-down
    // notification and for no other.
    const auto* record = reinterpret_cast<const NMTOOLBARW*>(header);
    *result = 0;
    switch (record->iItem) {
    case ID_FRAME_ADD_STAMP:
        ShowStampMenu(header->hwndFrom, record->rcButton);
        break;
    case ID_FRAME_PAGES_MENU:
        ShowPagesMenu(header->hwndFrom, record->rcButton);
        break;
    case ID_FRAME_SHOW_HELP:
        ShowHelpPopup();
        break;
    default:
        break;
    }
}

void CTransformFrame::ShowStampMenu(HWND toolbar, const RECT& button) {
    Tesk::CMenu menu;
    const CShellSettings& shell = GetShellSettings();
    Tesk::CMenu* items = menu.LoadMenu(StampMenuNumber) ? menu.GetSubMenu(0) : nullptr;
    if (items == nullptr || !BuildStampMenu(*items, shell.StampTemplates, shell.CurrentStampTemplate)) {
        return;
    }
    const POINT corner = ScreenPoint(toolbar, button.left, button.bottom);
    // With TPM_RETURNCMD the choice comes back as the return value, 0 when the menu is closed
    // without one, and no command is sent to the owner, here the toolbar. The frame therefore has
    // to be sent the command below.
    const int chosen = items->TrackPopupMenu(Tesk::TPM_LEFTALIGN | Tesk::TPM_RETURNCMD, corner.x, corner.y, toolbar);
    if (chosen != 0) {
        SendMessage(WM_COMMAND, static_cast<WPARAM>(chosen), 0);
    }
}

void CTransformFrame::ShowPagesMenu(HWND toolbar, const RECT& button) {
    Tesk::CMenu menu;
    Tesk::CMenu* items = menu.LoadMenu(PagesMenuNumber) ? menu.GetSubMenu(0) : nullptr;
    if (items == nullptr) {
        return; // a menu that cannot be loaded shows nothing
    }
    // With the inverse view the menu is aligned to the button's right edge and opens towards the
    // left. The frame is the owner here and gets the chosen command directly, without
    // TPM_RETURNCMD.
    const bool right = GetShellSettings().BatchViewInverse;
    const POINT corner = ScreenPoint(toolbar, right ? button.right : button.left, button.bottom);
    items->TrackPopupMenu(right ? Tesk::TPM_RIGHTALIGN : Tesk::TPM_LEFTALIGN, corner.x, corner.y, m_hWnd);
}

void CTransformFrame::ShowHelpPopup() {
    // The upper pane stands in as the anchor while the help pane is hidden. Window rectangles are
    // already in screen coordinates, so nothing is converted.
    CToolbarPaneFrame& anchor = helpPane.IsWindowVisible() ? static_cast<CToolbarPaneFrame&>(helpPane) : upperPane;
    const RECT rect = anchor.GetWindowRect();
    // The tips item only while a news message can be shown over an open document.
    ShowHelpMenu(POINT{rect.right, rect.bottom}, m_hWnd, HasNewsMessage() && HasDocument(), false);
}

void CTransformFrame::OnShowHelp() { ShowHelpPopup(); }

// ---- stamps ----

void CTransformFrame::OnChooseStampTemplate(UINT id) {
    CShellSettings& shell = GetShellSettings();
    // An id below the first one wraps in the unsigned subtraction and turns negative in the cast:
    // one below gives 0xFFFFFFFF, or -1, which the range test refuses.
    const int index = static_cast<int>(id - ID_FRAME_FIRST_STAMP_TEMPLATE);
    if (index >= 0 && index < shell.StampTemplates.Size()) {
        shell.CurrentStampTemplate = index;
    }
    // An index out of the list still starts placing a stamp.
    PostMessage(WM_COMMAND, ID_FRAME_ADD_STAMP, 0);
}

void CTransformFrame::OnNewStampTemplate() {
    if (!HasCurrentPage()) {
        return;
    }
    CShellSettings& shell = GetShellSettings();
    // A full list leads to the manager, if the user agrees, and the command ends there: no new
    // template is made even if room was freed.
    if (shell.StampTemplates.Size() >= MaxStampTemplates) {
        CStampLimitDialog limit;
        if (limit.Execute(m_hWnd)) {
            OnManageStampTemplates();
        }
        return;
    }
    CStampPropertiesDialog dialog(shell.StampTemplates, nullptr, true);
    if (dialog.Execute(m_hWnd)) {
        StoreStampTemplates(shell.StampTemplates, StampsSection);
        // The first template's id makes index 0 current, whatever was current before, and starts
        // placing a stamp.
        OnChooseStampTemplate(ID_FRAME_FIRST_STAMP_TEMPLATE);
    }
}

void CTransformFrame::OnManageStampTemplates() {
    if (HasCurrentPage()) {
        RunStampTemplateManager(m_hWnd);
    }
}

// Takes the selected stamp through a round trip: the marked area becomes a block, the dialog edits
// it, and the block is turned back into a placed stamp. Both conversions use the same page
// resolution. A cancelled dialog returns before the stamp on the page is changed.
void CTransformFrame::OnStampProperties() {
    OxbelUI::IBoxImageView* view = GetBoxView();
    CMarkedArea stamp;
    if (view == nullptr || !view->GetSelectedStamp(stamp)) {
        return;
    }
    const OxObj::CSize page = view->GetPageSize();
    const int resolution = view->GetPageResolution();
    CStampBlock block = StampBlockOf(stamp, page.cx, page.cy, resolution);
    // Saved first, so that the target format tested below is the one now chosen in the pane.
    convertPane.SaveData();
    const CExportSettings& settings = convertPane.GetSettings();
    const bool stampsUnavailable = !IsPdfFormat(settings.GetFormatCode(settings.target));
    CStampPropertiesDialog dialog(GetShellSettings().StampTemplates, block, stampsUnavailable);
    if (!dialog.Execute(m_hWnd)) {
        return;
    }
    dialog.ApplyToBlock(block);
    view->ChangeSelectedStamp(PlacedStampOf(block, resolution));
    // The dialog was given the shared template list itself, so the list is stored along with the
    // changed stamp.
    StoreStampTemplates(GetShellSettings().StampTemplates, StampsSection);
}

void CTransformFrame::OnUpdateStampProperties(Tesk::CCmdUI* state) {
    OxbelUI::IBoxImageView* view = GetBoxView();
    CMarkedArea stamp;
    state->Enable(view != nullptr && view->GetSelectedStamp(stamp));
}

// ---- Bates numbers ----

void CTransformFrame::UpdateBatesPreview() {
    OxbelUI::IBoxImageView* view = GetBoxView();
    if (view == nullptr) {
        return;
    }
    CShellSettings& shell = GetShellSettings();
    // Switching the stamping off clears the preview, whereas a bad template index or resolution
    // below leaves the one shown as it is.
    if (!shell.EnableBatesStamping) {
        view->SetPreviewStamp(nullptr);
        return;
    }
    const int current = shell.CurrentBatesTemplate;
    const int resolution = view->GetPageResolution();
    if (current < 0 || current >= shell.BatesTemplates.Size() || resolution <= 0) {
        return;
    }
    const OxObj::CSize page = view->GetPageSize();
    CStampBlock block;
    block.PageWidth = page.cx;
    block.PageHeight = page.cy;
    block.Resolution = resolution;
    // Page size and resolution are in pixels, so the text has to be measured in pixels too. The
    // resolution is captured by value, and the callback does not depend on this function's
    // variables.
    block.Measure = [resolution](const CStampBlock& measured, int& width, int& height) {
        MeasureInPixels(measured, resolution, width, height);
    };
    // The number the page gets when the document is converted now.
    shell.BatesTemplates[current]->ApplyToPage(block, taskProcessor->GetCurrentPageIndex() + 1, -1);
    CMarkedArea preview = PlacedStampOf(block, resolution);
    // If applying the template gave no rectangle, the preview keeps the place that PlacedStampOf
    // set.
    if (!block.Rects.IsEmpty()) {
        const CStampRect& place = block.Rects[0];
        preview.Rect = OxObj::CRect(place.Left, place.Top, place.Right, place.Bottom);
    }
    // The preview is a local variable, so the pointer is valid only during this call.
    view->SetPreviewStamp(&preview);
}

void CTransformFrame::OnBatesPreview() {
    // The preview can be asked for while the pane has no window; then there are no controls to
    // save from.
    if (convertPane.IsWindow()) {
        convertPane.SaveData();
    }
    UpdateBatesPreview();
}

void CTransformFrame::OnBatesNumbering() {
    if (convertPane.IsWindow()) {
        convertPane.SaveData();
    }
    CShellSettings& shell = GetShellSettings();
    // Read after the pane is saved, so that a template change stored by that step counts.
    const int current = shell.CurrentBatesTemplate;
    if (current >= 0 && current < shell.BatesTemplates.Size()) {
        // The counter's number is read again: the preview shows the new start.
        shell.BatesTemplates[current]->ReadNextNumber();
        UpdateBatesPreview();
    }
}

// ---- table areas ----

int CTransformFrame::SelectedTableBlock() { return SelectedBlock(OxbelUI::AK_Table); }

// Finds the block index for a single selected area of the asked kind. Gives -1 without a view or
// page, with no or several areas selected, with another kind, or when no block matches. A caller's
// rects are filled as soon as the area fits, even if no block is then found.
int CTransformFrame::SelectedBlock(int kind, OxObj::CArray<OxObj::CRect>* rects) {
    OxbelUI::IBoxImageView* view = GetBoxView();
    IBatchPage* page = taskProcessor->GetCurrentPage();
    if (view == nullptr || page == nullptr) {
        return -1;
    }
    OxObj::CArray<OxObj::CPtr<OxbelUI::IViewArea>> areas;
    view->GetSelectedAreas(areas);
    if (areas.Size() != 1 || areas[0]->GetKind() != kind) {
        return -1;
    }
    OxObj::CArray<OxObj::CRect> own;
    OxObj::CArray<OxObj::CRect>& shape = rects != nullptr ? *rects : own;
    areas[0]->GetRects(shape);
    // An area can consist of several rectangles, while blocks are compared by one bounding box:
    // (10,10,50,20) and (10,20,80,40) join to (10,10,80,40).
    OxObj::CRect bounds;
    for (const OxObj::CRect& rect : shape) {
        bounds.Union(bounds, rect);
    }
    // Any kind other than table or picture looks for a text block.
    const int blockKind = kind == OxbelUI::AK_Table ? LBK_Table : kind == OxbelUI::AK_Picture ? LBK_Picture : LBK_Text;
    // The block the area shows: the one of its kind at its place.
    ILABlockList* blocks = page->GetLayoutPage()->GetLayout()->GetBlocks();
    for (int index = 0; index < blocks->GetCount(); index++) {
        ILABlock* block = blocks->GetItem(index);
        // The bounds must agree exactly; a difference of one pixel is no match. The kind is
        // compared as well, and the first block that fits is taken.
        if (block->GetKind() == blockKind && block->GetRegion()->GetBoundingRect() == bounds) {
            return index;
        }
    }
    return -1;
}

void CTransformFrame::OnTableStructure() {
    const int block = SelectedTableBlock();
    // The command is enabled only while a table block is found, so arriving here without one is an
    // internal error.
    if (block < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 710);
        return;
    }
    taskProcessor->ShowTableStructure(block);
    // The cast gives null when the page view is absent or of another type, and the refresh is then
    // skipped.
    if (IOverView* view = dynamic_cast<IOverView*>(viewsPane.GetGripperPane().GetPageView())) {
        view->OnPageAreaChanged(0, 0);
    }
}

// Uses the same lookup as the command itself, so the two agree on what counts as a selected table.
void CTransformFrame::OnUpdateTableStructure(Tesk::CCmdUI* state) { state->Enable(SelectedTableBlock() >= 0); }
