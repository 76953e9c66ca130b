// A local server for the tests: serves one class until a client releases the
// objects it holds, then writes what it saw to the marker file and ends.
//
//   ComTestServer -Marker <file> [-UntilIdle]
//
// With -UntilIdle it starts as slowly as a program that loads its modules
// first (StartDelay), notes its start in <file>.starts, serves any number of clients, one after the other
// and at the same time, and ends once it has been idle for IdleMs.
// Exit codes: 0 after a final release, 2 when no client came in time, 3 for a
// bad command line or a failed registration.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "Com/Com.h"
#include "StaticClassFactory.h"
#include "TestIdentifiers.h"
#include "Win/CodePages.h"

namespace {

constexpr int ServeTimeoutMs = 30000;
// Long beside the moment a client of a burst takes to connect once the
// server listens, short beside the test's own time.
constexpr int IdleMs = 1500;
// Clients that find no server meanwhile all come to start one.
constexpr auto StartDelay = std::chrono::milliseconds(300);

std::u16string journal;

const Com::CDispatchMember TestMembers[] = {
        {u"Join", TSM_Join, DISPATCH_METHOD, 2, 2},
        {u"Fail", TSM_Fail, DISPATCH_METHOD, 1, 1},
        {u"Raise", TSM_Raise, DISPATCH_METHOD, 0, 0},
        {u"Echo", TSM_Echo, DISPATCH_METHOD, 1, 1},
        {u"Flag", TSM_Flag, DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, 0, 1},
        {u"CallBack", TSM_CallBack, DISPATCH_METHOD, 2, 2},
        {u"Keep", TSM_Keep, DISPATCH_METHOD, 1, 1},
        {u"CallKept", TSM_CallKept, DISPATCH_METHOD, 1, 1},
        {u"Drop", TSM_Drop, DISPATCH_METHOD, 0, 0},
        {u"Give", TSM_Give, DISPATCH_METHOD, 0, 0},
        {u"IsMine", TSM_IsMine, DISPATCH_METHOD, 1, 1},
};

const Com::CDispatchMember ChildMembers[] = {
        {u"Name", 1, DISPATCH_PROPERTYGET, 0, 0},
};

// The objects Give handed out that are still alive.
std::set<IDispatch*> liveChildren;

class CChildObject final : public Com::CDispatchImpl {
public:
    CChildObject() : CDispatchImpl(IID_IDispatch, ChildMembers) { liveChildren.insert(this); }
    ~CChildObject() override {
        liveChildren.erase(this);
        journal += u"child released\n";
    }

protected:
    HRESULT InvokeMember(DISPID, WORD, const std::vector<VARIANT*>&, VARIANT* result) override {
        if (result != nullptr) {
            *result = Com::MakeVariantBStr(u"child");
        }
        return S_OK;
    }
    void* QueryOtherInterface(REFIID iid) override {
        if (iid == IID_ComTestDeclaredFace) {
            return static_cast<IDispatch*>(&declaredFace);
        }
        if (iid == IID_ComTestUndeclaredFace) {
            return static_cast<IDispatch*>(&undeclaredFace);
        }
        return nullptr;
    }

private:
    // A second IDispatch of the child that serves the child's members.
    class CFace final : public IDispatch {
    public:
        explicit CFace(CChildObject& owner) : owner(owner) {}
        HRESULT QueryInterface(REFIID iid, void** object) override { return owner.QueryInterface(iid, object); }
        ULONG AddRef() override { return owner.AddRef(); }
        ULONG Release() override { return owner.Release(); }
        HRESULT GetTypeInfoCount(UINT* count) override { return owner.GetTypeInfoCount(count); }
        HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
            return owner.GetTypeInfo(index, lcid, info);
        }
        HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
            return owner.GetIDsOfNames(iid, names, count, lcid, ids);
        }
        HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                       EXCEPINFO* exception, UINT* argumentError) override {
            return owner.Invoke(id, iid, lcid, flags, parameters, result, exception, argumentError);
        }

    private:
        CChildObject& owner;
    };
    CFace declaredFace{*this};
    CFace undeclaredFace{*this};
};

// Take(text) of an object of the client: its answer, or the failure.
HRESULT CallTake(IDispatch* object, const std::u16string& text, VARIANT* result) {
    Com::CVariant argument(Com::MakeVariantBStr(text));
    Com::CVariant answer;
    HRESULT hr = Com::InvokeByName(object, u"Take", DISPATCH_METHOD, {argument}, &answer);
    journal += u"Take:" + (answer.vt == VT_BSTR ? Com::BStrToString(answer.bstrVal) : u"<failed>") + u"\n";
    if (SUCCEEDED(hr) && result != nullptr) {
        *result = answer.Detach();
    }
    return hr;
}

class CTestObject final : public Com::CDispatchImpl {
public:
    CTestObject() : CDispatchImpl(IID_IDispatch, TestMembers) {}

    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override {
        // Raise reports through EXCEPINFO, which the helper base leaves to the class.
        if (id == TSM_Raise && exception != nullptr) {
            *exception = EXCEPINFO{};
            exception->wCode = 1001;
            exception->bstrSource = SysAllocString(u"ComTestServer");
            exception->bstrDescription = SysAllocString(u"Raised on request");
            return DISP_E_EXCEPTION;
        }
        return CDispatchImpl::Invoke(id, iid, lcid, flags, parameters, result, exception, argumentError);
    }

protected:
    HRESULT InvokeMember(DISPID id, WORD kind, const std::vector<VARIANT*>& arguments, VARIANT* result) override {
        switch (id) {
        case TSM_Join:
            return Join(arguments, result);
        case TSM_Fail: {
            std::u16string text;
            if (FAILED(ArgumentText(arguments[0], text))) {
                return DISP_E_TYPEMISMATCH;
            }
            Com::SetErrorText(text, u"ComTestServer");
            return E_FAIL;
        }
        case TSM_Echo:
            return result == nullptr ? S_OK : VariantCopy(result, &Value(arguments[0]));
        case TSM_CallBack:
        case TSM_CallKept: {
            const VARIANT& target = id == TSM_CallBack ? Value(arguments[0]) : kept;
            std::u16string text;
            if (target.vt != VT_DISPATCH || target.pdispVal == nullptr ||
                FAILED(ArgumentText(arguments[id == TSM_CallBack ? 1 : 0], text))) {
                return DISP_E_TYPEMISMATCH;
            }
            return CallTake(target.pdispVal, text, result);
        }
        case TSM_Keep:
            return VariantCopy(&kept, &Value(arguments[0]));
        case TSM_Drop:
            return VariantClear(&kept);
        case TSM_Give:
            if (result != nullptr) {
                IDispatch* child = new CChildObject;
                child->AddRef();
                result->vt = VT_DISPATCH;
                result->pdispVal = child;
            }
            return S_OK;
        case TSM_IsMine: {
            const VARIANT& object = Value(arguments[0]);
            if (result != nullptr) {
                *result = Com::MakeVariantBool(object.vt == VT_DISPATCH && liveChildren.count(object.pdispVal) != 0);
            }
            return S_OK;
        }
        case TSM_Flag:
            if (kind == DISPATCH_PROPERTYPUT) {
                const VARIANT& value = Value(arguments[0]);
                if (value.vt != VT_BOOL) {
                    return DISP_E_TYPEMISMATCH;
                }
                flag = value.boolVal != VARIANT_FALSE;
                return S_OK;
            }
            if (result != nullptr) {
                *result = Com::MakeVariantBool(flag);
            }
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    HRESULT Join(const std::vector<VARIANT*>& arguments, VARIANT* result) {
        const VARIANT& names = Value(arguments[0]);
        std::u16string separator;
        std::vector<std::u16string> texts;
        if (names.vt != (VT_ARRAY | VT_BSTR) || !Com::ReadBStrArray(names.parray, texts)) {
            Com::SetErrorText(u"Join takes a one-dimensional array of texts", u"ComTestServer");
            return E_INVALIDARG;
        }
        if (FAILED(ArgumentText(arguments[1], separator))) {
            return DISP_E_TYPEMISMATCH;
        }
        std::u16string joined;
        for (size_t i = 0; i < texts.size(); ++i) {
            joined += (i > 0 ? separator : u"") + texts[i];
        }
        journal += u"Join:" + joined + u"\n";
        if (result != nullptr) {
            *result = Com::MakeVariantBStr(joined);
        }
        return S_OK;
    }

    bool flag = false;
    Com::CVariant kept;
};

// Lives as long as the program.
class CTestFactory final : public ComTest::CStaticClassFactory {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        *object = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        return CreateObject<CTestObject>(iid, object);
    }
    HRESULT LockServer(BOOL lock) override { return S_OK; }
};

} // namespace

int main(int argc, char** argv) {
    const bool untilIdle = argc == 4 && std::string(argv[3]) == "-UntilIdle";
    if ((argc != 3 && !untilIdle) || std::string(argv[1]) != "-Marker") {
        std::fprintf(stderr, "usage: ComTestServer -Marker <file> [-UntilIdle]\n");
        return 3;
    }
    if (untilIdle) {
        // Each start is noted, so that a test can count the servers started.
        std::ofstream(std::string(argv[2]) + ".starts", std::ios::app) << "started\n";
        std::this_thread::sleep_for(StartDelay);
    }
    CoInitialize(nullptr);
    Com::RegisterDispatchInterface(IID_ComTestDeclaredFace);
    CTestFactory factory;
    DWORD cookie = 0;
    HRESULT hr = CoRegisterClassObject(CLSID_ComTestServer, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    if (FAILED(hr)) {
        std::fprintf(stderr, "ComTestServer: registration failed: 0x%08X\n", static_cast<unsigned>(hr));
        return 3;
    }
    bool released = false;
    Com::SetClientReleaseHook([&released] { released = true; });
    if (untilIdle) {
        Com::ServeUntilIdle(IdleMs);
    } else {
        Com::ServeUntil([&released] { return !released; }, ServeTimeoutMs);
    }
    CoRevokeClassObject(cookie);
    CoUninitialize();
    journal += released ? u"released\n" : u"timeout\n";
    std::ofstream(argv[2]) << Win::Utf16ToUtf8(journal);
    return released ? 0 : 2;
}
