// The context-menu library around its one class: the exports the shell and
// the registration run call, the class object, the registry entries of the
// class and of the shell handler, and the library's start and end of its use
// of the base library (application name, component log, resource modules,
// interface language).
#include <atomic>

#include "Com/Com.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Messages.h"
#include "OxObj/Module.h"
#include "OxObj/RegistryKey.h"
#include "OxObj/ResourceInfo.h"
#include "OxObj/Setup.h"
#include "FileManagerCommands.h"
#include "PDFCVContextMenu.h"
#include "SharedToolset/ComSupport.h"
#include "SharedToolset/ComponentModule.h"
#include "SharedToolset/FileLog.h"
#include "Win/ModuleFiles.h"
#include "Win/Registry.h"
#include "Win/Threads.h"
#include "Win/Version.h"

using OxObj::CUnicodeString;

namespace {

// Declared ahead because the module macro below names them before their definitions.
void StartModule();
void EndModule();

} // namespace

OXOBJ_MODULE(StartModule, EndModule)

CALVEX_VERSION_INFO("FileDescription=Zentu PDF Calvex Context Menu", "FileVersion=9.0.102.46",
                    "ProductVersion=9.0.102.46", "ProductName=Zentu PDF Calvex 3.0", "CompanyName=Zentu",
                    "InternalName=PDFCVContextMenu", "OriginalFilename=PDFCVContextMenu");

namespace {

// {2DC8E5F2-C89C-4730-82C9-19120DEE5B0A}
constexpr CLSID CLSID_PDFCVContextMenu = {0x2DC8E5F2, 0xC89C, 0x4730, {0x82, 0xC9, 0x19, 0x12, 0x0D, 0xEE, 0x5B, 0x0A}};
// Used twice: as the data of the value in the approved list and as the name of the handler's key.
const WCHAR* const shellHandlerName = u"PDFCalvex3ContextMenu";
const WCHAR* const approvedKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";


// ForceRemove makes a key anew, and NoRemove keeps the shared CLSID key when the class is
// unregistered. The GUID is written out here, so it must stay equal to CLSID_PDFCVContextMenu;
// %MODULE% is filled in by RunScript's registrar.
const char16_t ClassRegistrationScript[] = uR"(
HKCR
{
    ForceRemove PDFCalvex3.PDFCVContextMenu.1 = s 'PDFCalvex3.PDFContextMenu.1'
    {
        CLSID = s '{2DC8E5F2-C89C-4730-82C9-19120DEE5B0A}'
    }
    ForceRemove PDFCalvex3.PDFCVContextMenu = s 'PDFCalvex3.PDFCVContextMenu.1'
    {
        CurVer = s 'PDFCalvex3.PDFCVContextMenu.1'
        CLSID = s '{2DC8E5F2-C89C-4730-82C9-19120DEE5B0A}'
    }
    NoRemove CLSID
    {
        ForceRemove {2DC8E5F2-C89C-4730-82C9-19120DEE5B0A} = s 'PDFCalvex3.PDFCVContextMenu.1'
        {
            ProgID = s 'PDFCalvex3.PDFCVContextMenu.1'
            VersionIndependentProgID = s 'PDFCalvex3.PDFCVContextMenu'
            ForceRemove Programmable
            ForceRemove InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
    }
}
)";

// Puts the handler under "*", which stands for files of every type. The keys above it are shared
// with other programs, hence NoRemove. %NAME% and %GUID% are set only when RunScript is told that
// it runs the shell handler's script.
const char16_t ShellHandlerScript[] = uR"(
HKCR
{
    NoRemove *
    {
        NoRemove shellex
        {
            NoRemove ContextMenuHandlers
            {
                ForceRemove %NAME% = s '%GUID%'
            }
        }
    }
}
)";

// ---- module start and end ----

void StartModule() { SharedToolset::StartComponentModule(); }

void EndModule() { SharedToolset::EndComponentModule(); }

// ---- the class object ----

class CComClassFactoryExt final : public IClassFactory {
public:
    // Hands out the one static object. It calls no AddRef, as the counts below are constants and
    // the object is not freed by a release.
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

    // The thread's old error information is cleared first, so that a caller does not take it for
    // that of this call. The macro at the end supplies the catch clauses, since no C++ exception
    // may cross a COM call.
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        SetErrorInfo(0, nullptr);
        try {
            return CreatePDFCVContextMenu(outer, iid, object);
        }
        TOOLSET_COM_BOUNDARY_CATCH
    }
    // As the factory counts no references, this is how a client that holds only the factory keeps
    // the library loaded: DllCanUnloadNow reads the same count. The changes are interlocked
    // because clients may call from several threads.
    HRESULT LockServer(BOOL lock) override {
        if (lock) {
            InterlockedIncrement(&ContextMenuModuleLocks());
        } else {
            InterlockedDecrement(&ContextMenuModuleLocks());
        }
        return S_OK;
    }
};

CComClassFactoryExt classFactory;

HRESULT RunScript(const char16_t* script, bool registering, bool shellHandler) {
    Com::CRegistrar registrar;
    // An address inside this library tells the registrar which module is meant; the process itself
    // is a host such as the shell.
    registrar.AddModuleReplacement(reinterpret_cast<const void*>(&RunScript));
    if (shellHandler) {
        registrar.AddReplacement(u"NAME", shellHandlerName);
        registrar.AddReplacement(u"GUID", Com::GuidToString(CLSID_PDFCVContextMenu));
    }
    return registering ? registrar.RegisterScript(script) : registrar.UnregisterScript(script);
}

HRESULT RegisterClass(bool registering) {
    SetErrorInfo(0, nullptr);
    try {
        // S_FALSE, for a thread where COM was already started, counts as success and also needs
        // its CoUninitialize.
        const HRESULT init = CoInitialize(nullptr);
        if (FAILED(init)) {
            OxObj::ThrowCOMException(init, nullptr);
        }
        const HRESULT hr = RunScript(ClassRegistrationScript, registering, false);
        CoUninitialize();
        return hr;
    }
    TOOLSET_COM_BOUNDARY_CATCH
}

// The shell and the registration run load the library with the system's
// loader, which leaves it waiting to be attached to the base library: the
// first call of an export attaches it (on the loading thread). False when a
// static initialiser of the library failed.
bool AttachLibrary() {
    static std::atomic<int> state{0}; // 0 not yet, 1 attached, 2 refused
    // The outcome is kept, a refusal as well: after a failed attach later calls return false
    // without another try.
    if (state.load() == 0) {
        state = OxObj::AttachExecutable() ? 1 : 2;
    }
    return state.load() == 1;
}

} // namespace

// The count starts as a constant zero and needs no initialiser to run, so DllCanUnloadNow can read
// it before the library is attached.
LONG& ContextMenuModuleLocks() {
    static LONG locks = 0;
    return locks;
}

HRESULT CreatePDFCVContextMenu(IUnknown* outer, REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // COM's rule for aggregation: an outer object may ask only for IUnknown, as it needs the inner
    // one's own identity.
    if (outer != nullptr && !(iid == IID_IUnknown)) {
        return CLASS_E_NOAGGREGATION;
    }
    CPDFCVContextMenu* created = new CPDFCVContextMenu(outer);
    IUnknown* identity = created->GetInnerUnknown();
    // Held while the interface is asked for, so that the object lasts through the query. The
    // Release below gives it back, and on success the reference handed to the caller remains.
    identity->AddRef();
    const HRESULT hr =
            outer != nullptr ? (*object = identity, identity->AddRef(), S_OK) : identity->QueryInterface(iid, object);
    identity->Release();
    return hr;
}

// The result is set to null before anything can fail, and the library is attached before the class
// object is used.
WIN_MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    SetErrorInfo(0, nullptr);
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (!AttachLibrary()) {
        return E_UNEXPECTED;
    }
    if (!(clsid == CLSID_PDFCVContextMenu)) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return classFactory.QueryInterface(iid, object);
}

WIN_MODULE_EXPORT HRESULT DllCanUnloadNow() { return ContextMenuModuleLocks() == 0 ? S_OK : S_FALSE; }

WIN_MODULE_EXPORT HRESULT DllRegisterServer() { return AttachLibrary() ? RegisterClass(true) : E_UNEXPECTED; }

WIN_MODULE_EXPORT HRESULT DllUnregisterServer() { return AttachLibrary() ? RegisterClass(false) : E_UNEXPECTED; }

// Registers or removes the shell handler apart from the class itself, in three places: the
// approved list, the handler's key and the file managers' menus.
WIN_MODULE_EXPORT HRESULT RegisterShell(BOOL registering) {
    if (!AttachLibrary()) {
        return E_UNEXPECTED;
    }
    OxObj::CRegistryKey key;
    // Opened before any change, so without write access to the machine's key the call ends with
    // nothing altered.
    if (!key.Open(HKEY_LOCAL_MACHINE, approvedKey, OxObj::CRegistryKey::AM_Write)) {
        return E_FAIL;
    }
    const CUnicodeString clsid(Com::GuidToString(CLSID_PDFCVContextMenu));
    if (registering) {
        key.SetStringValue(clsid.Ptr(), shellHandlerName);
    } else {
        OxObj::CArray<CUnicodeString> names;
        // The names are listed before a value is deleted, and a class that is not in the list is
        // no error.
        key.GetValueNames(names);
        for (const CUnicodeString& name : names) {
            if (name.Compare(clsid.Ptr()) == 0) {
                key.DeleteValue(name.Ptr());
            }
        }
    }
    // A failure here is kept in hr and does not stop the steps after it.
    HRESULT hr = RunScript(ShellHandlerScript, registering != FALSE, true);
    key.Close();
    // The desktop's file managers get the same menus.
    if (!RegisterFileManagerMenus(registering != FALSE) && SUCCEEDED(hr)) {
        // The menus are handled even when the script failed, as their call comes first in the
        // condition. Their own failure replaces only a success, so the script's error code is not
        // lost.
        hr = E_FAIL;
    }
    return hr;
}
