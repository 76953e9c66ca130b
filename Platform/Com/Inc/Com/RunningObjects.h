// The running-object table of this process: objects published by class id
// (the active objects) or by name, a file moniker of the file the object
// holds open, so that other code in the process can reach the running
// instance. The table is not shared with other processes.
#pragma once

#include "Com/Guid.h"
#include "Com/Unknown.h"

constexpr DWORD ACTIVEOBJECT_STRONG = 0x0;
constexpr DWORD ACTIVEOBJECT_WEAK = 0x1;

// Publishes object for clsid; a strong entry holds a reference until revoked,
// a weak one does not (the object must revoke it before it goes). The newest
// entry of a class is the one GetActiveObject finds.
HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* cookie);
// CO_E_OBJNOTREG for an unknown cookie.
HRESULT RevokeActiveObject(DWORD cookie, void* reserved);
// The running object of clsid with one reference; MK_E_UNAVAILABLE when none.
HRESULT GetActiveObject(REFCLSID clsid, void* reserved, IUnknown** object);

// ---- names of objects ----

constexpr IID IID_IBindCtx = {0x0000000E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IMoniker = {0x0000000F, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IRunningObjectTable = {0x00000010, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IEnumMoniker = {0x00000102, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The kinds of monikers this layer makes.
constexpr DWORD MKSYS_NONE = 0;
constexpr DWORD MKSYS_FILEMONIKER = 2;

// The registration keeps its object alive until it is revoked.
constexpr DWORD ROTFLAGS_REGISTRATIONKEEPSALIVE = 0x1;

// The context of one binding; it carries nothing of its own here.
class IBindCtx : public IUnknown {
protected:
    ~IBindCtx() = default;
};

class IMoniker : public IUnknown {
public:
    // The running object of the name, as the interface; MK_E_UNAVAILABLE
    // when no object of that name runs (this layer starts no server for a file).
    virtual HRESULT BindToObject(IBindCtx* context, IMoniker* left, REFIID iid, void** object) = 0;
    // The name as text (the full path of a file moniker), allocated with
    // CoTaskMemAlloc for the caller to free.
    virtual HRESULT GetDisplayName(IBindCtx* context, IMoniker* left, LPOLESTR* name) = 0;
    // S_OK when the other names the same object, S_FALSE otherwise.
    virtual HRESULT IsEqual(IMoniker* other) = 0;
    virtual HRESULT IsSystemMoniker(DWORD* kind) = 0;

protected:
    ~IMoniker() = default;
};

class IEnumMoniker : public IUnknown {
public:
    // Up to count monikers (each with a reference); S_FALSE when fewer were left.
    virtual HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;

protected:
    ~IEnumMoniker() = default;
};

class IRunningObjectTable : public IUnknown {
public:
    // Publishes the object under the name; ROTFLAGS_REGISTRATIONKEEPSALIVE
    // holds a reference until the entry is revoked. MK_S_MONIKERALREADYREGISTERED
    // when the name was taken already (the entry is made all the same).
    virtual HRESULT Register(DWORD flags, IUnknown* object, IMoniker* name, DWORD* cookie) = 0;
    virtual HRESULT Revoke(DWORD cookie) = 0;
    // S_OK when an object of the name runs, S_FALSE otherwise.
    virtual HRESULT IsRunning(IMoniker* name) = 0;
    // The newest object of the name; MK_E_UNAVAILABLE when none.
    virtual HRESULT GetObject(IMoniker* name, IUnknown** object) = 0;
    // The names of the objects published by name, in the order they were
    // published, as they were at the call.
    virtual HRESULT EnumRunning(IEnumMoniker** names) = 0;

protected:
    ~IRunningObjectTable() = default;
};

HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** table);
// A moniker of the file by its path (kept as given).
HRESULT CreateFileMoniker(LPCOLESTR path, IMoniker** moniker);
HRESULT CreateBindCtx(DWORD reserved, IBindCtx** context);
