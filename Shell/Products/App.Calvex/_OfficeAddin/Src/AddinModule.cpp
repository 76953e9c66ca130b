// The office add-in library as a module: the exports the office programs and
// the registration run call, the class objects that hand out the one live
// add-in object of each class, the registry entries of the classes and of
// the programs' add-in lists, and the library's start and end of its use of
// the base library (application name, component log, resource modules,
// interface language).
#include <atomic>

#include "AddinTools.h"
#include "Com/Com.h"
#include "OfficeAddins.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Messages.h"
#include "OxObj/Module.h"
#include "OxObj/ResourceInfo.h"
#include "OxObj/Setup.h"
#include "SharedToolset/ComSupport.h"
#include "SharedToolset/ComponentModule.h"
#include "SharedToolset/FileLog.h"
#include "Win/ModuleFiles.h"
#include "Win/Threads.h"
#include "Win/Version.h"

using OxObj::CUnicodeString;

namespace {

void StartModule();
void EndModule();

} // namespace

OXOBJ_MODULE(StartModule, EndModule)

CALVEX_VERSION_INFO("FileDescription=Zentu PDF Calvex Office Add-In", "FileVersion=9.0.102.46",
                    "ProductVersion=9.0.102.46", "ProductName=Zentu PDF Calvex 3.0", "CompanyName=Zentu",
                    "InternalName=PDFCVOfficeAddin", "OriginalFilename=PDFCVOfficeAddin");

namespace {


// The class's identifiers, its in-process server and its place among the
// programmable classes.
const char16_t ClassScript[] = uR"(
HKCR
{
    ForceRemove %PROGID% = s '%PROGID%'
    {
        CLSID = s '%CLSID%'
    }
    ForceRemove %VIPROGID% = s '%PROGID%'
    {
        CurVer = s '%PROGID%'
        CLSID = s '%CLSID%'
    }
    NoRemove CLSID
    {
        ForceRemove %CLSID% = s '%PROGID%'
        {
            ProgID = s '%PROGID%'
            VersionIndependentProgID = s '%VIPROGID%'
            ForceRemove Programmable
            ForceRemove InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
    }
}
)";

// The add-in's entry in an office program's add-in list, loaded at start-up.
const char16_t OfficeAddinScript[] = uR"(
%REGSECTION%
{
    NoRemove Software
    {
        NoRemove Microsoft
        {
            NoRemove Office
            {
                NoRemove %APPLICATION%
                {
                    NoRemove AddIns
                    {
                        ForceRemove %PROGID%
                        {
                            val FriendlyName = s '%NAME%'
                            val Description = s '%NAME%'
                            val LoadBehavior = d 3
                        }
                    }
                }
            }
        }
    }
}
)";

const char16_t VisioAddinScript[] = uR"(
%REGSECTION%
{
    NoRemove Software
    {
        NoRemove Microsoft
        {
            NoRemove Visio
            {
                NoRemove AddIns
                {
                    ForceRemove %PROGID%
                    {
                        val FriendlyName = s '%NAME%'
                        val Description = s '%NAME%'
                        val LoadBehavior = d 3
                    }
                }
            }
        }
    }
}
)";

// ---- module start and end ----

void StartModule() { SharedToolset::StartComponentModule(); }

void EndModule() {
    try {
        SharedToolset::EndComponentModule();
    } catch (OxObj::CFileException* exception) {
        // A log that cannot be closed any more does not stop the office program's unloading.
        exception->Delete();
    }
}

// ---- the class objects ----

class CSingletonClassFactory final : public IClassFactory {
public:
    explicit CSingletonClassFactory(TAddinClass addinClass) : addinClass(addinClass) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Part of the module: counts no references of its own.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        SetErrorInfo(0, nullptr);
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        try {
            return CreateAddinObject(addinClass, iid, object);
        }
        TOOLSET_COM_BOUNDARY_CATCH
    }
    HRESULT LockServer(BOOL lock) override {
        if (lock) {
            InterlockedIncrement(&AddinModuleLocks());
        } else {
            InterlockedDecrement(&AddinModuleLocks());
        }
        return S_OK;
    }

private:
    TAddinClass addinClass;
};

CSingletonClassFactory classFactories[AC_Count] = {
        CSingletonClassFactory(AC_Excel), CSingletonClassFactory(AC_Word), CSingletonClassFactory(AC_Outlook),
        CSingletonClassFactory(AC_PowerPoint), CSingletonClassFactory(AC_Visio)};

HRESULT RunScript(const char16_t* script, const CAddinClassInfo& info, bool registering, const WCHAR* section) {
    Com::CRegistrar registrar;
    registrar.AddModuleReplacement(reinterpret_cast<const void*>(&RunScript));
    registrar.AddReplacement(u"PROGID", info.ProgId);
    registrar.AddReplacement(u"VIPROGID", info.VersionIndependentProgId);
    registrar.AddReplacement(u"CLSID", Com::GuidToString(info.Clsid));
    registrar.AddReplacement(u"APPLICATION", info.Application);
    registrar.AddReplacement(u"NAME", info.Name);
    if (section != nullptr) {
        registrar.AddReplacement(u"REGSECTION", section);
    }
    return registering ? registrar.RegisterScript(script) : registrar.UnregisterScript(script);
}

// The classes' entries, in the order of the object table; the first failure counts.
HRESULT RegisterClasses(bool registering) {
    SetErrorInfo(0, nullptr);
    try {
        const HRESULT init = CoInitialize(nullptr);
        if (FAILED(init)) {
            OxObj::ThrowCOMException(init, nullptr);
        }
        HRESULT result = S_OK;
        for (int i = 0; i < AC_Count; i++) {
            const HRESULT hr =
                    RunScript(ClassScript, AddinClassInfo(static_cast<TAddinClass>(i)), registering, nullptr);
            if (SUCCEEDED(result) && FAILED(hr)) {
                result = hr;
            }
        }
        CoUninitialize();
        return result;
    }
    TOOLSET_COM_BOUNDARY_CATCH
}

// The first load by the system's loader attaches the library to the base
// library (on the loading thread); false when a static initialiser failed.
bool AttachLibrary() {
    static std::atomic<int> state{0}; // 0 not yet, 1 attached, 2 refused
    if (state.load() == 0) {
        state = OxObj::AttachExecutable() ? 1 : 2;
    }
    return state.load() == 1;
}

} // namespace

LONG& AddinModuleLocks() {
    static LONG locks = 0;
    return locks;
}

WIN_MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    SetErrorInfo(0, nullptr);
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (!AttachLibrary()) {
        return E_UNEXPECTED;
    }
    for (int i = 0; i < AC_Count; i++) {
        if (AddinClassInfo(static_cast<TAddinClass>(i)).Clsid == clsid) {
            return classFactories[i].QueryInterface(iid, object);
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

WIN_MODULE_EXPORT HRESULT DllCanUnloadNow() { return AddinModuleLocks() == 0 ? S_OK : S_FALSE; }

WIN_MODULE_EXPORT HRESULT DllRegisterServer() { return AttachLibrary() ? RegisterClasses(true) : E_UNEXPECTED; }

WIN_MODULE_EXPORT HRESULT DllUnregisterServer() { return AttachLibrary() ? RegisterClasses(false) : E_UNEXPECTED; }

// Writes or removes the add-ins' entries in the programs' add-in lists, in
// the order word processor, spreadsheet, mail, presentation, diagram; the
// first failure is returned after all five ran.
WIN_MODULE_EXPORT HRESULT RegisterAddin(BOOL perUser, BOOL registering) {
    if (!AttachLibrary()) {
        return E_UNEXPECTED;
    }
    SetErrorInfo(0, nullptr);
    try {
        const HRESULT init = CoInitialize(nullptr);
        if (FAILED(init)) {
            OxObj::ThrowCOMException(init, nullptr);
        }
        const WCHAR* section = (perUser & 0xff) != 0 ? u"HKCU" : u"HKLM";
        const bool on = (registering & 0xff) != 0;
        HRESULT result = S_OK;
        for (TAddinClass addinClass : {AC_Word, AC_Excel, AC_Outlook, AC_PowerPoint, AC_Visio}) {
            const char16_t* script = addinClass == AC_Visio ? VisioAddinScript : OfficeAddinScript;
            const HRESULT hr = RunScript(script, AddinClassInfo(addinClass), on, section);
            if (SUCCEEDED(result) && FAILED(hr)) {
                result = hr;
            }
        }
        CoUninitialize();
        return result;
    }
    TOOLSET_COM_BOUNDARY_CATCH
}
