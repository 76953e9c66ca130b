/*
 * Implements IDispatch for an object from a table of its members. GetIDsOfNames searches the table
 * by name; Invoke finds the entry by identifier, picks one kind of call, checks the argument count
 * and hands InvokeMember the arguments in written order. Value and ArgumentText then read
 * arguments passed directly or by reference. The object counts its own references and deletes
 * itself when the last one goes.
 */
#include "Com/DispatchImpl.h"

#include "Win/Threads.h"

namespace Com {

namespace {

// Folds ASCII letters only; any other character must match exactly.
char16_t FoldCase(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool SameName(const char16_t* a, const char16_t* b) {
    for (; *a != 0 && *b != 0; ++a, ++b) {
        if (FoldCase(*a) != FoldCase(*b)) {
            return false;
        }
    }
    // The loop stops at the first terminator, so this holds only when both names end together: for
    // "Get" and "GetAll" it compares 0 with 'A'.
    return *a == *b;
}

constexpr WORD PutKinds = DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF;

// The one kind a call takes among those the caller allows and the member has.
WORD ChooseKind(WORD requested, WORD offered) {
    // Callers may allow several kinds at once, such as method and property get. A member that
    // offers only the get leaves just that bit; if several bits remain, the order of the list
    // below decides, method first.
    WORD common = requested & offered;
    for (WORD kind : {DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT, DISPATCH_PROPERTYPUTREF}) {
        if (common & kind) {
            return kind;
        }
    }
    return 0;
}

} // namespace

CDispatchImpl::CDispatchImpl(REFIID dualInterface, std::span<const CDispatchMember> members)
    : dualInterface(dualInterface), members(members) {}

CDispatchImpl::~CDispatchImpl() = default;

HRESULT CDispatchImpl::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // IUnknown is answered through the IDispatch base, so that clients comparing identity pointers
    // see one object. A dual interface extends IDispatch, so the same pointer serves it too.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == dualInterface) {
        *object = static_cast<IDispatch*>(this);
    } else if (iid == IID_ISupportErrorInfo) {
        *object = static_cast<ISupportErrorInfo*>(this);
    } else {
        *object = QueryOtherInterface(iid);
    }
    if (*object == nullptr) {
        return E_NOINTERFACE;
    }
    // The one reference for every branch above is added here, so QueryOtherInterface must return
    // its pointer without adding one.
    AddRef();
    return S_OK;
}

ULONG CDispatchImpl::AddRef() { return InterlockedIncrement(&references); }

ULONG CDispatchImpl::Release() {
    LONG left = InterlockedDecrement(&references);
    if (left == 0) {
        // Runs while the object is still whole, before any destructor.
        OnFinalRelease();
        delete this;
    }
    // A local copy is returned because the counter is gone once the object is deleted.
    return left;
}

HRESULT CDispatchImpl::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

HRESULT CDispatchImpl::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) {
    if (info != nullptr) {
        *info = nullptr;
    }
    // GetTypeInfoCount reports zero, so no index is valid.
    return DISP_E_BADINDEX;
}

HRESULT CDispatchImpl::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) {
    if (!(iid == IID_NULL)) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    if (count > 0 && (names == nullptr || ids == nullptr)) {
        return E_POINTER;
    }
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        // Only the first name is a member; the others would name its arguments,
        // which have no names here.
        if (i == 0 && names[0] != nullptr) {
            for (const CDispatchMember& member : members) {
                if (SameName(member.name, names[0])) {
                    ids[0] = member.id;
                }
            }
        }
        // A single unknown name fails the whole call, though the other entries stay filled in: a
        // known member followed by an argument name gives its id, DISPID_UNKNOWN and
        // DISP_E_UNKNOWNNAME.
        if (ids[i] == DISPID_UNKNOWN) {
            hr = DISP_E_UNKNOWNNAME;
        }
    }
    return hr;
}

HRESULT CDispatchImpl::Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                              EXCEPINFO* exception, UINT* argumentError) {
    if (!(iid == IID_NULL)) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    if (parameters == nullptr) {
        return E_POINTER;
    }
    if (parameters->cArgs > 0 && parameters->rgvarg == nullptr) {
        return E_POINTER;
    }
    if (parameters->cNamedArgs > parameters->cArgs ||
        (parameters->cNamedArgs > 0 && parameters->rgdispidNamedArgs == nullptr)) {
        return E_INVALIDARG;
    }
    const CDispatchMember* member = FindMember(id);
    if (member == nullptr) {
        return DISP_E_MEMBERNOTFOUND;
    }
    WORD kind = ChooseKind(flags, member->kinds);
    if (kind == 0) {
        return DISP_E_MEMBERNOTFOUND;
    }
    bool put = (kind & PutKinds) != 0;
    if (put) {
        // A put must name exactly one argument, its new value. No named argument means that the
        // value is missing; anything else is a use of names that is not supported.
        if (parameters->cNamedArgs != 1 || parameters->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
            return parameters->cNamedArgs == 0 ? DISP_E_PARAMNOTOPTIONAL : DISP_E_NONAMEDARGS;
        }
    } else if (parameters->cNamedArgs != 0) {
        return DISP_E_NONAMEDARGS;
    }
    // The table's limits count a put's new value as an argument.
    if (parameters->cArgs < member->minArguments || parameters->cArgs > member->maxArguments) {
        return DISP_E_BADPARAMCOUNT;
    }

    // rgvarg holds the arguments last to first; a put's named value sits at 0.
    std::vector<VARIANT*> arguments;
    UINT count = parameters->cArgs;
    // For a put of 9 at indexes 1 and 2, rgvarg holds {9, 2, 1} and the member receives {1, 2, 9},
    // the new value last.
    if (put) {
        for (UINT i = count; i > 1; --i) {
            arguments.push_back(&parameters->rgvarg[i - 1]);
        }
        arguments.push_back(&parameters->rgvarg[0]);
    } else {
        for (UINT i = count; i > 0; --i) {
            arguments.push_back(&parameters->rgvarg[i - 1]);
        }
    }
    if (result != nullptr) {
        // Initialised rather than cleared, because the caller may pass memory that was never set.
        VariantInit(result);
    }
    return InvokeMember(id, kind, arguments, result);
}

HRESULT CDispatchImpl::InterfaceSupportsErrorInfo(REFIID iid) {
    return iid == dualInterface || iid == IID_IDispatch ? S_OK : S_FALSE;
}

const VARIANT& CDispatchImpl::Value(const VARIANT* argument) {
    // Unwraps one level of reference. The result refers to the caller's own variant, so it must
    // not be kept after the call.
    if (argument->vt == (VT_BYREF | VT_VARIANT) && argument->pvarVal != nullptr) {
        return *argument->pvarVal;
    }
    return *argument;
}

// Accepts text only and converts nothing: a number gives DISP_E_TYPEMISMATCH and leaves text
// unchanged, while a null BSTR reads as empty text.
HRESULT CDispatchImpl::ArgumentText(const VARIANT* argument, std::u16string& text) {
    const VARIANT& value = Value(argument);
    if (value.vt == VT_BSTR) {
        text = BStrToString(value.bstrVal);
    } else if (value.vt == (VT_BYREF | VT_BSTR) && value.pbstrVal != nullptr) {
        text = BStrToString(*value.pbstrVal);
    } else {
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

const CDispatchMember* CDispatchImpl::FindMember(DISPID id) const {
    for (const CDispatchMember& member : members) {
        // The first entry with the id wins, so a property that can be both read and written needs
        // both kinds in one entry.
        if (member.id == id) {
            return &member;
        }
    }
    return nullptr;
}

} // namespace Com
