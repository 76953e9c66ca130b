/*
 * Turns a stored list of command ids into a native toolbar and keeps it usable when the bar is too
 * narrow. Ids gather in the list before or after the window exists; Create loads the family's
 * pictures, then AddItem sends each id to a separator, a button or an embedded control. Recreate
 * relies on the same list to rebuild the window. Once the bar runs, state updates, tooltips and
 * keyboard moves work on the live buttons, looking up texts and flags in the family by id, and the
 * chevron opens a menu built from the buttons that are not shown.
 */
#include "Base/Toolbars/CommandBar.h"

#include "Base/Controls/Bound/ControlNotifications.h"
#include "OxObj/Exception.h"
#include "Tesk/MessageLoop.h"

#include <algorithm>

namespace {

constexpr const char* sourceName = "CommandBar";
// A tooltip's buffer holds this many characters with its terminating zero.
constexpr int tooltipBufferSize = 80;

} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CCommandBar, Tesk::CCmdTarget)
    ON_NOTIFY_RANGE(TTN_GETDISPINFOW, 0, 0xFFFFFFFF, OnToolTipText)
    ON_NOTIFY_RANGE(TTN_GETDISPINFOA, 0, 0xFFFFFFFF, OnToolTipText)
    ON_MESSAGE(WM_TOOLBARCHEVRON, OnChevron)
END_MESSAGE_MAP()
// clang-format on

CCommandBar::CCommandBar(CCategories* categories) : categories(categories) {
    if (categories == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 28);
    }
}

UINT CCommandBar::GetPopupMenuClosingMessage() {
    // Registered once and kept: the same string gives the same number on each registration, so
    // OnChevron can post this message and later look for it.
    static const UINT message = ::RegisterWindowMessageW(u"CCommandBar_Message_POPUP_MENU_CLOSING");
    return message;
}

// Looks the id up in the family for callers that must not go on without a command fit for a
// toolbar. Each caller passes the two line numbers under which its own failures are reported, and
// may ask for the category index as well.
const CCommand& CCommandBar::CommandOnBar(int id, int missingLine, int notOnToolbarLine, int* categoryIndex) const {
    const CCommand* command = categories->FindCommand(id, categoryIndex);
    if (command == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, missingLine);
    }
    if ((command->GetFlags() & CCommand::FlagNotOnToolbar) != 0) {
        OX_INTERNAL_ERROR_AT(sourceName, notOnToolbarLine);
    }
    return *command;
}

void CCommandBar::InsertCommand(int position, int id) {
    // Zero skips the lookup because it stands for a separator and has no command in the family.
    if (id != 0 && categories->FindCommand(id) == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 66);
    }
    // The position is clamped to the list: with three ids stored, -2 becomes 0 and 7 becomes 3,
    // which appends.
    const size_t at = std::min(static_cast<size_t>(std::max(0, position)), commandIds.size());
    commandIds.insert(commandIds.begin() + static_cast<std::ptrdiff_t>(at), id);
    if (IsWindow()) {
        // Without a window the id just waits in the list; Create adds it later.
        AddItem(static_cast<int>(at), id);
    }
}

void CCommandBar::InsertCommands(int start, const CCommandsSet& commands) {
    int position = start;
    for (int id : commands.GetIds()) {
        InsertCommand(position++, id);
    }
}

bool CCommandBar::Create(HWND parent, UINT id, DWORD style, DWORD extendedStyle) {
    if (parent == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 37);
    }
    if (!CreateEx(parent, style, extendedStyle, id, categories->GetPictureSize())) {
        OX_INTERNAL_ERROR_AT(sourceName, 44);
    }
    for (int i = 0; i < categories->GetCount(); ++i) {
        const CCategory& category = categories->GetCategory(i);
        // The screens of this system show at least 16 bits per pixel: the
        // full-colour pictures serve.
        HIMAGELIST normal = category.GetNormalImageList();
        if (normal == nullptr) {
            OX_INTERNAL_ERROR();
        }
        // List i holds the pictures of category i. AddButton depends on this numbering when it
        // packs the category index into a button's image number, so the lists are set before items
        // are added.
        SetImageList(i, normal);
        if (HIMAGELIST disabled = category.GetDisabledImageList()) {
            SetDisabledImageList(i, disabled);
        }
    }
    AutoSize();
    for (size_t i = 0; i < commandIds.size(); ++i) {
        // Position -1 appends, so the buttons come out in list order.
        AddItem(-1, commandIds[i]);
    }
    // Runs after the items exist, since its first state update works on the buttons already in the
    // bar.
    OnCreated();
    RecalcItems();
    AutoSize();
    return true;
}

void CCommandBar::AddItem(int position, int id) {
    if (id == 0) {
        AddSeparator(position);
        return;
    }
    const CCommand* command = categories->FindCommand(id);
    // An unknown command or one barred from toolbars is passed over quietly here, although its id
    // stays in the list. The stricter checks in AddButton and AddControl report an error instead.
    if (command == nullptr || (command->GetFlags() & CCommand::FlagNotOnToolbar) != 0) {
        return;
    }
    if ((command->GetFlags() & CCommand::FlagControl) != 0) {
        AddControl(position, id);
    } else {
        AddButton(position, id);
    }
}

void CCommandBar::AddButton(int position, int id) {
    if (!IsWindow()) {
        OX_INTERNAL_ERROR_AT(sourceName, 335);
    }
    int categoryIndex = 0;
    const CCommand& command = CommandOnBar(id, 339, 340, &categoryIndex);
    const bool vertical = IsVertical();
    TBBUTTON button{};
    // The high word selects the image list and the low word the picture in it: category 2, picture
    // 5 gives 2 * 65536 + 5 = 131077.
    button.iBitmap = categoryIndex * 65536 + command.GetImageIndex();
    button.idCommand = id;
    button.fsState = TBSTATE_ENABLED;
    if ((command.GetFlags() & CCommand::FlagHidden) != 0) {
        button.fsState |= TBSTATE_HIDDEN;
    }
    if (vertical) {
        // In a vertical bar each item ends its row, which stacks the buttons one below the other.
        button.fsState |= TBSTATE_WRAP;
    }
    button.fsStyle = vertical ? BTNS_BUTTON : BTNS_AUTOSIZE;
    InsertButton(position, button);
    // The text is set by command id, so the button has to be inserted first.
    SetButtonText(id, command.GetCaption().Ptr());
}

void CCommandBar::AddSeparator(int position) {
    if (!IsWindow()) {
        OX_INTERNAL_ERROR_AT(sourceName, 365);
    }
    TBBUTTON separator{};
    // For a separator the toolbar reads this field as a width in pixels, not as a picture number.
    separator.iBitmap = GetDefaultSeparatorWidth();
    separator.fsStyle = BTNS_SEP;
    separator.fsState = IsVertical() ? TBSTATE_WRAP : 0;
    InsertButton(position, separator);
}

void CCommandBar::AddControl(int position, int id) {
    const CCommand& command = CommandOnBar(id, 386, 387);
    if ((command.GetFlags() & CCommand::FlagControl) == 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 388);
    }
    IControlFactory* factory = categories->GetControlFactory();
    if (factory == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 391);
    }
    // The bar is the control's parent, so the control lies in the bar's coordinates and its
    // notifications arrive here first.
    Tesk::CWindow* control = factory->CreateControl(id, m_hWnd);
    if (control == nullptr || !control->IsWindow()) {
        OX_INTERNAL_ERROR_AT(sourceName, 393);
    }
    TBBUTTON item{};
    item.iBitmap = I_IMAGENONE;
    item.idCommand = id;
    item.fsState = TBSTATE_ENABLED;
    if (IsVertical()) {
        item.fsState |= TBSTATE_WRAP;
        item.fsStyle = BTNS_GROUP;
    } else {
        // This item looks like a separator by style but carries an id and a control.
        // GetClippedCommands and FillOverflowMenu therefore test GetButtonControl before they
        // treat a separator style as a real separator.
        item.fsStyle = BTNS_SEP;
    }
    InsertButton(position, item);
    // The count already includes the new item. With four items after the insertion, -1 gives index
    // 3, while position 2 stays 2.
    const int index = position < 0 || position >= GetButtonCount() ? GetButtonCount() - 1 : position;
    SetButtonControl(index, *control);
    control->ShowWindow(SW_SHOW);
    SetButtonText(id, command.GetCaption().Ptr());
    RecalcItems();
}

void CCommandBar::UpdateButtonsOnce() {
    // An update handler that calls back into this method returns here, so updates do not nest.
    if (!IsWindow() || updating) {
        return;
    }
    // The flag is cleared also when an update handler throws.
    struct CReentryFlagGuard {
        bool& Flag;
        ~CReentryFlagGuard() { Flag = false; }
    } guard{updating};
    updating = true;
    OnUpdateCmdUI(GetCommandTarget(), GetAutoDisable());
}

int CCommandBar::GetClippedCommands(OxObj::CArray<int>& ids) const {
    // The array is emptied first, so ids from an earlier call do not remain.
    ids.Empty();
    const RECT client = GetClientRect();
    const bool barVisible = IsWindowVisible();
    for (int i = 0; i < GetButtonCount(); ++i) {
        TBBUTTON button{};
        GetButton(i, button);
        if ((button.fsStyle & BTNS_SEP) != 0 && GetButtonControl(i) == nullptr) {
            continue;
        }
        const CCommand* command = categories->FindCommand(button.idCommand);
        // A command flagged hidden in the family is left out, but a button hidden by its current
        // state is still listed below. When the bar itself is invisible, all buttons that get past
        // these two checks are listed.
        if (command != nullptr && (command->GetFlags() & CCommand::FlagHidden) != 0) {
            continue;
        }
        RECT rect{0, 0, 0, 0};
        GetItemRect(i, rect);
        const bool inside = rect.left >= client.left && rect.top >= client.top && rect.right <= client.right &&
                            rect.bottom <= client.bottom;
        if (!barVisible || (button.fsState & TBSTATE_HIDDEN) != 0 || !inside || !IsItemShown(i)) {
            ids.Add(button.idCommand);
        }
    }
    return GetButtonCount();
}

void CCommandBar::OnCreated() {
    // With this style the toolbar hides a button that would be cut off at the edge instead of
    // drawing part of it. The other extended styles are kept.
    SetExtendedStyle(GetExtendedStyle() | TBSTYLE_EX_HIDECLIPPEDBUTTONS);
    UpdateButtonsOnce();
}

void CCommandBar::Recreate() {
    if (!IsWindow()) {
        OX_INTERNAL_ERROR_AT(sourceName, 198);
    }
    // Everything the new window needs is read before DestroyWindow, because none of it can be
    // asked of a destroyed window.
    HWND parent = GetParent();
    const UINT id = static_cast<UINT>(GetDlgCtrlID());
    const DWORD style = GetStyle();
    const DWORD toolbarStyle = GetExtendedStyle();
    HWND target = GetNotifyTarget();
    DestroyWindow();
    Create(parent, id, style, 0);
    // Create has set its own extended style through OnCreated; the saved value replaces it.
    SetExtendedStyle(toolbarStyle);
    SetNotifyTarget(target);
}

bool CCommandBar::IsVertical() const {
    if (!IsWindow()) {
        OX_INTERNAL_ERROR_AT(sourceName, 481);
    }
    return (GetStyle() & CCS_VERT) != 0;
}

bool CCommandBar::PreTranslateMessage(MSG& message) {
    if (Tesk::CToolBar::PreTranslateMessage(message)) {
        return true;
    }
    if (message.message != WM_KEYDOWN || !IsWindow()) {
        return false;
    }
    const int focused = GetFocusedItem();
    if (focused < 0) {
        return false;
    }
    // Arrows and Enter are handled on plain buttons only, so an embedded edit or combo box keeps
    // them for itself. Tab leaves either kind of item.
    const bool onButton = GetButtonControl(focused) == nullptr;
    const auto key = static_cast<WORD>(message.wParam);
    const bool vertical = IsVertical();
    int step = 0;
    if (key == VK_TAB) {
        step = ::GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
    } else if (onButton && (key == (vertical ? VK_DOWN : VK_RIGHT))) {
        step = 1;
    } else if (onButton && (key == (vertical ? VK_UP : VK_LEFT))) {
        step = -1;
    } else if (onButton && key == VK_RETURN) {
        TBBUTTON button{};
        // A disabled button is not clicked, yet Enter is still consumed.
        if (GetButton(focused, button) && IsButtonEnabled(button.idCommand)) {
            ClickButton(button.idCommand);
        }
        return true;
    } else {
        return false;
    }
    const int count = GetButtonCount();
    for (int moved = 1; moved < count; ++moved) {
        // Adding count before the second remainder keeps the index positive: with five items,
        // focus on 0 and step -1, the first try is (-1 + 5) % 5 = 4. The loop tries each other
        // item once and stops at the first that takes the focus.
        const int index = ((focused + step * moved) % count + count) % count;
        if (FocusItem(index)) {
            break;
        }
    }
    return true;
}

void CCommandBar::OnToolTipText(UINT id, NMHDR* header, LRESULT* result) {
    if (header->code != TTN_GETDISPINFOW && header->code != TTN_GETDISPINFOA) {
        OX_INTERNAL_ERROR_AT(sourceName, 216);
    }
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    int commandId = static_cast<int>(header->idFrom);
    // For an embedded control the tooltip's id is a window handle, so the command id is read from
    // that window.
    if ((info->uFlags & TTF_IDISHWND) != 0) {
        commandId = ::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom));
    }
    const CCommand& command = CommandOnBar(commandId, 228, 229);
    OxObj::CUnicodeString text = command.GetTooltip();
    Tesk::CCmdTarget* target = GetCommandTarget();
    if (text.IsEmpty()) {
        NMCTLTEXT ask;
        ask.hdr = NMHDR{nullptr, static_cast<UINT_PTR>(static_cast<unsigned>(commandId)), CTLN_GETTOOLTIP};
        SendControlNotify(target, ask.hdr);
        text = ask.Text;
        if (text.IsEmpty()) {
            *result = FALSE;
            return;
        }
    }
    NMCTLTEXT accelerator;
    accelerator.hdr = NMHDR{nullptr, static_cast<UINT_PTR>(static_cast<unsigned>(commandId)), CTLN_GETACCELNAME};
    SendControlNotify(target, accelerator.hdr);
    if (!accelerator.Text.IsEmpty()) {
        text += OxObj::CUnicodeString::Format(u" (%s)", accelerator.Text.Ptr());
    }
    // At most 79 characters are copied, which leaves room for the zero; a text of 100 characters
    // loses its last 21.
    const int length = std::min(text.Length(), tooltipBufferSize - 1);
    std::copy(text.Ptr(), text.Ptr() + length, info->szText);
    info->szText[length] = 0;
    info->lpszText = nullptr;
    *result = TRUE;
}

std::vector<int> CCommandBar::FillOverflowMenu(Tesk::CMenu& menu) const {
    std::vector<int> listed;
    const int count = GetButtonCount();
    for (int i = 0; i < count; ++i) {
        TBBUTTON button{};
        GetButton(i, button);
        if ((button.fsState & TBSTATE_HIDDEN) != 0 || IsItemShown(i)) {
            continue;
        }
        if ((button.fsStyle & BTNS_SEP) != 0 && GetButtonControl(i) == nullptr) {
            // A separator is dropped while the menu is empty or when it is the bar's last item. If
            // the bar shows A and hides the rest of A, separator, B, separator, C, the result is
            // B, 0, C.
            if (!listed.empty() && i != count - 1) {
                menu.AppendMenu(Tesk::MF_SEPARATOR, 0, u"");
                listed.push_back(0);
            }
            continue;
        }
        const CCommand& command = CommandOnBar(button.idCommand, 451, 452);
        if ((command.GetFlags() & CCommand::FlagControl) != 0) {
            // A control cannot sit in a menu here; it stays on the bar only.
            continue;
        }
        menu.AppendMenu(Tesk::MF_STRING | (IsButtonEnabled(button.idCommand) ? 0 : Tesk::MF_GRAYED),
                        static_cast<UINT>(button.idCommand), command.GetTooltip().Ptr());
        listed.push_back(button.idCommand);
    }
    return listed;
}

LRESULT CCommandBar::OnChevron(WPARAM wParam, LPARAM lParam) {
    MSG closing{};
    // The closing message is posted after the menu ends. If it is still in the queue when the next
    // chevron click arrives, that click belongs to the menu just closed.
    if (::Tesk::PeekMessage(closing, m_hWnd, GetPopupMenuClosingMessage(), GetPopupMenuClosingMessage())) {
        // The click that closed the menu does not open it again.
        return 0;
    }
    const auto* chevron = reinterpret_cast<const NMREBARCHEVRON*>(lParam);
    Tesk::CMenu menu;
    FillOverflowMenu(menu);
    POINT corner{chevron != nullptr ? chevron->rc.left : 0, chevron != nullptr ? chevron->rc.bottom : 0};
    ::ClientToScreen(m_hWnd, &corner);
    // The notify target owns the menu, so the chosen command goes to it just as a button's command
    // would.
    menu.TrackPopupMenu(Tesk::TPM_LEFTALIGN | Tesk::TPM_TOPALIGN, corner.x, corner.y, GetNotifyTarget());
    PostMessage(GetPopupMenuClosingMessage());
    return 0;
}
