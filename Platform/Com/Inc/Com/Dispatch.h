// IDispatch: calls by name and dispatch id (late binding).
#pragma once

#include <string>
#include <vector>

#include "Com/Unknown.h"
#include "Com/Variant.h"

using DISPID = LONG;
using LCID = DWORD;

constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;

constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

// The arguments of a call. rgvarg holds them in reverse order: the last
// positional argument first. Named arguments come first in rgvarg, with their
// ids in rgdispidNamedArgs (a property put names its value DISPID_PROPERTYPUT).
struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

// The details of DISP_E_EXCEPTION. The callee allocates the BSTRs; the caller
// frees them (Com::ClearExcepInfo).
struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

// Type information of an interface; no type libraries are read here, so
// objects of this layer report none.
class ITypeInfo;

class IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
    // One id per name; an unknown name gives DISP_E_UNKNOWNNAME with its id
    // DISPID_UNKNOWN.
    virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
    // iid must be IID_NULL. result may be null when the caller wants none.
    // argumentError receives the index (in rgvarg) of a wrong argument.
    virtual HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                           EXCEPINFO* exception, UINT* argumentError) = 0;

protected:
    ~IDispatch() = default;
};

namespace Com {

// Frees the texts of an EXCEPINFO and zeroes it.
void ClearExcepInfo(EXCEPINFO& info);

// Looks the name up and calls it as a method with the arguments in their
// natural (first to last) order; result may be null.
HRESULT InvokeByName(IDispatch* object, const std::u16string& name, WORD flags, const std::vector<VARIANT>& arguments,
                     VARIANT* result, EXCEPINFO* exception = nullptr);

} // namespace Com
