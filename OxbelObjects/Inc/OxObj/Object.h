// Reference-counted objects and creation of objects by class name.
// IObject is the virtual base of every interface that crosses a module
// boundary (interlocked count); CFastObject is the base of objects shared
// inside one call (plain count). CPtr holds a reference on either kind.
#pragma once

#include <typeinfo>

#include "OxObj/Exception.h"
#include "OxObj/UnicodeString.h"
#include "Win/Threads.h"
#include "Win/Types.h"

namespace OxObj {

class CArchive;

// Base of every cross-module interface; derive from it virtually so that an
// object implementing several interfaces has one count.
class IObject {
public:
    // Writes or reads the object; the default does nothing.
    virtual void Serialize(CArchive& archive);
    virtual ~IObject() = default;

    LONG AddRef() const { return InterlockedIncrement(&referenceCount); }
    // Destroys the object when the count falls to 0; returns the new count.
    LONG Release() const {
        LONG count = InterlockedDecrement(&referenceCount);
        if (count == 0) {
            delete this;
        }
        return count;
    }
    LONG GetReferenceCount() const { return referenceCount; }

protected:
    IObject() = default;
    IObject(const IObject&) : referenceCount(0) {}
    IObject& operator=(const IObject&) { return *this; }

private:
    mutable volatile LONG referenceCount = 0;
};

// An implementation base for classes that implement cross-module interfaces.
class CObject : public virtual IObject {};

// Base of objects that stay inside one call: a plain, not interlocked count.
class CFastObject {
public:
    virtual ~CFastObject() = default;

    int AddRef() const { return ++referenceCount; }
    int Release() const {
        int count = --referenceCount;
        if (count == 0) {
            delete this;
        }
        return count;
    }
    int GetReferenceCount() const { return referenceCount; }

protected:
    CFastObject() = default;
    CFastObject(const CFastObject&) : referenceCount(0) {}
    CFastObject& operator=(const CFastObject&) { return *this; }

private:
    mutable int referenceCount = 0;
};

// A reference-counting pointer. Dereferencing an empty pointer is an internal
// error ("Object.h" 252 through ->, 245 through *).
template <class T>
class CPtr {
public:
    CPtr() = default;
    CPtr(T* object) : object(object) { AddRefObject(); }
    CPtr(const CPtr& other) : object(other.object) { AddRefObject(); }
    template <class U>
    CPtr(const CPtr<U>& other) : object(other.Get()) {
        AddRefObject();
    }
    CPtr(CPtr&& other) noexcept : object(other.object) { other.object = nullptr; }
    ~CPtr() { Release(); }

    // The new object gains its reference before the old one loses its own.
    CPtr& operator=(T* other) {
        if (other) {
            other->AddRef();
        }
        T* old = object;
        object = other;
        if (old) {
            old->Release();
        }
        return *this;
    }
    CPtr& operator=(const CPtr& other) { return *this = other.object; }
    template <class U>
    CPtr& operator=(const CPtr<U>& other) {
        return *this = other.Get();
    }
    CPtr& operator=(CPtr&& other) noexcept {
        if (this != &other) {
            T* old = object;
            object = other.object;
            other.object = nullptr;
            if (old) {
                old->Release();
            }
        }
        return *this;
    }

    // Drops the reference and empties the pointer.
    void Release() {
        T* old = object;
        object = nullptr;
        if (old) {
            old->Release();
        }
    }
    // Empties the pointer without releasing; the caller takes the reference.
    T* Detach() {
        T* old = object;
        object = nullptr;
        return old;
    }
    // Takes over a reference the caller holds (no AddRef).
    void Attach(T* other) {
        Release();
        object = other;
    }

    T* operator->() const {
        if (!object) {
            OX_INTERNAL_ERROR_AT("Object.h", 252);
        }
        return object;
    }
    T& operator*() const {
        if (!object) {
            OX_INTERNAL_ERROR_AT("Object.h", 245);
        }
        return *object;
    }
    T* Get() const { return object; }
    operator T*() const { return object; }
    bool IsNull() const { return object == nullptr; }

private:
    void AddRefObject() {
        if (object) {
            object->AddRef();
        }
    }

    T* object = nullptr;
};

// Creates a new object of a registered class, holding one reference.
using TCreateObjectFunction = CPtr<IObject> (*)();

// Makes a class creatable by name; the type names the class for
// UnregisterCreateObjectFunction and IsObjectOfClass. A name registered for
// another type is an internal error.
void RegisterCreateObjectFunction(TCreateObjectFunction creator, const std::type_info& type, const WCHAR* name);
// Withdraws the registration of the type; an unknown type is an internal error.
void UnregisterCreateObjectFunction(const std::type_info& type);
// Creates an object of the class registered under the name (compared
// without regard to case); empty for a name nobody registered.
CPtr<IObject> DoCreateObject(const WCHAR* name);
// Whether the object is of the class registered under the name.
bool IsObjectOfClass(const IObject* object, const WCHAR* name);
// Whether the object is exactly of the type.
bool IsObjectOfClass(const IObject* object, const std::type_info& type);
// Whether a class is registered under the name.
bool IsClassRegistered(const WCHAR* name);
// The name the object's class is registered under; empty when it is not
// registered (or the object is null).
CUnicodeString GetObjectClassName(const IObject* object);

// Casts an object to an interface; a failed cast is an internal error
// ("Errors.h" 128).
template <class I>
CPtr<I> CastObject(IObject* object) {
    I* cast = object ? dynamic_cast<I*>(object) : nullptr;
    if (!cast) {
        OX_INTERNAL_ERROR_AT("Errors.h", 128);
    }
    return CPtr<I>(cast);
}

// Creates an object by name and casts it to the interface: no object is an
// internal error ("Object.h" 252), a failed cast too ("Errors.h" 128).
template <class I>
CPtr<I> CreateObject(const WCHAR* name) {
    CPtr<IObject> object = DoCreateObject(name);
    if (object.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
        return CPtr<I>();
    }
    return CastObject<I>(object.Get());
}

// Registers a class for the lifetime of the object (a static object of the
// module that defines the class).
template <class T>
class CRegisterCreateObject {
public:
    explicit CRegisterCreateObject(const WCHAR* name) { RegisterCreateObjectFunction(&Create, typeid(T), name); }
    ~CRegisterCreateObject() { UnregisterCreateObjectFunction(typeid(T)); }
    CRegisterCreateObject(const CRegisterCreateObject&) = delete;
    CRegisterCreateObject& operator=(const CRegisterCreateObject&) = delete;

private:
    static CPtr<IObject> Create() { return CPtr<IObject>(static_cast<IObject*>(new T)); }
};

} // namespace OxObj
