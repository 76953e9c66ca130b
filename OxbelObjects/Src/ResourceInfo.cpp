// The resource base: language module families, added modules, the language
// list, the current interface language and the lookup of messages and
// resources in the modules.
#include "OxObj/ResourceInfo.h"

#include <cstdint>
#include <map>

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Memory.h"
#include "OxObj/Messages.h"
#include "OxObj/Module.h"
#include "OxObj/QuickSort.h"
#include "ProcessWide.h"
#include "Win/Errors.h"
#include "Win/Files.h"
#include "Win/Folders.h"
#include "Win/Locale.h"
#include "Win/ModuleFiles.h"
#include "Win/ResourceData.h"
#include "Win/CodePages.h"
#include "Win/Version.h"

namespace OxObj {

namespace {

constexpr UINT systemModalStop = 0x1010;
constexpr UINT plainBox = 0;

// SubstParam replaces %0, %1 and so on by the parameters, counted from zero.
const WCHAR* const notSupportedOnSystemText =
        u"The selected interface language (%0) is not supported on the operating system.";
const WCHAR* const notSupportedInCodePageText =
        u"The selected interface language (%0) is not supported in current code page of the operating system (%1).";
const WCHAR* const modulesMissingText = u"Some resource modules for prefix '%0' are missing.";

// The position of a row is the interface language number, so rows may not be moved or dropped,
// empty ones included. A row holds the code page, the primary language and the sublanguage. Code
// page 0 ties the language to no code page, and primary language 0 marks an empty row. Row 1 makes
// the language identifier (1 << 10) | 0x19 = 0x0419.
const CInterfaceLanguage interfaceLanguageTable[InterfaceLanguageTableSize] = {
        {0, 0x09, 1},                                                                      // 0 English
        {1251, 0x19, 1},                                                                   // 1 Russian
        {1252, 0x07, 1},                                                                   // 2 German
        {1252, 0x0C, 1},                                                                   // 3 French
        {1251, 0x22, 1},                                                                   // 4 Ukrainian
        {1252, 0x0A, 1},                                                                   // 5 Spanish
        {1252, 0x10, 1},                                                                   // 6 Italian
        {1252, 0x13, 1},                                                                   // 7 Dutch
        {1252, 0x06, 1},                                                                   // 8 Danish
        {1252, 0x1D, 1},                                                                   // 9 Swedish
        {1252, 0x0B, 1},                                                                   // 10 Finnish
        {1252, 0x14, 1},                                                                   // 11 Norwegian
        {0, 0, 0},                                                                         // 12
        {1252, 0x16, 2},                                                                   // 13 Portuguese (Portugal)
        {1250, 0x1B, 1},                                                                   // 14 Slovak
        {1250, 0x15, 1},                                                                   // 15 Polish
        {1250, 0x05, 1},                                                                   // 16 Czech
        {1250, 0x0E, 1},                                                                   // 17 Hungarian
        {1257, 0x27, 1},                                                                   // 18 Lithuanian
        {1257, 0x26, 1},                                                                   // 19 Latvian
        {1257, 0x25, 1},                                                                   // 20 Estonian
        {1252, 0x0F, 1},                                                                   // 21 Icelandic
        {1253, 0x08, 1},                                                                   // 22 Greek
        {1251, 0x02, 1},                                                                   // 23 Bulgarian
        {1254, 0x1F, 1},                                                                   // 24 Turkish
        {0, 0x44, 1},                                                                      // 25 Tatar
        {0, 0x11, 1},                                                                      // 26 Japanese
        {1252, 0x16, 1},                                                                   // 27 Portuguese (Brazil)
        {1252, 0x13, 2},                                                                   // 28 Dutch (Belgium)
        {1255, 0x0D, 1},                                                                   // 29 Hebrew
        {0, 0, 0},                                                                         // 30
        {0, 0, 0},                                                                         // 31
        {0, 0, 0},                                                                         // 32
        {0, 0, 0},                                                                         // 33
        {0, 0x39, 1},                                                                      // 34 Hindi
        {1251, 0x1A, 3},                                                                   // 35 Serbian (Cyrillic)
        {1250, 0x1A, 1},                                                                   // 36 Croatian
        {1250, 0x18, 1},                                                                   // 37 Romanian
        {1250, 0x24, 1},                                                                   // 38 Slovenian
        {1252, 0x03, 1},                                                                   // 39 Catalan
        {1251, 0x2F, 1},                                                                   // 40 Macedonian
        {0, 0, 0},                                                                         // 41
        {1251, 0x3F, 1},                                                                   // 42 Kazakh
        {0, 0, 0},       {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, // 43-49
        {0, 0, 0},       {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, // 50-56
        {0, 0, 0},       {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},            // 57-62
        {0, 0x12, 1},                                                                      // 63 Korean
        {0, 0x04, 2},                                                                      // 64 Chinese (Simplified)
        {0, 0x04, 1},                                                                      // 65 Chinese (Traditional)
        {0, 0, 0},                                                                         // 66
        {0, 0, 0},                                                                         // 67
        {0, 0, 0},                                                                         // 68
        {0, 0x1E, 1},                                                                      // 69 Thai
};

// The platform's file name of a module named prefix + suffix.
CUnicodeString ModuleFile(const CUnicodeString& prefix, const CUnicodeString& suffix) {
    return CUnicodeString::FromUtf8(Win::ModuleFileName((prefix + suffix).ToUtf8()));
}

// A whole decimal number 0-127 with blanks allowed around it; -1 otherwise.
int ParseLanguageNumber(const CUnicodeString& text) {
    int start = 0;
    int end = text.Length();
    while (start < end && CUnicodeString::IsSpace(text[start])) {
        start++;
    }
    while (end > start && CUnicodeString::IsSpace(text[end - 1])) {
        end--;
    }
    if (start == end) {
        return -1;
    }
    // The range test inside the loop also prevents overflow: value is at most 127 before a digit
    // is added, so it cannot pass 1279. Leading zeros are accepted, "007" giving 7.
    int value = 0;
    for (int i = start; i < end; i++) {
        if (text[i] < u'0' || text[i] > u'9') {
            return -1;
        }
        value = value * 10 + (text[i] - u'0');
        if (value > MaxInterfaceLanguage) {
            return -1;
        }
    }
    return value;
}

// Whether a file is a resource module: its version string "FileDescription"
// is "Resource DLL" (case ignored). Read from the file; nothing is loaded.
bool IsResourceModuleFile(const std::string& path) {
    std::map<std::u16string, std::u16string> strings;
    if (!Win::GetFileVersionStrings(path, strings)) {
        return false;
    }
    // The key has to match exactly; case is ignored for its value alone.
    auto description = strings.find(u"FileDescription");
    return description != strings.end() && CUnicodeString::CmpNoCase(description->second.c_str(), u"Resource DLL") == 0;
}

// A resource type may be a small integer carried in the pointer, so the pointer's value is
// compared and nothing is read through it.
bool IsStringResourceType(const WCHAR* type) { return reinterpret_cast<std::uintptr_t>(type) == ResourceTypeString; }

} // namespace

// Numbers outside the table are reported and answered with row 0, so the reference is valid in
// either case.
const CInterfaceLanguage& InterfaceLanguageRow(int language) {
    if (language < 0 || language >= InterfaceLanguageTableSize) {
        OX_INTERNAL_ERROR();
        return interfaceLanguageTable[0];
    }
    return interfaceLanguageTable[language];
}

// ---- module records ----

CResourceModule::CResourceModule(HMODULE module, bool owned)
    : module(module), owned(owned), getResourceID(nullptr), numberOfMessages(nullptr), getMessageName(nullptr),
      getString(nullptr), findResource(nullptr) {
    // All the export pointers stay null for a null module.
    if (!module) {
        OX_INTERNAL_ERROR();
        return;
    }
    // The exports are optional. A module without them can still hold resources; the methods below
    // test the pointers and treat the module as having no messages.
    getResourceID = reinterpret_cast<TGetResourceID>(Win::GetProcAddress(module, "GetResourceID"));
    numberOfMessages = reinterpret_cast<TNumberOfMessages>(Win::GetProcAddress(module, "NumberOfMessages"));
    getMessageName = reinterpret_cast<TGetMessageName>(Win::GetProcAddress(module, "GetMessageName"));
    getString = CUnicodeString::StringResourceLookup(module);
    findResource = Win::FindResourceExport(module);
}

CResourceModule::~CResourceModule() {
    // Modules opened by a family are owned and unloaded here. Those passed to AddResourceModule
    // belong to the caller and stay loaded.
    if (owned && module) {
        Win::FreeLibrary(module);
    }
}

// Goes from the name to an identifier through the module's own export, then from the identifier to
// the string. Identifier 0 means an unknown name. An empty string counts as not found, so that the
// caller's search goes on to the next module.
bool CResourceModule::FindMessage(const WCHAR* name, CUnicodeString& text) const {
    if (!getResourceID || !name) {
        return false;
    }
    int id = getResourceID(name);
    if (id == 0) {
        return false;
    }
    return LoadString(static_cast<UINT>(id), text) && !text.IsEmpty();
}

bool CResourceModule::LoadString(UINT id, CUnicodeString& text) const {
    // Without the export the direct path leaves the lookup's error as before.
    if (!getString) {
        return CUnicodeString::LoadModuleString(module, id, text);
    }
    return CUnicodeString::LoadStringThrough(getString, id, text);
}

// Only asks whether the resource is there, without copying it. Strings take a separate way because
// they are looked up by identifier through getString.
bool CResourceModule::HoldsResource(const WCHAR* name, const WCHAR* type) const {
    if (!IsStringResourceType(type)) {
        return Win::FindResourceThrough(findResource, name, type) != nullptr;
    }
    // As LoadStringW into two units: held when the string is found non-empty.
    UINT id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
    const char16_t* found = getString ? getString(id) : nullptr;
    if (!found) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    return found[0] != 0;
}

// Adds to names without emptying it, so that GetAllMessageNames can gather several modules into
// one array.
void CResourceModule::GetMessageNames(CArray<CUnicodeString>& names) const {
    if (!numberOfMessages || !getMessageName) {
        return;
    }
    int count = numberOfMessages();
    for (int i = 0; i < count; i++) {
        names.Add(CUnicodeString(getMessageName(i)));
    }
}

// ---- families ----

CResourceModuleFamily::CResourceModuleFamily(const CUnicodeString& folder, const CUnicodeString& prefix)
    : folder(folder), prefix(prefix) {}

// The number follows the prefix directly: prefix Res and language 1 give the platform's file name
// for Res1, in the family's folder.
CUnicodeString CResourceModuleFamily::ModulePath(int language) const {
    return FileSystem::MergePath(folder, ModuleFile(prefix, UnicodeStr(language)));
}

// Null means that the file is missing, is not a resource module or could not be loaded. Otherwise
// the caller owns the record, and deleting it unloads the module.
CResourceModule* CResourceModuleFamily::OpenModule(int language) const {
    CUnicodeString path = ModulePath(language);
    if (!FileSystem::Exists(path)) {
        return nullptr;
    }
    std::string file = path.ToUtf8();
    // Tested before loading, because loading a library runs its start-up code.
    if (!IsResourceModuleFile(file)) {
        return nullptr;
    }
    // Loaded by its full path as it stands: file names on this system are
    // case-sensitive, so the path is not lower-cased.
    HMODULE module;
    {
        // The switcher lives for this block alone: it covers the load and the module's start-up
        // code, but not the record created below.
        CMemoryManagerSwitcher defaultManager(nullptr);
        module = Win::LoadLibraryPath(file);
    }
    if (!module) {
        return nullptr;
    }
    return new CResourceModule(module, true);
}

// The folder is scanned at the first question and not again while scanned is set, since a scan
// loads and unloads each module it finds.
const CDynamicBitSet& CResourceModuleFamily::LanguagesFound() {
    if (!scanned) {
        Scan();
    }
    return languages;
}

// Empty when the family has no module for the language or its module gives no name; NameLanguages
// then asks the next family.
CUnicodeString CResourceModuleFamily::LanguageName(int language) {
    if (!scanned) {
        Scan();
    }
    CUnicodeString name;
    names.Lookup(language, name);
    return name;
}

namespace {

// The names of the folder's files that match the mask; none when the folder
// does not exist (a family may name a folder that is not installed). Other
// listing failures throw the file exception of the listing.
void ListModuleFiles(const CUnicodeString& folder, const CUnicodeString& mask, CArray<CUnicodeString>& names) {
    try {
        FileSystem::GetFileNamesInDir(folder, names, mask);
    } catch (CFileException* e) {
        const DWORD code = e->ErrorCode();
        if (code != ERROR_PATH_NOT_FOUND && code != ERROR_FILE_NOT_FOUND) {
            // The exception is thrown by pointer: rethrowing passes the same object on, so it is
            // deleted only where it is swallowed.
            throw;
        }
        e->Delete();
        // Drops whatever the listing may have added before it failed.
        names.Empty();
    }
}

} // namespace

// The mask only proposes files. The rest of the name has to be a language number, and OpenModule
// has to accept the module. With prefix Res, the name Res12 leaves "12" and gives language 12,
// while ResMenu leaves "Menu" and is skipped.
void CResourceModuleFamily::Scan() {
    languages.Empty();
    names.RemoveAll();
    CArray<CUnicodeString> files;
    ListModuleFiles(folder, ModuleFile(prefix, u"*"), files);
    for (const CUnicodeString& file : files) {
        CUnicodeString name = FileSystem::GetName(file);
        if (name.Length() < prefix.Length()) {
            continue;
        }
        int language = ParseLanguageNumber(name.Mid(prefix.Length()));
        if (language < 0) {
            continue;
        }
        // Opened by number and not by the listed file name, so a language counts as found just
        // when later calls of OpenModule can find it in the same way.
        CResourceModule* module = OpenModule(language);
        if (!module) {
            continue;
        }
        languages.Set(language);
        CUnicodeString languageName;
        // The result is not needed: a module without this message leaves the name empty, and the
        // language still counts as found.
        module->FindMessage(u"CURRENT_LANGUAGE_NAME", languageName);
        names.Add(language, languageName);
        // The name has been copied by now. The module is loaded again when its language becomes
        // the current one.
        delete module;
    }
    scanned = true;
}

// ---- the default language ----

int ChooseDefaultLanguage(const CArray<int>& listed, WORD systemLanguage, UINT ansiCodePage) {
    // The order of preference is a displayable language with the system's primary language, then
    // one with the ANSI code page, then the lowest displayable number, and last the lowest listed
    // number even though it cannot be displayed.
    int firstAvailable = -1;
    CArray<int> supported;
    // Walks the table and not the list, so the order of listed does not matter and the lower
    // number wins a tie.
    for (int n = 0; n < InterfaceLanguageTableSize; n++) {
        if (listed.Find(n) < 0) {
            continue;
        }
        if (firstAvailable < 0) {
            firstAvailable = n;
        }
        if (CanDisplayLanguage(n)) {
            supported.Add(n);
        }
    }
    // Nothing listed lies within the table, so there is no language to offer.
    if (firstAvailable < 0) {
        OX_INTERNAL_ERROR();
        return -1;
    }
    int byCodePage = -1;
    int byLanguage = -1;
    // The sublanguage is dropped: Austrian German, 0x0C07, gives 0x07 and finds row 2. It also
    // means that Portuguese 13 comes before 27 when both are listed, whichever country the system
    // is set to.
    WORD systemPrimary = PRIMARYLANGID(systemLanguage);
    for (int n : supported) {
        const CInterfaceLanguage& row = interfaceLanguageTable[n];
        // For a French system with code page 1252 and only Russian and German listed, no row
        // matches 0x0C, but German matches the code page and is chosen. Rows with code page 0,
        // English among them, match no real code page here.
        if (byCodePage < 0 && row.codePage == ansiCodePage) {
            byCodePage = n;
        }
        if (byLanguage < 0 && row.primaryLanguage == systemPrimary) {
            byLanguage = n;
        }
    }
    if (byLanguage >= 0) {
        return byLanguage;
    }
    if (byCodePage >= 0) {
        return byCodePage;
    }
    if (!supported.IsEmpty()) {
        return supported[0];
    }
    return firstAvailable;
}

// Languages 0-69 take the table's data. On this system every text is shown
// through Unicode fonts, so the installed-locale test of the NT family holds
// for every row that names a language; an empty row names none.
bool CanDisplayLanguage(int language) {
    if (language < 0 || language >= InterfaceLanguageTableSize) {
        OX_INTERNAL_ERROR();
        return false;
    }
    const CInterfaceLanguage& row = interfaceLanguageTable[language];
    // The code page matters only outside the NT family, where the row's page has to be the ANSI
    // one unless it is 0.
    if (IsWindowsNT()) {
        return row.primaryLanguage != 0;
    }
    return row.codePage == 0 || row.codePage == GetACP();
}

// ---- the resource base ----

CResourceBase::CResourceBase() = default;

// The object behind GetResourceBase is never destroyed, so this runs for other instances only.
CResourceBase::~CResourceBase() { Reset(); }

// Goes further than Terminate: the families and the added modules are dropped as well. Modules
// registered through AddOwnModule keep their records.
void CResourceBase::Reset() {
    // Methods that hold this lock call others that take it again, as AddOwnModule does with
    // AddResourceModule, so the lock has to admit its owner repeatedly.
    Win::CLock guard(lock.Get());
    DestroyLanguageModules();
    // Runs from the end because DeleteAt shifts the records behind the deleted one.
    for (int i = addedModules.Size() - 1; i >= 0; i--) {
        if (ownModules.Find(addedModules[i]->Module()) >= 0) {
            continue;
        }
        delete addedModules[i];
        addedModules.DeleteAt(i);
    }
    for (CResourceModuleFamily* family : families) {
        delete family;
    }
    families.Empty();
    languageList.Empty();
    languageIndex.RemoveAll();
    currentLanguage = -1;
    initialized = false;
}

// The order counts: naming fills the entries that BuildLanguageList makes, and
// SetCurrentLanguageCode accepts only languages in its index. If no language is found, none is
// chosen, and AddResourcePrefix may choose one later.
void CResourceBase::Initialize() {
    Win::CLock guard(lock.Get());
    CMemoryManagerSwitcher defaultManager(nullptr);
    BuildLanguageList();
    NameLanguages();
    CheckModulesExistence();
    initialized = true;
    if (!languageList.IsEmpty()) {
        SetCurrentLanguageCode(DefaultLanguage());
    }
}

// Unloads the language modules but keeps the families and the added modules registered, so that
// Initialize can be called again without registering them anew.
void CResourceBase::Terminate() {
    Win::CLock guard(lock.Get());
    DestroyLanguageModules();
    for (CResourceModuleFamily* family : families) {
        family->ForgetScan();
    }
    currentLanguage = -1;
    initialized = false;
}

bool CResourceBase::IsInitialized() {
    Win::CLock guard(lock.Get());
    return initialized;
}

// The records own their modules, so this unloads them. A handle obtained earlier from
// FindResourceW is no longer kept loaded by this object.
void CResourceBase::DestroyLanguageModules() {
    for (CResourceModule* module : languageModules) {
        delete module;
    }
    languageModules.Empty();
}

// The languages for which every family has a module. Numbers above the
// interface language table are left out: the system-support test has no data
// for them, so offering one would stop the language switch with an error.
void CResourceBase::BuildLanguageList() {
    CDynamicBitSet candidates;
    for (int i = 0; i < families.Size(); i++) {
        // The first family's set is copied and each later family strikes out what it lacks: {0, 1,
        // 2} and {0, 2, 5} leave {0, 2}. Without families the list is empty.
        const CDynamicBitSet& found = families[i]->LanguagesFound();
        if (i == 0) {
            candidates = found;
            continue;
        }
        for (int n = 0; n <= MaxInterfaceLanguage; n++) {
            if (candidates.Has(n) && !found.Has(n)) {
                candidates.Reset(n);
            }
        }
    }
    languageList.Empty();
    languageIndex.RemoveAll();
    for (int n = 0; n < InterfaceLanguageTableSize; n++) {
        if (!candidates.Has(n)) {
            continue;
        }
        // Added before the entry itself, while Size() is still the position the entry will get.
        languageIndex.Add(n, languageList.Size());
        languageList.Add(CLanguageEntry{n, CUnicodeString()});
    }
}

// The first family with a non-empty name decides; without one the number itself is shown. Names
// are cleared and worked out again on each call, since a new family may supply one that was
// missing.
void CResourceBase::NameLanguages() {
    for (CLanguageEntry& entry : languageList) {
        entry.displayName.Empty();
        for (CResourceModuleFamily* family : families) {
            CUnicodeString name = family->LanguageName(entry.language);
            if (!name.IsEmpty()) {
                entry.displayName = name;
                break;
            }
        }
        if (entry.displayName.IsEmpty()) {
            entry.displayName = UnicodeStr(entry.language);
        }
    }
}

// Runs only with its debug flag set. A family is named in the message when it lacks a language
// that another family has: with {0, 1} and {0}, the union is {0, 1} and the second is reported.
void CResourceBase::CheckModulesExistence() {
    if ((GetDebugFlags() & DF_CheckAllResourceModulesExistance) == 0) {
        return;
    }
    CDynamicBitSet all;
    for (CResourceModuleFamily* family : families) {
        all |= family->LanguagesFound();
    }
    CUnicodeString incomplete;
    for (CResourceModuleFamily* family : families) {
        const CDynamicBitSet& found = family->LanguagesFound();
        bool same = true;
        // The loop ends at the first difference, which is enough to name the family.
        for (int n = 0; n <= MaxInterfaceLanguage && same; n++) {
            same = all.Has(n) == found.Has(n);
        }
        if (same) {
            continue;
        }
        if (!incomplete.IsEmpty()) {
            incomplete += u", ";
        }
        incomplete += u"'" + family->Prefix() + u"'";
    }
    if (!incomplete.IsEmpty()) {
        MessageBoxW(CUnicodeString::SubstParam(modulesMissingText, &incomplete, 1), systemModalStop);
    }
}

// Collects the listed numbers and the system's settings; the choice itself is made by
// ChooseDefaultLanguage, which depends on its arguments and on CanDisplayLanguage.
int CResourceBase::DefaultLanguage() {
    if (languageList.IsEmpty()) {
        OX_INTERNAL_ERROR();
        return -1;
    }
    CArray<int> listed;
    for (const CLanguageEntry& entry : languageList) {
        listed.Add(entry.language);
    }
    return ChooseDefaultLanguage(listed, GetSystemDefaultLangID(), GetACP());
}

void CResourceBase::CheckInitialized() {
    if (!initialized) {
        OX_INTERNAL_ERROR();
    }
}

// The prefix alone identifies a family, case ignored; the folder is not compared.
int CResourceBase::IndexOfFamily(const CUnicodeString& prefix) const {
    for (int i = 0; i < families.Size(); i++) {
        if (families[i]->Prefix().CompareNoCase(prefix.Ptr()) == 0) {
            return i;
        }
    }
    return -1;
}

int CResourceBase::IndexOfAddedModule(HMODULE module) const {
    for (int i = 0; i < addedModules.Size(); i++) {
        if (addedModules[i]->Module() == module) {
            return i;
        }
    }
    return -1;
}

void CResourceBase::AddResourcePrefix(const CUnicodeString& folder, const CUnicodeString& prefix) {
    Win::CLock guard(lock.Get());
    CMemoryManagerSwitcher defaultManager(nullptr);
    int existing = IndexOfFamily(prefix);
    if (existing >= 0) {
        // A known prefix only moves to the end of the list, which FindMessageInLanguage searches
        // first. The folder given this time is not used.
        CResourceModuleFamily* family = families[existing];
        families.DeleteAt(existing);
        families.Add(family);
        return;
    }
    CResourceModuleFamily* family = new CResourceModuleFamily(folder, prefix);
    families.Add(family);
    // After initialization the list is built for the first family only. Later ones leave it as it
    // is, so the positions handed out by FindLanguageIndex stay the same.
    if (initialized && families.Size() == 1) {
        BuildLanguageList();
    }
    // Needed before initialization too, as it costs nothing while the list is empty, and required
    // after a rebuild, which leaves the display names blank.
    NameLanguages();
    if (!initialized) {
        return;
    }
    CheckModulesExistence();
    // No language could be chosen so far, for instance because Initialize ran before a family was
    // added. Choosing one loads the modules of all families, the new one included.
    if (currentLanguage < 0) {
        if (!languageList.IsEmpty()) {
            SetCurrentLanguageCode(DefaultLanguage());
        }
    } else {
        // The language is already set, so only the new family's module is loaded. It goes to the
        // end of languageModules and is therefore searched first.
        LoadFamilyModule(*family);
    }
}

void CResourceBase::AddResourceModule(HMODULE module) {
    Win::CLock guard(lock.Get());
    CMemoryManagerSwitcher defaultManager(nullptr);
    int existing = IndexOfAddedModule(module);
    if (existing >= 0) {
        // Adding a module again moves its record to the end, where the searches begin, so its
        // resources take precedence over those of the other added modules.
        CResourceModule* record = addedModules[existing];
        addedModules.DeleteAt(existing);
        addedModules.Add(record);
        return;
    }
    // Not owned: the module stays the caller's. The record keeps addresses of its exports, so it
    // has to be removed before the caller unloads the module.
    addedModules.Add(new CResourceModule(module, false));
}

// Removing an unknown module is an error here, unlike in RemoveOwnModule. Only the record is
// deleted; the module stays loaded.
void CResourceBase::RemoveResourceModule(HMODULE module) {
    Win::CLock guard(lock.Get());
    int existing = IndexOfAddedModule(module);
    if (existing < 0) {
        OX_INTERNAL_ERROR();
        return;
    }
    delete addedModules[existing];
    addedModules.DeleteAt(existing);
}

// Does what AddResourceModule does and also notes the handle in ownModules, which is what makes
// Reset keep the record.
void CResourceBase::AddOwnModule(HMODULE module) {
    if (!module) {
        return;
    }
    Win::CLock guard(lock.Get());
    CMemoryManagerSwitcher defaultManager(nullptr);
    if (ownModules.Find(module) < 0) {
        ownModules.Add(module);
    }
    AddResourceModule(module);
}

void CResourceBase::RemoveOwnModule(HMODULE module) {
    Win::CLock guard(lock.Get());
    CMemoryManagerSwitcher defaultManager(nullptr);
    int own = ownModules.Find(module);
    if (own >= 0) {
        ownModules.DeleteAt(own);
    }
    // The record may be gone already through RemoveResourceModule, so its absence is accepted.
    int existing = IndexOfAddedModule(module);
    if (existing < 0) {
        return;
    }
    delete addedModules[existing];
    addedModules.DeleteAt(existing);
}

// A failure is shown to the user and the work goes on: this family then has no module in
// languageModules, and look-ups fall through to the other modules.
void CResourceBase::LoadFamilyModule(CResourceModuleFamily& family) {
    if (currentLanguage < 0) {
        return;
    }
    CResourceModule* module = family.OpenModule(currentLanguage);
    if (module) {
        languageModules.Add(module);
        return;
    }
    CUnicodeString path = family.ModulePath(currentLanguage);
    MessageBoxW(ERR_CANT_LOAD_DLL.GetMessageW().SubstParam(path), systemModalStop);
}

void CResourceBase::SetCurrentLanguageCode(int language) {
    Win::CLock guard(lock.Get());
    CMemoryManagerSwitcher defaultManager(nullptr);
    // Only languages in the index are accepted, which means those for which BuildLanguageList
    // found modules.
    if (!languageIndex.Has(language)) {
        OX_INTERNAL_ERROR();
        return;
    }
    if (!CanDisplayLanguage(language)) {
        CUnicodeString name = GetLanguageDisplayName(language);
        if (IsWindowsNT()) {
            MessageBoxW(CUnicodeString::SubstParam(notSupportedOnSystemText, &name, 1), plainBox);
        } else {
            const CUnicodeString parameters[] = {name, UnicodeStr(static_cast<unsigned>(GetACP()))};
            MessageBoxW(CUnicodeString::SubstParam(notSupportedInCodePageText, parameters, 2), systemModalStop);
        }
        // With a language already active, a refused one changes nothing. At the first choice there
        // is nothing to stay with, so the default is taken, even if it cannot be displayed either.
        if (currentLanguage >= 0) {
            return;
        }
        language = DefaultLanguage();
    }
    // Choosing the current language again keeps its modules loaded.
    if (language == currentLanguage) {
        return;
    }
    DestroyLanguageModules();
    // Set before the loop, because LoadFamilyModule reads the language from here. Loading in the
    // order of families keeps the last family's module last, where the searches start.
    currentLanguage = language;
    for (CResourceModuleFamily* family : families) {
        LoadFamilyModule(*family);
    }
}

int CResourceBase::GetCurrentLanguageCode() {
    Win::CLock guard(lock.Get());
    return currentLanguage;
}

int CResourceBase::NumberOfLanguages() {
    Win::CLock guard(lock.Get());
    CheckInitialized();
    return languageList.Size();
}

int CResourceBase::GetLanguageCode(int index) {
    Win::CLock guard(lock.Get());
    CheckInitialized();
    if (index < 0 || index >= languageList.Size()) {
        OX_INTERNAL_ERROR();
        return -1;
    }
    return languageList[index].language;
}

int CResourceBase::FindLanguageIndex(int language) {
    Win::CLock guard(lock.Get());
    CheckInitialized();
    // Remains -1 for a language that is not listed.
    int index = -1;
    languageIndex.Lookup(language, index);
    return index;
}

// Works before initialization is complete, since SetCurrentLanguageCode needs the name for its
// messages while Initialize is still running.
CUnicodeString CResourceBase::GetLanguageDisplayName(int language) {
    Win::CLock guard(lock.Get());
    int index = -1;
    // The index holds positions in languageList, so the two have to be rebuilt together, as
    // BuildLanguageList does.
    if (!languageIndex.Lookup(language, index)) {
        OX_INTERNAL_ERROR();
        return UnicodeStr(language);
    }
    const CUnicodeString& name = languageList[index].displayName;
    return name.IsEmpty() ? UnicodeStr(language) : name;
}

// The module added last is asked first, and language modules come before added ones. With families
// A and B loaded in this order, B is asked, then A, then the added modules from the last to the
// first.
bool CResourceBase::FindMessage(const WCHAR* name, CUnicodeString& text) {
    Win::CLock guard(lock.Get());
    for (int i = languageModules.Size() - 1; i >= 0; i--) {
        if (languageModules[i]->FindMessage(name, text)) {
            return true;
        }
    }
    return FindMessageInAddedModules(name, text);
}

// Takes no lock of its own; both callers hold it already.
bool CResourceBase::FindMessageInAddedModules(const WCHAR* name, CUnicodeString& text) {
    for (int i = addedModules.Size() - 1; i >= 0; i--) {
        if (addedModules[i]->FindMessage(name, text)) {
            return true;
        }
    }
    return false;
}

bool CResourceBase::FindMessageInLanguage(const WCHAR* name, int language, CUnicodeString& text) {
    Win::CLock guard(lock.Get());
    // The current language's modules are loaded, so the ordinary search serves.
    if (language == currentLanguage) {
        return FindMessage(name, text);
    }
    CMemoryManagerSwitcher defaultManager(nullptr);
    // Opens modules of the other language just for this look-up, from the last family to the first
    // as in FindMessage. The current language and its modules are untouched, but each call loads
    // from disk. A number out of range goes straight to the added modules.
    if (language >= 0 && language <= MaxInterfaceLanguage) {
        for (int i = families.Size() - 1; i >= 0; i--) {
            CResourceModule* module = families[i]->OpenModule(language);
            if (!module) {
                continue;
            }
            bool found = module->FindMessage(name, text);
            // The text is already in the caller's string, so the module can be unloaded whether or
            // not the message was found.
            delete module;
            if (found) {
                return true;
            }
        }
    }
    return FindMessageInAddedModules(name, text);
}

bool CResourceBase::LoadString(UINT id, CUnicodeString& text) {
    Win::CLock guard(lock.Get());
    // The identifier travels as a pointer value, the way integer resource names do; HoldsResource
    // turns it back into a number.
    const WCHAR* name = reinterpret_cast<const WCHAR*>(static_cast<std::uintptr_t>(id));
    const WCHAR* stringType = MakeIntResource(ResourceTypeString);
    // The search passes over modules in which the string is missing or empty, so the identifier is
    // read from the first module that has text for it.
    CResourceModule* module = FindResourceModule(name, stringType);
    if (!module) {
        text.Empty();
        return false;
    }
    return module->LoadString(id, text);
}

HMODULE CResourceBase::FindResourceW(const WCHAR* name, const WCHAR* type) {
    CResourceModule* module = FindResourceModule(name, type);
    return module ? module->Module() : nullptr;
}

// The same order as in FindMessage: language modules first, the latest one ahead. The record
// returned still belongs to this object and lasts only until a language switch or the removal of
// the module.
CResourceModule* CResourceBase::FindResourceModule(const WCHAR* name, const WCHAR* type) {
    Win::CLock guard(lock.Get());
    for (int i = languageModules.Size() - 1; i >= 0; i--) {
        if (languageModules[i]->HoldsResource(name, type)) {
            return languageModules[i];
        }
    }
    for (int i = addedModules.Size() - 1; i >= 0; i--) {
        if (addedModules[i]->HoldsResource(name, type)) {
            return addedModules[i];
        }
    }
    return nullptr;
}

void CResourceBase::GetAllMessageNames(CArray<CUnicodeString>& names) {
    Win::CLock guard(lock.Get());
    CArray<CUnicodeString> all;
    for (CResourceModule* module : addedModules) {
        module->GetMessageNames(all);
    }
    for (CResourceModule* module : languageModules) {
        module->GetMessageNames(all);
    }
    // Sorting puts equal names side by side, so comparing with the previous one is enough to drop
    // repeats: b, a, b becomes a, b, b and then a, b. The results are added to names without
    // emptying it.
    QuickSort(all.Ptr(), all.Size());
    for (int i = 0; i < all.Size(); i++) {
        if (i == 0 || all[i].Compare(all[i - 1].Ptr()) != 0) {
            names.Add(all[i]);
        }
    }
}

// Never destroyed, so modules can still remove themselves from static destructors at the end of
// the process.
CResourceBase& GetResourceBase() { return ProcessWideObject<CResourceBase>(); }

// ---- the public forwards ----

void AddResourcePrefix(const WCHAR* folder, const WCHAR* prefix) {
    GetResourceBase().AddResourcePrefix(CUnicodeString(folder), CUnicodeString(prefix));
}

void AddResourceModule(HINSTANCE module) {
    if (!module) {
        OX_INTERNAL_ERROR();
        return;
    }
    GetResourceBase().AddResourceModule(module);
}

HINSTANCE AddResourceModule(const CUnicodeString& path) {
    // The handle is registered only if the load succeeded. The record does not own it, so
    // releasing the module is left to the caller, after RemoveResourceModule.
    HINSTANCE module = LoadModule(path);
    if (module) {
        GetResourceBase().AddResourceModule(module);
    }
    return module;
}

void RemoveResourceModule(HINSTANCE module) { GetResourceBase().RemoveResourceModule(module); }

void SetCurrentLanguageCode(int language) { GetResourceBase().SetCurrentLanguageCode(language); }

int GetCurrentLanguageCode() { return GetResourceBase().GetCurrentLanguageCode(); }

int NumberOfLanguages() { return GetResourceBase().NumberOfLanguages(); }

int GetLanguageCode(int index) { return GetResourceBase().GetLanguageCode(index); }

int FindLanguageIndex(int language) { return GetResourceBase().FindLanguageIndex(language); }

CUnicodeString GetLanguageDisplayName(int language) { return GetResourceBase().GetLanguageDisplayName(language); }

HINSTANCE FindResourceW(const WCHAR* name, const WCHAR* type) { return GetResourceBase().FindResourceW(name, type); }

bool LoadStringW(UINT id, CUnicodeString& text) {
    CMemoryManagerSwitcher defaultManager(nullptr);
    return GetResourceBase().LoadString(id, text);
}

WORD GetSystemLanguageIdFromInterfaceCode(int language) {
    const CInterfaceLanguage& row = InterfaceLanguageRow(language);
    // The sublanguage goes above the lower 10 bits: Brazilian Portuguese, row 27, gives (1 << 10)
    // | 0x16 = 0x0416, and row 13 gives 0x0816. An empty row gives 0.
    return MAKELANGID(row.primaryLanguage, row.subLanguage);
}

} // namespace OxObj
