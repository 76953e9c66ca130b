#pragma once

// Kind 10: the image object of the older block analysis. Besides the common data it
// carries the class word, the pixel and run statistics of its contents, the list of
// the smaller old objects it was merged from, its area as rectangles and the
// supplied letters it was made from. Old objects come from the block pool installed
// for their type.

#include "Core/Objects/ImageObject.h"
#include "Core/Objects/ImageObjectClassBits.h"
#include "Core/Objects/RectStack.h"
#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "OxObj/List.h"
#include "OxObj/Rational.h"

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
    CRectStack& RegionRects() { return regionRects; }
    const CRectStack& RegionRects() const { return regionRects; }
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
    // Scales by r = n/d: the rectangle by ScaleRect16, black pixels by n^2/d^2, the
    // run counts and the longest run by n/d, each rounded with halves away from zero.
    // Parts, region and letters are left alone.
    void Scale(const OxObj::rational& ratio);
    // Rebuilds the region rectangles: the object's rectangle without parts; with
    // parts, the union of the parts' rectangles with the vertical gaps bridged and
    // the tall rectangles cut into pieces of a sixth of an inch at the resolution of
    // the legacy context.
    void UpdateRegion();
    // Pushes the region's left and right edges out onto their outer convex outline
    // (nothing to do for two rectangles or fewer).
    void SmoothRegionEdges();
    // Pixels of this object's region shared with the other object (its parts when it
    // has any, else its rectangle). Internal error when the region is empty.
    int RegionIntersectionArea(const COldImageObject& other) const;

protected:
    // Copies the old-object data into the target.
    void CopyOldDataTo(COldImageObject& target, bool transpose) const;
    // Cuts every region rectangle taller than 3/2 of a sixth of an inch (at least one
    // pixel) from the bottom into pieces of that height; the top piece keeps the rest.
    void SplitTallRegionRects();

private:
    CImageObjectClassBits classBits;
    CComponentStatistics statistics;
    CImageObjectList parts;
    CRectStack regionRects;
    OxObj::CArray<const CXObject*> letters;
};

// Base of the older pipeline's own object kinds (paragraphs, tables, connected
// components); these cannot be cloned.
class CDerivedFromOldImageObject : public COldImageObject {
public:
    // Larger than the blocks of the old objects' pool: these come from the current
    // memory manager (no pool is installed for them).
    static void* operator new(size_t size) {
        return OxObj::CBlockAllocated<CDerivedFromOldImageObject>::operator new(size);
    }
    static void operator delete(void* block) {
        OxObj::CBlockAllocated<CDerivedFromOldImageObject>::operator delete(block);
    }

    // Internal error ("ImageObjectLegacy"); returns null.
    CImageObject* Clone(bool transpose) const override;

protected:
    CDerivedFromOldImageObject() = default;
    explicit CDerivedFromOldImageObject(const CRectangularArea& rect) : COldImageObject(rect) {}
};

// Each coordinate c of the rectangle becomes c x n / d rounded with halves away from
// zero (the left edge 3 by 1/2 gives 2, -3 gives -2), stored as 16 bits.
CRectangularArea ScaleRect16(const CRectangularArea& rect, const OxObj::rational& ratio);
