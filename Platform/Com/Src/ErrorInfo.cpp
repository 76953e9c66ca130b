/*
 * Carries error details beside an HRESULT, in one slot for each thread. SetErrorText creates an
 * error object, fills it through ICreateErrorInfo and puts its IErrorInfo side into the slot with
 * SetErrorInfo. GetErrorInfo takes the object out and leaves the slot empty, so an error is read
 * once; TakeErrorDescription does the same and keeps only the text. The slot owns one reference,
 * which passes to whoever takes the object.
 */
#include "Com/ErrorInfo.h"

#include <new>

#include "Win/Threads.h"

namespace {

// The object CreateErrorInfo makes: both sides of the error information.
class CErrorInfo final : public IErrorInfo, public ICreateErrorInfo {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        // The object has two IUnknown bases; answering always with this one gives it a single
        // identity pointer.
        if (iid == IID_IUnknown || iid == IID_IErrorInfo) {
            *object = static_cast<IErrorInfo*>(this);
        } else if (iid == IID_ICreateErrorInfo) {
            *object = static_cast<ICreateErrorInfo*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return InterlockedIncrement(&references); }
    ULONG Release() override {
        LONG left = InterlockedDecrement(&references);
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT GetGUID(GUID* value) override { return Copy(guid, value); }
    HRESULT GetSource(BSTR* value) override { return Copy(source, value); }
    HRESULT GetDescription(BSTR* value) override { return Copy(description, value); }
    HRESULT GetHelpFile(BSTR* value) override { return Copy(helpFile, value); }
    HRESULT GetHelpContext(DWORD* value) override {
        if (value == nullptr) {
            return E_INVALIDARG;
        }
        *value = helpContext;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID value) override {
        guid = value;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR value) override { return Store(value, source); }
    HRESULT SetDescription(LPOLESTR value) override { return Store(value, description); }
    HRESULT SetHelpFile(LPOLESTR value) override { return Store(value, helpFile); }
    HRESULT SetHelpContext(DWORD value) override {
        helpContext = value;
        return S_OK;
    }

private:
    // Private, so that code outside the class cannot delete the object directly or place it on the
    // stack.
    ~CErrorInfo() = default;

    static HRESULT Copy(const GUID& from, GUID* to) {
        if (to == nullptr) {
            return E_INVALIDARG;
        }
        *to = from;
        return S_OK;
    }
    // Makes a new BSTR that the caller frees. A text that was never set gives an empty BSTR, not
    // null, so null here means that memory ran out.
    static HRESULT Copy(const std::u16string& from, BSTR* to) {
        if (to == nullptr) {
            return E_INVALIDARG;
        }
        *to = Com::AllocBStr(from);
        return *to == nullptr ? E_OUTOFMEMORY : S_OK;
    }
    // A null text empties the field.
    static HRESULT Store(LPOLESTR from, std::u16string& to) {
        to = from == nullptr ? std::u16string() : std::u16string(from);
        return S_OK;
    }

    // The first reference belongs to the creator.
    volatile LONG references = 1;
    GUID guid = GUID_NULL;
    std::u16string source;
    std::u16string description;
    std::u16string helpFile;
    DWORD helpContext = 0;
};

// The thread's error information, released when the thread ends.
struct CThreadErrorInfo {
    IErrorInfo* info = nullptr;
    ~CThreadErrorInfo() {
        if (info != nullptr) {
            info->Release();
        }
    }
};

thread_local CThreadErrorInfo threadErrorInfo;

} // namespace

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info) {
    if (reserved != 0) {
        return E_INVALIDARG;
    }
    // Added before the old reference is dropped, so storing the object already in the slot does
    // not delete it: a count of 1 rises to 2 and falls back to 1.
    if (info != nullptr) {
        info->AddRef();
    }
    // The slot is changed before the old object is released, because the Release of a foreign
    // object may itself use the slot.
    IErrorInfo* old = threadErrorInfo.info;
    threadErrorInfo.info = info;
    if (old != nullptr) {
        old->Release();
    }
    return S_OK;
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info) {
    if (reserved != 0 || info == nullptr) {
        return E_INVALIDARG;
    }
    *info = threadErrorInfo.info;
    threadErrorInfo.info = nullptr;
    // S_FALSE counts as success, so a caller that tests only with FAILED must still expect a null
    // pointer.
    return *info == nullptr ? S_FALSE : S_OK;
}

HRESULT CreateErrorInfo(ICreateErrorInfo** info) {
    if (info == nullptr) {
        return E_INVALIDARG;
    }
    *info = new (std::nothrow) CErrorInfo;
    return *info == nullptr ? E_OUTOFMEMORY : S_OK;
}

namespace Com {

HRESULT SetErrorText(const std::u16string& description, const std::u16string& source) {
    ICreateErrorInfo* create = nullptr;
    HRESULT hr = CreateErrorInfo(&create);
    if (FAILED(hr)) {
        return hr;
    }
    // The setters take a non-const pointer but only copy the text.
    create->SetDescription(const_cast<LPOLESTR>(description.c_str()));
    create->SetSource(const_cast<LPOLESTR>(source.c_str()));
    IErrorInfo* info = nullptr;
    hr = create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
    // After a successful query the count is 2 and this brings it to 1; SetErrorInfo raises it to 2
    // and the release after it leaves the slot's reference alone. After a failed query this
    // deletes the object.
    create->Release();
    if (FAILED(hr)) {
        return hr;
    }
    hr = SetErrorInfo(0, info);
    info->Release();
    return hr;
}

std::u16string TakeErrorDescription() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK) {
        return {};
    }
    BSTR text = nullptr;
    // The result is not checked: text that is still null becomes an empty string below.
    info->GetDescription(&text);
    info->Release();
    std::u16string description = BStrToString(text);
    SysFreeString(text);
    return description;
}

} // namespace Com
