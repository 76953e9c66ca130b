#pragma once

// Finds long vertical separators drawn as a vertical black line continued by small
// marks (a rule interrupted by dashes, dots or short pieces) inside an area of a
// page, and returns their rectangles. The page-partition models use it.

#include "OxObj/Array.h"
#include "OxObj/List.h"
#include "Export/RectangularArea.h"
#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Extraction/ExtractedImageObjects.h"

class CCompoundVerticalSeparatorFinder {
public:
    // Reads the black separators, the objects map (built when it is not yet) and the
    // typical letter height m of the page.
    CCompoundVerticalSeparatorFinder(CExtractedImageObjects& objects, const CRectangularArea& area);

    // Appends the rectangle of every compound vertical separator of the area; nothing
    // while the page's typical letter height is unknown.
    void Find(OxObj::CArray<CRectangularArea>& separators) const;

    // An element of the search: a separator (the seeds) or a mark near one.
    class CSeparator : public OxObj::CListNode<CSeparator>, public CRectangularArea {
    public:
        CSeparator(const CRectangularArea& rect, bool fromSeparator)
            : CRectangularArea(rect), fromSeparator(fromSeparator) {}
        bool IsFromSeparator() const { return fromSeparator; }
        // Takes in the other element's rectangle and deletes it; internal error
        // ("CompoundVerticalSeparatorFinder" 61) unless this element is a seed.
        void AbsorbAndDelete(CSeparator* other);

    private:
        bool fromSeparator;
    };

    // Seeds take in the elements whose columns overlap theirs and that come within the
    // largest vertical gap of them.
    class CSeparatorBuilder : public CAbstractObjectBuilder<CSeparator> {
    public:
        CSeparatorBuilder(OxObj::CList<CSeparator>& list, int largestGap)
            : CAbstractObjectBuilder<CSeparator>(list), largestGap(largestGap) {}
        bool IsSeed(const CSeparator* element) const override { return element->IsFromSeparator(); }
        bool TryMerge(CSeparator*& seed, CSeparator* element) override;
        bool IsInForwardRange(const CSeparator* seed, const CSeparator* element) const override;
        bool IsInBackwardRange(const CSeparator* seed, const CSeparator* element) const override;

    private:
        int largestGap;
    };

private:
    CExtractedImageObjects& objects;
    CRectangularArea area;
};
