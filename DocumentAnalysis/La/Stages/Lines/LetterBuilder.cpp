/*
 * Gathers fragments into letters by supplying the size and distance rules that the base builder's
 * merging runs on. Build turns the two point sizes into pixels, which the predicates and TryMerge
 * then read, so those have meaning only after that conversion. Sorting comes first because the
 * range tests rely on ascending tops.
 */
#include "Stages/Lines/LetterBuilder.h"

#include "Export/RationalFunctions.h"
#include "OxObj/Exception.h"

CLetterBuilder::CLetterBuilder(int resolution, CImageObjectList& list)
    : CAbstractObjectBuilder<CImageObject>(list), resolution(resolution) {}

void CLetterBuilder::SetLetterSize(const OxObj::rational& points) {
    if (points < 0) {
        OX_INTERNAL_ERROR_AT("LetterBuilder.h", 95);
    }
    letterSize = points;
}

void CLetterBuilder::SetLetterGap(const OxObj::rational& points) {
    if (points < 0) {
        OX_INTERNAL_ERROR_AT("LetterBuilder.h", 84);
    }
    letterGap = points;
}

void CLetterBuilder::Build() {
    OxObj::SortListByComparator(List(), [](const CImageObject* a, const CImageObject* b) {
        return a->top != b->top ? a->top < b->top : a->left < b->left;
    });
    maximalSize = FractionOfPointsToPixels(letterSize, resolution);
    // With the strict comparisons in TryMerge a gap of 1 joins boxes that share an edge. A
    // conversion of 4 pixels gives 3, which joins boxes up to 2 pixels apart.
    const int pixelsGap = FractionOfPointsToPixels(letterGap, resolution) - 1;
    gap = pixelsGap > 1 ? pixelsGap : 1;
    CAbstractObjectBuilder<CImageObject>::Build();
}

bool CLetterBuilder::IsSeed(const CImageObject* object) const {
    return object->Width() < maximalSize && object->Height() < maximalSize;
}

bool CLetterBuilder::TryMerge(CImageObject*& current, CImageObject* other) {
    const bool near = current->left - gap < other->right && other->left < current->right + gap &&
                      current->top - gap < other->bottom && other->top < current->bottom + gap;
    if (!near) {
        return false;
    }
    const CRectangularArea joint = CRectangularArea::UnionOf(*current, *other);
    if (joint.Width() >= maximalSize || joint.Height() >= maximalSize) {
        return false;
    }
    // The joint box starts at other's top, so current moves in front of other first; otherwise the
    // list would lose its order by top.
    if (other->top < current->top) {
        current->Detach();
        List().InsertBefore(other, current);
    }
    current->AbsorbAndDelete(other);
    return true;
}

bool CLetterBuilder::IsInForwardRange(const CImageObject* current, const CImageObject* next) const {
    return next->top - current->bottom < gap;
}

// Reaches back a full letter besides the gap: with gap 3 and limit 42, a box under 42 high that
// starts 45 rows above current ends at least 4 rows above it, too far to merge.
bool CLetterBuilder::IsInBackwardRange(const CImageObject* current, const CImageObject* previous) const {
    return current->top - previous->top < gap + maximalSize;
}
