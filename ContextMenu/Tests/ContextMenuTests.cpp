// The context-menu extension through the shell's interfaces, loaded by the
// host from its registration: which menu each selection gets, the menu
// framework's answers to the shell, the class object and the registration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Com/Com.h"
#include "ContextMenuTestSupport.h"
#include "Win/Registry.h"
#include "Win/CodePages.h"

using namespace ContextMenuTest;

namespace {

const std::string pdfRoot = "Zentu PDF Calvex 3.0";
// Expected menus are in the form Render writes. The blank at the start of a title belongs to the
// title, and the separators at both ends are part of the extension's menu.
const std::string fullCreation = "-|Zentu PDF Calvex 3.0[ Create PDF Document| Append to Existing PDF Document| Create "
                                 "PDF Document and E-mail It|-| Combine Files into One PDF Document]|-";
const std::string mergeOnly = "-|Zentu PDF Calvex 3.0[ Combine Files into One PDF Document]|-";
const std::string pdfOnlyTransform = "-|Zentu PDF Calvex 3.0[ Convert into Searchable PDF|-| Convert with Custom "
                                     "Settings...]|-";
// MenuFor also expects the host to open with S_OK, so a selection the extension refuses must show
// as a menu without entries, not as a failed host.
const std::string noMenu;

// Which office programs the registry names as installed.
enum TOffice {
    // RegisterOfficePrograms is not called, so the fresh registry has no server entries from it.
    None,
    // The extension's own module serves as the program file, as only a file that exists is needed.
    Installed,
    // The server's program lies in a folder with a blank in its name.
    InstalledInFolderWithBlank,
    // Registered, but the server's program file is gone.
    ServerMissing,
};

// One row of the table: the state of the registry, the selected files and the menu expected for
// them.
struct CSelectionCase {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* Name;
    TOffice Office;
    const char16_t* BatesNames; // null: none stored
    std::vector<std::u16string> Files;
    std::string Menu;
};

// GoogleTest finds this overload by the argument's type and prints the name in reports instead of
// the raw bytes of the row.
void PrintTo(const CSelectionCase& selection, std::ostream* out) { *out << selection.Name; }

class SelectionRuleTest : public ::testing::TestWithParam<CSelectionCase> {};

TEST_P(SelectionRuleTest, TheSelectionGetsItsMenu) {
    const CSelectionCase& selection = GetParam();
    // Has to come before the registry writes below, because it provides the fresh registry they go
    // into. Each row gets its own, so no row sees the entries of another.
    CRegisteredExtension extension;
    if (selection.Office == Installed) {
        RegisterOfficePrograms(ModulePath());
    } else if (selection.Office == InstalledInFolderWithBlank) {
        const std::string folder = extension.Root() + "/Office 16";
        std::filesystem::create_directory(folder);
        // The file only has to exist; its content is a filler. The blank in the folder name checks
        // that the quoted path is read from the command line as a whole.
        std::ofstream(folder + "/winword") << "server";
        RegisterOfficePrograms(folder + "/winword");
    } else if (selection.Office == ServerMissing) {
        // The same path as above, but neither the folder nor the file is created, so the
        // registration points to nothing.
        RegisterOfficePrograms(extension.Root() + "/Office 16/winword");
    }
    // Null leaves the value out of the registry, while an empty list is stored as a value; the
    // table has a row for each.
    if (selection.BatesNames != nullptr) {
        StoreBatesNames(selection.BatesNames);
    }
    EXPECT_EQ(MenuFor(selection.Files), selection.Menu);
}

// A comma separates profile names and a backslash before it makes it part of the name: the stored
// text Court,Audit\,2026,Exhibit gives the three entries Court, "Audit,2026" and Exhibit.
const CSelectionCase selectionCases[] = {
        {"OnePdfWithOfficeAndProfiles",
         Installed,
         u"Court,Audit\\,2026,Exhibit",
         {u"/d/a.pdf"},
         "-|Zentu PDF Calvex 3.0[ Open in Microsoft Word| Open in Microsoft Excel| Convert into Searchable PDF|-| "
         "Apply Bates Stamping[Court|Audit,2026|Exhibit]|-| Convert with Custom Settings...]|-"},
        {"TwoPdfsLoseTheCustomSettings",
         Installed,
         u"Court,Audit\\,2026,Exhibit",
         {u"/d/a.pdf", u"/d/b.pdf"},
         "-|Zentu PDF Calvex 3.0[ Open in Microsoft Word| Open in Microsoft Excel| Convert into Searchable PDF|-| "
         "Apply Bates Stamping[Court|Audit,2026|Exhibit]]|-"},
        {"PdfWithoutOfficeOrProfiles", None, nullptr, {u"/d/a.pdf"}, pdfOnlyTransform},
        {"EmptyProfileListIsNoBatesItem", None, u"", {u"/d/a.pdf"}, pdfOnlyTransform},
        {"ExtensionCaseIsIgnored", None, nullptr, {u"/d/SCAN.PDF"}, pdfOnlyTransform},
        {"TwoPdfsWithoutOffice",
         None,
         nullptr,
         {u"/d/a.pdf", u"/d/b.pdf"},
         "-|Zentu PDF Calvex 3.0[ Convert into Searchable PDF]|-"},
        {"OfficeInAFolderWithABlank",
         InstalledInFolderWithBlank,
         nullptr,
         {u"/d/a.pdf"},
         "-|Zentu PDF Calvex 3.0[ Open in Microsoft Word| Open in Microsoft Excel| Convert into Searchable PDF|-| "
         "Convert with Custom Settings...]|-"},
        {"OfficeServerFileMissing", ServerMissing, nullptr, {u"/d/a.pdf"}, pdfOnlyTransform},
        {"TextFile", None, nullptr, {u"/d/notes.txt"}, fullCreation},
        {"RtfWithoutWordPrintsThroughTheShell", None, nullptr, {u"/d/letter.rtf"}, fullCreation},
        {"HtmlPage", None, nullptr, {u"/d/page.HTML"}, fullCreation},
        {"WordDocumentWithWord", Installed, nullptr, {u"/d/letter.docx"}, fullCreation},
        // Without an outside office suite the program prints them in the office programs it hosts itself.
        {"WordDocumentInTheProgramsOwnWordProcessor", None, nullptr, {u"/d/letter.doc"}, fullCreation},
        {"SpreadsheetInTheProgramsOwnSpreadsheet", None, nullptr, {u"/d/sheet.xls"}, fullCreation},
        {"PdfAndSpreadsheetCombineOnly", Installed, nullptr, {u"/d/a.pdf", u"/d/sheet.xls"}, mergeOnly},
        {"TwoPrintableFilesCombineOnly", None, nullptr, {u"/d/a.txt", u"/d/b.htm"}, mergeOnly},
        {"FileWithoutExtensionAmongPdfs", None, nullptr, {u"/d/a.pdf", u"/d/report", u"/d/b.pdf"}, noMenu},
        {"Folder", None, nullptr, {u"/d/Scans"}, noMenu},
        {"PdfAndArchive", None, nullptr, {u"/d/a.pdf", u"/d/b.zip"}, noMenu},
        {"UnknownKind", None, nullptr, {u"/d/picture.png"}, noMenu},
};

// The last argument names each test after its row, so a failing selection is recognised without
// counting through the table.
INSTANTIATE_TEST_SUITE_P(Selections, SelectionRuleTest, ::testing::ValuesIn(selectionCases),
                         [](const ::testing::TestParamInfo<CSelectionCase>& info) { return info.param.Name; });

TEST(ContextMenuTest, OnlyTheFirstTwentyBatesProfilesAreOffered) {
    CRegisteredExtension extension;
    std::u16string names;
    // Builds P1,P2 and so on up to P25, five more than the menu is to offer.
    for (int i = 1; i <= 25; i++) {
        names += (i > 1 ? u"," : u"") + Win::Utf8ToUtf16("P" + std::to_string(i));
    }
    StoreBatesNames(names);
    Shell::CContextMenuHost host;
    host.Open({u"/d/a.pdf"});
    // The three top entries are a separator, the extension's sub-menu and a separator, so the
    // sub-menu is at index 1.
    ASSERT_EQ(host.GetItems().size(), 3u);
    const std::vector<Shell::CHostMenuItem>& root = host.GetItems()[1].Children;
    const Shell::CHostMenuItem* bates = nullptr;
    for (const Shell::CHostMenuItem& item : root) {
        // The pointer refers into the host's own items, so the host has to outlive its use.
        bates = item.Title == u" Apply Bates Stamping" ? &item : bates;
    }
    ASSERT_NE(bates, nullptr) << Render(host.GetItems());
    ASSERT_EQ(bates->Children.size(), 20u);
    EXPECT_EQ(bates->Children.front().Title, u"P1");
    EXPECT_EQ(bates->Children.back().Title, u"P20");
    EXPECT_EQ(bates->Children.back().HelpText, u"P20");
}

// The extension's own interfaces, as a shell calls them.
class FrameworkTest : public ::testing::Test {
protected:
    // The fixture's extension member is constructed before this runs, so the class can already be
    // found by its program id. The object is created through COM, as a shell would do it, and its
    // second interface is asked from the first.
    void SetUp() override {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(u"PDFCalvex3.PDFCVContextMenu", &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IShellExtInit,
                                   reinterpret_cast<void**>(&init)),
                  S_OK);
        ASSERT_EQ(init->QueryInterface(IID_IContextMenu3, reinterpret_cast<void**>(&menu)), S_OK);
        shellMenu = CreatePopupMenu();
    }
    // Runs before the extension member is destroyed, so both interfaces are released while COM is
    // still up. The null checks cover a SetUp that stopped at a failed assertion.
    void TearDown() override {
        DestroyMenu(shellMenu);
        if (menu != nullptr) {
            menu->Release();
        }
        if (init != nullptr) {
            init->Release();
        }
    }
    HRESULT Initialize(const std::vector<std::u16string>& files) {
        IDataObject* data = Shell::CreateFileDropObject(files);
        const HRESULT hr = init->Initialize(nullptr, data, nullptr);
        // The extension reads the names during Initialize, so the data object can be released
        // right after it.
        data->Release();
        return hr;
    }
    HRESULT InvokeOffset(UINT offset) {
        CMINVOKECOMMANDINFO info{};
        info.cbSize = sizeof(info);
        // Puts the number itself into the pointer field; ProcessInvokeInfo takes any value below
        // 0x10000 as an offset.
        info.lpVerb = MAKEINTRESOURCEA(offset);
        return menu->InvokeCommand(&info);
    }

    CRegisteredExtension extension;
    IShellExtInit* init = nullptr;
    IContextMenu3* menu = nullptr;
    HMENU shellMenu = nullptr;
};

TEST_F(FrameworkTest, TheShellAsksForTheMenuItsWays) {
    EXPECT_EQ(Initialize({u"/d/notes.txt"}), S_OK);
    // Only the default item: nothing is added.
    EXPECT_EQ(menu->QueryContextMenu(shellMenu, 0, 100, 200, CMF_DEFAULTONLY), MakeSuccessCount(0));
    EXPECT_EQ(GetMenuItemCount(shellMenu), 0);
    // Four commands and the sub-menu entry, numbered after its children.
    EXPECT_EQ(menu->QueryContextMenu(shellMenu, 0, 100, 200, CMF_NORMAL), MakeSuccessCount(5));
    // Two separators and the sub-menu. Separators take no command number, which is why three top
    // entries and a count of five belong together.
    ASSERT_EQ(GetMenuItemCount(shellMenu), 3);
    Shell::CMenuEntry root;
    ASSERT_TRUE(Shell::GetMenuEntry(shellMenu, 1, root));
    // The children took 100 to 103, so their parent gets 104.
    EXPECT_EQ(root.Id, 104u);
    Shell::CMenuEntry first;
    ASSERT_TRUE(Shell::GetMenuEntry(root.SubMenu, 0, first));
    EXPECT_EQ(first.Id, 100u);

    // Offset 0 is the first command under the sub-menu; its help text fits
    // a buffer one longer than the text, not one as long.
    const std::u16string help = u"Creates a PDF document from the selected file";
    // The help text has 45 characters, so 46 are needed with the terminating zero.
    std::vector<WCHAR> buffer(help.size() + 1);
    auto* bytes = reinterpret_cast<char*>(buffer.data());
    EXPECT_EQ(menu->GetCommandString(0, GCS_HELPTEXTW, nullptr, bytes, static_cast<UINT>(help.size())), E_INVALIDARG);
    EXPECT_EQ(menu->GetCommandString(0, GCS_HELPTEXTW, nullptr, bytes, static_cast<UINT>(help.size() + 1)), S_OK);
    EXPECT_EQ(std::u16string(buffer.data()), help);
    std::string narrow(help.size() + 1, '\0');
    // The text is plain ASCII, so its UTF-8 form has as many bytes as characters and the same size
    // of 46 is enough.
    EXPECT_EQ(menu->GetCommandString(0, GCS_HELPTEXTA, nullptr, narrow.data(), static_cast<UINT>(narrow.size())), S_OK);
    EXPECT_STREQ(narrow.c_str(), "Creates a PDF document from the selected file");
    // Every verb is empty; offsets without an item are no command.
    EXPECT_EQ(menu->GetCommandString(0, GCS_VERBW, nullptr, bytes, 40), E_NOTIMPL);
    // Offset 4 is command 104, the sub-menu entry itself, which also counts as valid. Offset 9 is
    // 109, which no item has.
    EXPECT_EQ(menu->GetCommandString(4, GCS_VALIDATEW, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(menu->GetCommandString(9, GCS_VALIDATEW, nullptr, nullptr, 0), S_FALSE);
    EXPECT_EQ(menu->GetCommandString(9, GCS_HELPTEXTW, nullptr, bytes, 40), E_INVALIDARG);
}

TEST_F(FrameworkTest, ARangeTooSmallCutsTheMenu) {
    EXPECT_EQ(Initialize({u"/d/notes.txt"}), S_OK);
    // Two numbers for five: the sub-menu never gets its entry.
    EXPECT_EQ(menu->QueryContextMenu(shellMenu, 0, 10, 11, CMF_NORMAL), MakeSuccessCount(2));
    // What remains at the top is the separator placed before the sub-menu.
    EXPECT_EQ(GetMenuItemCount(shellMenu), 1);
    // No number at all: nothing.
    HMENU other = CreatePopupMenu();
    // The last number lies below the first, which makes the range empty: the next number stays 10
    // and the count is 0.
    EXPECT_EQ(menu->QueryContextMenu(other, 0, 10, 9, CMF_NORMAL), MakeSuccessCount(0));
    DestroyMenu(other);
}

TEST_F(FrameworkTest, ARefusedSelectionFailsTheInitialisation) {
    // Three ways to the same answer: a name without an extension is read but refused by Init, an
    // empty name stops the reading, and without a data object there is nothing to read.
    EXPECT_EQ(Initialize({u"/d/report"}), E_INVALIDARG);
    EXPECT_EQ(Initialize({u"/d/a.pdf", u""}), E_INVALIDARG);
    EXPECT_EQ(init->Initialize(nullptr, nullptr, nullptr), E_INVALIDARG);
    // A name longer than the usual path limit is read whole.
    const std::u16string longName = u"/d/" + std::u16string(400, u'n') + u".pdf";
    // The name has 3 + 400 + 4 = 407 characters. Cut at 260 it would lose its ".pdf" and the
    // selection would be refused.
    EXPECT_EQ(Initialize({longName}), S_OK);
}

TEST_F(FrameworkTest, InvokeRefusesVerbsAndShortRecords) {
    ASSERT_EQ(Initialize({u"/d/a.pdf"}), S_OK);
    ASSERT_TRUE(SUCCEEDED(menu->QueryContextMenu(shellMenu, 0, 1, 100, CMF_NORMAL)));
    CMINVOKECOMMANDINFO info{};
    info.cbSize = sizeof(info);
    // The address of a string lies above 0xFFFF, so the record is taken as naming a verb.
    info.lpVerb = "open";
    EXPECT_EQ(menu->InvokeCommand(&info), E_FAIL);
    // Smaller than the plain record, so the call is refused by its size before the valid offset 0
    // is looked at.
    info.cbSize = 20;
    info.lpVerb = MAKEINTRESOURCEA(0);
    EXPECT_EQ(menu->InvokeCommand(&info), E_INVALIDARG);
    // An offset with no command behind it.
    EXPECT_EQ(InvokeOffset(50), E_FAIL);
    // Starts at a value other than 0 to show that the handler writes the result.
    LRESULT result = 5;
    EXPECT_EQ(menu->HandleMenuMsg2(WM_INITMENUPOPUP, 0, 0, &result), S_OK);
    EXPECT_EQ(result, 0);
}

TEST_F(FrameworkTest, AnUnreachableMainProgramIsAFailureTheUserSees) {
    // The main program is not registered in this registry.
    ASSERT_EQ(Initialize({u"/d/a.pdf"}), S_OK);
    ASSERT_TRUE(SUCCEEDED(menu->QueryContextMenu(shellMenu, 0, 1, 100, CMF_NORMAL)));
    // Offset 0 is a real command, so the failure comes from carrying it out and not from the
    // lookup.
    EXPECT_EQ(InvokeOffset(0), E_FAIL);
    IErrorInfo* info = nullptr;
    // InvokeCommand clears the thread's error object when it starts, so the one found here was set
    // by this very call. GetErrorInfo hands over its reference, which is released at the end.
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    ASSERT_NE(info, nullptr);
    BSTR description = nullptr;
    EXPECT_EQ(info->GetDescription(&description), S_OK);
    EXPECT_FALSE(std::u16string(description == nullptr ? u"" : description).empty());
    SysFreeString(description);
    info->Release();
}

TEST(ContextMenuModuleTest, ClassObjectLocksAndAggregation) {
    CRegisteredExtension extension;
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"PDFCalvex3.PDFCVContextMenu.1", &clsid), S_OK);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    // The factory is held at this point, yet the module may unload: a reference to the factory
    // alone does not keep it loaded, while a server lock does.
    EXPECT_EQ(extension.CallExport("DllCanUnloadNow"), S_OK);
    factory->LockServer(TRUE);
    EXPECT_EQ(extension.CallExport("DllCanUnloadNow"), S_FALSE);
    factory->LockServer(FALSE);
    EXPECT_EQ(extension.CallExport("DllCanUnloadNow"), S_OK);

    IUnknown* outer = reinterpret_cast<IUnknown*>(factory); // any object stands for the outer one
    void* object = nullptr;
    // COM allows an aggregated object to be created only through IUnknown, because the outer
    // object must receive the inner identity; any other interface is refused and the pointer stays
    // null.
    EXPECT_EQ(factory->CreateInstance(outer, IID_IContextMenu, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);

    IUnknown* inner = nullptr;
    ASSERT_EQ(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
    // No server lock is held any more, so it is the living object that keeps the module loaded.
    EXPECT_EQ(extension.CallExport("DllCanUnloadNow"), S_FALSE);
    IContextMenu* contextMenu = nullptr;
    // The query goes to the inner identity, but the reference it takes is counted on the outer
    // object, here the factory.
    ASSERT_EQ(inner->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(&contextMenu)), S_OK);
    // The interface's references are the outer object's: its release leaves
    // the inner object alive until the outer one lets it go.
    contextMenu->Release();
    EXPECT_EQ(extension.CallExport("DllCanUnloadNow"), S_FALSE);
    // The inner identity has its own count. Its last reference goes here, which deletes the object
    // and lets the module unload.
    inner->Release();
    EXPECT_EQ(extension.CallExport("DllCanUnloadNow"), S_OK);
    factory->Release();
}

TEST(ContextMenuModuleTest, RegisterShellWritesAndRemovesTheHandler) {
    CRegisteredExtension extension;
    const std::u16string clsid = u"{2DC8E5F2-C89C-4730-82C9-19120DEE5B0A}";
    const std::u16string approved = u"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
    std::u16string value;
    // The approval is a value named by the class id below one common key, whereas the handler has
    // a key of its own whose default value is the class id.
    EXPECT_TRUE(Win::RegGetString(HKEY_LOCAL_MACHINE, approved, clsid, value));
    EXPECT_EQ(value, u"PDFCalvex3ContextMenu");
    EXPECT_TRUE(Win::RegGetString(HKEY_CLASSES_ROOT, u"*\\shellex\\ContextMenuHandlers\\PDFCalvex3ContextMenu", u"",
                                  value));
    EXPECT_EQ(value, clsid);
    EXPECT_EQ(Shell::FindContextMenuExtensions().size(), 1u);

    // The same export with FALSE removes both entries, and the shell's search then finds no
    // handler.
    EXPECT_EQ(extension.CallRegisterShell(FALSE), S_OK);
    EXPECT_FALSE(Win::RegGetString(HKEY_LOCAL_MACHINE, approved, clsid, value));
    EXPECT_FALSE(Win::RegGetString(HKEY_CLASSES_ROOT, u"*\\shellex\\ContextMenuHandlers\\PDFCalvex3ContextMenu", u"",
                                   value));
    EXPECT_TRUE(Shell::FindContextMenuExtensions().empty());
    // Unregistering again finds nothing to delete and still succeeds.
    EXPECT_EQ(extension.CallRegisterShell(FALSE), S_OK);

    // A handler that is not approved is not loaded.
    Win::RegSetString(HKEY_CLASSES_ROOT, u"*\\shellex\\ContextMenuHandlers\\Other", u"", clsid);
    // The handler's key names the extension's class id again, but the approval removed above is
    // still missing, and that is enough to keep it out.
    EXPECT_TRUE(Shell::FindContextMenuExtensions().empty());
    EXPECT_EQ(MenuFor({u"/d/a.pdf"}), "");

    // RegisterShell dealt with the handler only; the class and its program id are removed by this
    // export, so the lookup must fail afterwards.
    EXPECT_EQ(extension.CallExport("DllUnregisterServer"), S_OK);
    CLSID found{};
    EXPECT_NE(CLSIDFromProgID(u"PDFCalvex3.PDFCVContextMenu", &found), S_OK);
}

} // namespace
