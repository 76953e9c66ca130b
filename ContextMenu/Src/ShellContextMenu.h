// The menu model of a context-menu extension: items and separators in a
// tree that a derived class fills, placed into the shell's menu with command
// numbers (commands in the order met, a sub-menu entry after its children),
// and the map back from command numbers to item ids.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/Map.h"
#include "OxObj/UnicodeString.h"
#include "Shell/ShellExtension.h"

struct CShellMenuItem {
    int Id = 0;
    OxObj::CUnicodeString Title;
    OxObj::CUnicodeString Description;
    OxObj::CUnicodeString Verb;
    int Picture = -1;
};

class CShellContextMenu {
public:
    CShellContextMenu() = default;
    ~CShellContextMenu();
    CShellContextMenu(const CShellContextMenu&) = delete;
    CShellContextMenu& operator=(const CShellContextMenu&) = delete;

    // Appends a separator below the parent (0 or an existing item).
    void AddSeparator(int parent);
    // Inserts the item below the parent; an id of 0, an id that exists or an
    // unknown parent is an internal error.
    void AddItem(const CShellMenuItem& item, int parent);
    void Clear();

    // Places the model into the shell's menu from the position on, with
    // command numbers from first to last; the number after the last one used.
    UINT Build(HMENU menu, UINT position, UINT first, UINT last);

    // The item behind a command number, or 0.
    int FindCommand(UINT command) const;
    // The first command number placed (0 while none is).
    UINT GetFirstCommand() const { return firstCommand; }
    // The item of the id, or null.
    const CShellMenuItem* FindItem(int id) const;
    // The ids below the parent in order (0 for a separator); empty when none.
    OxObj::CArray<int> GetChildren(int parent) const;

private:
    int FindIndex(int id) const;
    // Places the children of parent into menu; false when the numbers ran out.
    bool BuildLevel(int parent, HMENU menu, UINT position, UINT& next, UINT last);
    void InsertCommand(const CShellMenuItem& item, HMENU menu, UINT position, UINT command);
    void InsertSubMenu(const CShellMenuItem& item, HMENU menu, UINT position, HMENU popup, UINT command);
    void MapCommand(UINT command, int id);

    OxObj::CArray<CShellMenuItem> items; // sorted by id
    OxObj::CMap<int, OxObj::CArray<int>> children{31};
    OxObj::CMap<UINT, int> commands{31};
    UINT firstCommand = 0;
};

// A line of the component log as it stands, without a line end.
void WriteComponentLog(const OxObj::CUnicodeString& text);
