/*
 * Keeps menus as a tree of items in memory and makes a Qt menu of it only while a popup is shown.
 * Templates and the insert calls fill the tree; lookups by position or by command go through
 * FindItem, which also tells which menu holds the item, so that changes reach the right sub-menu.
 * TrackPopupMenu copies the tree into a QMenu, waits for a choice and returns or posts its
 * command. Accelerator tables turn keys into commands, and commands into key names for display.
 */
#include "Tesk/Menu.h"

#include "Tesk/App.h"

#include "Drawing/CommandQtIcons.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace Tesk {

// An item with a sub-menu owns it, so erasing the item destroys everything below it.
struct CMenu::CItem {
    UINT Flags = 0;
    UINT Id = 0;
    std::u16string Text;
    std::unique_ptr<CMenu> SubMenu;
};

namespace {

// Has every bit set, so a caller must compare a state with this value before testing single flags.
constexpr UINT NoSuchItem = 0xFFFFFFFF;

// Sets the bits of the mask in an item's flags as the given flags have them;
// returns the bits the item had.
UINT ReplaceFlags(UINT& itemFlags, UINT flags, UINT mask) {
    const UINT previous = itemFlags & mask;
    // Flags 0x0809 with new flags 0 and mask 0x0008 become 0x0801, and 0x0008 is returned.
    itemFlags = (itemFlags & ~mask) | (flags & mask);
    return previous;
}

// Relies on AppendMenu to put the item last and to give a MF_POPUP item an empty sub-menu; the
// last position then yields the menu to fill with the nested items.
void FillFromTemplate(CMenu& menu, const CMenuItemTemplate* items, int count) {
    for (int i = 0; i < count; ++i) {
        const CMenuItemTemplate& item = items[i];
        menu.AppendMenu(item.Flags, item.Id, item.Text != nullptr ? item.Text : u"");
        if ((item.Flags & MF_POPUP) != 0) {
            FillFromTemplate(*menu.GetSubMenu(menu.GetMenuItemCount() - 1), item.SubItems, item.SubItemCount);
        }
    }
}

// The actions keep a reference to chosen, so that variable must stay alive as long as the Qt menu
// can be used.
void BuildQtMenu(const CMenu& menu, QMenu& target, UINT& chosen) {
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        // Read by position, since several items may share one command id.
        const UINT state = menu.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
        if ((state & MF_SEPARATOR) != 0) {
            target.addSeparator();
            continue;
        }
        const QString text = Detail::ToQString(menu.GetMenuString(static_cast<UINT>(i), MF_BYPOSITION));
        if (CMenu* sub = menu.GetSubMenu(i)) {
            QMenu* child = target.addMenu(text);
            child->setEnabled((state & (MF_GRAYED | MF_DISABLED)) == 0);
            BuildQtMenu(*sub, *child, chosen);
            continue;
        }
        QAction* action = target.addAction(text);
        const UINT id = static_cast<UINT>(menu.GetMenuItemID(i));
        action->setIcon(Detail::CommandIcon(id));
        action->setEnabled((state & (MF_GRAYED | MF_DISABLED)) == 0);
        // An item without a mark is not checkable, so Qt shows no empty box for it. The marks in
        // the tree do not change when the user clicks.
        action->setCheckable((state & (MF_CHECKED | MF_RADIOCHECK)) != 0);
        action->setChecked((state & MF_CHECKED) != 0);
        if ((state & MF_DEFAULT) != 0) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
        // Only notes the command; TrackPopupMenu acts on it once the menu is closed. The id is
        // copied because the local variable ends with this pass.
        QObject::connect(action, &QAction::triggered, [&chosen, id] { chosen = id; });
    }
}

} // namespace

// Constructor and destructor stand here because CItem is complete only in this file.
CMenu::CMenu() = default;
CMenu::~CMenu() = default;

// Pointers obtained earlier from GetSubMenu become invalid, as the old items are destroyed first.
bool CMenu::LoadMenu(const CMenuTemplate& menuTemplate) {
    DestroyMenu();
    FillFromTemplate(*this, menuTemplate.Items, menuTemplate.ItemCount);
    return true;
}

// An unknown number leaves the present items in place, because the template is looked up before
// anything is cleared.
bool CMenu::LoadMenu(int number) {
    const CMenuTemplate* menuTemplate = FindMenuTemplate(number);
    return menuTemplate != nullptr && LoadMenu(*menuTemplate);
}

void CMenu::DestroyMenu() { m_items.clear(); }

int CMenu::GetMenuItemCount() const { return static_cast<int>(m_items.size()); }

// Gives -1 for a position out of range and for a sub-menu, and 0 for a separator whatever id it
// was added with.
int CMenu::GetMenuItemID(int position) const {
    if (position < 0 || position >= GetMenuItemCount()) {
        return -1;
    }
    const CItem& item = *m_items[static_cast<size_t>(position)];
    if (item.SubMenu) {
        return -1;
    }
    return (item.Flags & MF_SEPARATOR) != 0 ? 0 : static_cast<int>(item.Id);
}

// The menu keeps ownership; the pointer is valid until the item is deleted or the menu is loaded
// again.
CMenu* CMenu::GetSubMenu(int position) const {
    if (position < 0 || position >= GetMenuItemCount()) {
        return nullptr;
    }
    return m_items[static_cast<size_t>(position)]->SubMenu.get();
}

// By position only this menu is searched, by command the whole tree. Holder and position are
// written only when an item is found.
CMenu::CItem* CMenu::FindItem(UINT item, UINT flags, CMenu** holder, int* position) const {
    if ((flags & MF_BYPOSITION) != 0) {
        if (item >= m_items.size()) {
            return nullptr;
        }
        *holder = const_cast<CMenu*>(this);
        *position = static_cast<int>(item);
        return m_items[item].get();
    }
    // By command: this menu's items first at each level, then its sub-menus, in order.
    for (size_t i = 0; i < m_items.size(); ++i) {
        CItem& candidate = *m_items[i];
        // Sub-menus and separators are not found by command, even if their id matches; they can be
        // reached only by position.
        if (!candidate.SubMenu && (candidate.Flags & MF_SEPARATOR) == 0 && candidate.Id == item) {
            *holder = const_cast<CMenu*>(this);
            *position = static_cast<int>(i);
            return &candidate;
        }
        // A sub-menu is searched as soon as the loop reaches it, so its items come before the
        // items that follow it here.
        if (candidate.SubMenu) {
            if (CItem* found = candidate.SubMenu->FindItem(item, flags, holder, position)) {
                return found;
            }
        }
    }
    return nullptr;
}

CMenu::CItem* CMenu::FindItem(UINT item, UINT flags) const {
    CMenu* holder = nullptr;
    int position = 0;
    return FindItem(item, flags, &holder, &position);
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
    const CItem* found = FindItem(item, flags);
    return found != nullptr ? (found->Flags & ~MF_BYPOSITION) : NoSuchItem;
}

std::u16string CMenu::GetMenuString(UINT item, UINT flags) const {
    const CItem* found = FindItem(item, flags);
    return found != nullptr ? found->Text : std::u16string();
}

// The item count as position means the end; the added flag keeps that number from being taken for
// a command id.
bool CMenu::AppendMenu(UINT flags, UINT id, const std::u16string& text) {
    return InsertMenu(static_cast<UINT>(m_items.size()), flags | MF_BYPOSITION, id, text);
}

// By command, the new item goes in front of the item found, in whichever menu of the tree holds
// it; an unknown command inserts nothing and returns false.
bool CMenu::InsertMenu(UINT position, UINT flags, UINT id, const std::u16string& text) {
    size_t index = m_items.size();
    if ((flags & MF_BYPOSITION) != 0) {
        // A position past the end appends, as on the platform.
        index = std::min<size_t>(position, m_items.size());
    } else {
        CMenu* holder = nullptr;
        int found = 0;
        if (FindItem(position, MF_BYCOMMAND, &holder, &found) == nullptr) {
            return false;
        }
        if (holder != this) {
            // The place is now known, so the call is repeated there by position and does not
            // search again.
            return holder->InsertMenu(static_cast<UINT>(found), flags | MF_BYPOSITION, id, text);
        }
        index = static_cast<size_t>(found);
    }
    auto item = std::make_unique<CItem>();
    // The flag tells how the caller addressed the item and is no property of the item itself.
    item->Flags = flags & ~MF_BYPOSITION;
    item->Id = id;
    item->Text = text;
    if ((flags & MF_POPUP) != 0) {
        // The sub-menu starts empty and is filled through GetSubMenu.
        item->SubMenu = std::make_unique<CMenu>();
    }
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    return true;
}

// Erases from the menu that holds the item, which may be a sub-menu of this one. Deleting a
// sub-menu takes all its items along.
bool CMenu::DeleteMenu(UINT item, UINT flags) {
    CMenu* holder = nullptr;
    int position = 0;
    if (FindItem(item, flags, &holder, &position) == nullptr) {
        return false;
    }
    holder->m_items.erase(holder->m_items.begin() + position);
    return true;
}

// Returns the earlier mark, MF_CHECKED or 0, or NoSuchItem.
UINT CMenu::CheckMenuItem(UINT item, UINT flags) {
    CItem* found = FindItem(item, flags);
    return found != nullptr ? ReplaceFlags(found->Flags, flags, MF_CHECKED) : NoSuchItem;
}

// Moves the mark within a range that includes both ends: for 10 to 12 with check 11, item 11 gets
// it and 10 and 12 lose it. Items that lose it keep MF_RADIOCHECK if they had it, so BuildQtMenu
// still makes them checkable. By command, only this menu's own items are changed, not those of
// sub-menus. The result tells whether any item lay in the range.
bool CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT check, UINT flags) {
    bool any = false;
    if ((flags & MF_BYPOSITION) != 0) {
        for (UINT position = first; position <= last && position < m_items.size(); ++position) {
            CItem& item = *m_items[position];
            item.Flags = (item.Flags & ~MF_CHECKED) | (position == check ? (MF_CHECKED | MF_RADIOCHECK) : 0);
            any = true;
        }
        return any;
    }
    for (auto& owned : m_items) {
        CItem& item = *owned;
        if (!item.SubMenu && item.Id >= first && item.Id <= last) {
            item.Flags = (item.Flags & ~MF_CHECKED) | (item.Id == check ? (MF_CHECKED | MF_RADIOCHECK) : 0);
            any = true;
        }
    }
    return any;
}

// Both bits are replaced together, so flags without either of them enable the item.
UINT CMenu::EnableMenuItem(UINT item, UINT flags) {
    CItem* found = FindItem(item, flags);
    return found != nullptr ? ReplaceFlags(found->Flags, flags, (MF_GRAYED | MF_DISABLED)) : NoSuchItem;
}

bool CMenu::SetDefaultItem(UINT item, bool byPosition) {
    CMenu* holder = nullptr;
    int position = 0;
    CItem* found = FindItem(item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &holder, &position);
    if (found == nullptr) {
        return false;
    }
    // A menu has one default item at most, so the old one is cleared in the menu that holds the
    // new one; other menus of the tree keep theirs.
    for (auto& each : holder->m_items) {
        each->Flags &= ~MF_DEFAULT;
    }
    found->Flags |= MF_DEFAULT;
    return true;
}

// Looks at this menu's own items only and returns -1 when none is the default.
int CMenu::GetDefaultItem(bool byPosition) const {
    for (size_t i = 0; i < m_items.size(); ++i) {
        if ((m_items[i]->Flags & MF_DEFAULT) != 0) {
            return byPosition ? static_cast<int>(i) : static_cast<int>(m_items[i]->Id);
        }
    }
    return -1;
}

// Blocks until the popup is closed; x and y are screen coordinates. The application object must
// exist before the first widget, hence the call at the start.
int CMenu::TrackPopupMenu(UINT flags, int x, int y, HWND owner) {
    EnsureApplication();
    QMenu menu(Detail::WidgetOf(owner));
    UINT chosen = 0;
    BuildQtMenu(*this, menu, chosen);
    QPoint point(x, y);
    const QSize size = menu.sizeHint();
    if ((flags & TPM_RIGHTALIGN) != 0) {
        // With x = 500 and a menu 120 wide, right alignment starts at 380 and centring at 440.
        point.rx() -= size.width();
    } else if ((flags & TPM_CENTERALIGN) != 0) {
        point.rx() -= size.width() / 2;
    }
    if ((flags & TPM_BOTTOMALIGN) != 0) {
        point.ry() -= size.height();
    }
    menu.exec(point);
    // The caller gets the command itself, or 0 when the menu was dismissed, and nothing is posted.
    if ((flags & TPM_RETURNCMD) != 0) {
        return static_cast<int>(chosen);
    }
    // The command is posted, so the owner handles it after this function has returned.
    if (chosen != 0 && owner != nullptr) {
        ::PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    }
    return chosen != 0 ? TRUE : FALSE;
}

CAcceleratorTable::CAcceleratorTable(const CAcceleratorTemplate& table)
    : m_entries(table.Entries, table.Entries + table.EntryCount) {}

// Replaces the entries instead of adding to them; an unknown name leaves them unchanged.
bool CAcceleratorTable::Load(const std::u16string& name) {
    const CAcceleratorTemplate* table = FindAcceleratorTemplate(name);
    if (table == nullptr) {
        return false;
    }
    m_entries.assign(table->Entries, table->Entries + table->EntryCount);
    return true;
}

// Shift, Ctrl and Alt must match exactly: Ctrl+Shift+S does not trigger an entry for Ctrl+S. The
// first matching entry wins, and 0 means that none fits.
WORD CAcceleratorTable::FindCommand(WORD virtualKey, BYTE modifiers) const {
    const BYTE wanted = modifiers & (FSHIFT | FCONTROL | FALT);
    for (const ACCEL& entry : m_entries) {
        WORD key = entry.key;
        if ((entry.fVirt & FVIRTKEY) == 0 && key >= u'a' && key <= u'z') {
            // A character entry names the letter's key.
            key = static_cast<WORD>(key - u'a' + u'A');
        }
        if (key == virtualKey && (entry.fVirt & (FSHIFT | FCONTROL | FALT)) == wanted) {
            return entry.cmd;
        }
    }
    return 0;
}

// With several keys for one command, the first entry in the table gives the name.
std::u16string CAcceleratorTable::GetKeyName(WORD command) const {
    for (const ACCEL& entry : m_entries) {
        if (entry.cmd == command) {
            return GetAcceleratorKeyName(entry);
        }
    }
    return {};
}

// The modifiers come in a fixed order whatever the entry: Shift, Ctrl and VK_F1 + 4 give
// "Ctrl+Shift+F5".
std::u16string GetAcceleratorKeyName(const ACCEL& entry) {
    std::u16string name;
    if ((entry.fVirt & FCONTROL) != 0) {
        name += u"Ctrl+";
    }
    if ((entry.fVirt & FSHIFT) != 0) {
        name += u"Shift+";
    }
    if ((entry.fVirt & FALT) != 0) {
        name += u"Alt+";
    }
    const WORD key = entry.key;
    // A character entry holds the character itself, which is shown unchanged.
    if ((entry.fVirt & FVIRTKEY) == 0) {
        name.push_back(static_cast<char16_t>(key));
        return name;
    }
    // The 24 function keys have consecutive codes, so VK_F1 + 11 gives "F12".
    if (key >= VK_F1 && key <= VK_F1 + 23) {
        const std::string digits = std::to_string(key - VK_F1 + 1);
        return name + u"F" + std::u16string(digits.begin(), digits.end());
    }
    // The digits of the number pad: 0x65 gives "Num 5".
    if (key >= 0x60 && key <= 0x69) {
        return name + u"Num " + static_cast<char16_t>(u'0' + (key - 0x60));
    }
    switch (key) {
    case VK_BACK:
        return name + u"Backspace";
    case VK_TAB:
        return name + u"Tab";
    case VK_RETURN:
        return name + u"Enter";
    case VK_ESCAPE:
        return name + u"Esc";
    case VK_SPACE:
        return name + u"Space";
    case VK_PRIOR:
        return name + u"Page Up";
    case VK_NEXT:
        return name + u"Page Down";
    case VK_END:
        return name + u"End";
    case VK_HOME:
        return name + u"Home";
    case VK_LEFT:
        return name + u"Left";
    case VK_UP:
        return name + u"Up";
    case VK_RIGHT:
        return name + u"Right";
    case VK_DOWN:
        return name + u"Down";
    case VK_INSERT:
        return name + u"Insert";
    case VK_DELETE:
        return name + u"Delete";
    case VK_MULTIPLY:
        return name + u"Num *";
    case VK_ADD:
        return name + u"Num +";
    case VK_SUBTRACT:
        return name + u"Num -";
    case VK_DIVIDE:
        return name + u"Num /";
    // Letter and digit keys have the code of their character, so the code of S can be shown
    // directly.
    default:
        name.push_back(static_cast<char16_t>(key));
        return name;
    }
}

} // namespace Tesk
