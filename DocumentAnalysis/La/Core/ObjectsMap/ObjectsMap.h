#pragma once

// The objects map over objects of type T, which carry their rectangle as their
// CRectangularArea base: the owner adds the objects, builds the map once and then
// asks which objects meet a rectangle.

#include "Core/ObjectsMap/ObjectsMapBody.h"
#include "OxObj/Exception.h"

template <class T>
class CObjectsMap {
public:
    CObjectsMap() = default;
    CObjectsMap(const CObjectsMap&) = delete;
    CObjectsMap& operator=(const CObjectsMap&) = delete;

    // Appends an object (it must outlive the map); numbers are given by Build.
    void AddObject(T* object) { body.AddObject(object); }
    // Numbers and indexes the objects over the rectangle (see CObjectsMapBody::Build).
    void Build(const OxObj::CRect& rect) {
        body.Build(rect);
        built = true;
    }
    bool IsBuilt() const { return built; }
    // Not built and without objects.
    void Reset() {
        body.Reset();
        built = false;
    }
    const CObjectsMapBody& Body() const { return body; }
    // The object of a number.
    T* Object(int number) const { return static_cast<T*>(const_cast<CRectangularArea*>(body.Object(number))); }

    // Appends to the array, in increasing number order, the objects meeting the
    // rectangle's part inside the map. Internal error "ObjectsMap.h" 127 before Build.
    void FindObjects(const OxObj::CRect& rect, OxObj::CArray<T*>& found) const {
        if (!built) {
            OX_INTERNAL_ERROR_AT("ObjectsMap.h", 127);
        }
        const OxObj::CDynamicPagedBitSet numbers = body.GetObjectsInRect(rect);
        found.SetBufferSize(found.Size() + numbers.Count());
        for (int number = numbers.FindFirst(); number >= 0; number = numbers.FindNext(number)) {
            found.Add(Object(number));
        }
    }

private:
    bool built = false;
    CObjectsMapBody body;
};
