#pragma once

// The light-on-dark parts of a page: dark areas (the substrate) on which light text
// is printed. The white connected components that lie on large dark components are
// built into words and text lines of both directions; the lines that really sit on
// a dark frame (the substrate search finds the dark rectangle around each word and
// where the surroundings turn white) grow into candidate regions, which are rated by
// their shape, their darkness and their words. The good ones become inverted zones
// (image objects of kind 1), and the white components inside each zone become the
// white words of the page, flagged light-on-dark (flag bit 0).
//
// Use: Init with the page's binarised image and resolution, set the two options,
// then ExtractComponents once with the page's white components. The extraction
// stage removes the zones from the image with EraseInvertedZones before the page's
// black components are extracted.

#include "OxObj/Array.h"
#include "OxObj/Object.h"
#include "Export/RectangularArea.h"
#include "Core/Objects/ConnectedComponent.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Regions/RegionN.h"
#include "Core/RunLength/RLEImageBody.h"
#include "UnSup/Quality.h"

// The dark frame around a word or line: the line (or word) rectangle, the inner
// substrate rectangle directly around it and the outer rectangle where the
// surroundings become white.
struct CSubstrateRecord {
    CRectangularArea line;
    CRectangularArea inner;
    CRectangularArea outer;

    // Internal error "InvertedObjectsExtractor" 792 for an empty line rectangle.
    explicit CSubstrateRecord(const CRectangularArea& lineRect);
    // Internal errors 799-804 unless both are non-empty and inner lies inside outer.
    void SetSubstrate(const CRectangularArea& innerRect, const CRectangularArea& outerRect);
};

class CInvertedObjectsExtractor {
public:
    // Word-building options of the preparer: the legacy-block settings and the CJK
    // settings of the word builder.
    bool option1 = false;
    bool option2 = false;

    // Stores the image (black = 1) and the resolution and derives the lengths; the
    // closed images the substrate search reads are made at its first search.
    void Init(const OxObj::CPtr<CRLEImageBody>& image, int resolution);

    // Finds the zones and the white words from the page's white components and
    // appends them to the lists (the turned list may be null: no vertical white
    // words). An empty input at any step ends the extraction with nothing.
    void ExtractComponents(const CConnectedComponentList& whiteComponents, CImageObjectList& zones,
                           CImageObjectList& whiteObjects, CImageObjectList* turnedWhiteObjects);

    // The inner and, when asked, outer substrate rectangle of a rectangle of the
    // given direction.
    CSubstrateRecord FindSubstrate(const CRectangularArea& rect, bool horizontal, bool withOuter) const;
    // The rating of a candidate region from its shape, its black share and the words
    // of its direction.
    CQuality RateRegion(const Rgn::CRegion& region, const OxObj::CArray<CImageObject*>& words) const;

    // Whether every row band's left and right edge stays within the tolerance of a
    // straight edge, for the region and for its transposition.
    static bool IsOutlineRectangular(const Rgn::CRegion& region, int tolerance);
    // The notches of the region's left and right outline (not transposed).
    static int CountNotches(const Rgn::CRegion& region, int tolerance);

    int SubstrateWidth() const { return substrateWidth; }
    int ZoneSize() const { return zoneSize; }
    int Tolerance() const { return tolerance; }

private:
    int substrateWidth = 0;
    int zoneSize = 0;
    int tolerance = 0;
    int sizeUnit = 0;
    int notchUnit = 0;
    OxObj::CPtr<CRLEImageBody> image;
    int resolution = 0;
    // The image with small white gaps closed along rows and columns, and its
    // transposition: null until CloseSmallGaps makes them.
    mutable OxObj::CPtr<CRLEImageBody> closed;
    mutable OxObj::CPtr<CRLEImageBody> closedTransposed;
    // The page's black components (step 1), for the black-text test of holes.
    CConnectedComponentList pageComponents;

    struct CDirection;
    struct CCandidate;

    // Makes the closed images once per image.
    void CloseSmallGaps() const;
    Rgn::CRegion FindSubstrateRegion();
    void BuildWords(const CConnectedComponentList& chain, bool horizontal, CImageObjectList& words) const;
    void BuildLines(CDirection& direction);
    bool PassesSubstrateTest(const CImageObject& line) const;
    void BuildCandidates(const CDirection& direction, OxObj::CArray<CCandidate>& candidates) const;
    void CollectHoles(const CRectangularArea& bounds, int widestLine, int highestLine,
                      OxObj::CArray<OxObj::CRect>& holes) const;
    bool HoldsBlackText(const CRectangularArea& rect) const;
    void BuildWhiteObjects(const CConnectedComponentList& whiteComponents, const CImageObjectList& zones,
                           CImageObjectList& whiteObjects, CImageObjectList* turnedWhiteObjects) const;
};

// Whites out every black pixel of the image inside the zones' regions, each inflated
// by 2 pt and clipped to the image; the image is replaced by that copy. No zones:
// the image stays.
void EraseInvertedZones(const CImageObjectList& zones, int resolution, OxObj::CPtr<CRLEImageBody>& image);

// A sure letter: class quality at least 512 and mask quality at most 512.
bool HasGoodQualities(const CImageObject& word);
// A possible letter: class quality at least 341 or mask quality at least 512.
bool IsPossibleLetter(const CImageObject& word);
// Appends four one-pixel anchor strips around the object's rectangle: left and
// right (vertical flag set), top and bottom.
void AddFrameAnchors(const CImageObject& object, CImageObjectList& list);
