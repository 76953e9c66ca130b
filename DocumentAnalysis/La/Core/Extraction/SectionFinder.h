#pragma once

// Finds the horizontal cuts of an area that cross no text: the free bands between
// the registered indivisible intervals (paragraphs) that are wide enough for their
// margins, clipped so that they do not run into an inverted zone. Bands that hold a
// horizontal separator are judged with the separator margins.

#include <cstdint>

#include "Core/Objects/ImageObject.h"
#include "OxObj/Array.h"
#include "Export/RectangularArea.h"

// A band [start, end) on the vertical axis.
struct CSectionBand {
    std::int16_t start;
    std::int16_t end;
};

class CSectionFinder {
public:
    CSectionFinder(const CRectangularArea& area, int value);

    const CRectangularArea& Area() const { return area; }
    int Value() const { return value; }

    // Registers a vertical extent [start, end) that must not be cut with the free
    // margins it needs. Internal error when start >= end or a margin is negative.
    void AddInterval(int start, int end, int plainTopMargin, int plainBottomMargin, int separatorTopMargin,
                     int separatorBottomMargin);
    // Keeps a horizontal object meeting the area as a separator; vertical objects and
    // objects outside the area are ignored. Internal error for a null object.
    void AddObject(const CImageObject* object);
    // Keeps an inverted zone that overlaps the area. Internal error for a null object
    // or one that is not an inverted zone.
    void AddInvertedZone(const CImageObject* zone);

    // Replaces the array's contents by the split bands: first the plain bands, then
    // the bands holding separators, from the lowest band up.
    void FindSections(OxObj::CArray<CSectionBand>& splitIntervals) const;

private:
    struct CInterval {
        std::int16_t start;
        std::int16_t end;
        int plainTopMargin;
        int plainBottomMargin;
        int separatorTopMargin;
        int separatorBottomMargin;
    };

    CRectangularArea area;
    int value;
    OxObj::CArray<CInterval> intervals;
    OxObj::CArray<const CImageObject*> separators;
    OxObj::CArray<const CImageObject*> invertedZones;

    void CollectSpaces(OxObj::CArray<CSectionBand>& spaces) const;
    bool RunsIntoMargin(const CSectionBand& space, bool withSeparatorMargins) const;
    void ClipByInvertedZones(CSectionBand& band) const;
};
