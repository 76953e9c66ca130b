// Single ownership of an object: the owner deletes it (through its virtual
// destructor) when it is destroyed or given another object.
#pragma once

#include "OxObj/Exception.h"

namespace OxObj {

template <class T>
class CPtrOwner {
public:
    CPtrOwner() = default;
    explicit CPtrOwner(T* object) : object(object) {}
    CPtrOwner(CPtrOwner&& other) noexcept : object(other.Detach()) {}
    ~CPtrOwner() { delete object; }
    CPtrOwner(const CPtrOwner&) = delete;
    CPtrOwner& operator=(const CPtrOwner&) = delete;

    CPtrOwner& operator=(CPtrOwner&& other) noexcept {
        if (this != &other) {
            Reset(other.Detach());
        }
        return *this;
    }
    CPtrOwner& operator=(T* other) {
        Reset(other);
        return *this;
    }

    // Deletes the owned object and takes the new one.
    void Reset(T* other = nullptr) {
        if (other == object) {
            return;
        }
        T* old = object;
        object = other;
        delete old;
    }
    // Gives the object up without deleting it.
    T* Detach() {
        T* old = object;
        object = nullptr;
        return old;
    }

    // An empty owner is an internal error ("PtrOwner" 36 through ->, 35 through *).
    T* operator->() const {
        if (!object) {
            OX_INTERNAL_ERROR_AT("PtrOwner.h", 36);
        }
        return object;
    }
    T& operator*() const {
        if (!object) {
            OX_INTERNAL_ERROR_AT("PtrOwner.h", 35);
        }
        return *object;
    }
    T* Get() const { return object; }
    operator T*() const { return object; }
    bool IsNull() const { return object == nullptr; }

private:
    T* object = nullptr;
};

} // namespace OxObj
