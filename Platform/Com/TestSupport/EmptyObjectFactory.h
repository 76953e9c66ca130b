// A class object for tests of the serving side: it makes empty automation
// objects (every call succeeds and does nothing), notes the thread that asked
// for one, and can be told to fail the creation.
#pragma once

#include <thread>
#include <vector>

#include "Com/Com.h"

namespace ComTest {

class CEmptyObjectFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // The factory lives on the test's stack; counting is not needed.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override {
        creatingThread = std::this_thread::get_id();
        *object = nullptr;
        if (fail) {
            return E_OUTOFMEMORY;
        }
        Com::CComPtr<IDispatch> created(new CEmpty);
        return created->QueryInterface(iid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

    bool fail = false;
    std::thread::id creatingThread;

private:
    class CEmpty final : public Com::CDispatchImpl {
    public:
        CEmpty() : CDispatchImpl(IID_IDispatch, {}) {}

    protected:
        HRESULT InvokeMember(DISPID, WORD, const std::vector<VARIANT*>&, VARIANT*) override { return S_OK; }
    };
};

} // namespace ComTest
