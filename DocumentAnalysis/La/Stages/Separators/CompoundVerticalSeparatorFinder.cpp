/*
 * Joins each vertical black separator with the small marks above and below it and keeps the
 * results that span most of the area. Find puts separators (seeds) and nearby marks into one list,
 * sorts it and hands it to CSeparatorBuilder, whose TryMerge lets a seed swallow an element and
 * delete it. What is left in the list is then either copied out by rectangle or deleted. The
 * typical letter height sets the scale of the search strip, the mark width and the largest gap.
 */
#include "Stages/Separators/CompoundVerticalSeparatorFinder.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "Stages/Separators/SeparatorGeometry.h"
#include "Stages/Separators/WordBuilder.h"

namespace {

class CElementList : public OxObj::CList<CCompoundVerticalSeparatorFinder::CSeparator> {
public:
    ~CElementList() { DeleteAll(); }
};

// Looser than the overlap test in TryMerge: it allows one width of the current element on either
// side. A seed at 100..104 accepts elements with right above 96 and left below 108, and the window
// widens as the seed grows.
bool IsNear(const CRectangularArea& current, const CRectangularArea& element) {
    return element.right > current.left - current.Width() && element.left < current.right + current.Width();
}

} // namespace

void CCompoundVerticalSeparatorFinder::CSeparator::AbsorbAndDelete(CSeparator* other) {
    if (!fromSeparator) {
        OX_INTERNAL_ERROR_AT("CompoundVerticalSeparatorFinder", 61);
        return;
    }
    Union(*this, *other);
    delete other;
}

bool CCompoundVerticalSeparatorFinder::CSeparatorBuilder::TryMerge(CSeparator*& seed, CSeparator* element) {
    if (!seed->IsFromSeparator()) {
        OX_INTERNAL_ERROR_AT("CompoundVerticalSeparatorFinder", 110);
        return false;
    }
    // Both tests are strict, so columns that only touch do not merge. With a largest gap of 60, a
    // mark starting 59 below the seed joins it and one starting 60 below does not.
    const bool columnsOverlap = seed->left < element->right && element->left < seed->right;
    const bool closeEnough = seed->top - largestGap < element->bottom && element->top < seed->bottom + largestGap;
    if (!columnsOverlap || !closeEnough) {
        return false;
    }
    // The element is gone after this call; the caller must not use its pointer again once true is
    // returned.
    seed->AbsorbAndDelete(element);
    return true;
}

bool CCompoundVerticalSeparatorFinder::CSeparatorBuilder::IsInForwardRange(const CSeparator* seed,
                                                                           const CSeparator* element) const {
    return IsNear(*seed, *element);
}

bool CCompoundVerticalSeparatorFinder::CSeparatorBuilder::IsInBackwardRange(const CSeparator* seed,
                                                                            const CSeparator* element) const {
    return IsNear(*seed, *element);
}

CCompoundVerticalSeparatorFinder::CCompoundVerticalSeparatorFinder(CExtractedImageObjects& objects,
                                                                   const CRectangularArea& area)
    : objects(objects), area(area) {}

void CCompoundVerticalSeparatorFinder::Find(OxObj::CArray<CRectangularArea>& separators) const {
    const int m = objects.TypicalLetterHeight();
    if (m < 0) {
        return;
    }
    CElementList elements;
    for (const CImageObject* object = objects.BlackSeparators().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        if (object->Kind() != IOK_BlackSeparator) {
            OX_INTERNAL_ERROR_AT("CompoundVerticalSeparatorFinder", 176);
            return;
        }
        if (!object->IsVertical()) {
            continue;
        }
        elements.AddLast(new CSeparator(object->Rect(), true));
        const int searchLeft = object->left - m / 2;
        const CRectangularArea search(searchLeft, area.top, std::max(object->right + m / 2, searchLeft), area.bottom);
        if (!objects.IsObjectsMapBuilt()) {
            objects.BuildObjectsMap();
        }
        OxObj::CArray<CImageObject*> found;
        objects.FindObjectsInRect(search, found);
        for (int i = 0; i < found.Size(); i++) {
            const CImageObject* mark = found[i];
            const bool markKind = mark->Kind() == IOK_Simple || mark->Kind() == IOK_DottedSeparator;
            // A mark must lie wholly inside the strip, so a larger shape that merely reaches into
            // it is not taken.
            const bool inside = mark->Rect().IsEmpty() || search.ContainsWithTolerance(mark->Rect(), 0, 0);
            if (markKind && (mark->Flags() & WordBuilderObjectMark) == 0 && inside && mark->Width() <= m) {
                elements.AddLast(new CSeparator(mark->Rect(), false));
            }
        }
    }
    const CRectangularArea::CompareByPosition before(false);
    OxObj::SortList(elements, [&before](const CSeparator* a, const CSeparator* b) { return before(*a, *b); });
    CSeparatorBuilder builder(elements, 3 * m);
    builder.Build();
    CSeparator* element = elements.First();
    while (element != nullptr) {
        CSeparator* next = OxObj::CList<CSeparator>::Next(element);
        // Marks that no seed took in end here too.
        if (!element->IsFromSeparator() || element->Height() < area.Height() * 3 / 4) {
            delete element;
        } else {
            separators.Add(*element);
        }
        element = next;
    }
}
