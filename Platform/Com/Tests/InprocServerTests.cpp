/*
 * Tests creating objects from the ComTestInproc.so module inside the test process. The module is
 * registered through its own exports, found by CLSID or ProgID, loaded on demand and unloaded by
 * CoFreeUnusedLibraries once nothing uses it. Other tests cover registrations whose path cannot be
 * loaded, a class object registered directly by this process, and the per-thread initialization
 * that creation depends on. The fixture initializes COM on the test's thread before each body and
 * uninitializes it afterwards, so interface pointers should be released within the body.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <thread>

#include "ComTestFolders.h"
#include "Com/Com.h"
#include "TestIdentifiers.h"
#include "Win/ModuleFiles.h"
#include "Win/CodePages.h"

namespace {

std::string ModulePath() { return Win::GetProgramFolder() + "/ComTestInproc.so"; }

bool IsModuleLoaded(const std::string& path) {
    // RTLD_NOLOAD gives a handle only if the module is already loaded, but that handle counts as a
    // reference. Without the dlclose below, the probe itself would keep the module in memory.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}

// Runs one of the module's registration exports, loading it only for the call.
HRESULT CallModuleExport(const char* name) {
    HMODULE module = Win::LoadLibraryPath(ModulePath());
    if (module == nullptr) {
        return E_FAIL;
    }
    auto function = reinterpret_cast<DllRegisterServerFunction>(Win::GetProcAddress(module, name));
    // The result is stored before the module is freed, and a missing export reports E_FAIL while
    // still reaching FreeLibrary.
    HRESULT hr = function != nullptr ? function() : E_FAIL;
    Win::FreeLibrary(module);
    return hr;
}

LONG Add(IDispatch* adder, LONG a, LONG b) {
    Com::CVariant result;
    HRESULT hr =
            Com::InvokeByName(adder, u"Add", DISPATCH_METHOD, {Com::MakeVariantI4(a), Com::MakeVariantI4(b)}, &result);
    EXPECT_EQ(hr, S_OK);
    // The -1 marks a missing or wrongly typed result; the sums expected in these tests are 42, 0
    // and 2, so it cannot pass for one of them.
    return result.vt == VT_I4 ? result.lVal : -1;
}

class InprocServerTest : public ::testing::Test {
protected:
    // Expecting S_OK and not S_FALSE also shows that no earlier initialization is still open on
    // this thread.
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }

    // Constructed before SetUp and destroyed after TearDown, so it outlasts the COM
    // initialization.
    CComTestFolders folders;
};

TEST_F(InprocServerTest, RegisteredModuleMakesObjectsAndUnloadsWhenUnused) {
    ASSERT_EQ(CallModuleExport("DllRegisterServer"), S_OK);
    std::u16string registered;
    ASSERT_TRUE(Win::RegGetString(HKEY_CLASSES_ROOT,
                                  u"CLSID\\" + Com::GuidToString(CLSID_ComTestInproc) + u"\\InprocServer32", u"",
                                  registered));
    EXPECT_EQ(Win::Utf16ToUtf8(registered), ModulePath());
    // Registration must leave the module unloaded, or the later check that creation loads it would
    // prove nothing.
    ASSERT_FALSE(IsModuleLoaded(ModulePath()));

    CLSID clsid = GUID_NULL;
    ASSERT_EQ(CLSIDFromProgID(u"Calvex.ComTestInproc.1", &clsid), S_OK);
    Com::CComPtr<IDispatch> adder;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&adder)),
              S_OK);
    EXPECT_TRUE(IsModuleLoaded(ModulePath()));
    EXPECT_EQ(Add(adder, 2, 40), 42);

    // A live object keeps the module, and so does a server lock.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(IsModuleLoaded(ModulePath()));
    // With the object gone, the lock taken below is the only thing counted in the module.
    adder.Release();
    Com::CComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    factory->LockServer(TRUE);
    CoFreeUnusedLibraries();
    EXPECT_TRUE(IsModuleLoaded(ModulePath()));
    factory->LockServer(FALSE);
    // The factory lives inside the module, so this pointer has to go before the module is
    // unloaded.
    factory.Release();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(IsModuleLoaded(ModulePath()));

    // The module is loaded again on demand.
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&adder)), S_OK);
    EXPECT_EQ(Add(adder, -1, 1), 0);
    adder.Release();
    CoFreeUnusedLibraries();

    ASSERT_EQ(CallModuleExport("DllUnregisterServer"), S_OK);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&adder)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CLSIDFromProgID(u"Calvex.ComTestInproc.1", &clsid), CO_E_CLASSSTRING);
}

TEST_F(InprocServerTest, RegistrationsThatCannotBeLoaded) {
    const std::u16string key = u"CLSID\\" + Com::GuidToString(CLSID_ComTestInproc) + u"\\InprocServer32";
    struct Case {
        std::u16string path;
        HRESULT expected;
    };
    // The first case fails although a module of that name belongs in the program folder: a bare
    // file name is not looked up there. The second is a full path to a file that does not exist.
    const Case cases[] = {
            {u"ComTestInproc.so", CO_E_DLLNOTFOUND},
            {Win::Utf8ToUtf16(folders.Root()) + u"/missing.so", CO_E_DLLNOTFOUND},
    };
    for (const Case& c : cases) {
        Win::RegSetString(HKEY_CLASSES_ROOT, key, u"", c.path);
        Com::CComPtr<IDispatch> object;
        EXPECT_EQ(CoCreateInstance(CLSID_ComTestInproc, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&object)),
                  c.expected);
        EXPECT_FALSE(Com::TakeErrorDescription().empty());
    }
}

TEST_F(InprocServerTest, ClassObjectRegisteredByThisProcess) {
    // The module's own class object, registered for in-process use.
    HMODULE module = Win::LoadLibraryPath(ModulePath());
    ASSERT_NE(module, nullptr);
    auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(Win::GetProcAddress(module, "DllGetClassObject"));
    Com::CComPtr<IUnknown> classObject;
    ASSERT_EQ(getClassObject(CLSID_ComTestInproc, IID_IUnknown, reinterpret_cast<void**>(&classObject)), S_OK);
    DWORD cookie = 0;
    // This test writes no registry entry, so the creation below is served by this registration, as
    // the REGDB_E_CLASSNOTREG after revoking confirms.
    ASSERT_EQ(
            CoRegisterClassObject(CLSID_ComTestInproc, classObject, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
            S_OK);

    Com::CComPtr<IDispatch> adder;
    ASSERT_EQ(
            CoCreateInstance(CLSID_ComTestInproc, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&adder)),
            S_OK);
    EXPECT_EQ(Add(adder, 1, 1), 2);
    adder.Release();

    // Only the registering thread may revoke. The refused attempt leaves the registration in
    // place, so the next call succeeds and a third finds nothing.
    HRESULT fromOtherThread = S_OK;
    std::thread([&] { fromOtherThread = CoRevokeClassObject(cookie); }).join();
    EXPECT_EQ(fromOtherThread, RPC_E_WRONG_THREAD);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_ComTestInproc, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&adder)),
              REGDB_E_CLASSNOTREG);
    // The class object's code is in the module, so it is released before the library is freed.
    classObject.Release();
    Win::FreeLibrary(module);
}

TEST(ComInitialization, CountsPerThreadAndIsNeededToCreate) {
    // A fresh thread starts without any initialization, whatever the test's main thread has done.
    std::thread([] {
        void* object = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_ComTestInproc, nullptr, CLSCTX_ALL, IID_IUnknown, &object),
                  CO_E_NOTINITIALIZED);
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        // S_FALSE still counts as an initialization, while the refused change of mode does not.
        // Two CoUninitialize calls therefore bring the count back to zero, and creation fails
        // again.
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        CoUninitialize();
        CoUninitialize();
        EXPECT_EQ(CoCreateInstance(CLSID_ComTestInproc, nullptr, CLSCTX_ALL, IID_IUnknown, &object),
                  CO_E_NOTINITIALIZED);
    }).join();
}

} // namespace
