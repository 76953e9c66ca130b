// The menu model of a context-menu extension (see ShellContextMenu.h).
#include "ShellContextMenu.h"

#include "OxObj/Exception.h"
#include "SharedToolset/FileLog.h"
#include "Win/Errors.h"

using OxObj::CUnicodeString;

namespace {

// A failed menu call: a memory exception when the system lacks memory, else
// the last error.
void CheckMenuCall(BOOL done) {
    if (done) {
        return;
    }
    // The error is fetched before anything else is called, as another system call could replace
    // it.
    const DWORD error = GetLastError();
    if (error == ERROR_NOT_ENOUGH_MEMORY) {
        OxObj::ThrowMemoryException();
    }
    OxObj::GenerateCheckLastError(error);
}

} // namespace

void WriteComponentLog(const CUnicodeString& text) { GetTraceLog() << text; }

CShellContextMenu::~CShellContextMenu() = default;

// A binary search, which works only because AddItem keeps the items in ascending order of id. With
// the ids 1, 1000 and 1003, a search for 1003 looks at index 1, then at index 2. A missing id
// gives -1.
int CShellContextMenu::FindIndex(int id) const {
    int low = 0;
    int high = items.Size() - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (items[middle].Id == id) {
            return middle;
        }
        if (items[middle].Id < id) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return -1;
}

// The pointer leads into the item array, so do not keep it across AddItem or Clear.
const CShellMenuItem* CShellContextMenu::FindItem(int id) const {
    const int index = FindIndex(id);
    return index < 0 ? nullptr : &items[index];
}

// A parent without an entry gives an empty list, which BuildLevel takes as the sign of a plain
// command.
OxObj::CArray<int> CShellContextMenu::GetChildren(int parent) const {
    OxObj::CArray<int> list;
    children.Lookup(parent, list);
    return list;
}

void CShellContextMenu::AddSeparator(int parent) {
    if (parent != 0 && FindIndex(parent) < 0) {
        OX_INTERNAL_ERROR();
        return;
    }
    const int index = children.FindIndex(parent);
    if (index < 0) {
        OxObj::CArray<int> list;
        // An id of 0 in a child list stands for a separator.
        list.Add(0);
        children.Add(parent, list);
    } else {
        children.ValueAt(index).Add(0);
    }
}

void CShellContextMenu::AddItem(const CShellMenuItem& item, int parent) {
    // An id of 0 would read as a separator and a second use of an id would make the search
    // ambiguous. The parent must be added before its children.
    if (item.Id == 0 || FindIndex(item.Id) >= 0 || (parent != 0 && FindIndex(parent) < 0)) {
        OX_INTERNAL_ERROR();
        return;
    }
    // Items are sorted by id while the child lists keep the order of adding. A profile with id 1
    // goes to the front of the items, yet is shown below its parent ID_BATES.
    int at = 0;
    while (at < items.Size() && items[at].Id < item.Id) {
        at++;
    }
    items.InsertAt(at, item);
    const int index = children.FindIndex(parent);
    if (index < 0) {
        OxObj::CArray<int> list;
        list.Add(item.Id);
        children.Add(parent, list);
    } else {
        children.ValueAt(index).Add(item.Id);
    }
}

void CShellContextMenu::Clear() {
    items.Empty();
    children.RemoveAll();
    // The command numbers go too, as MapCommand refuses a number that is already mapped.
    commands.RemoveAll();
    firstCommand = 0;
}

int CShellContextMenu::FindCommand(UINT command) const {
    int id = 0;
    return commands.Lookup(command, id) ? id : 0;
}

void CShellContextMenu::MapCommand(UINT command, int id) {
    if (commands.Has(command)) {
        OX_INTERNAL_ERROR();
        return;
    }
    commands.Add(command, id);
    if (firstCommand == 0) {
        firstCommand = command;
    }
}

void CShellContextMenu::InsertCommand(const CShellMenuItem& item, HMENU menu, UINT position, UINT command) {
    WriteComponentLog(CUnicodeString::Format(u"Create Normal Item : %d ->%u", item.Id, command));
    // The entries are text entries: this platform's shell draws no pictures
    // into a menu, so the model holds no picture list to draw them from.
    CheckMenuCall(InsertMenuW(menu, position, MF_BYPOSITION | MF_STRING, command, item.Title.Ptr()));
    // Mapped only after the insertion succeeded, so a failed entry leaves no number behind.
    MapCommand(command, item.Id);
}

void CShellContextMenu::InsertSubMenu(const CShellMenuItem& item, HMENU menu, UINT position, HMENU popup,
                                      UINT command) {
    WriteComponentLog(CUnicodeString::Format(u"Create SubMenu Item  : %d ->%u", item.Id, command));
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_STRING;
    info.fType = MFT_STRING;
    info.wID = command;
    info.hSubMenu = popup;
    info.dwItemData = static_cast<ULONG_PTR>(item.Id);
    // The structure wants a writable text pointer, so the buffer of a copy is lent to it and not
    // the model's own title.
    CUnicodeString title = item.Title;
    info.dwTypeData = title.GetBuffer();
    const BOOL done = InsertMenuItemW(menu, position, TRUE, &info);
    title.ReleaseBuffer();
    CheckMenuCall(done);
    MapCommand(command, item.Id);
}

// Fills one level and calls itself for sub-menus. All levels share the counter next, and a
// sub-menu takes its number after its children: from 100 on, a root with three commands gives them
// 100 to 102 and itself 103.
bool CShellContextMenu::BuildLevel(int parent, HMENU menu, UINT position, UINT& next, UINT last) {
    const OxObj::CArray<int> list = GetChildren(parent);
    for (int i = 0; i < list.Size(); i++, position++) {
        // Tested before each entry, separators included, although those use no number. If the root
        // took the last one, the separator after it ends the build.
        if (next > last) {
            WriteComponentLog(u"Max Command Occured");
            return false;
        }
        const int id = list[i];
        if (id == 0) {
            CheckMenuCall(InsertMenuW(menu, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
            continue;
        }
        const CShellMenuItem* item = FindItem(id);
        if (item == nullptr) {
            OX_INTERNAL_ERROR();
            return false;
        }
        if (GetChildren(id).IsEmpty()) {
            InsertCommand(*item, menu, position, next);
            next++;
            continue;
        }
        HMENU popup = CreatePopupMenu();
        CheckMenuCall(popup != nullptr);
        const bool complete = BuildLevel(id, popup, 0, next, last);
        // The children may have used up the numbers: with 102 as the last one in the example
        // above, the three commands fit but the root does not.
        if (!complete || next > last) {
            // A sub-menu whose entry found no number is never shown.
            DestroyMenu(popup);
            if (complete) {
                WriteComponentLog(u"Max Command Occured");
            }
            return false;
        }
        InsertSubMenu(*item, menu, position, popup, next);
        next++;
    }
    return true;
}

// Returns the first number not used, so the result minus first is how many were given out. An
// empty model returns first itself.
UINT CShellContextMenu::Build(HMENU menu, UINT position, UINT first, UINT last) {
    UINT next = first;
    if (GetChildren(0).IsEmpty()) {
        if (first > last) {
            WriteComponentLog(u"Max Command Occured");
        }
        return next;
    }
    // When BuildLevel returns false for lack of numbers it has logged that already, so only a
    // finished build that used the last number is logged here.
    if (BuildLevel(0, menu, position, next, last) && next > last) {
        WriteComponentLog(u"Max Command Occured");
    }
    return next;
}
