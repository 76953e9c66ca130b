// Connection points: an object's outgoing (event) interfaces and the sinks
// that clients attach to them.
#pragma once

#include <vector>

#include "Com/ComPtr.h"
#include "Com/Unknown.h"

constexpr IID IID_IConnectionPointContainer = {
        0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
constexpr IID IID_IConnectionPoint = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

class IConnectionPointContainer;

// Enumerators of this layer are not provided: the system finds connection
// points by interface id and never lists them.
class IEnumConnections;
class IEnumConnectionPoints;

class IConnectionPoint : public IUnknown {
public:
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    // Attaches a sink (asked for the outgoing interface); the cookie undoes it.
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    // CONNECT_E_NOCONNECTION for an unknown cookie.
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;

protected:
    ~IConnectionPoint() = default;
};

class IConnectionPointContainer : public IUnknown {
public:
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
    // CONNECT_E_NOCONNECTION when the object has no such outgoing interface.
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

namespace Com {

// A connection point for one outgoing interface, owned by (and living no
// longer than) its container. It forwards its reference count to the
// container. EnumConnections gives E_NOTIMPL.
class CConnectionPoint : public IConnectionPoint {
public:
    CConnectionPoint(IConnectionPointContainer& container, REFIID iid);
    ~CConnectionPoint();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(IEnumConnections** connections) override;

    // The attached sinks (already asked for the outgoing interface), in the
    // order they were attached; a copy, so a sink may unadvise while events go out.
    std::vector<CComPtr<IUnknown>> Sinks() const;
    const IID& Interface() const { return iid; }

private:
    struct CConnection {
        DWORD cookie;
        CComPtr<IUnknown> sink;
    };
    IConnectionPointContainer& container;
    IID iid;
    DWORD nextCookie = 1;
    std::vector<CConnection> connections;
};

} // namespace Com
