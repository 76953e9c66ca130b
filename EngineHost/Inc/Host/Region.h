// "Image.Region": a set of pixels of the plane, kept as rectangles.
#pragma once

#include <cstdint>

#include "Host/ImageTypes.h"
#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "OxObj/Object.h"

namespace Image {

// Relation of two regions (IRegion::GetRelation).
enum TRegionRelation {
    RR_Disjoint = 0, // no common pixel
    RR_Overlaps = 1, // common pixels, neither holds the other
    RR_Contains = 2, // this region holds the other one
    RR_Inside = 3,   // the other region holds this one
    RR_Equal = 4
};

// Rectangles are half-open: right and bottom are exclusive. Empty rectangles
// add nothing. The rectangle list of a region is banded: rows of equal
// x-intervals form one band, bands are ordered top to bottom and the
// rectangles of a band left to right.
class IRegion : public virtual OxObj::IObject {
public:
    virtual void Assign(const IRegion* other) = 0;                       // slot 0: a copy of other (null: empty)
    virtual void Clear() = 0;                                            // slot 1
    virtual void SetRects(const OxObj::CArray<OxObj::CRect>& rects) = 0; // slot 2: the union of the rectangles
    virtual void SetRect(const OxObj::CRect& rect) = 0;                  // slot 3
    virtual void AddRect(const OxObj::CRect& rect) = 0;                  // slot 4
    virtual void Add(const IRegion* other) = 0;                          // slot 5: union
    virtual void GetRects(OxObj::CArray<OxObj::CRect>& rects) const = 0; // slot 6: replaces the array's content
    virtual int GetRectCount() const = 0;                                // slot 7
    virtual void Intersect(const IRegion* other) = 0;                    // slot 8
    virtual void IntersectRect(const OxObj::CRect& rect) = 0;            // slot 9
    virtual void Subtract(const IRegion* other) = 0;                     // slot 10
    virtual void SubtractRect(const OxObj::CRect& rect) = 0;             // slot 11
    virtual void Offset(int dx, int dy) = 0;                             // slot 12
    // slot 13: every coordinate times n/d, rounded down; d > 0.
    virtual void Scale(int xNumerator, int xDenominator, int yNumerator, int yDenominator) = 0;
    virtual void Inflate(int dx, int dy) = 0;              // slot 14: every rectangle grown, then united
    virtual void Transpose() = 0;                          // slot 15: x and y exchanged
    virtual OxObj::CPtr<IRegion> Duplicate() const = 0;    // slot 16: a new region, same pixels (the derived region)
    virtual bool Contains(const IRegion* other) const = 0; // slot 17: every pixel of other is here
    virtual bool ContainsRect(const OxObj::CRect& rect) const = 0; // slot 18
    virtual bool ContainsPoint(int x, int y) const = 0;            // slot 19
    virtual bool Overlaps(const IRegion* other) const = 0;         // slot 20: a common pixel
    virtual int64_t GetArea() const = 0;                           // slot 21: pixels
    virtual bool IsEqual(const IRegion* other) const = 0;          // slot 22
    // slot 23: the rectangles clipped to clip (empty pieces left out).
    virtual void GetRectsInside(const OxObj::CRect& clip, OxObj::CArray<OxObj::CRect>& rects) const = 0;
    virtual int64_t GetAreaInRect(const OxObj::CRect& rect) const = 0; // slot 24
    virtual bool IsRectangle() const = 0;                              // slot 25: one rectangle (or empty)
    virtual int GetRowCount() const = 0;                               // slot 26: bottom - top of the bounds
    // slot 27: the runs of row y, ended by RLETerminator (only the terminator
    // for a row outside the region).
    virtual void GetRowRuns(int y, OxObj::CArray<CRLEPair>& runs) const = 0;
    // slot 28: whether the region lies in the area an object stands for: an
    // IRegion, or the reference object of an image document (its page). Other
    // objects give false.
    virtual bool TestObject(const OxObj::IObject* object) const = 0;
    virtual int GetRelation(const IRegion* other) const = 0; // slot 29: TRegionRelation
    virtual bool IsEmpty() const = 0;                        // slot 30
    virtual void Halve() = 0; // slot 31: Scale(1, 2, 1, 2) keeping every pixel (rounded outward)
    virtual OxObj::CRect GetBoundingRect() const = 0;                // slot 32: empty (0,0,0,0) for an empty region
    virtual int64_t GetRowPixelCount(int y) const = 0;               // slot 33
    virtual bool IntersectsRect(const OxObj::CRect& rect) const = 0; // slot 34: a common pixel with rect
};

} // namespace Image
