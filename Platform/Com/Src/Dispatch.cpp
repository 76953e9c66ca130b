/*
 * Calls a member of an IDispatch object by name. InvokeByName resolves the name, reverses the
 * arguments and passes any exception details through; ClearExcepInfo frees their strings.
 */
#include "Com/Dispatch.h"

namespace Com {

void ClearExcepInfo(EXCEPINFO& info) {
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    // Nulls the freed pointers, so clearing twice frees nothing twice.
    info = EXCEPINFO{};
}

HRESULT InvokeByName(IDispatch* object, const std::u16string& name, WORD flags, const std::vector<VARIANT>& arguments,
                     VARIANT* result, EXCEPINFO* exception) {
    if (object == nullptr) {
        return E_POINTER;
    }
    std::u16string copy = name;
    LPOLESTR names[] = {copy.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
        return hr;
    }
    // The callee takes the arguments last to first.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPID putId = DISPID_PROPERTYPUT;
    // A put's new value is the last argument given, so reversal brings it to index 0, where the
    // one named argument refers to it: {index, value} becomes {value, index}.
    bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0 && !arguments.empty();
    DISPPARAMS parameters = {reversed.data(), put ? &putId : nullptr, static_cast<UINT>(reversed.size()),
                             put ? 1u : 0u};
    UINT argumentError = 0;
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters, result, exception, &argumentError);
}

} // namespace Com
