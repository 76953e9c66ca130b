#include "Com/RunningObjects.h"

#include <mutex>
#include <vector>

namespace {

struct CActiveObject {
    DWORD cookie;
    CLSID clsid;
    IUnknown* object;
    bool strong;
};

std::mutex tableLock;
std::vector<CActiveObject> activeObjects;
DWORD nextCookie = 1;

} // namespace

HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* cookie) {
    if (object == nullptr || cookie == nullptr) {
        return E_INVALIDARG;
    }
    bool strong = (flags & ACTIVEOBJECT_WEAK) == 0;
    if (strong) {
        object->AddRef();
    }
    std::lock_guard<std::mutex> hold(tableLock);
    *cookie = nextCookie++;
    activeObjects.push_back({*cookie, clsid, object, strong});
    return S_OK;
}

HRESULT RevokeActiveObject(DWORD cookie, void* reserved) {
    IUnknown* release = nullptr;
    {
        std::lock_guard<std::mutex> hold(tableLock);
        auto it = activeObjects.begin();
        while (it != activeObjects.end() && it->cookie != cookie) {
            ++it;
        }
        if (it == activeObjects.end()) {
            return CO_E_OBJNOTREG;
        }
        if (it->strong) {
            release = it->object;
        }
        activeObjects.erase(it);
    }
    // Released outside the lock: the object's destructor may use the table.
    if (release != nullptr) {
        release->Release();
    }
    return S_OK;
}

HRESULT GetActiveObject(REFCLSID clsid, void* reserved, IUnknown** object) {
    if (object == nullptr) {
        return E_INVALIDARG;
    }
    *object = nullptr;
    std::lock_guard<std::mutex> hold(tableLock);
    for (auto it = activeObjects.rbegin(); it != activeObjects.rend(); ++it) {
        if (it->clsid == clsid) {
            it->object->AddRef();
            *object = it->object;
            return S_OK;
        }
    }
    return MK_E_UNAVAILABLE;
}
