// The product's context-menu extension: selection rules, menus and commands
// (see PDFCVContextMenu.h).
#include "PDFCVContextMenu.h"

#include <optional>

#include <unistd.h>

#include "Com/Com.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Messages.h"
#include "OxObj/Module.h"
#include "OxObj/Setup.h"
#include "SharedToolset/ComSupport.h"
#include "SharedToolset/FileLog.h"
#include "Win/ModuleFiles.h"
#include "Win/Threads.h"

using OxObj::CUnicodeString;

namespace {

const WCHAR* const productKey = u"Software\\Zentu\\PDFCalvex\\3.00";
const WCHAR* const integrationProgId = u"PDFCalvex3.CalvexIntegration.1";
constexpr LCID userDefaultLocale = 0x400;

const OxObj::CMessage MSG_CV_MAIN_TRANSFORM_ITEM_TITLE(u"MSG_CV_MAIN_TRANSFORM_ITEM_TITLE", 0);
const OxObj::CMessage MSG_CV_MAIN_TRANSFORM_ITEM_DESCRIPTION(u"MSG_CV_MAIN_TRANSFORM_ITEM_DESCRIPTION", 0);
const OxObj::CMessage MSG_CV_SEND_WORD_ITEM_TITLE(u"MSG_CV_SEND_WORD_ITEM_TITLE", 0);
const OxObj::CMessage MSG_CV_SEND_WORD_ITEM_DESCRIPTION(u"MSG_CV_SEND_WORD_ITEM_DESCRIPTION", 0);
const OxObj::CMessage MSG_CV_SEND_EXCEL_ITEM_TITLE(u"MSG_CV_SEND_EXCEL_ITEM_TITLE", 0);
const OxObj::CMessage MSG_CV_SEND_EXCEL_ITEM_DESCRIPTION(u"MSG_CV_SEND_EXCEL_ITEM_DESCRIPTION", 0);
const OxObj::CMessage MSG_CV_SEND_PDF_ITEM_TITLE(u"MSG_CV_SEND_PDF_ITEM_TITLE", 0);
const OxObj::CMessage MSG_CV_SEND_PDF_ITEM_DESCRIPTION(u"MSG_CV_SEND_PDF_ITEM_DESCRIPTION", 0);
const OxObj::CMessage MSG_CV_BATES_PDF_ITEM_TITLE(u"MSG_CV_BATES_PDF_ITEM_TITLE", 0);
const OxObj::CMessage MSG_CV_BATES_PDF_ITEM_DESCRIPTION(u"MSG_CV_BATES_PDF_ITEM_DESCRIPTION", 0);
const OxObj::CMessage MSG_CV_TRANSROFM_ITEM_TITLE(u"MSG_CV_TRANSROFM_ITEM_TITLE", 0);
const OxObj::CMessage MSG_CV_TRANSROFM_ITEM_DESCRIPTION(u"MSG_CV_TRANSROFM_ITEM_DESCRIPTION", 0);
const OxObj::CMessage MSG_CV_MAIN_PRINT_ITEM_TITLE(u"MSG_CV_MAIN_PRINT_ITEM_TITLE", 0);
const OxObj::CMessage MSG_CV_MAIN_PRINT_ITEM_DESCRIPTION(u"MSG_CV_MAIN_PRINT_ITEM_DESCRIPTION", 0);
const OxObj::CMessage MSG_CV_SAVE_AS_PDF_ITEM_TITLE(u"MSG_CV_SAVE_AS_PDF_ITEM_TITLE", 0);
const OxObj::CMessage MSG_CV_SAVE_AS_PDF_ITEM_DESCRIPTION(u"MSG_CV_SAVE_AS_PDF_ITEM_DESCRIPTION", 0);
const OxObj::CMessage MSG_CV_APPEND_TO_PDF_ITEM_TITLE(u"MSG_CV_APPEND_TO_PDF_ITEM_TITLE", 0);
const OxObj::CMessage MSG_CV_APPEND_TO_PDF_ITEM_DESCRIPTION(u"MSG_CV_APPEND_TO_PDF_ITEM_DESCRIPTION", 0);
const OxObj::CMessage MSG_CV_MERGE_PDF_ITEM_TITLE(u"MSG_CV_MERGE_PDF_ITEM_TITLE", 0);
const OxObj::CMessage MSG_CV_MERGE_PDF_ITEM_DESCRIPTION(u"MSG_CV_MERGE_PDF_ITEM_DESCRIPTION", 0);
const OxObj::CMessage MSG_CV_MAIL_AS_PDF_ITEM_TITLE(u"MSG_CV_MAIL_AS_PDF_ITEM_TITLE", 0);
const OxObj::CMessage MSG_CV_MAIL_AS_PDF_ITEM_DESCRIPTION(u"MSG_CV_MAIL_AS_PDF_ITEM_DESCRIPTION", 0);

const WCHAR* const wordProgId = u"Word.Application";
const WCHAR* const excelProgId = u"Excel.Application";

// The title and help text of each fixed item.
struct CItemTexts {
    int Id;
    const OxObj::CMessage* Title;
    const OxObj::CMessage* Description;
};
// Each id handed to AddFixedItem needs a row here, or adding it ends in an internal error. The
// rows hold pointers, and the texts are fetched only when an item is added.
const CItemTexts itemTexts[] = {
        {CPDFCVContextMenu::ID_SEND_WORD, &MSG_CV_SEND_WORD_ITEM_TITLE, &MSG_CV_SEND_WORD_ITEM_DESCRIPTION},
        {CPDFCVContextMenu::ID_SEND_EXCEL, &MSG_CV_SEND_EXCEL_ITEM_TITLE, &MSG_CV_SEND_EXCEL_ITEM_DESCRIPTION},
        {CPDFCVContextMenu::ID_SEND_PDF, &MSG_CV_SEND_PDF_ITEM_TITLE, &MSG_CV_SEND_PDF_ITEM_DESCRIPTION},
        {CPDFCVContextMenu::ID_BATES, &MSG_CV_BATES_PDF_ITEM_TITLE, &MSG_CV_BATES_PDF_ITEM_DESCRIPTION},
        {CPDFCVContextMenu::ID_TRANSFORM, &MSG_CV_TRANSROFM_ITEM_TITLE, &MSG_CV_TRANSROFM_ITEM_DESCRIPTION},
        {CPDFCVContextMenu::ID_SAVE_AS_PDF, &MSG_CV_SAVE_AS_PDF_ITEM_TITLE, &MSG_CV_SAVE_AS_PDF_ITEM_DESCRIPTION},
        {CPDFCVContextMenu::ID_APPEND_TO_PDF, &MSG_CV_APPEND_TO_PDF_ITEM_TITLE, &MSG_CV_APPEND_TO_PDF_ITEM_DESCRIPTION},
        {CPDFCVContextMenu::ID_MERGE_PDF, &MSG_CV_MERGE_PDF_ITEM_TITLE, &MSG_CV_MERGE_PDF_ITEM_DESCRIPTION},
        {CPDFCVContextMenu::ID_MAIL_AS_PDF, &MSG_CV_MAIL_AS_PDF_ITEM_TITLE, &MSG_CV_MAIL_AS_PDF_ITEM_DESCRIPTION},
};

// "ShellIntegration", read once per process.
std::optional<bool> shellIntegration;

// The first call decides for the whole process, with true as the default of the setting. A later
// change of the setting counts only after ResetCachedSettings.
bool IsShellIntegrationOn() {
    if (!shellIntegration.has_value()) {
        shellIntegration = OxObj::CSetup<bool>(u"", u"ShellIntegration", true, OxObj::ST_Machine).Get();
    }
    return *shellIntegration;
}

// A default value under HKEY_CLASSES_ROOT, empty when missing.
CUnicodeString ReadClassesRoot(const CUnicodeString& key) {
    return OxObj::CSetup<CUnicodeString>(key, u"", u"", OxObj::ST_ClassesRoot).Get();
}

void WriteLine(const CUnicodeString& text) { GetTraceLog() << text << u"\r\n"; }

bool SameNoCase(const CUnicodeString& a, const WCHAR* b) { return a.CompareNoCase(b) == 0; }

// The print class of an extension, empty when files of it cannot be printed.
CUnicodeString FindPrintClass(const CUnicodeString& extension) {
    // Extensions outside this list are refused before the registry is read, so a print command
    // registered for another type does not make it printable.
    static const WCHAR* const classified[] = {u".txt", u".doc",  u".docx", u".rtf",  u".xls", u".xlsx",
                                              u".ppt", u".pptx", u".htm",  u".html", u".vsd"};
    bool known = false;
    for (const WCHAR* candidate : classified) {
        known = known || SameNoCase(extension, candidate);
    }
    if (!known) {
        return {};
    }
    const CUnicodeString printClass = ReadClassesRoot(extension);
    // The class counts only if it has a "printto" command. Without one, .txt and .rtf still fall
    // back to the fixed class names below, while .doc, for example, gives an empty result.
    if (!printClass.IsEmpty() && !ReadClassesRoot(printClass + u"\\shell\\printto\\command").IsEmpty()) {
        return printClass;
    }
    if (SameNoCase(extension, u".txt")) {
        return u"txtfile";
    }
    if (SameNoCase(extension, u".rtf")) {
        return u"rtffile";
    }
    return {};
}

// The office tool beside the program: with it the program hosts the office
// programs itself while it runs a task (registering their classes in its own
// process), so their documents print there although no office suite of the
// desktop is registered where the menu asks.
const char* const officeToolName = "calvex-office";

bool ProgramHostsOfficePrograms() {
    // The menu runs in the file manager's process: the program is beside this module.
    static const int anchor = 0;
    // The address of a variable in this module leads to the module's own path; the path of the
    // running process would be the file manager's.
    const std::string module = Win::GetModulePath(Win::GetModuleOfAddress(&anchor));
    const size_t slash = module.rfind('/');
    // The tool must be executable, not just present. The test is made on each call, so a tool
    // added later is noticed without a restart.
    return slash != std::string::npos && access((module.substr(0, slash) + "/" + officeToolName).c_str(), X_OK) == 0;
}

} // namespace

// ---- classification ----

CUnicodeString FirstCommandLineToken(const CUnicodeString& commandLine) {
    // Given "C:\Program Files\a.exe" in quotes and then /x, the result is C:\Program Files\a.exe
    // without the quotes. A quote that is never closed takes in the rest of the line, and a blank
    // line gives an empty token.
    CUnicodeString token;
    int at = 0;
    while (at < commandLine.Length() && (commandLine[at] == u' ' || commandLine[at] == u'\t')) {
        at++;
    }
    bool quoted = false;
    for (; at < commandLine.Length(); at++) {
        const WCHAR c = commandLine[at];
        if (c == u'"') {
            // Inside quotes, two quotes stand for one: "a""b" is read as a"b. The second one is
            // skipped here so that it does not end the quoted part.
            if (quoted && at + 1 < commandLine.Length() && commandLine[at + 1] == u'"') {
                token += u'"';
                at++;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            break;
        } else {
            token += c;
        }
    }
    return token;
}

// Follows the registry from the program identifier over CurVer to the current version's
// identifier, then to its CLSID and its LocalServer32 command. A gap at any step means not
// installed, so an identifier without CurVer is refused even if it has a CLSID of its own.
bool IsLocalServerInstalled(const CUnicodeString& progId) {
    const CUnicodeString current = ReadClassesRoot(progId + u"\\CurVer");
    if (current.IsEmpty()) {
        return false;
    }
    const CUnicodeString clsid = ReadClassesRoot(current + u"\\CLSID");
    if (clsid.IsEmpty()) {
        return false;
    }
    const CUnicodeString server = ReadClassesRoot(CUnicodeString(u"CLSID\\") + clsid + u"\\LocalServer32");
    if (server.IsEmpty()) {
        return false;
    }
    // The command may hold quotes and arguments, so the file test needs the program alone.
    const CUnicodeString program = FirstCommandLineToken(server);
    return !program.IsEmpty() && OxObj::FileSystem::AccessFile(program, OxObj::FileSystem::AccessExists);
}

// The order of the tests decides. Web pages are accepted by extension alone, then office types
// when the program hosts them; what remains needs a print class, and office types also a
// registered program. PK_NotPrintable keeps a file out of the creation menu.
TPrintableKind ClassifyPrintableFile(const CUnicodeString& name) {
    const CUnicodeString extension = OxObj::FileSystem::GetExt(name);
    if (SameNoCase(extension, u".html") || SameNoCase(extension, u".htm")) {
        return PK_HtmlPage;
    }
    struct CProgramKind {
        const WCHAR* Extension;
        TPrintableKind Kind;
        const WCHAR* ProgId;
    };
    static const CProgramKind programKinds[] = {
            {u".doc", PK_WordDocument, u"Word.Application"},
            {u".docx", PK_WordDocument, u"Word.Application"},
            {u".rtf", PK_WordDocument, u"Word.Application"},
            {u".xls", PK_Spreadsheet, u"Excel.Application"},
            {u".xlsx", PK_Spreadsheet, u"Excel.Application"},
            {u".ppt", PK_Presentation, u"PowerPoint.Application"},
            {u".pptx", PK_Presentation, u"PowerPoint.Application"},
            {u".vsd", PK_Drawing, u"Visio.InvisibleApp"},
    };
    for (const CProgramKind& entry : programKinds) {
        // The extension is compared first, so the disk is touched for office types only. With the
        // tool in place neither the print class nor the class registration is asked for.
        if (SameNoCase(extension, entry.Extension) && ProgramHostsOfficePrograms()) {
            return entry.Kind;
        }
    }
    if (FindPrintClass(extension).IsEmpty()) {
        return PK_NotPrintable;
    }
    for (const CProgramKind& entry : programKinds) {
        if (SameNoCase(extension, entry.Extension)) {
            CLSID clsid{};
            // Only the registration of the program identifier is looked up; no office program is
            // started to build a menu.
            if (SUCCEEDED(CLSIDFromProgID(entry.ProgId, &clsid))) {
                return entry.Kind;
            }
            // An .rtf file has passed the print class test and can be printed through the shell
            // without Word. The other office types are refused when their program is not
            // registered.
            return SameNoCase(extension, u".rtf") ? PK_ShellPrinted : PK_NotPrintable;
        }
    }
    // Of the extensions FindPrintClass accepts, only .txt gets this far: web pages and office
    // types have returned above.
    return PK_ShellPrinted;
}

bool IsPrintableExtension(const CUnicodeString& extension) {
    // ClassifyPrintableFile expects a file name, so one is made up: "txt" and ".txt" both become
    // "test.txt". The empty test comes first because there may be no character 0 to look at.
    CUnicodeString name = u"test";
    if (extension.IsEmpty() || extension[0] != u'.') {
        name += u'.';
    }
    return ClassifyPrintableFile(name + extension) != PK_NotPrintable;
}

// ---- the object ----

void CPDFCVContextMenu::ResetCachedSettings() { shellIntegration.reset(); }

// Starts the base library, then COM, then counts the object as alive. When a step fails, the steps
// before it are undone here, because the destructor does not run for an object whose constructor
// throws.
CPDFCVContextMenu::CPDFCVContextMenu(IUnknown* outer) : CShellContextMenuExtensionImpl(outer) {
    if (!OxObj::Initialize(productKey, productKey)) {
        OxObj::ThrowUserException();
    }
    // S_FALSE, for a thread that already has COM, is a success too and also needs its
    // CoUninitialize, which the destructor supplies.
    const HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr)) {
        OxObj::Clean();
        OxObj::ThrowCOMException(hr, nullptr);
    }
    // Counted only after both starts succeeded, so a constructor that throws leaves the module's
    // count as it was.
    InterlockedIncrement(&ContextMenuModuleLocks());
    transformMenu = true;
    WriteLine(u"CPDFCVContextMenu: Contruct");
}

// Undoes the constructor in reverse. The members' own destructors run only after this body, so the
// containers are emptied by hand while COM and the base library are still up. The module count
// drops last, so that the module counts as in use until the cleanup is over.
CPDFCVContextMenu::~CPDFCVContextMenu() {
    WriteLine(u"CPDFCVContextMenu: Destruct");
    batesProfiles.RemoveAll();
    files.Empty();
    GetMenu().Clear();
    CoUninitialize();
    OxObj::Clean();
    InterlockedDecrement(&ContextMenuModuleLocks());
}

void CPDFCVContextMenu::ClearFiles() { files.Empty(); }

// Chooses the menu for the selection, builds it and keeps the paths for the later command. False
// means that no menu is offered. The model is not cleared here: building into one that still holds
// ID_ROOT runs into the duplicate check of AddItem.
bool CPDFCVContextMenu::Init(const OxObj::CArray<CUnicodeString>& names) {
    WriteLine(CUnicodeString::Format(u"Init :: Files count = %d", names.Size()));
    if (!IsShellIntegrationOn()) {
        WriteLine(u"Init :: No Integration");
        return false;
    }
    if (names.IsEmpty()) {
        return false;
    }
    // Both flags start true and files only take them away. "a.pdf" with "b.txt" loses allPdf but
    // keeps allCreatable and gets the creation menu; "a.pdf" with an unprintable file loses both
    // and gets none.
    bool allPdf = true;
    bool allCreatable = true;
    for (const CUnicodeString& name : names) {
        const CUnicodeString extension = OxObj::FileSystem::GetExt(name);
        // One file without an extension rejects the whole selection.
        if (extension.IsEmpty()) {
            return false;
        }
        const bool pdf = SameNoCase(extension, u".pdf");
        // A PDF file leaves allCreatable alone, which is how PDF files may be mixed with printable
        // documents.
        if (!pdf) {
            allPdf = false;
            if (!IsPrintableExtension(extension)) {
                allCreatable = false;
            }
        }
        if (!allPdf && !allCreatable) {
            return false;
        }
    }
    const bool singleFile = names.Size() == 1;
    // InvokeMenuCommand reads this flag later to pick the handler, so it must match the menu built
    // below.
    transformMenu = allPdf;
    if (allPdf) {
        WriteLine(u"Init :: T-Menu");
        BuildTransformMenu(singleFile);
    } else {
        WriteLine(u"Init :: C-Menu");
        BuildCreationMenu(singleFile);
    }
    // The paths are stored only once the menu stands; a selection that was refused, or a build
    // that threw, leaves the earlier ones in place.
    files = names;
    return true;
}

// Adds an item below ID_ROOT, so AddRoot must have run before. The picture number is only stored
// with the item.
void CPDFCVContextMenu::AddFixedItem(int id, int picture) {
    for (const CItemTexts& texts : itemTexts) {
        if (texts.Id == id) {
            CShellMenuItem item;
            item.Id = id;
            // The blank in front is part of the shown title; CollectLevel trims it where titles
            // become command paths.
            item.Title = CUnicodeString(u" ") + texts.Title->UnicodeStr();
            item.Description = texts.Description->UnicodeStr();
            item.Picture = picture;
            GetMenu().AddItem(item, ID_ROOT);
            return;
        }
    }
    OX_INTERNAL_ERROR();
}

// Every menu starts here, because AddItem and AddSeparator refuse a parent that is not yet in the
// model. Parent 0 is the top level and needs no item.
void CPDFCVContextMenu::AddRoot(const OxObj::CMessage& title, const OxObj::CMessage& description) {
    CShellContextMenu& menu = GetMenu();
    menu.AddSeparator(0);
    CShellMenuItem root;
    root.Id = ID_ROOT;
    root.Title = title.UnicodeStr();
    root.Description = description.UnicodeStr();
    menu.AddItem(root, 0);
    menu.AddSeparator(0);
}

// The items depend on the machine and the user: Word and Excel appear only when their local
// servers are installed, Bates stamping only when the user has profiles. ID_SEND_PDF is there in
// any case.
void CPDFCVContextMenu::BuildTransformMenu(bool singleFile) {
    CShellContextMenu& menu = GetMenu();
    AddRoot(MSG_CV_MAIN_TRANSFORM_ITEM_TITLE, MSG_CV_MAIN_TRANSFORM_ITEM_DESCRIPTION);
    if (IsLocalServerInstalled(wordProgId)) {
        AddFixedItem(ID_SEND_WORD, 0);
    }
    if (IsLocalServerInstalled(excelProgId)) {
        AddFixedItem(ID_SEND_EXCEL, 1);
    }
    AddFixedItem(ID_SEND_PDF, 2);
    const OxObj::CArray<CUnicodeString> profiles =
            OxObj::CSetupArray<OxObj::CArray<CUnicodeString>>(u"", u"BatesNames", {}, OxObj::ST_User).Get();
    if (!profiles.IsEmpty()) {
        menu.AddSeparator(ID_ROOT);
        // The sub-menu item goes in before its profiles, which name it as their parent.
        AddFixedItem(ID_BATES, 3);
        batesProfiles.RemoveAll();
        // Profiles get the ids 1 to 20: not 0, which marks a separator, and well below the fixed
        // ids from 1000 on. With 25 names the last five are left out.
        for (int i = 0; i < profiles.Size() && i < MaxBatesProfiles; i++) {
            CShellMenuItem profile;
            profile.Id = i + 1;
            profile.Title = profiles[i];
            profile.Description = profiles[i];
            menu.AddItem(profile, ID_BATES);
            // The same id is the key under which TransformCommand finds the name again: the third
            // profile is item 3 and entry 3.
            batesProfiles.Add(i + 1, profiles[i]);
        }
    }
    if (singleFile) {
        // The separator is added only together with the item after it, so a menu for several files
        // does not end in one.
        menu.AddSeparator(ID_ROOT);
        AddFixedItem(ID_TRANSFORM, 4);
    }
}

// For several files only ID_MERGE_PDF is left; the other three items and their separator need a
// single file.
void CPDFCVContextMenu::BuildCreationMenu(bool singleFile) {
    CShellContextMenu& menu = GetMenu();
    AddRoot(MSG_CV_MAIN_PRINT_ITEM_TITLE, MSG_CV_MAIN_PRINT_ITEM_DESCRIPTION);
    if (singleFile) {
        AddFixedItem(ID_SAVE_AS_PDF, 5);
        AddFixedItem(ID_APPEND_TO_PDF, 6);
        AddFixedItem(ID_MAIL_AS_PDF, 7);
        menu.AddSeparator(ID_ROOT);
    }
    AddFixedItem(ID_MERGE_PDF, 8);
}

// The id alone does not tell which menu it came from, so the flag set by Init decides. Init must
// have accepted the selection before.
bool CPDFCVContextMenu::InvokeMenuCommand(int id) {
    WriteLine(u"InvokeMenuCommand");
    return transformMenu ? TransformCommand(id) : CreationCommand(id);
}

// Turns the id into a method and a destination for the main program. ID_TRANSFORM keeps the method
// "Transform" and leaves the destination empty.
bool CPDFCVContextMenu::TransformCommand(int id) {
    CUnicodeString method = u"Transform";
    CUnicodeString destination;
    switch (id) {
    case ID_SEND_WORD:
        destination = u"MSWord";
        break;
    case ID_SEND_EXCEL:
        destination = u"MSExcel";
        break;
    case ID_SEND_PDF:
        destination = u"Acrobat";
        break;
    case ID_TRANSFORM:
        break;
    default:
        method = u"Bates";
        // Any other id is taken for a profile: 3 gives the method "Bates" with the third profile's
        // name. ID_ROOT and ID_BATES are not in the map and end in the internal error.
        if (!batesProfiles.Lookup(id, destination)) {
            OX_INTERNAL_ERROR();
            return false;
        }
        break;
    }
    return CallMainProgram(method, destination, u"InvokeMenuCommandT File = ",
                           CUnicodeString(u"InvokeMenuCommand T: ") + method + u" - " + destination);
}

// All commands of this menu call the method "Create" and differ only in the destination. Profile
// ids do not occur here.
bool CPDFCVContextMenu::CreationCommand(int id) {
    CUnicodeString destination;
    switch (id) {
    case ID_SAVE_AS_PDF:
        destination = u"Create";
        break;
    case ID_APPEND_TO_PDF:
        destination = u"Append";
        break;
    case ID_MERGE_PDF:
        destination = u"Merge";
        break;
    case ID_MAIL_AS_PDF:
        destination = u"EMail";
        break;
    default:
        OX_INTERNAL_ERROR();
        return false;
    }
    return CallMainProgram(u"Create", destination, u"InvokeMenuCommandC File = ",
                           CUnicodeString(u"InvokeMenuCommand C: ") + destination);
}

// Passes the whole selection in a single call: the paths become one array of strings, the class is
// found by its program identifier, and the method is called by name through IDispatch.
bool CPDFCVContextMenu::CallMainProgram(const CUnicodeString& method, const CUnicodeString& destination,
                                        const WCHAR* fileLine, const CUnicodeString& commandLine) {
    if (files.IsEmpty()) {
        OX_INTERNAL_ERROR();
        return false;
    }
    // The strings are copied into one vector because MakeBStrArray is given a pointer and a count.
    std::vector<std::u16string> paths;
    for (const CUnicodeString& file : files) {
        WriteLine(CUnicodeString(fileLine) + file);
        paths.emplace_back(file.View());
    }
    WriteLine(commandLine);
    Com::CVariant names;
    names.vt = VT_ARRAY | VT_BSTR;
    names.parray = Com::MakeBStrArray(paths.data(), paths.size());
    Com::CComPtr<IDispatch> integration;
    try {
        CLSID clsid{};
        HRESULT hr = CLSIDFromProgID(integrationProgId, &clsid);
        if (FAILED(hr)) {
            ThrowComErrorWithInfo(hr);
        }
        // Only the main program's own local server, never a module loaded
        // into the shell's process.
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&integration));
        if (FAILED(hr)) {
            ThrowComErrorWithInfo(hr);
        }
        // GetIDsOfNames takes pointers to writable text, so the name is copied into a string of
        // its own.
        std::u16string name(method.View());
        LPOLESTR list[] = {name.data()};
        DISPID dispatchId = 0;
        hr = integration->GetIDsOfNames(IID_NULL, list, 1, userDefaultLocale, &dispatchId);
        if (FAILED(hr)) {
            ThrowComErrorWithInfo(hr);
        }
        // Invoke expects arguments in reverse order: the paths in arguments[1] are the method's
        // first parameter, the destination in arguments[0] its second. Swapping them would change
        // the call.
        VARIANT arguments[2];
        arguments[0] = Com::MakeVariantBStr(std::u16string(destination.View()));
        arguments[1] = names;
        DISPPARAMS parameters{arguments, nullptr, 2, 0};
        hr = integration->Invoke(dispatchId, IID_NULL, userDefaultLocale, DISPATCH_METHOD, &parameters, nullptr,
                                 nullptr, nullptr);
        // The destination string is freed before the result is looked at, since the throw below
        // would skip it. arguments[1] was filled from names and is not cleared here.
        VariantClear(&arguments[0]);
        if (FAILED(hr)) {
            ThrowComErrorWithInfo(hr);
        }
        WriteLine(u"InvokeMenuCommand success");
        return true;
    } catch (OxObj::CCOMException* exception) {
        // The main program could not be reached or refused the call; any
        // other failure goes on to the shell as an error.
        const CUnicodeString text = exception->GetErrorText();
        // Text and code are both taken before exception->Delete(), after which the exception must
        // not be touched.
        const HRESULT code = ExceptionToHResult(exception);
        WriteLine(text + CUnicodeString::Format(u" HRESULT = %x", static_cast<unsigned>(code)));
        exception->Delete();
        // The user learns that nothing was started: the shell shows the text.
        SetErrorInfoText(text.IsEmpty() ? CUnicodeString(u"The main program cannot be reached.") : text);
        return false;
    }
}
