// Pop-up menus held by handle: a handle is the address of a menu this module
// made and has not destroyed yet.
#include "Shell/ShellMenu.h"

#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "Win/Errors.h"

namespace {

// Keeps pop-up menus in one process-wide set of pointers and hands those pointers out as handles.
// A handle that is not in the set is refused without being dereferenced. Both insert calls turn
// their arguments into one entry and pass it to Insert, which checks the handles and places it.
// The set and the menus in it share a single lock: Find and Destroy expect the caller to hold it.
constexpr DWORD errorInvalidMenuHandle = 1401;

struct CMenu {
    std::vector<Shell::CMenuEntry> entries;
};

std::mutex menusLock;
// Built on first use; it has no locking of its own, so menusLock must be held around each use.
std::set<CMenu*>& Menus() {
    static std::set<CMenu*> menus;
    return menus;
}

// The menu of a handle; null (with the last error) for one that is none.
CMenu* Find(HMENU handle) {
    auto* menu = static_cast<CMenu*>(handle);
    if (Menus().count(menu) == 0) {
        SetLastError(errorInvalidMenuHandle);
        return nullptr;
    }
    return menu;
}

// Frees the menu and, depth first, its submenus. Each submenu leaves the set before the recursion,
// so one that is listed twice is not found the second time and is deleted once. The caller has
// already taken the menu itself out of the set.
void Destroy(CMenu* menu) {
    for (const Shell::CMenuEntry& entry : menu->entries) {
        if (entry.SubMenu != nullptr && Menus().erase(static_cast<CMenu*>(entry.SubMenu)) != 0) {
            Destroy(static_cast<CMenu*>(entry.SubMenu));
        }
    }
    delete menu;
}

BOOL Insert(HMENU handle, UINT position, Shell::CMenuEntry entry) {
    std::lock_guard<std::mutex> guard(menusLock);
    CMenu* menu = Find(handle);
    if (menu == nullptr || (entry.SubMenu != nullptr && (Find(entry.SubMenu) == nullptr || entry.SubMenu == handle))) {
        return FALSE;
    }
    // A position past the end appends: with 3 entries, position 7 becomes 3.
    const size_t at = std::min<size_t>(position, menu->entries.size());
    menu->entries.insert(menu->entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    return TRUE;
}

} // namespace

HMENU CreatePopupMenu() {
    std::lock_guard<std::mutex> guard(menusLock);
    auto* menu = new CMenu;
    Menus().insert(menu);
    return menu;
}

BOOL DestroyMenu(HMENU handle) {
    std::lock_guard<std::mutex> guard(menusLock);
    CMenu* menu = Find(handle);
    if (menu == nullptr) {
        return FALSE;
    }
    // Taken out first, so an entry further down that points back to this menu finds nothing to
    // erase and does not delete it again.
    Menus().erase(menu);
    Destroy(menu);
    return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
    if ((flags & MF_BYPOSITION) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Shell::CMenuEntry entry;
    if ((flags & MF_SEPARATOR) != 0) {
        entry.Type = MFT_SEPARATOR;
    } else {
        if ((flags & MF_POPUP) != 0) {
            entry.SubMenu = reinterpret_cast<HMENU>(idOrPopup);
        } else {
            entry.Id = static_cast<UINT>(idOrPopup);
        }
        if ((flags & MF_OWNERDRAW) != 0) {
            entry.Type = MFT_OWNERDRAW;
            // The pointer is kept as the caller's own data here and is not read as text.
            entry.ItemData = reinterpret_cast<ULONG_PTR>(text);
        } else if (text != nullptr) {
            entry.Title = text;
        }
    }
    return Insert(menu, position, std::move(entry));
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
    if (!byPosition || info == nullptr || info->cbSize < sizeof(MENUITEMINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Shell::CMenuEntry entry;
    if ((info->fMask & (MIIM_FTYPE | MIIM_TYPE)) != 0) {
        entry.Type = info->fType & (MFT_OWNERDRAW | MFT_SEPARATOR);
    }
    if ((info->fMask & MIIM_ID) != 0) {
        entry.Id = info->wID;
    }
    if ((info->fMask & MIIM_SUBMENU) != 0) {
        entry.SubMenu = info->hSubMenu;
    }
    if ((info->fMask & MIIM_DATA) != 0) {
        entry.ItemData = info->dwItemData;
    }
    // Text is taken only when the type is neither owner-drawn nor a separator; otherwise
    // dwTypeData is ignored.
    if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) != 0 && entry.Type == MFT_STRING && info->dwTypeData != nullptr) {
        entry.Title = info->dwTypeData;
    }
    return Insert(menu, item, std::move(entry));
}

int GetMenuItemCount(HMENU handle) {
    std::lock_guard<std::mutex> guard(menusLock);
    CMenu* menu = Find(handle);
    return menu == nullptr ? -1 : static_cast<int>(menu->entries.size());
}

// Copies the entry out under the lock, so the caller's copy does not depend on the menu
// afterwards. On failure the caller's entry is left untouched.
bool Shell::GetMenuEntry(HMENU handle, int position, CMenuEntry& entry) {
    std::lock_guard<std::mutex> guard(menusLock);
    CMenu* menu = Find(handle);
    if (menu == nullptr || position < 0 || position >= static_cast<int>(menu->entries.size())) {
        return false;
    }
    entry = menu->entries[static_cast<size_t>(position)];
    return true;
}
