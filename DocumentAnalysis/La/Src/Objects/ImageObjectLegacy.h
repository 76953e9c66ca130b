#pragma once

// Kind 10: the image object of the older block analysis. Besides the common data it
// carries the class word, the pixel and run statistics of its contents, the list of
// the smaller old objects it was merged from, its area as rectangles and the
// supplied letters it was made from. Old objects come from the block pool installed
// for their type.

#include "Src/Objects/ImageObject.h"
#include "Src/Objects/ImageObjectClassBits.h"
#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "OxObj/List.h"

class CXObject;

class COldImageObject : public CImageObject, public OxObj::CBlockAllocated<COldImageObject> {
public:
    using OxObj::CBlockAllocated<COldImageObject>::operator new;
    using OxObj::CBlockAllocated<COldImageObject>::operator delete;

    COldImageObject() : CImageObject(IOK_Old) {}
    explicit COldImageObject(const CRectangularArea& rect) : CImageObject(IOK_Old) { SetRect(rect); }

    CImageObjectClassBits ClassBits() const { return classBits; }
    CImageObjectClassBits& ClassBitsForUpdate() { return classBits; }
    const CComponentStatistics& Statistics() const { return statistics; }
    void SetStatistics(const CComponentStatistics& newStatistics) { statistics = newStatistics; }
    // The old objects this one was built from, sorted by top, then left.
    CImageObjectList& Parts() { return parts; }
    const CImageObjectList& Parts() const { return parts; }
    // The area as rectangles sorted by top (empty until the region is rebuilt).
    OxObj::CArray<OxObj::CRect>& RegionRects() { return regionRects; }
    const OxObj::CArray<OxObj::CRect>& RegionRects() const { return regionRects; }
    // The supplied letters the object was made from (not owned).
    OxObj::CArray<const CXObject*>& Letters() { return letters; }
    const OxObj::CArray<const CXObject*>& Letters() const { return letters; }

    // A new old object with the rectangle, statistics, class word, region rectangles
    // and letters (flags stay 0); transposed: rectangle and run counts swapped. Each
    // part is cloned the same way into the copy's parts.
    CImageObject* Clone(bool transpose) const override;
    // Takes over the other's parts (then resorted), unites rectangles, merges the
    // statistics, combines the class words, appends the letters and deletes the
    // other. Internal error when the other is not an old object.
    void AbsorbAndDelete(CImageObject* other) override;
    // Swaps x and y of the rectangle and the run counts in place.
    void Transpose();

protected:
    // Copies the old-object data into the target.
    void CopyOldDataTo(COldImageObject& target, bool transpose) const;

private:
    CImageObjectClassBits classBits;
    CComponentStatistics statistics;
    CImageObjectList parts;
    OxObj::CArray<OxObj::CRect> regionRects;
    OxObj::CArray<const CXObject*> letters;
};

// Base of the older pipeline's own object kinds (paragraphs, tables, connected
// components); these cannot be cloned.
class CDerivedFromOldImageObject : public COldImageObject {
public:
    // Internal error ("ImageObjectLegacy"); returns null.
    CImageObject* Clone(bool transpose) const override;

protected:
    CDerivedFromOldImageObject() = default;
    explicit CDerivedFromOldImageObject(const CRectangularArea& rect) : COldImageObject(rect) {}
};
