// What the context-menu tests share: a fresh registry with the extension
// registered for the shell, the simulated office programs, and the menu of
// a host drawn as one line of text.
#pragma once

#include <string>
#include <vector>

#include "ComTestFolders.h"
#include "Shell/ContextMenuHost.h"

namespace ContextMenuTest {

// The extension's module in the program folder.
std::string ModulePath();

// A fresh registry and COM for the test, with the extension registered
// (its class and its shell handler) from the program folder.
class CRegisteredExtension {
public:
    CRegisteredExtension();
    ~CRegisteredExtension();
    CRegisteredExtension(const CRegisteredExtension&) = delete;
    CRegisteredExtension& operator=(const CRegisteredExtension&) = delete;

    // Calls an export of the module by name (DllRegisterServer, ...).
    HRESULT CallExport(const char* name);
    HRESULT CallRegisterShell(BOOL registering);
    const std::string& Root() const { return folders.Root(); }

private:
    CComTestFolders folders;
    HMODULE module = nullptr;
};

// Registers the word processor's and the spreadsheet program's automation
// servers (a local server whose program file exists) and their documents'
// print commands, as an installed office suite leaves them.
void RegisterOfficePrograms(const std::string& serverFile);
// Stores the user's Bates profile names as the main program does.
void StoreBatesNames(const std::u16string& list);

// The menu as "-" for a separator, a title, and a sub-menu's entries in
// brackets, joined by "|"; titles keep their blanks.
std::string Render(const std::vector<Shell::CHostMenuItem>& items);

// The menu the host builds for the paths, rendered.
std::string MenuFor(const std::vector<std::u16string>& paths);

} // namespace ContextMenuTest
