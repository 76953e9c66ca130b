/*
 * Creates, copies, merges and grades simple image objects, with or without a region of their own.
 * A new object takes its rectangle and statistics from one component record and grows by absorbing
 * others, which are deleted. The class word is the source of both qualities: each getter computes
 * its value on first use and keeps it until ClassBitsForUpdate clears the cache flags, so changes
 * to an existing object's word have to go through that method.
 */
#include "Core/Objects/SimpleImageObject.h"

#include "OxObj/Exception.h"

namespace {

// Letter quality levels of the class chains, out of 1024.
const int level2LetterQuality = 512;
// The masks are tested from the strongest down, so a word with both a level 2 bit and bit 7 gets
// 512, not 256.
const int level1LetterQuality = 341;
const int candidateLetterQuality = 256;

} // namespace

namespace {

// Fills only what both kinds share; a region has to be set by the caller, which still knows the
// concrete type.
CSimpleImageObject* TakeComponent(CSimpleImageObject* object, const CConnectedComponentList::CNode& node) {
    object->SetRect(node.payload->Rect());
    object->SetStatistics(node.payload->Statistics());
    object->Components().AddLast(node.payload);
    return object;
}

} // namespace

CSimpleImageObject* CSimpleImageObject::CreateFromComponents(const CConnectedComponentList::CNode& node) {
    return TakeComponent(new CSimpleImageObject(), node);
}

CSimpleImageObject* CSimpleImageObject::CreateNonRectangularFromComponent(const CConnectedComponentList::CNode& node) {
    CNonRectangularSimpleImageObject* object = new CNonRectangularSimpleImageObject();
    TakeComponent(object, node);
    // The shape starts as the component's rectangle, so that the object is not empty.
    object->SetRegion(Rgn::CRegion(node.payload->Rect().ToRect()));
    return object;
}

CImageObjectClassBits& CSimpleImageObject::ClassBitsForUpdate() {
    // The flags are cleared at the call, not at the write. Fetch the reference anew for each
    // change: a write through one kept across a quality getter would leave the cached value in
    // place.
    letterQualityComputed = false;
    bit15QualityComputed = false;
    return classBits;
}

CQuality CSimpleImageObject::GetLetterQuality() const {
    if (!letterQualityComputed) {
        if (classBits.HasAny(ClassLevel3Mask)) {
            letterQuality = CQuality::Maximum;
        } else if (classBits.HasAny(ClassLevel2Mask)) {
            letterQuality = CQuality::Level(level2LetterQuality);
        } else if (classBits.HasAny(ClassBit14 | ClassLevel1Mask)) {
            letterQuality = CQuality::Level(level1LetterQuality);
        } else if (classBits.HasAny(ClassBit7)) {
            letterQuality = CQuality::Level(candidateLetterQuality);
        } else {
            letterQuality = CQuality::Minimum;
        }
        letterQualityComputed = true;
    }
    return letterQuality;
}

CQuality CSimpleImageObject::GetBit15Quality() const {
    if (!bit15QualityComputed) {
        bit15Quality = classBits.HasAny(ClassBit15) ? CQuality::Maximum : CQuality::Minimum;
        bit15QualityComputed = true;
    }
    return bit15Quality;
}

void CSimpleImageObject::CopySimpleDataTo(CSimpleImageObject& target, bool transpose) const {
    CopyTransposed(target, transpose);
    // Writes the word directly and leaves the target's cache flags alone, so the target must be a
    // new object whose qualities have not been read yet.
    target.classBits = transpose ? CImageObjectClassBits() : classBits;
    target.statistics = transpose ? statistics.Transposed() : statistics;
    CImageObject::CopyComponents(components, target.components, transpose);
}

CImageObject* CSimpleImageObject::Clone(bool transpose) const {
    CSimpleImageObject* copy = new CSimpleImageObject();
    CopySimpleDataTo(*copy, transpose);
    return copy;
}

void CSimpleImageObject::AbsorbAndDelete(CImageObject* other) {
    OX_ASSERT(other != nullptr && (other->Kind() == IOK_Simple || other->Kind() == IOK_NonRectangularSimple));
    // Valid for both accepted kinds, because the non-rectangular class derives from this one.
    CSimpleImageObject* simple = static_cast<CSimpleImageObject*>(other);
    UniteWith(*simple);
    ClassBitsForUpdate().Assign(simple->classBits);
    statistics.Merge(simple->statistics);
    // The components have to change lists before the delete, which destroys the other's list.
    MoveComponents(simple->components, components);
    delete other;
}

CImageObject* CNonRectangularSimpleImageObject::Clone(bool transpose) const {
    CNonRectangularSimpleImageObject* copy = new CNonRectangularSimpleImageObject();
    CopySimpleDataTo(*copy, transpose);
    CopyRegionTo(*copy, transpose);
    return copy;
}

void CNonRectangularSimpleImageObject::AbsorbAndDelete(CImageObject* other) {
    OX_ASSERT(other != nullptr);
    Rgn::CRegion otherShape;
    // Asked through the base interface, since the other may be a plain simple object, which is not
    // a region-shaped class.
    other->GetRegion(otherShape);
    UniteRegion(otherShape);
    // Comes last because it deletes the other, whose shape must have been read by then; it also
    // checks the kind.
    CSimpleImageObject::AbsorbAndDelete(other);
}
