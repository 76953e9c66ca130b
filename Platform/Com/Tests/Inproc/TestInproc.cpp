// An in-process server module for the tests: one class with the method
// Add(a, b), a class factory, the lock count behind DllCanUnloadNow and a
// registrar script for its registration.
#include "Com/Com.h"
#include "StaticClassFactory.h"
#include "TestIdentifiers.h"
#include "Win/ModuleFiles.h"
#include "Win/Threads.h"

namespace {

// Live CAdder objects plus outstanding LockServer(TRUE) calls; the module may go only at zero.
volatile LONG moduleLocks = 0;

const Com::CDispatchMember AdderMembers[] = {
        {u"Add", 1, DISPATCH_METHOD, 2, 2},
};

class CAdder final : public Com::CDispatchImpl {
public:
    CAdder() : CDispatchImpl(IID_IDispatch, AdderMembers) { InterlockedIncrement(&moduleLocks); }
    ~CAdder() override { InterlockedDecrement(&moduleLocks); }

protected:
    // Indexes two arguments without checking the size, so it must be called with at least two
    // entries.
    HRESULT InvokeMember(DISPID id, WORD kind, const std::vector<VARIANT*>& arguments, VARIANT* result) override {
        const VARIANT& a = Value(arguments[0]);
        const VARIANT& b = Value(arguments[1]);
        // No conversion is tried: both values must already be VT_I4, and on a mismatch the result
        // stays untouched.
        if (a.vt != VT_I4 || b.vt != VT_I4) {
            return DISP_E_TYPEMISMATCH;
        }
        // A caller may pass no result; the call then still succeeds and the sum is dropped.
        if (result != nullptr) {
            *result = Com::MakeVariantI4(a.lVal + b.lVal);
        }
        return S_OK;
    }
};

// The class object is part of the module and holds no lock on it.
class CAdderFactory final : public ComTest::CStaticClassFactory {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        return CreateObject<CAdder>(iid, object);
    }
    HRESULT LockServer(BOOL lock) override {
        // Calls must come in pairs, because each TRUE holds the module until its FALSE.
        if (lock) {
            InterlockedIncrement(&moduleLocks);
        } else {
            InterlockedDecrement(&moduleLocks);
        }
        return S_OK;
    }
};

// Lives as long as the module, so pointers to it must be released before the module is unloaded.
CAdderFactory factory;

// The CLSID is spelled out twice here and must stay equal to CLSID_ComTestInproc, which
// DllGetClassObject compares against.
const char16_t RegistrationScript[] = uR"(
HKCR
{
    Calvex.ComTestInproc.1 = s 'Test adder'
    {
        CLSID = s '{5B1C6F0E-3F7A-4C1D-9E57-6A1B2C3D4E02}'
    }
    NoRemove CLSID
    {
        ForceRemove {5B1C6F0E-3F7A-4C1D-9E57-6A1B2C3D4E02} = s 'Test adder'
        {
            ProgID = s 'Calvex.ComTestInproc.1'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
    }
}
)";

HRESULT RunRegistration(bool registering) {
    Com::CRegistrar registrar;
    // The address of a function in this module identifies the file whose path replaces %MODULE%.
    // Both directions use the same script, so unregistering covers the same keys.
    registrar.AddModuleReplacement(reinterpret_cast<const void*>(&RunRegistration));
    return registering ? registrar.RegisterScript(RegistrationScript) : registrar.UnregisterScript(RegistrationScript);
}

} // namespace

WIN_MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (!(clsid == CLSID_ComTestInproc)) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    // The caller may ask for any interface the factory answers, such as IUnknown or IClassFactory;
    // a refusal is passed on unchanged.
    return factory.QueryInterface(iid, object);
}

WIN_MODULE_EXPORT HRESULT DllCanUnloadNow() { return moduleLocks == 0 ? S_OK : S_FALSE; }

WIN_MODULE_EXPORT HRESULT DllRegisterServer() { return RunRegistration(true); }

WIN_MODULE_EXPORT HRESULT DllUnregisterServer() { return RunRegistration(false); }
