/*
 * Gives the base builder a join test and two range tests that compare vertical extents alone, so
 * horizontal distance plays no part here.
 */
#include "Legacy/La7/WordMerger.h"

namespace LA7 {

namespace {

bool CentreStrictlyInside(const CImageObject& inner, const CImageObject& outer) {
    const int centre = (inner.top + inner.bottom) / 2;
    return outer.top < centre && centre < outer.bottom;
}

} // namespace

bool CWordMerger::TryMerge(CImageObject*& seed, CImageObject* element) {
    // Tried both ways, since a tall part's centre may miss a small one beside it.
    if (CentreStrictlyInside(*element, *seed) || CentreStrictlyInside(*seed, *element)) {
        seed->AbsorbAndDelete(element);
        return true;
    }
    return false;
}

bool CWordMerger::IsInForwardRange(const CImageObject* seed, const CImageObject* element) const {
    return element->top < seed->bottom;
}

bool CWordMerger::IsInBackwardRange(const CImageObject* seed, const CImageObject* element) const {
    return seed->top < element->bottom;
}

} // namespace LA7
