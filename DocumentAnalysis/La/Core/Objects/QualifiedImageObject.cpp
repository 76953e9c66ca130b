/*
 * Copies and merges the image objects that carry a quality. A clone is a new object of the same
 * class: CopyQualifiedTo fills the part common to these kinds, then the class adds its own data,
 * transposed on request. Absorbing goes the other way: SameKind checks and casts the argument,
 * UniteQualified merges the common part, region, statistics and components follow where the class
 * has them, and the absorbed object is deleted last.
 */
#include "Core/Objects/QualifiedImageObject.h"

#include "OxObj/Exception.h"

namespace {

// The other object must be of the receiver's kind.
template <class T>
T* SameKind(const CImageObject& receiver, CImageObject* other) {
    // The static_cast checks nothing at run time, so equal kinds are what make it valid to read
    // the other's own fields; T has to be the receiver's class.
    OX_ASSERT(other != nullptr && other->Kind() == receiver.Kind());
    return static_cast<T*>(other);
}

} // namespace

void CQualifiedImageObject::UniteQualified(const CQualifiedImageObject& other) {
    UniteWith(other);
    quality = CombineQualities(quality, other.quality);
}

void CQualifiedImageObject::CopyQualifiedTo(CQualifiedImageObject& target, bool transpose) const {
    CopyTransposed(target, transpose);
    // A quality has no direction, so it is copied unchanged even into a transposed copy.
    target.quality = quality;
}

CImageObject* CInvertedZoneImageObject::Clone(bool transpose) const {
    CInvertedZoneImageObject* copy = new CInvertedZoneImageObject();
    CopyQualifiedTo(*copy, transpose);
    CopyRegionTo(*copy, transpose);
    return copy;
}

void CInvertedZoneImageObject::AbsorbAndDelete(CImageObject* other) {
    CInvertedZoneImageObject* zone = SameKind<CInvertedZoneImageObject>(*this, other);
    UniteQualified(*zone);
    UniteRegion(zone->Region());
    // Ends the life of zone as well, which is the same pointer; the argument must therefore be a
    // heap object other than the receiver, and the caller must not use it afterwards.
    delete other;
}

CImageObject* CBlackSeparatorImageObject::Clone(bool transpose) const {
    CBlackSeparatorImageObject* copy = new CBlackSeparatorImageObject();
    CopyQualifiedTo(*copy, transpose);
    // Covered rows become covered columns in a transposed copy, so the statistics have to turn
    // together with the rectangle, region and components.
    copy->statistics = transpose ? statistics.Transposed() : statistics;
    CopyRegionTo(*copy, transpose);
    CopyComponents(components, copy->components, transpose);
    return copy;
}

void CBlackSeparatorImageObject::AbsorbAndDelete(CImageObject* other) {
    CBlackSeparatorImageObject* separator = SameKind<CBlackSeparatorImageObject>(*this, other);
    UniteQualified(*separator);
    statistics.Merge(separator->statistics);
    UniteRegion(separator->Region());
    MoveComponents(separator->components, components);
    delete other;
}

CImageObject* CDottedSeparatorImageObject::Clone(bool transpose) const {
    CDottedSeparatorImageObject* copy = new CDottedSeparatorImageObject();
    CopyQualifiedTo(*copy, transpose);
    CopyComponents(dots, copy->dots, transpose);
    return copy;
}

void CDottedSeparatorImageObject::AbsorbAndDelete(CImageObject* other) {
    CDottedSeparatorImageObject* separator = SameKind<CDottedSeparatorImageObject>(*this, other);
    UniteQualified(*separator);
    MoveComponents(separator->dots, dots);
    delete other;
}

CImageObject* CGradientSeparatorImageObject::Clone(bool transpose) const {
    CGradientSeparatorImageObject* copy = new CGradientSeparatorImageObject();
    CopyQualifiedTo(*copy, transpose);
    copy->value = value;
    return copy;
}

void CGradientSeparatorImageObject::AbsorbAndDelete(CImageObject* other) {
    // The receiver keeps its own value; the other's value is dropped with the object.
    UniteQualified(*SameKind<CGradientSeparatorImageObject>(*this, other));
    delete other;
}

CImageObject* CWhiteSeparatorImageObject::Clone(bool transpose) const {
    CWhiteSeparatorImageObject* copy = new CWhiteSeparatorImageObject();
    CopyQualifiedTo(*copy, transpose);
    return copy;
}

void CWhiteSeparatorImageObject::AbsorbAndDelete(CImageObject* other) {
    UniteQualified(*SameKind<CWhiteSeparatorImageObject>(*this, other));
    delete other;
}
