/*
 * Builds late-bound Automation objects at run time: a class registers names with getter, setter
 * and method callbacks, and a client reaches them through GetIDsOfNames and then Invoke. A
 * dispatch id is the member's position in the list plus one, so the list may grow but must not be
 * reordered while clients hold ids. Events go the other way, from FireEvent through the connection
 * points to their sinks. The free functions unpack VARIANT arguments for the callbacks and fill in
 * their results.
 */
#include "Office/OfficeObject.h"

#include "Com/BStr.h"
#include "Com/ErrorInfo.h"
#include "Com/HResults.h"

namespace Office {

namespace {

// Folds A to Z only. Stored and wanted names both pass through here, which makes member lookup
// ignore case.
std::u16string Folded(const std::u16string& name) {
    std::u16string folded = name;
    for (char16_t& c : folded) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return folded;
}

// The value behind a by-reference variant.
const VARIANT* Plain(const VARIANT* value) {
    // Only one level is unwrapped, so a string or number inside may still be by reference; the
    // readers below handle those types themselves.
    if (value != nullptr && value->vt == (VT_BYREF | VT_VARIANT) && value->pvarVal != nullptr) {
        return value->pvarVal;
    }
    return value;
}

} // namespace

COfficeObject::~COfficeObject() = default;

HRESULT COfficeObject::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // From asks for this id. The pointer goes out without AddRef, so it is borrowed and must not
    // be released.
    if (iid == IID_COfficeObject) {
        *object = this;
        return S_OK;
    }
    if (iid == IID_IConnectionPointContainer && !points.empty()) {
        *object = static_cast<IConnectionPointContainer*>(this);
    } else if (iid == IID_IUnknown || iid == IID_IDispatch ||
               std::find(interfaces.begin(), interfaces.end(), iid) != interfaces.end()) {
        *object = static_cast<IDispatch*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG COfficeObject::AddRef() { return static_cast<ULONG>(++references); }

ULONG COfficeObject::Release() {
    // Kept in a local because the counter is gone once the object is deleted.
    const LONG left = --references;
    if (left == 0) {
        delete this;
    }
    return static_cast<ULONG>(left);
}

HRESULT COfficeObject::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

// The first name is the member, later ones are argument names. Index m gives id m + 1, so the
// first member is 1, and neither 0 (DISPID_VALUE) nor -1 (DISPID_UNKNOWN) can stand for a member.
HRESULT COfficeObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (names == nullptr || ids == nullptr) {
        return E_POINTER;
    }
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; i++) {
        ids[i] = DISPID_UNKNOWN;
        if (i > 0) {
            hr = DISP_E_UNKNOWNNAME; // named arguments are not supported
            continue;
        }
        const std::u16string wanted = Folded(names[i]);
        for (size_t m = 0; m < members.size(); m++) {
            if (members[m].name == wanted) {
                ids[i] = static_cast<DISPID>(m + 1);
            }
        }
        if (ids[i] == DISPID_UNKNOWN) {
            hr = DISP_E_UNKNOWNNAME;
        }
    }
    return hr;
}

HRESULT COfficeObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                              UINT*) {
    if (id < 1 || static_cast<size_t>(id) > members.size()) {
        return DISP_E_MEMBERNOTFOUND;
    }
    // Copied, so that a member may add members while it runs.
    const CMember member = members[static_cast<size_t>(id - 1)];
    CArguments arguments;
    const UINT count = parameters != nullptr ? parameters->cArgs : 0;
    const UINT named = parameters != nullptr ? parameters->cNamedArgs : 0;
    // Automation passes arguments last first, with named ones at the front. Counting down restores
    // the written order: for f(a, b) rgvarg holds b, a, so i = 2 yields a and i = 1 yields b.
    for (UINT i = count; i > named; i--) {
        arguments.push_back(Plain(&parameters->rgvarg[i - 1]));
    }
    if (result != nullptr) {
        VariantInit(result);
    }
    if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
        // A property put carries its new value as the one named argument, at rgvarg[0]. A member
        // without a setter is read-only and is refused here.
        if (!member.setter || named != 1 || count < 1 || parameters->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
            return DISP_E_MEMBERNOTFOUND;
        }
        return member.setter(*Plain(&parameters->rgvarg[0]));
    }
    if (named != 0) {
        return DISP_E_NONAMEDARGS;
    }
    // The Return functions write through their pointer unchecked, so a caller that wants no result
    // gets this variant, which is cleared afterwards.
    VARIANT scratch;
    VariantInit(&scratch);
    VARIANT* target = result != nullptr ? result : &scratch;
    HRESULT hr = DISP_E_MEMBERNOTFOUND;
    // A caller may set both the method and the get flag; a method then goes before a getter. A
    // getter takes no arguments, so a read with arguments falls through to the method.
    if ((flags & DISPATCH_METHOD) != 0 && member.method) {
        hr = member.method(arguments, target);
    } else if ((flags & DISPATCH_PROPERTYGET) != 0 && member.getter && arguments.empty()) {
        hr = member.getter(target);
    } else if ((flags & DISPATCH_PROPERTYGET) != 0 && member.method) {
        // A property with arguments (an indexed Item) is a method here.
        hr = member.method(arguments, target);
    }
    VariantClear(&scratch);
    return hr;
}

HRESULT COfficeObject::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    if (point == nullptr) {
        return E_POINTER;
    }
    *point = nullptr;
    for (const auto& candidate : points) {
        if (candidate->Interface() == iid) {
            *point = candidate.get();
            candidate->AddRef();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

// Finds or creates the entry. Use the reference at once: adding another name may move the entries.
COfficeObject::CMember& COfficeObject::Member(const std::u16string& name) {
    const std::u16string folded = Folded(name);
    for (CMember& member : members) {
        if (member.name == folded) {
            return member;
        }
    }
    members.push_back(CMember{folded, {}, {}, {}});
    return members.back();
}

void COfficeObject::AddProperty(const std::u16string& name, CGetter getter, CSetter setter) {
    CMember& member = Member(name);
    member.getter = std::move(getter);
    member.setter = std::move(setter);
}

void COfficeObject::AddMethod(const std::u16string& name, CMethod method) { Member(name).method = std::move(method); }

// Both callbacks refer to field itself, so it must live as long as this object, as its own data
// members do.
void COfficeObject::AddFlag(const std::u16string& name, bool& field) {
    AddProperty(
            name, [&field](VARIANT* result) { return ReturnBool(result, field); },
            [&field](const VARIANT& value) {
                field = BoolOf(&value);
                return S_OK;
            });
}

void COfficeObject::AddInterface(const IID& iid) { interfaces.push_back(iid); }

void COfficeObject::AddEventInterface(const IID& iid) {
    points.push_back(std::make_unique<Com::CConnectionPoint>(*this, iid));
}

// The arguments come in written order and are reversed for Invoke. The copy is shallow: strings
// and objects in it still belong to the caller. A failing sink does not stop the others.
void COfficeObject::FireEvent(const IID& iid, DISPID event, const std::vector<VARIANT>& arguments) {
    for (const auto& point : points) {
        if (point->Interface() != iid) {
            continue;
        }
        std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
        for (const Com::CComPtr<IUnknown>& sink : point->Sinks()) {
            Com::CComPtr<IDispatch> dispatch;
            if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
                continue;
            }
            DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
            dispatch->Invoke(event, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
        }
    }
}

COfficeObject* COfficeObject::From(IUnknown* object) {
    void* found = nullptr;
    if (object == nullptr || FAILED(object->QueryInterface(IID_COfficeObject, &found))) {
        return nullptr;
    }
    return static_cast<COfficeObject*>(found);
}

bool IsMissing(const VARIANT* value) {
    value = Plain(value);
    return value == nullptr || value->vt == VT_EMPTY || (value->vt == VT_ERROR && value->scode == DISP_E_PARAMNOTFOUND);
}

// A value that is not a string gives empty text. SysStringLen keeps text after an embedded null.
std::u16string TextOf(const VARIANT* value) {
    value = Plain(value);
    if (value == nullptr) {
        return {};
    }
    if (value->vt == VT_BSTR && value->bstrVal != nullptr) {
        return std::u16string(value->bstrVal, SysStringLen(value->bstrVal));
    }
    if (value->vt == (VT_BYREF | VT_BSTR) && value->pbstrVal != nullptr && *value->pbstrVal != nullptr) {
        return std::u16string(*value->pbstrVal, SysStringLen(*value->pbstrVal));
    }
    return {};
}

LONG LongOf(const VARIANT* value, LONG fallback) {
    value = Plain(value);
    if (value == nullptr) {
        return fallback;
    }
    switch (value->vt) {
    case VT_I4:
    case VT_INT:
    case VT_UI4:
    case VT_UINT:
        return value->lVal;
    case VT_I2:
    // boolVal shares its storage with iVal, so VARIANT_TRUE comes out as -1, not 1.
    case VT_BOOL:
        return value->iVal;
    case VT_BYREF | VT_I4:
        return value->plVal != nullptr ? *value->plVal : fallback;
    default:
        return fallback;
    }
}

bool BoolOf(const VARIANT* value, bool fallback) {
    value = Plain(value);
    if (value == nullptr) {
        return fallback;
    }
    if (value->vt == (VT_BYREF | VT_BOOL)) {
        return value->pboolVal != nullptr ? *value->pboolVal != 0 : fallback;
    }
    if (value->vt == VT_BOOL || value->vt == VT_I2 || value->vt == VT_I4 || value->vt == VT_INT) {
        return LongOf(value) != 0;
    }
    return fallback;
}

IDispatch* DispatchOf(const VARIANT* value) {
    value = Plain(value);
    if (value == nullptr) {
        return nullptr;
    }
    if (value->vt == VT_DISPATCH) {
        return value->pdispVal;
    }
    if (value->vt == (VT_BYREF | VT_DISPATCH) && value->ppdispVal != nullptr) {
        return *value->ppdispVal;
    }
    return nullptr;
}

// The AddRef is the reference that the receiver releases. It also lets callers pass the pointer of
// a temporary made by Make: the object outlives the temporary. A null object gives a null
// VT_DISPATCH.
HRESULT ReturnObject(VARIANT* result, IDispatch* object) {
    result->vt = VT_DISPATCH;
    result->pdispVal = object;
    if (object != nullptr) {
        object->AddRef();
    }
    return S_OK;
}

// Overwrites the result without clearing it, as its siblings do, and so needs the initialised
// variant that Invoke passes.
HRESULT ReturnText(VARIANT* result, const std::u16string& text) {
    *result = Com::MakeVariantBStr(text);
    return S_OK;
}

HRESULT ReturnLong(VARIANT* result, LONG value) {
    *result = Com::MakeVariantI4(value);
    return S_OK;
}

HRESULT ReturnBool(VARIANT* result, bool value) {
    *result = Com::MakeVariantBool(value);
    return S_OK;
}

HRESULT Fail(HRESULT code, const std::u16string& text) {
    Com::SetErrorText(text, u"Office");
    return code;
}

} // namespace Office
