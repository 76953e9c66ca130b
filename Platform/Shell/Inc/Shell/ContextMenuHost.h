// The shell's side of the context menu of files: loads every approved
// context-menu extension registered for all files, hands it the selected
// files as a file drop, asks for its menu, and runs a chosen command.
//
// Extensions are the classes named under HKEY_CLASSES_ROOT
// "*\shellex\ContextMenuHandlers\<name>" (the default value, else the key
// name, is the class id in braces) that are also listed in the approved
// shell extensions (a value named by the class id under HKEY_LOCAL_MACHINE
// "Software\Microsoft\Windows\CurrentVersion\Shell Extensions\Approved");
// they are created in process from their registered module. The caller has
// initialised COM on its thread.
#pragma once

#include <string>
#include <vector>

#include "Shell/ShellExtension.h"

namespace Shell {

// One entry of the menu as shown: a command (with its command number), a
// sub-menu (with its entries) or a separator.
struct CHostMenuItem {
    bool Separator = false;
    UINT Command = 0; // commands only; numbered from 1 across all extensions
    std::u16string Title;
    std::u16string HelpText;
    std::vector<CHostMenuItem> Children;
};

class CContextMenuHost {
public:
    CContextMenuHost() = default;
    ~CContextMenuHost();
    CContextMenuHost(const CContextMenuHost&) = delete;
    CContextMenuHost& operator=(const CContextMenuHost&) = delete;

    // Builds the menu for the files (full paths, in the order given). An
    // extension that refuses the selection or fails adds nothing; a selection
    // that holds a folder gets no entries of the extensions for all files.
    // S_OK.
    HRESULT Open(const std::vector<std::u16string>& paths);
    // The top-level entries of the menu after Open.
    const std::vector<CHostMenuItem>& GetItems() const { return items; }

    // Runs the command of the number; E_INVALIDARG for a number no command
    // has, else the extension's answer (its error information stays with the thread).
    HRESULT Invoke(UINT command);

    // The command whose title (blanks around it ignored, case ignored) or
    // path of titles ("Sub-menu/Item") is the text, or whose number it is;
    // 0 when none or more than one match.
    UINT FindCommand(const std::u16string& text) const;

private:
    struct CExtension {
        IContextMenu* Menu = nullptr;
        UINT First = 0;
        UINT Count = 0;
    };
    void Close();
    void ReadMenu(HMENU menu, std::vector<CHostMenuItem>& into);

    std::vector<CExtension> extensions;
    std::vector<CHostMenuItem> items;
    HMENU menu = nullptr;
};

// The class ids of the approved extensions registered for all files, in
// the order of their names.
std::vector<CLSID> FindContextMenuExtensions();

} // namespace Shell
