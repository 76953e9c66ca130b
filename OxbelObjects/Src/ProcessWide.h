// Process-wide objects that are built on first use and never destroyed, so
// that they serve every caller up to the very end of the process, static
// destructors of any module included. Tag tells apart objects of one type.
#pragma once

#include <new>

namespace OxObj {

template <class T, class Tag = T>
T& ProcessWideObject() {
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* object = new (storage) T();
    return *object;
}

} // namespace OxObj
