/*
 * Copies, merges and transposes old-style image objects, whose parts are image objects themselves.
 * Clone passes its work to CopyOldDataTo, which clones the parts in turn, so a copy has its own
 * part objects.
 */
#include "Src/Objects/ImageObjectLegacy.h"

#include "Src/Objects/OldObjectOrders.h"
#include "OxObj/Exception.h"

void COldImageObject::CopyOldDataTo(COldImageObject& target, bool transpose) const {
    // Transposing swaps the axes: left 10, top 20, right 110, bottom 50 becomes left 20, top 10,
    // right 50, bottom 110.
    target.SetRect(transpose ? CRectangularArea(top, left, bottom, right) : Rect());
    target.statistics = transpose ? statistics.Transposed() : statistics;
    target.classBits = classBits;
    target.regionRects = regionRects;
    target.letters = letters;
    for (const CImageObject* part = parts.First(); part != nullptr; part = CImageObjectList::Next(part)) {
        target.parts.AddLast(part->Clone(transpose));
    }
}

CImageObject* COldImageObject::Clone(bool transpose) const {
    COldImageObject* copy = new COldImageObject();
    CopyOldDataTo(*copy, transpose);
    return copy;
}

void COldImageObject::AbsorbAndDelete(CImageObject* other) {
    COldImageObject* old = dynamic_cast<COldImageObject*>(other);
    // Only another old-style object can be absorbed; a different type or null is an internal
    // error.
    if (old == nullptr) {
        OX_INTERNAL_ERROR();
    }
    if (!old->parts.IsEmpty()) {
        parts.AddListLast(old->parts);
        // Appending breaks the top-then-left order of the parts, so the joined list is sorted
        // again.
        OxObj::SortListByComparator(
                parts, [](const CImageObject* a, const CImageObject* b) { return CompareByTopThenLeft(a, b) < 0; });
    }
    CRectangularArea::Union(Rect(), old->Rect());
    statistics.Merge(old->statistics);
    classBits.Assign(old->classBits);
    for (const CXObject* letter : old->letters) {
        letters.Add(letter);
    }
    // The argument is gone after this call, so callers must not use it again.
    delete other;
}

void COldImageObject::Transpose() {
    SetRect(CRectangularArea(top, left, bottom, right));
    statistics = statistics.Transposed();
}

CImageObject* CDerivedFromOldImageObject::Clone(bool transpose) const {
    OX_INTERNAL_ERROR();
    return nullptr;
}
