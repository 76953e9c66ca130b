// Menus made from menu templates, edited by the program and tracked as
// pop-up menus; and accelerator tables.
#pragma once

#include "Tesk/DialogTemplate.h"

#include <memory>
#include <string>
#include <vector>

namespace Tesk {

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

class CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Fills the menu from a template (its top-level entries); false for a
    // template that is not found.
    bool LoadMenu(const CMenuTemplate& menuTemplate);
    bool LoadMenu(int number);
    void DestroyMenu();

    int GetMenuItemCount() const;
    // The command of the item at the position; -1 for a sub-menu, 0 for a separator.
    int GetMenuItemID(int position) const;
    // The sub-menu at the position, owned by this menu, or null.
    CMenu* GetSubMenu(int position) const;
    // MF_ flags of the item, or 0xFFFFFFFF when there is no such item.
    UINT GetMenuState(UINT item, UINT flags) const;
    std::u16string GetMenuString(UINT item, UINT flags) const;

    bool AppendMenu(UINT flags, UINT id, const std::u16string& text);
    bool InsertMenu(UINT position, UINT flags, UINT id, const std::u16string& text);
    // Removes the item; a sub-menu is destroyed with it.
    bool DeleteMenu(UINT item, UINT flags);
    bool RemoveMenu(UINT item, UINT flags) { return DeleteMenu(item, flags); }
    // Previous check state (MF_CHECKED or MF_UNCHECKED), or 0xFFFFFFFF.
    UINT CheckMenuItem(UINT item, UINT flags);
    bool CheckMenuRadioItem(UINT first, UINT last, UINT check, UINT flags);
    UINT EnableMenuItem(UINT item, UINT flags);
    bool SetDefaultItem(UINT item, bool byPosition);
    // The default item's command (or position), or -1.
    int GetDefaultItem(bool byPosition) const;

    // Shows the menu at the screen point. With TPM_RETURNCMD the chosen
    // command (0 for none) is returned; otherwise WM_COMMAND of the choice is
    // posted to the owner and the result is whether something was chosen.
    int TrackPopupMenu(UINT flags, int x, int y, HWND owner);

private:
    struct CItem;
    CItem* FindItem(UINT item, UINT flags, CMenu** holder, int* position) const;
    CItem* FindItem(UINT item, UINT flags) const;
    std::vector<std::unique_ptr<CItem>> m_items;
};

// An accelerator table: entries in order, the first matching entry acts.
class CAcceleratorTable {
public:
    CAcceleratorTable() = default;
    explicit CAcceleratorTable(const CAcceleratorTemplate& table);
    // The table of that name among the template sets; false when there is none.
    bool Load(const std::u16string& name);
    void Add(const ACCEL& entry) { m_entries.push_back(entry); }
    const std::vector<ACCEL>& GetEntries() const { return m_entries; }
    bool IsEmpty() const { return m_entries.empty(); }

    // The command of the first entry for the key with the modifier flags
    // (FSHIFT, FCONTROL, FALT), or 0.
    WORD FindCommand(WORD virtualKey, BYTE modifiers) const;
    // The display name of the first key that runs the command ("Shift+F1"),
    // empty when no entry does.
    std::u16string GetKeyName(WORD command) const;

private:
    std::vector<ACCEL> m_entries;
};

// The display name of a key with its modifiers ("Ctrl+Num +", "F1").
std::u16string GetAcceleratorKeyName(const ACCEL& entry);

} // namespace Tesk
