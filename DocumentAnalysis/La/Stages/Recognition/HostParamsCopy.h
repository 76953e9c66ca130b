#pragma once

// A copy of a host parameter object (recognition, block preprocessing or
// texture-region parameters): a new object of the class created by name under
// the caller's memory manager that takes over the source's values. Changes to
// the copy leave the caller's object as it was.

#include "Host/Params.h"
#include "OxObj/Exception.h"
#include "OxObj/Object.h"
#include "Core/Session/LAHeapManager.h"

// A host whose object offers no copy is an internal error ("Errors" 128); the
// answer is then the source itself.
template <class T>
OxObj::CPtr<T> DuplicateHostParams(const char16_t* className, T* source) {
    CCallerMemoryScope callerMemory;
    OxObj::CPtr<T> copy = OxObj::CreateObject<T>(className);
    auto* target = dynamic_cast<IParamsCopy*>(copy.Get());
    if (copy.IsNull() || target == nullptr) {
        OX_INTERNAL_ERROR_AT("Errors", 128);
        return OxObj::CPtr<T>(source);
    }
    target->CopyFrom(source);
    return copy;
}
