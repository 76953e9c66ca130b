// The shared part of the class objects of the test servers: a class object
// that lives as long as its module or program, so it counts no references,
// and the making of a new object for the interface a client asks for.
#pragma once

#include "Com/Com.h"

namespace ComTest {

class CStaticClassFactory : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

protected:
    ~CStaticClassFactory() = default;

    // A new TObject handed out as iid; it goes again when it lacks that interface.
    template <class TObject>
    static HRESULT CreateObject(REFIID iid, void** object) {
        TObject* created = new TObject;
        created->AddRef();
        HRESULT hr = created->QueryInterface(iid, object);
        created->Release();
        return hr;
    }
};

} // namespace ComTest
