// CComPtr: holds one reference to a COM interface and releases it.
#pragma once

#include <utility>

#include "Com/Unknown.h"

namespace Com {

template <class T>
class CComPtr {
public:
    CComPtr() = default;
    CComPtr(std::nullptr_t) {}
    // Takes a new reference to object.
    CComPtr(T* object) : pointer(object) {
        if (pointer != nullptr) {
            pointer->AddRef();
        }
    }
    CComPtr(const CComPtr& other) : CComPtr(other.pointer) {}
    CComPtr(CComPtr&& other) noexcept : pointer(other.pointer) { other.pointer = nullptr; }
    ~CComPtr() { Release(); }

    CComPtr& operator=(const CComPtr& other) {
        CComPtr copy(other);
        std::swap(pointer, copy.pointer);
        return *this;
    }
    CComPtr& operator=(CComPtr&& other) noexcept {
        std::swap(pointer, other.pointer);
        other.Release();
        return *this;
    }
    CComPtr& operator=(T* object) { return *this = CComPtr(object); }

    T* operator->() const { return pointer; }
    T& operator*() const { return *pointer; }
    operator T*() const { return pointer; }
    T* Get() const { return pointer; }
    bool IsNull() const { return pointer == nullptr; }

    // The address of the empty pointer, for out parameters; releases what it
    // held first.
    T** operator&() {
        Release();
        return &pointer;
    }

    void Release() {
        T* old = pointer;
        pointer = nullptr;
        if (old != nullptr) {
            old->Release();
        }
    }
    // Gives the reference to the caller.
    T* Detach() {
        T* old = pointer;
        pointer = nullptr;
        return old;
    }
    // Takes over a reference the caller owns.
    void Attach(T* object) {
        Release();
        pointer = object;
    }

    // Asks the held object for interface Q; E_POINTER when empty.
    template <class Q>
    HRESULT QueryInterface(REFIID iid, CComPtr<Q>& result) const {
        if (pointer == nullptr) {
            return E_POINTER;
        }
        Q* found = nullptr;
        HRESULT hr = pointer->QueryInterface(iid, reinterpret_cast<void**>(&found));
        result.Attach(SUCCEEDED(hr) ? found : nullptr);
        return hr;
    }

private:
    T* pointer = nullptr;
};

} // namespace Com
