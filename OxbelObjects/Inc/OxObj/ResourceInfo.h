// Resource modules: the libraries that carry the system's texts, found by
// folder and file-name prefix per interface language (families) or added one
// by one (language-neutral modules), and the process-wide resource base that
// chooses the interface language and answers which module holds a message.
//
// A family's module for language n is the file prefix + n + the platform's
// module suffix in the family's folder ("Res.Calvex0.so"). A file is accepted
// only when its version string "FileDescription" is "Resource DLL" (case
// ignored), read from the file before it is loaded.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/BitSet.h"
#include "OxObj/Map.h"
#include "OxObj/UnicodeString.h"
#include "Win/ResourceData.h"
#include "Win/Threads.h"
#include "Win/Types.h"

namespace OxObj {

// Interface languages are numbered 0 to 127; rows 0 to 69 of the interface
// language table carry system data.
constexpr int MaxInterfaceLanguage = 127;
constexpr int InterfaceLanguageTableSize = 70;

// The string resource type of FindResourceW.
constexpr UINT ResourceTypeString = RT_STRING;

// One row of the interface language table (all zero for numbers not listed).
struct CInterfaceLanguage {
    DWORD codePage; // the ANSI code page the language needs; 0 = any
    WORD primaryLanguage;
    WORD subLanguage;
};
// The row of a language number 0-69.
const CInterfaceLanguage& InterfaceLanguageRow(int language);

// One loaded resource module with its message exports bound by name.
class CResourceModule {
public:
    // Binds the exports of module (null is an internal error); an owned module
    // is unloaded when the record is destroyed.
    CResourceModule(HMODULE module, bool owned);
    ~CResourceModule();
    CResourceModule(const CResourceModule&) = delete;
    CResourceModule& operator=(const CResourceModule&) = delete;

    HMODULE Module() const { return module; }
    bool IsOwned() const { return owned; }

    // The module's text of a message: found when its table has the name and
    // the string of that id loads non-empty.
    bool FindMessage(const WCHAR* name, CUnicodeString& text) const;
    // Whether the module holds a resource: for the string type (6, name =
    // the string id) when that string loads non-empty, for any other type
    // when the module's resource search finds it.
    bool HoldsResource(const WCHAR* name, const WCHAR* type) const;
    // Appends every message name of the module's table.
    void GetMessageNames(CArray<CUnicodeString>& names) const;
    // String resource id of the module (see CUnicodeString::LoadModuleString).
    bool LoadString(UINT id, CUnicodeString& text) const;

private:
    using TGetResourceID = int (*)(const WCHAR* name);
    using TNumberOfMessages = int (*)();
    using TGetMessageName = const WCHAR* (*)(int index);

    HMODULE module;
    bool owned;
    TGetResourceID getResourceID;
    TNumberOfMessages numberOfMessages;
    TGetMessageName getMessageName;
    // The resource exports, looked up once: the module stays loaded while
    // the record lives.
    CUnicodeString::TStringResourceLookup getString;
    Win::TFindResourceExport findResource;
};

// The language modules of one prefix in one folder.
class CResourceModuleFamily {
public:
    CResourceModuleFamily(const CUnicodeString& folder, const CUnicodeString& prefix);

    const CUnicodeString& Folder() const { return folder; }
    const CUnicodeString& Prefix() const { return prefix; }

    // The full path of the family's module for a language.
    CUnicodeString ModulePath(int language) const;
    // Checks and loads the module for a language; null when the file is
    // missing, is not a resource module or does not load.
    CResourceModule* OpenModule(int language) const;
    // The languages whose module was found (the folder is scanned first when
    // it was not yet).
    const CDynamicBitSet& LanguagesFound();
    // The module's own name of a language ("CURRENT_LANGUAGE_NAME"), empty
    // when unknown.
    CUnicodeString LanguageName(int language);
    // Forgets the scan, so that the next question scans the folder again.
    void ForgetScan() { scanned = false; }

private:
    CUnicodeString folder;
    CUnicodeString prefix;
    bool scanned = false;
    CDynamicBitSet languages;
    CMap<int, CUnicodeString> names;

    void Scan();
};

// One entry of the language list.
struct CLanguageEntry {
    int language;
    CUnicodeString displayName;
};

// Which of the listed languages becomes the interface language when none is
// chosen: the first supported one whose primary language is the system's,
// else the first supported one whose code page is the system's ANSI code
// page, else the first supported one, else the first listed one. listed are
// ascending numbers; numbers above 69 are not considered. Internal error
// when no number 0-69 is listed.
int ChooseDefaultLanguage(const CArray<int>& listed, WORD systemLanguage, UINT ansiCodePage);

// The resource base: families, added modules, the language list and the
// current language's modules, all under one re-entrant lock.
class CResourceBase {
public:
    CResourceBase();
    ~CResourceBase();
    CResourceBase(const CResourceBase&) = delete;
    CResourceBase& operator=(const CResourceBase&) = delete;

    // From Initialize: builds and names the language list, checks module
    // existence and selects the default language.
    void Initialize();
    // From Clean: unloads the language modules and forgets scans and the
    // current language; families and added modules stay.
    void Terminate();
    bool IsInitialized();

    void AddResourcePrefix(const CUnicodeString& folder, const CUnicodeString& prefix);
    // Adds a module by handle (not owned); a known one moves to the end.
    void AddResourceModule(HMODULE module);
    // Removes a module added by handle (unknown: internal error); not unloaded.
    void RemoveResourceModule(HMODULE module);
    // A module's own handle, added when the module's static start-up ends
    // (as AddResourceModule) and removed when it unloads; removing one that
    // is no longer among the added modules does nothing. Reset keeps them.
    void AddOwnModule(HMODULE module);
    void RemoveOwnModule(HMODULE module);

    void SetCurrentLanguageCode(int language);
    int GetCurrentLanguageCode();
    int NumberOfLanguages();
    int GetLanguageCode(int index);
    int FindLanguageIndex(int language);
    CUnicodeString GetLanguageDisplayName(int language);

    // The text of a message from the first module that finds it: the language
    // modules from the last family to the first, then the added modules from
    // the most recently added.
    bool FindMessage(const WCHAR* name, CUnicodeString& text);
    // The text of a message in an interface language: for the current
    // language as FindMessage; for another one, each family's module for that
    // language (loaded for the question, from the last family to the first),
    // then the added modules from the most recently added.
    bool FindMessageInLanguage(const WCHAR* name, int language, CUnicodeString& text);
    // The string id from the first module, in lookup order, that holds it;
    // false with an empty text when none does.
    bool LoadString(UINT id, CUnicodeString& text);
    // The first module, in the same order, that holds the resource; null when none.
    HMODULE FindResourceW(const WCHAR* name, const WCHAR* type);
    // Every message name of the added and language modules, sorted, once each.
    void GetAllMessageNames(CArray<CUnicodeString>& names);

    // Drops families, added modules (apart from the modules' own handles) and
    // language modules and forgets the initialisation. For tests.
    void Reset();

private:
    Win::CCriticalSection lock;
    bool initialized = false;
    int currentLanguage = -1;
    CArray<CLanguageEntry> languageList;
    CMap<int, int> languageIndex;
    CArray<CResourceModuleFamily*> families;
    CArray<CResourceModule*> addedModules;
    CArray<CResourceModule*> languageModules;
    CArray<HMODULE> ownModules;

    void BuildLanguageList();
    void NameLanguages();
    void CheckModulesExistence();
    int DefaultLanguage();
    void DestroyLanguageModules();
    void LoadFamilyModule(CResourceModuleFamily& family);
    void CheckInitialized();
    int IndexOfFamily(const CUnicodeString& prefix) const;
    int IndexOfAddedModule(HMODULE module) const;
    // The record of FindResourceW's module; null when none holds the resource.
    CResourceModule* FindResourceModule(const WCHAR* name, const WCHAR* type);
    // The added modules' text of a message, the most recently added first.
    bool FindMessageInAddedModules(const WCHAR* name, CUnicodeString& text);
};

// The resource base of the process (built on first use, never destroyed).
CResourceBase& GetResourceBase();

// ---- Interface languages and the resource modules list ----

// Adds (or moves to the end) the family of language modules prefix + n in folder.
void AddResourcePrefix(const WCHAR* folder, const WCHAR* prefix);
// Adds a language-neutral module by handle (null: internal error); an
// existing one moves to the end, so that it is asked first.
void AddResourceModule(HINSTANCE module);
// Loads a module by path with LoadModule (ERR_CANT_LOAD_DLL on failure) and
// adds it; it stays loaded until Clean frees the modules loaded by name.
HINSTANCE AddResourceModule(const CUnicodeString& path);
// Removes a module added by handle (unknown: internal error).
void RemoveResourceModule(HINSTANCE module);
// Switches the interface language (a number not in the list: internal error).
void SetCurrentLanguageCode(int language);
// The current interface language, -1 when none.
int GetCurrentLanguageCode();
// The length of the language list (before Initialize: internal error).
int NumberOfLanguages();
// The language number at a position of the list.
int GetLanguageCode(int index);
// The position of a language number in the list, -1 when absent.
int FindLanguageIndex(int language);
// The language's own name, or its number in decimal.
CUnicodeString GetLanguageDisplayName(int language);
// Whether the system can show a language 0-69 (other numbers: internal error).
bool CanDisplayLanguage(int language);
// The module, in lookup order, that holds a resource (a string by its id,
// pictures, icons and other data by name or number); null when none.
HINSTANCE FindResourceW(const WCHAR* name, const WCHAR* type);
// Loads a string of the resource modules by id (lookup order as
// FindResourceW); false with an empty text when no module carries it.
bool LoadStringW(UINT id, CUnicodeString& text);
// The system language id (primary and sub-language) of an interface
// language 0-69; 0 for a number without a table row; other numbers are an
// internal error.
WORD GetSystemLanguageIdFromInterfaceCode(int language);

} // namespace OxObj
