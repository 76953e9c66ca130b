// CDispatchImpl: the IDispatch side of a class of ours. The class lists its
// members (name, dispatch id, kind, argument counts); this base answers
// GetIDsOfNames (names without regard to case), checks every Invoke against
// the list and hands the arguments over in their natural order.
#pragma once

#include <span>
#include <vector>

#include "Com/Dispatch.h"
#include "Com/ErrorInfo.h"

namespace Com {

struct CDispatchMember {
    const char16_t* name;
    DISPID id;
    // DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT, DISPATCH_PROPERTYPUTREF,
    // or several of them.
    WORD kinds;
    // Argument counts accepted, a property put's value included.
    UINT minArguments;
    UINT maxArguments;
};

class CDispatchImpl : public IDispatch, public ISupportErrorInfo {
public:
    // IUnknown: answers IID_IUnknown, IID_IDispatch, the class's own dual
    // interface id and IID_ISupportErrorInfo, then QueryOtherInterface.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    // Deletes the object at 0, after OnFinalRelease.
    ULONG Release() override;

    // No type information: a count of 0, DISP_E_BADINDEX for any index.
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    // DISP_E_UNKNOWNINTERFACE for an iid other than IID_NULL, DISP_E_MEMBERNOTFOUND
    // for an id or kind not in the list, DISP_E_NONAMEDARGS for named arguments
    // other than a property put's value, DISP_E_BADPARAMCOUNT outside the counts.
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override;

    // S_OK for the class's own interface and IDispatch.
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;

    // The value a variant stands for: the referenced variant of
    // VT_BYREF | VT_VARIANT, otherwise the variant itself.
    static const VARIANT& Value(const VARIANT* argument);
    // An argument as text: VT_BSTR (also by reference); DISP_E_TYPEMISMATCH otherwise.
    static HRESULT ArgumentText(const VARIANT* argument, std::u16string& text);

protected:
    CDispatchImpl(REFIID dualInterface, std::span<const CDispatchMember> members);
    virtual ~CDispatchImpl();
    CDispatchImpl(const CDispatchImpl&) = delete;
    CDispatchImpl& operator=(const CDispatchImpl&) = delete;

    // Does the work of a checked call. kind is the one kind of the member
    // chosen (a method when the caller allowed both method and get);
    // arguments are first to last (a put's value last); result, when the
    // caller wants one, is VT_EMPTY on entry.
    virtual HRESULT InvokeMember(DISPID id, WORD kind, const std::vector<VARIANT*>& arguments, VARIANT* result) = 0;
    // Runs once when the last reference goes, before the object is deleted.
    virtual void OnFinalRelease() {}
    // Further interfaces of the derived class (without AddRef); null by default.
    virtual void* QueryOtherInterface(REFIID iid) { return nullptr; }

private:
    const CDispatchMember* FindMember(DISPID id) const;

    IID dualInterface;
    std::span<const CDispatchMember> members;
    // A new object has no reference: its creator's QueryInterface takes the first.
    volatile LONG references = 0;
};

} // namespace Com
