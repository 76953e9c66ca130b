// A small office document for the request tests: answers one document
// interface (and IDispatch), has "FullName" and optionally "Parent".
#pragma once

#include <string>

#include "Com/Com.h"

// The test owns the object and sets its public fields directly: `parent` adds a parent,
// `failFullName` makes reading the name fail. `references` starts at 1 for the test's own hold, so
// a balanced user leaves it at 1.
class COfficeObjectFake : public IDispatch {
public:
    COfficeObjectFake(const IID& documentInterface, std::u16string fullName) :
        documentInterface(documentInterface), fullName(std::move(fullName))
    {
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == documentInterface) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    // Counts down without deleting, so the object can live on the stack and its count can still be
    // read afterwards.
    ULONG Release() override { return --references; }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override
    {
        std::u16string name(names[0]);
        // The name must match in case as well. "Parent" gets its id even when there is no parent;
        // reading it then fails in Invoke.
        ids[0] = name == u"FullName" ? 1 : name == u"Parent" ? 2 : DISPID_UNKNOWN;
        return ids[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        // Compared as a whole, so a property read combined with DISPATCH_METHOD is refused too.
        if (flags != DISPATCH_PROPERTYGET)
            return DISP_E_MEMBERNOTFOUND;
        if (id == 1) {
            if (failFullName)
                return E_FAIL;
            *result = Com::MakeVariantBStr(fullName);
            return S_OK;
        }
        if (id == 2 && parent != nullptr) {
            VariantInit(result);
            result->vt = VT_DISPATCH;
            result->pdispVal = parent;
            // The caller receives a reference of its own, which it gives back when it clears the
            // result.
            parent->AddRef();
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    IID documentInterface;
    std::u16string fullName;
    IDispatch* parent = nullptr;
    bool failFullName = false;
    ULONG references = 1;
};
