/*
 * Answers area and overlap questions for image objects, and merges, clones and transposes them.
 * Each shape query first asks ShapeRegion(): a region answers for itself, and a null result makes
 * the object's rectangle the shape. Queries between two objects hand this object's shape to the
 * other one, which then resolves its own, so no pair of shapes needs separate code. Anchors are
 * the plain case, built from the shared rectangle and flag helpers alone.
 */
#include "Core/Objects/ImageObject.h"

#include <algorithm>
#include <cstdlib>

#include "Core/Objects/ConnectedComponent.h"
#include "OxObj/Exception.h"

void CComponentStatistics::Merge(const CComponentStatistics& other) {
    blackPixels += other.blackPixels;
    horizontalRuns += other.horizontalRuns;
    verticalRuns += other.verticalRuns;
    fourthCount += other.fourthCount;
    maximum = std::max(maximum, other.maximum);
    flags |= other.flags;
}

CComponentStatistics CComponentStatistics::Transposed() const {
    CComponentStatistics result = *this;
    std::swap(result.horizontalRuns, result.verticalRuns);
    return result;
}

void CImageObject::GetRegion(Rgn::CRegion& region) const {
    const Rgn::CRegion* shape = ShapeRegion();
    region = shape != nullptr ? *shape : Rgn::CRegion(ToRect());
}

int CImageObject::GetArea() const {
    const Rgn::CRegion* shape = ShapeRegion();
    return shape != nullptr ? shape->Area() : Width() * Height();
}

// Dispatches in two steps: the region or rectangle overload called on the other object consults
// that object's own ShapeRegion(), so a region meets a rectangle correctly from either side.
int CImageObject::GetIntersectionArea(const CImageObject& other) const {
    const Rgn::CRegion* shape = ShapeRegion();
    return shape != nullptr ? other.GetIntersectionArea(*shape) : other.GetIntersectionArea(Rect());
}

int CImageObject::GetIntersectionArea(const Rgn::CRegion& region) const {
    const Rgn::CRegion* shape = ShapeRegion();
    return shape != nullptr ? shape->IntersectionArea(region) : region.IntersectionAreaWithRect(ToRect());
}

int CImageObject::GetIntersectionArea(const CRectangularArea& rect) const {
    const Rgn::CRegion* shape = ShapeRegion();
    return shape != nullptr ? shape->IntersectionAreaWithRect(rect.ToRect()) : Rect().GetIntersectionArea(rect, 0, 0);
}

bool CImageObject::Intersects(const CImageObject& other) const {
    const Rgn::CRegion* shape = ShapeRegion();
    return shape != nullptr ? other.Intersects(*shape) : other.Intersects(Rect());
}

bool CImageObject::Intersects(const Rgn::CRegion& region) const {
    const Rgn::CRegion* shape = ShapeRegion();
    return shape != nullptr ? shape->Intersects(region) : region.IntersectsRect(ToRect());
}

bool CImageObject::Intersects(const CRectangularArea& rect) const {
    const Rgn::CRegion* shape = ShapeRegion();
    return shape != nullptr ? shape->IntersectsRect(rect.ToRect()) : Rect().Intersects(rect);
}

void CImageObject::UniteWith(const CImageObject& other) {
    CRectangularArea::Union(Rect(), other.Rect());
    flags |= other.flags;
}

void CImageObject::CopyTransposed(CImageObject& target, bool transpose) const {
    if (transpose) {
        // Corners 10, 20, 50, 30 become 20, 10, 30, 50. The exclusive or toggles the direction bit
        // and leaves the other flags alone, so transposing twice restores the object.
        target.SetRect(CRectangularArea(top, left, bottom, right));
        target.flags = flags ^ ImageObjectVerticalFlag;
    } else {
        target.SetRect(Rect());
        target.flags = flags;
    }
}

void CImageObject::CopyComponents(const CConnectedComponentList& source, CConnectedComponentList& target,
                                  bool transpose) {
    for (const CConnectedComponentList::CNode* node = source.First(); node != nullptr; node = node->next) {
        // A transposed record starts with count 0 and gets its first reference from the target's
        // node; a shared record gains one more.
        target.AddLast(transpose ? node->payload->CreateTransposed() : node->payload);
    }
}

CQuality CImageObject::CombineQualities(CQuality q1, CQuality q2) { return CQuality::CombineIndependent(q1, q2); }

bool CImageObject::AreParallelAndApart(const CImageObject& a, const CImageObject& b, int tolerance) {
    if (a.IsVertical() != b.IsVertical()) {
        OX_INTERNAL_ERROR_AT("ImageObject", 304);
    }
    // Integer half: tolerance 5 gives 2, and since the comparison is strict the ends may differ by
    // 1 at most, while the centres must lie more than 15 apart.
    const int halfTolerance = tolerance / 2;
    const int apartDistance = 3 * tolerance;
    if (a.IsVertical()) {
        const std::int16_t centreA = static_cast<std::int16_t>((a.left + a.right) / 2);
        const std::int16_t centreB = static_cast<std::int16_t>((b.left + b.right) / 2);
        return std::abs(a.top - b.top) < halfTolerance && std::abs(a.bottom - b.bottom) < halfTolerance &&
               std::abs(centreA - centreB) > apartDistance;
    }
    const std::int16_t centreA = static_cast<std::int16_t>((a.top + a.bottom) / 2);
    const std::int16_t centreB = static_cast<std::int16_t>((b.top + b.bottom) / 2);
    return std::abs(a.left - b.left) < halfTolerance && std::abs(a.right - b.right) < halfTolerance &&
           std::abs(centreA - centreB) > apartDistance;
}

CImageObject* CAnchorImageObject::Clone(bool transpose) const {
    CAnchorImageObject* copy = new CAnchorImageObject();
    CopyTransposed(*copy, transpose);
    return copy;
}

void CAnchorImageObject::AbsorbAndDelete(CImageObject* other) {
    // The other object is read before it is deleted; the caller's pointer to it is dead
    // afterwards.
    UniteWith(*other);
    delete other;
}
