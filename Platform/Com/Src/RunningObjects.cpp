/*
 * Keeps one process-wide list of objects that can be found by class id or by file path, and hands
 * out referenced pointers to them. Entries come in through RegisterActiveObject or the table's
 * Register, both of which end in AddEntry, and leave through RemoveEntry by their cookie. Lookups
 * walk the list from the back, so the newest of several matching entries wins. Binding a file
 * moniker looks its path up in the same list. tableLock guards the list and the cookie counter; it
 * is not recursive, so code that holds it must not call back into these functions.
 */
#include "Com/RunningObjects.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Com/ComPtr.h"
#include "Com/HResults.h"
#include "Com/Runtime.h"

namespace {

// A reference-counted object of this file with one interface besides IUnknown.
template <class I>
class CCounted : public I {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == Interface()) {
            *object = static_cast<I*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++references); }
    ULONG Release() override {
        // The atomic decrement yields the value once, so when several threads release, just one of
        // them sees zero and deletes. references must not be read again here, because the object
        // may be gone.
        const long left = --references;
        if (left == 0) {
            delete this;
        }
        return static_cast<ULONG>(left);
    }

protected:
    virtual ~CCounted() = default;
    virtual const IID& Interface() const = 0;

private:
    // Starts at zero, not one: whoever creates an object calls AddRef right after new, and that
    // count belongs to the receiver.
    std::atomic<long> references{0};
};

class CFileMoniker;

struct CRunningObject {
    DWORD cookie;
    CLSID clsid;                 // for an active object
    Com::CComPtr<IMoniker> name; // for an object published by name
    // A raw pointer. With strong set the entry owns one reference; otherwise it owns none, and the
    // entry must be revoked before the object is destroyed, since lookups call AddRef through this
    // pointer.
    IUnknown* object;
    bool strong;
};

std::mutex tableLock;
std::vector<CRunningObject> runningObjects;
DWORD nextCookie = 1;

// The path of a moniker of this layer, or null for another moniker.
const std::u16string* PathOf(IMoniker* moniker);

// The newest object of the name with one reference, or null.
IUnknown* FindByName(IMoniker* name) {
    const std::u16string* wanted = PathOf(name);
    if (wanted == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(tableLock);
    for (auto it = runningObjects.rbegin(); it != runningObjects.rend(); ++it) {
        const std::u16string* path = it->name.IsNull() ? nullptr : PathOf(it->name);
        if (path != nullptr && *path == *wanted) {
            // Taken while the lock is held, so that a revoke on another thread cannot give up the
            // entry's reference before the caller has one.
            it->object->AddRef();
            return it->object;
        }
    }
    return nullptr;
}

class CFileMoniker final : public CCounted<IMoniker> {
public:
    explicit CFileMoniker(std::u16string path) : path(std::move(path)) {}

    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        // Binding finds a running object and does not open the file. The reference from FindByName
        // is dropped once QueryInterface has taken its own.
        IUnknown* running = FindByName(this);
        if (running == nullptr) {
            return MK_E_UNAVAILABLE;
        }
        const HRESULT hr = running->QueryInterface(iid, object);
        running->Release();
        return hr;
    }
    HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override {
        if (name == nullptr) {
            return E_POINTER;
        }
        // Includes the terminator, at two bytes a character: the path /ab needs (3 + 1) * 2 = 8
        // bytes. The caller frees the text with CoTaskMemFree.
        const size_t bytes = (path.size() + 1) * sizeof(char16_t);
        *name = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
        if (*name == nullptr) {
            return E_OUTOFMEMORY;
        }
        std::memcpy(*name, path.c_str(), bytes);
        return S_OK;
    }
    HRESULT IsEqual(IMoniker* other) override {
        const std::u16string* theirs = PathOf(other);
        // Paths are compared character by character without normalizing, so /a/b and /a/./b are
        // different names. Null or a moniker of another kind gives S_FALSE.
        return theirs != nullptr && *theirs == path ? S_OK : S_FALSE;
    }
    HRESULT IsSystemMoniker(DWORD* kind) override {
        if (kind == nullptr) {
            return E_POINTER;
        }
        *kind = MKSYS_FILEMONIKER;
        return S_OK;
    }

    const std::u16string path;

protected:
    const IID& Interface() const override { return IID_IMoniker; }
};

const std::u16string* PathOf(IMoniker* moniker) {
    // The cast yields null for a null pointer as well as for a foreign moniker, so callers need
    // one check for both.
    auto* file = dynamic_cast<CFileMoniker*>(moniker);
    return file != nullptr ? &file->path : nullptr;
}

class CBindContext final : public CCounted<IBindCtx> {
protected:
    const IID& Interface() const override { return IID_IBindCtx; }
};

class CMonikerList final : public CCounted<IEnumMoniker> {
public:
    explicit CMonikerList(std::vector<Com::CComPtr<IMoniker>> names) : names(std::move(names)) {}

    HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) override {
        if (monikers == nullptr || (count > 1 && fetched == nullptr)) {
            return E_POINTER;
        }
        ULONG given = 0;
        while (given < count && next < names.size()) {
            // Each moniker handed out carries a reference that the caller must release. With 2
            // names left and a count of 3, two are given, fetched becomes 2 and the result is
            // S_FALSE.
            monikers[given] = names[next++].Get();
            monikers[given++]->AddRef();
        }
        if (fetched != nullptr) {
            *fetched = given;
        }
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        // next never passes names.size(), so this subtraction cannot wrap. Skipping 5 with 2 left
        // moves to the end and returns S_FALSE.
        const size_t left = names.size() - next;
        next += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        next = 0;
        return S_OK;
    }

protected:
    const IID& Interface() const override { return IID_IEnumMoniker; }

private:
    std::vector<Com::CComPtr<IMoniker>> names;
    size_t next = 0;
};

HRESULT AddEntry(IUnknown* object, const CLSID& clsid, IMoniker* name, bool strong, DWORD* cookie) {
    if (object == nullptr || cookie == nullptr) {
        return E_INVALIDARG;
    }
    if (strong) {
        object->AddRef();
    }
    std::lock_guard<std::mutex> hold(tableLock);
    *cookie = nextCookie++;
    runningObjects.push_back({*cookie, clsid, Com::CComPtr<IMoniker>(name), object, strong});
    return S_OK;
}

HRESULT RemoveEntry(DWORD cookie) {
    // The object and the moniker are carried out of the locked block in these two variables; name
    // lets go of its moniker when the function returns.
    IUnknown* release = nullptr;
    Com::CComPtr<IMoniker> name;
    {
        std::lock_guard<std::mutex> hold(tableLock);
        auto it = runningObjects.begin();
        while (it != runningObjects.end() && it->cookie != cookie) {
            ++it;
        }
        if (it == runningObjects.end()) {
            return CO_E_OBJNOTREG;
        }
        if (it->strong) {
            release = it->object;
        }
        name = std::move(it->name);
        runningObjects.erase(it);
    }
    // Released outside the lock: the object's destructor may use the table.
    if (release != nullptr) {
        release->Release();
    }
    return S_OK;
}

class CRunningObjectTable final : public IRunningObjectTable {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IRunningObjectTable) {
            *object = static_cast<IRunningObjectTable*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // One table for the process's life.
    ULONG AddRef() override { return 2; }
    // The object is static, so nothing is counted or deleted; that is why QueryInterface and
    // GetRunningObjectTable hand it out without an AddRef.
    ULONG Release() override { return 1; }

    HRESULT Register(DWORD flags, IUnknown* object, IMoniker* name, DWORD* cookie) override {
        if (PathOf(name) == nullptr) {
            return E_INVALIDARG; // a name of another layer cannot be compared
        }
        // Asked before the entry is added, since afterwards the name would be found in any case. A
        // taken name is not refused: the new entry hides the older one from lookups, and a success
        // code reports it.
        const bool taken = IsRunning(name) == S_OK;
        const HRESULT hr = AddEntry(object, CLSID{}, name, (flags & ROTFLAGS_REGISTRATIONKEEPSALIVE) != 0, cookie);
        return FAILED(hr) ? hr : taken ? MK_S_MONIKERALREADYREGISTERED : S_OK;
    }
    HRESULT Revoke(DWORD cookie) override { return RemoveEntry(cookie); }
    HRESULT IsRunning(IMoniker* name) override {
        IUnknown* found = FindByName(name);
        if (found == nullptr) {
            return S_FALSE;
        }
        found->Release();
        return S_OK;
    }
    HRESULT GetObject(IMoniker* name, IUnknown** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = FindByName(name);
        return *object != nullptr ? S_OK : MK_E_UNAVAILABLE;
    }
    HRESULT EnumRunning(IEnumMoniker** names) override {
        if (names == nullptr) {
            return E_POINTER;
        }
        // A snapshot, so entries added or revoked later do not change a running enumeration. A
        // name registered twice appears twice.
        std::vector<Com::CComPtr<IMoniker>> published;
        {
            std::lock_guard<std::mutex> hold(tableLock);
            for (const CRunningObject& entry : runningObjects) {
                if (!entry.name.IsNull()) {
                    published.push_back(entry.name);
                }
            }
        }
        *names = new CMonikerList(std::move(published));
        (*names)->AddRef();
        return S_OK;
    }
};

CRunningObjectTable table;

} // namespace

HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* cookie) {
    // Strong is the default here, the reverse of Register, where an entry is weak unless
    // ROTFLAGS_REGISTRATIONKEEPSALIVE is set. The null name marks the entry as an active object.
    return AddEntry(object, clsid, nullptr, (flags & ACTIVEOBJECT_WEAK) == 0, cookie);
}

HRESULT RevokeActiveObject(DWORD cookie, void*) { return RemoveEntry(cookie); }

HRESULT GetActiveObject(REFCLSID clsid, void*, IUnknown** object) {
    if (object == nullptr) {
        return E_INVALIDARG;
    }
    *object = nullptr;
    std::lock_guard<std::mutex> hold(tableLock);
    for (auto it = runningObjects.rbegin(); it != runningObjects.rend(); ++it) {
        // Entries published by name carry no class id of their own and are passed over.
        if (it->name.IsNull() && it->clsid == clsid) {
            it->object->AddRef();
            *object = it->object;
            return S_OK;
        }
    }
    return MK_E_UNAVAILABLE;
}

HRESULT GetRunningObjectTable(DWORD, IRunningObjectTable** result) {
    if (result == nullptr) {
        return E_POINTER;
    }
    *result = &table;
    return S_OK;
}

HRESULT CreateFileMoniker(LPCOLESTR path, IMoniker** moniker) {
    if (moniker == nullptr) {
        return E_POINTER;
    }
    *moniker = nullptr;
    if (path == nullptr || *path == 0) {
        return E_INVALIDARG;
    }
    *moniker = new CFileMoniker(path);
    (*moniker)->AddRef();
    return S_OK;
}

HRESULT CreateBindCtx(DWORD, IBindCtx** context) {
    if (context == nullptr) {
        return E_POINTER;
    }
    *context = new CBindContext;
    (*context)->AddRef();
    return S_OK;
}
