// A small office document for the request tests: answers one document
// interface (and IDispatch), has "FullName" and optionally "Parent".
#pragma once

#include <string>

#include "Com/Com.h"
#include "DispatchFake.h"

// Serves late-bound callers in two steps: GetIDsOfNames turns a name into 1 or 2, and Invoke
// answers that number.
class COfficeObjectFake : public ComTest::CDispatchFake {
public:
    COfficeObjectFake(const IID& documentInterface, std::u16string fullName)
        : CDispatchFake(documentInterface), fullName(std::move(fullName)) {}

    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
        std::u16string name(names[0]);
        // "Parent" gets its number even while no parent is set; it is Invoke that then reports the
        // member as not found.
        ids[0] = name == u"FullName" ? 1 : name == u"Parent" ? 2 : DISPID_UNKNOWN;
        return ids[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
        // Compared for equality, so a property read combined with another flag is refused too.
        if (flags != DISPATCH_PROPERTYGET) {
            return DISP_E_MEMBERNOTFOUND;
        }
        if (id == 1) {
            if (failFullName) {
                return E_FAIL;
            }
            *result = Com::MakeVariantBStr(fullName);
            return S_OK;
        }
        if (id == 2 && parent != nullptr) {
            VariantInit(result);
            result->vt = VT_DISPATCH;
            result->pdispVal = parent;
            // The caller receives a reference of its own and releases it with the variant.
            parent->AddRef();
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    std::u16string fullName;
    // Held without a reference: the test keeps the object alive while it is set here.
    IDispatch* parent = nullptr;
    bool failFullName = false;
};
