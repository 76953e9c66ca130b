/*
 * Stands in for an object that lives in another process: calls that need the object are written as
 * Wire requests, sent through the apartment, and their answers read back. Such calls first pass
 * Reach, which admits only the thread the proxy was made on, and only while its apartment is still
 * the same one. The object is addressed by its id together with the connection. The last Release
 * hands that id back to the apartment. CreateRemoteObject makes these proxies, and
 * IsRemoteObjectOf recognises them so that the id can be taken out again.
 */
#include "RemoteObject.h"

#include <new>
#include <vector>

#include "Com/ErrorInfo.h"
#include "Com/Runtime.h"
#include "ServerApartment.h"
#include "Win/Threads.h"
#include "Wire.h"

namespace Com {

namespace {

// Records the text and returns the code unchanged, so that a caller can report and return in one
// statement.
HRESULT Fail(HRESULT hr, const std::u16string& description) {
    SetErrorText(description, u"COM");
    return hr;
}

class CRemoteObject final : public IDispatch {
public:
    CRemoteObject(CServerApartment& apartment, int connectionId, DWORD id)
        : apartment(&apartment), serial(apartment.Serial()), thread(GetCurrentThreadId()), connectionId(connectionId),
          id(id) {}

    // The two basic interfaces are answered locally; for others the owner is asked anew each time,
    // since answers are not kept. A failed call also ends as E_NOINTERFACE, for instance when the
    // connection is gone.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        // Every interface the owner confirms is this IDispatch (see the
        // owner's side of the question).
        if (!(iid == IID_IUnknown) && !(iid == IID_IDispatch) && FAILED(AskOwner(iid))) {
            return E_NOINTERFACE;
        }
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }

    ULONG AddRef() override { return InterlockedIncrement(&references); }

    // The apartment is told only if Live still finds it; otherwise the proxy is just deleted.
    // After the delete no member may be touched, which is why the count is returned from a local.
    ULONG Release() override {
        LONG left = InterlockedDecrement(&references);
        if (left == 0) {
            if (CServerApartment* live = Live()) {
                live->ReleaseProxy(connectionId, id);
            }
            delete this;
        }
        return left;
    }

    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 0;
        return S_OK;
    }

    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
        if (info != nullptr) {
            *info = nullptr;
        }
        return DISP_E_BADINDEX;
    }

    // Asks the owner for all the names in one request. Zero names succeed without a call, even
    // with null arrays.
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
        if (!(iid == IID_NULL)) {
            return DISP_E_UNKNOWNINTERFACE;
        }
        if (count == 0) {
            return S_OK;
        }
        if (names == nullptr || ids == nullptr) {
            return E_POINTER;
        }
        if (count > Wire::MaxNames) {
            return E_INVALIDARG;
        }
        Wire::CWriter request(Wire::MK_GetIDsOfNamesOf);
        request.Put32(id);
        request.Put32(lcid);
        request.Put32(count);
        for (UINT i = 0; i < count; ++i) {
            if (names[i] == nullptr) {
                return E_POINTER;
            }
            request.PutText(std::u16string(names[i]));
        }
        std::vector<BYTE> payload;
        HRESULT hr = Call(request, Wire::MK_Reply | Wire::MK_GetIDsOfNames, payload);
        if (FAILED(hr)) {
            return hr;
        }
        Wire::CReader reader(payload.data(), payload.size());
        LONG result = 0;
        DWORD returned = 0;
        // The count must match before any id is stored, because the caller's array has room for
        // exactly that many.
        bool ok = reader.GetInt(result) && reader.Get32(returned) && returned == count;
        for (UINT i = 0; ok && i < count; ++i) {
            ok = reader.GetInt(ids[i]);
        }
        if (!ok || !reader.AtEnd()) {
            return Fail(RPC_E_INVALID_DATAPACKET, u"The other process's answer cannot be read");
        }
        // The owner's own result, which may be a failure even though the ids were filled in.
        return result;
    }

    // Sends the arguments in the order of rgvarg, which by the IDispatch convention is last
    // argument first. A failure to reach the object is returned before any output is written;
    // otherwise the owner's result is passed on.
    HRESULT Invoke(DISPID member, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override {
        if (!(iid == IID_NULL)) {
            return DISP_E_UNKNOWNINTERFACE;
        }
        if (parameters == nullptr) {
            return E_POINTER;
        }
        // Named arguments are part of cArgs, so there cannot be more of them than arguments in
        // total.
        if ((parameters->cArgs > 0 && parameters->rgvarg == nullptr) || parameters->cNamedArgs > parameters->cArgs ||
            (parameters->cNamedArgs > 0 && parameters->rgdispidNamedArgs == nullptr)) {
            return E_INVALIDARG;
        }
        if (parameters->cArgs > Wire::MaxArguments) {
            return DISP_E_BADPARAMCOUNT;
        }
        // Reached here rather than through Call, because the apartment is also needed for the
        // references of arguments and results.
        CServerApartment* live = nullptr;
        HRESULT hr = Reach(live);
        if (FAILED(hr)) {
            return hr;
        }
        Wire::IReferences* references = live->References(connectionId);
        if (references == nullptr) {
            return Fail(RPC_E_DISCONNECTED, u"The process of the object has gone away");
        }
        CNotedReferences arguments(references);
        Wire::CWriter request(Wire::MK_InvokeOf);
        request.Put32(id);
        request.Put32(static_cast<DWORD>(member));
        request.Put32(lcid);
        request.Put16(flags);
        request.Put32(parameters->cArgs);
        for (UINT i = 0; i < parameters->cArgs; ++i) {
            if (!request.PutVariant(parameters->rgvarg[i], &arguments)) {
                // The call is not made: the objects among the arguments
                // written so far are not the other side's to hold.
                live->TakeBack(connectionId, arguments.Given());
                if (argumentError != nullptr) {
                    *argumentError = i;
                }
                return Fail(RPC_E_CLIENT_CANTMARSHAL_DATA,
                            u"An argument of this type cannot be passed to another process "
                            u"(by-reference values and this value type are not carried)");
            }
        }
        request.Put32(parameters->cNamedArgs);
        for (UINT i = 0; i < parameters->cNamedArgs; ++i) {
            request.Put32(static_cast<DWORD>(parameters->rgdispidNamedArgs[i]));
        }
        // Tells the other side whether the caller wants a result.
        request.Put8(result != nullptr ? 1 : 0);
        std::vector<BYTE> payload;
        hr = live->Call(connectionId, request, Wire::MK_Reply | Wire::MK_Invoke, payload);
        if (FAILED(hr)) {
            return hr;
        }
        // The connection may have closed during the call: a reference in the
        // answer then cannot be read.
        references = live->References(connectionId);
        Wire::CReader reader(payload.data(), payload.size());
        LONG callResult = 0;
        BYTE hasResult = 0;
        // Results are collected in locals first, so an unreadable answer leaves the caller's
        // result and exception untouched.
        Com::CVariant value;
        DWORD errorIndex = 0;
        EXCEPINFO info{};
        // The order of these reads is the layout of the answer, and the chain stops at the first
        // part that fails. Bytes left over at the end also make it unreadable.
        bool ok = reader.GetInt(callResult) && reader.Get8(hasResult) &&
                  (hasResult == 0 || reader.GetVariant(value, references)) && reader.Get32(errorIndex) &&
                  reader.GetExcepInfo(exception != nullptr ? &info : nullptr) && reader.GetErrorInfo() &&
                  reader.AtEnd();
        if (!ok) {
            // Frees the texts that may have been read before the failure.
            ClearExcepInfo(info);
            return Fail(RPC_E_INVALID_DATAPACKET, u"The other process's answer cannot be read");
        }
        if (result != nullptr) {
            VariantInit(result);
            if (hasResult != 0) {
                *result = value.Detach();
            }
        }
        // The texts in info now belong to the caller, so they are not cleared here.
        if (exception != nullptr) {
            *exception = info;
        }
        // The index means something only for a failed call, so after a success the caller's
        // variable keeps its value.
        if (argumentError != nullptr && FAILED(callResult)) {
            *argumentError = errorIndex;
        }
        return callResult;
    }

    // The id alone is not enough, because it is used together with a connection: the same number
    // on another connection is a different reference.
    bool IsOf(const CServerApartment& owner, int connection) const {
        return apartment == &owner && serial == owner.Serial() && connectionId == connection;
    }
    DWORD Id() const { return id; }

private:
    // Private, so that only Release can end the proxy.
    ~CRemoteObject() = default;

    // The apartment when it is the calling thread's and still the one the
    // proxy was made in.
    CServerApartment* Live() const {
        if (GetCurrentThreadId() != thread) {
            return nullptr;
        }
        CServerApartment* current = CServerApartment::Current(false);
        // The stored pointer is only compared, not followed, as its apartment may be gone. The
        // serial tells apart a later apartment that happens to have the same address.
        return current == apartment && current != nullptr && current->Serial() == serial ? current : nullptr;
    }

    // Sets live only on success, and reports a wrong thread separately from an ended apartment.
    HRESULT Reach(CServerApartment*& live) const {
        if (GetCurrentThreadId() != thread) {
            return Fail(RPC_E_WRONG_THREAD, u"An object of another process is called from the thread it was given to");
        }
        live = Live();
        if (live == nullptr) {
            return Fail(RPC_E_DISCONNECTED, u"The process of the object has gone away");
        }
        return S_OK;
    }

    HRESULT Call(Wire::CWriter& request, BYTE replyKind, std::vector<BYTE>& payload) {
        CServerApartment* live = nullptr;
        HRESULT hr = Reach(live);
        return FAILED(hr) ? hr : live->Call(connectionId, request, replyKind, payload);
    }

    // The answer is itself an HRESULT, so a failure here can come from the transport or from the
    // owner; QueryInterface treats both alike.
    HRESULT AskOwner(REFIID iid) {
        Wire::CWriter request(Wire::MK_QueryInterfaceOf);
        request.Put32(id);
        request.PutGuid(iid);
        std::vector<BYTE> payload;
        HRESULT hr = Call(request, Wire::MK_Reply | Wire::MK_QueryInterfaceOf, payload);
        if (FAILED(hr)) {
            return hr;
        }
        Wire::CReader reader(payload.data(), payload.size());
        LONG answer = 0;
        if (!reader.GetInt(answer) || !reader.AtEnd()) {
            return Fail(RPC_E_INVALID_DATAPACKET, u"The other process's answer cannot be read");
        }
        return answer;
    }

    CServerApartment* apartment;
    std::uint64_t serial;
    DWORD thread;
    int connectionId;
    DWORD id;
    // Starts at one, the reference that belongs to whoever created the proxy.
    volatile LONG references = 1;
};

} // namespace

// Returns null when memory runs out, so the caller must check.
IDispatch* CreateRemoteObject(CServerApartment& apartment, int connectionId, DWORD id) {
    return new (std::nothrow) CRemoteObject(apartment, connectionId, id);
}

// A null object gives false, and id is written only when the answer is true.
bool IsRemoteObjectOf(IDispatch* object, const CServerApartment& apartment, int connectionId, DWORD& id) {
    // Asked of the type, not through QueryInterface: an object that answers
    // every interface with itself must not pass for a proxy.
    const CRemoteObject* proxy = dynamic_cast<const CRemoteObject*>(object);
    if (proxy == nullptr || !proxy->IsOf(apartment, connectionId)) {
        return false;
    }
    id = proxy->Id();
    return true;
}

} // namespace Com
