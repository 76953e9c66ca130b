// The common part of the automation objects the tests hand out: it
// answers IUnknown, IDispatch and optionally one more interface, counts its
// references without freeing itself and has no type information. A fake adds
// its names and calls.
#pragma once

#include "Com/Com.h"

namespace ComTest {

class CDispatchFake : public IDispatch {
public:
    explicit CDispatchFake(const IID& extraInterface = IID_IDispatch) : extraInterface(extraInterface) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == extraInterface) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

    ULONG references = 1;

private:
    IID extraInterface;
};

} // namespace ComTest
