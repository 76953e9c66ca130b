// The menus a context-menu extension fills for the shell: pop-up menus of
// entries (commands, separators and sub-menus) held by handle. The shell
// creates the menu, the extension inserts its entries, the shell reads them
// back to show them and destroys the menu with its sub-menus.
#pragma once

#include <string>

#include "Win/Types.h"

using HMENU = void*;
using UINT_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;

// Entry kinds and positions of InsertMenuW.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_BYPOSITION = 0x0400;

// Fields of MENUITEMINFOW.
constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_FTYPE = 0x0100;
constexpr UINT MFT_STRING = 0x0000;
constexpr UINT MFT_OWNERDRAW = 0x0100;
constexpr UINT MFT_SEPARATOR = 0x0800;

struct MENUITEMINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    void* hbmpChecked;
    void* hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
    void* hbmpItem;
};

// A new empty pop-up menu; never null.
HMENU CreatePopupMenu();
// Destroys the menu and its sub-menus; FALSE for a handle that is no menu.
BOOL DestroyMenu(HMENU menu);
// Inserts an entry before the position (MF_BYPOSITION; a position past the
// end appends). MF_POPUP: idOrPopup is the sub-menu, which the menu then
// owns. MF_OWNERDRAW: text is the item data instead of a title.
// Only by position; FALSE with ERROR_INVALID_PARAMETER otherwise, or for an
// unknown menu or sub-menu (the last error ERROR_INVALID_MENU_HANDLE).
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
// The same with the fields of the record that its mask names.
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
// The number of entries, -1 for an unknown menu.
int GetMenuItemCount(HMENU menu);

namespace Shell {

// One entry as the shell shows it.
struct CMenuEntry {
    UINT Type = MFT_STRING; // MFT_STRING, MFT_OWNERDRAW or MFT_SEPARATOR
    UINT Id = 0;            // the command number (a sub-menu entry has one too)
    HMENU SubMenu = nullptr;
    ULONG_PTR ItemData = 0;
    std::u16string Title; // empty for owner-drawn entries and separators
};

// The entry at the position; false for an unknown menu or position.
bool GetMenuEntry(HMENU menu, int position, CMenuEntry& entry);

} // namespace Shell
