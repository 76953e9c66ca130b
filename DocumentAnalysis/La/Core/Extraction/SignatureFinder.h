#pragma once

// Finds handwritten signatures in a search rectangle of a page: loose clusters of
// large, sparse, letter-unlike strokes. The big sparse objects are the seeds; the
// objects in horizontal bands around them are gathered, and each seed grows by
// absorbing its horizontally near, vertically overlapping neighbours. Crowded
// pages end the search without a result.

#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Objects/ImageObject.h"
#include "OxObj/Object.h"
#include "OxObj/Rational.h"
#include "Export/RectangularArea.h"
#include "Core/Regions/RegionN.h"

class CSignatureFinder {
public:
    // The page's objects, the letter height in pixels, the density limit (ink share
    // of an object's rectangle below which it is sparse), the search rectangle and the
    // region whose objects are never taken.
    CSignatureFinder(CExtractedImageObjects* extractedObjects, int letterHeight, const OxObj::rational& densityLimit,
                     const CRectangularArea& searchRect, const Rgn::CRegion& excludedRegion);

    // Empties the list and fills it with the signature objects found.
    void Find(CImageObjectList& signatures) const;

    // A simple object taller than one to four letter heights (more for more
    // letter-like objects) whose ink is below the density limit of its rectangle.
    // Internal error for a null object.
    bool IsCandidate(const CImageObject* object) const;

private:
    OxObj::CPtr<CExtractedImageObjects> extractedObjects;
    int letterHeight;
    OxObj::rational densityLimit;
    CRectangularArea searchRect;
    Rgn::CRegion excludedRegion;

    bool IsInsideSearchRect(const CImageObject& object) const;
    // The page's objects and the extraction's noise that meet a rectangle.
    void FindObjectsInRect(const CRectangularArea& rect, OxObj::CArray<CImageObject*>& found) const;
    bool IsExcluded(const CImageObject& object) const;
    // The candidates of the search rectangle, each absorbed into a new non-rectangular
    // object, in map order.
    void CollectBigObjects(CImageObjectList& big) const;
    // Appends copies of the objects in the bands around the big objects.
    void CollectBandObjects(CImageObjectList& list) const;
    bool IsBandObject(const CImageObject& object, int bandTop, int bandBottom) const;
    // Deletes one of each pair of neighbours that cover the same region.
    static void RemoveDuplicates(CImageObjectList& list);
    // Deletes the objects that are no longer candidates or are too wide.
    void RemoveUnlikely(CImageObjectList& list) const;
};
