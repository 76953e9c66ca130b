/*
 * Keeps the sinks connected to one outgoing interface of a container object. Advise stores a sink
 * under a new cookie, Unadvise drops it by that cookie, and Sinks hands out a copy of the list.
 * The point has no reference count of its own: a reference to it is one to the container, which
 * must therefore outlive it.
 */
#include "Com/ConnectionPoint.h"

namespace Com {

CConnectionPoint::CConnectionPoint(IConnectionPointContainer& container, REFIID iid) : container(container), iid(iid) {}

CConnectionPoint::~CConnectionPoint() = default;

HRESULT CConnectionPoint::QueryInterface(REFIID requested, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (requested == IID_IUnknown || requested == IID_IConnectionPoint) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CConnectionPoint::AddRef() { return container.AddRef(); }

ULONG CConnectionPoint::Release() { return container.Release(); }

HRESULT CConnectionPoint::GetConnectionInterface(IID* result) {
    if (result == nullptr) {
        return E_POINTER;
    }
    *result = iid;
    return S_OK;
}

HRESULT CConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** result) {
    if (result == nullptr) {
        return E_POINTER;
    }
    container.AddRef();
    *result = &container;
    return S_OK;
}

HRESULT CConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (cookie == nullptr) {
        return E_POINTER;
    }
    *cookie = 0;
    if (sink == nullptr) {
        return E_POINTER;
    }
    CComPtr<IUnknown> outgoing;
    // The stored pointer is typed IUnknown but is the one the sink returned for iid, so users of
    // Sinks can treat it as that interface.
    if (FAILED(sink->QueryInterface(iid, reinterpret_cast<void**>(&outgoing))) || outgoing.IsNull()) {
        return CONNECT_E_CANNOTCONNECT;
    }
    *cookie = nextCookie++;
    connections.push_back({*cookie, outgoing});
    return S_OK;
}

HRESULT CConnectionPoint::Unadvise(DWORD cookie) {
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        if (it->cookie == cookie) {
            connections.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT CConnectionPoint::EnumConnections(IEnumConnections** result) {
    if (result != nullptr) {
        *result = nullptr;
    }
    return E_NOTIMPL;
}

// Each entry of the copy holds its own reference, so a sink that calls Unadvise while the caller
// walks the copy neither disturbs the walk nor frees a sink still in use.
std::vector<CComPtr<IUnknown>> CConnectionPoint::Sinks() const {
    std::vector<CComPtr<IUnknown>> sinks;
    for (const CConnection& connection : connections) {
        sinks.push_back(connection.sink);
    }
    return sinks;
}

} // namespace Com
