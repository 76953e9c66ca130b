/*
 * Sets up the surroundings the context-menu tests run in and turns the resulting menu into text
 * they can compare. A CRegisteredExtension comes first: it redirects the user folders, starts COM,
 * loads the module and registers it. Only then do the helpers that write office programs or
 * profile names into the registry make sense, since they fill the registry that the extension
 * reads. MenuFor comes last, because the host builds the menu from what is registered at that
 * moment.
 */
#include "ContextMenuTestSupport.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "Com/Com.h"
#include "Win/ModuleFiles.h"
#include "Win/Registry.h"
#include "Win/CodePages.h"

namespace ContextMenuTest {

std::string ModulePath() {
    std::string path = CALVEX_BIN_DIR;
    path.append("/").append(Win::ModuleFileName("PDFCVContextMenu"));
    return path;
}

// The order matters: the environment has to point into the test's folders before the registration
// writes there, and the exports can be called only once the module is loaded. Failures are
// reported with EXPECT, because ASSERT returns from the function and cannot be used in a
// constructor.
CRegisteredExtension::CRegisteredExtension() {
    // The registration writes the file managers' menus of the user: into the test's folders.
    setenv("XDG_DATA_HOME", (folders.Root() + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folders.Root() + "/config").c_str(), 1);
    CoInitialize(nullptr);
    module = Win::LoadLibraryPath(ModulePath());
    EXPECT_NE(module, nullptr) << Win::LastLoadErrorText();
    EXPECT_EQ(CallExport("DllRegisterServer"), S_OK);
    EXPECT_EQ(CallRegisterShell(TRUE), S_OK);
}

// Unused libraries are let go while COM is still running. Objects of the extension must have been
// released by then.
CRegisteredExtension::~CRegisteredExtension() {
    CoFreeUnusedLibraries();
    CoUninitialize();
}

// An export that is not found gives E_FAIL, so a test sees a failed result instead of a call
// through null.
HRESULT CRegisteredExtension::CallExport(const char* name) {
    auto entry = reinterpret_cast<HRESULT (*)()>(Win::GetProcAddress(module, name));
    return entry == nullptr ? E_FAIL : entry();
}

HRESULT CRegisteredExtension::CallRegisterShell(BOOL registering) {
    auto entry = reinterpret_cast<HRESULT (*)(BOOL)>(Win::GetProcAddress(module, "RegisterShell"));
    return entry == nullptr ? E_FAIL : entry(registering);
}

void RegisterOfficePrograms(const std::string& serverFile) {
    struct CProgram {
        const char16_t* ProgId;
        const char16_t* Clsid;
        const char16_t* Extension;
        const char16_t* DocumentClass;
    };
    const CProgram programs[] = {
            {u"Word.Application", u"{11111111-2222-3333-4444-000000000001}", u".doc", u"Word.Document.8"},
            {u"Excel.Application", u"{11111111-2222-3333-4444-000000000002}", u".xls", u"Excel.Sheet.8"},
    };
    // The program path is quoted because it may contain blanks; without the quotes the command
    // line would not show where the path ends.
    const std::u16string command = u"\"" + Win::Utf8ToUtf16(serverFile) + u"\" /automation";
    for (const CProgram& program : programs) {
        // The entries form a chain: Word.Application names Word.Application.16 as its current
        // version, that one names the class id, and the class id names the server's command line.
        const std::u16string current = std::u16string(program.ProgId) + u".16";
        Win::RegSetString(HKEY_CLASSES_ROOT, std::u16string(program.ProgId) + u"\\CurVer", u"", current);
        Win::RegSetString(HKEY_CLASSES_ROOT, current + u"\\CLSID", u"", program.Clsid);
        Win::RegSetString(HKEY_CLASSES_ROOT, std::u16string(u"CLSID\\") + program.Clsid + u"\\LocalServer32", u"",
                          command);
        // Both the old and the new extension lead to the same document class: .doc and .docx to
        // Word.Document.8.
        for (const std::u16string& extension :
             {std::u16string(program.Extension), program.Extension + std::u16string(u"x")}) {
            Win::RegSetString(HKEY_CLASSES_ROOT, extension, u"", program.DocumentClass);
        }
        Win::RegSetString(HKEY_CLASSES_ROOT, std::u16string(program.DocumentClass) + u"\\shell\\printto\\command", u"",
                          command + u" /print \"%1\"");
    }
}

void StoreBatesNames(const std::u16string& list) {
    Win::RegSetString(HKEY_CURRENT_USER, u"Software\\Zentu\\PDFCalvex\\3.00", u"BatesNames", list);
}

// Calls itself for the children, so nesting shows as nested brackets. A separator, a title A with
// child B and a title C give "-|A[B]|C".
std::string Render(const std::vector<Shell::CHostMenuItem>& items) {
    std::string text;
    for (const Shell::CHostMenuItem& item : items) {
        if (!text.empty()) {
            text += "|";
        }
        if (item.Separator) {
            text += "-";
            continue;
        }
        text += Win::Utf16ToUtf8(item.Title);
        if (!item.Children.empty()) {
            text += "[" + Render(item.Children) + "]";
        }
    }
    return text;
}

std::string MenuFor(const std::vector<std::u16string>& paths) {
    Shell::CContextMenuHost host;
    EXPECT_EQ(host.Open(paths), S_OK);
    return Render(host.GetItems());
}

} // namespace ContextMenuTest
