#pragma once

// Proposes the rectangles of a page region that may hold a table, from four sources
// in this order: frames of ruling lines, orthogonal groups of rules, parallel rules
// (with white gaps closed by two rules) and zones of narrow text columns. One finder
// serves one search: construct it, call FindHypotheses once, destroy it.
//
// Every addition to any hypothesis array of the finder counts against one limit of
// 257 additions, so on a page rich in rules the later sources are cut off first.

#include "OxObj/Array.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Regions/RegionN.h"
#include "Stages/TableFinder/TableHypothesis.h"

class CTableObjectHypothesesFinder {
public:
    static constexpr int MinSeparatorQuality = 512;
    static constexpr int TextClassQuality = 256;
    static constexpr int TextMaskQuality = 512;
    static constexpr int HypothesisLimit = 256;

    // Stores the arguments (the region and the objects must outlive the finder) and
    // collects the separators of the region.
    CTableObjectHypothesesFinder(const Rgn::CRegion& region, CExtractedImageObjects& objects, bool separatorsOnly,
                                 bool wideSeedColumns);
    CTableObjectHypothesesFinder(const CTableObjectHypothesesFinder&) = delete;
    CTableObjectHypothesesFinder& operator=(const CTableObjectHypothesesFinder&) = delete;

    // Empties out and fills it with the hypotheses of the four sources.
    void FindHypotheses(CTableHypothesisArray& out);

    // Appends the hypothesis while the limit allows and no record of the array has its
    // rectangle; every such addition counts.
    void AddHypothesis(const TableHypothesis& hypothesis, CTableHypothesisArray& array);
    void AppendHypotheses(const CTableHypothesisArray& source, CTableHypothesisArray& destination);
    // The rectangle grown towards the objects that cross its border within the margin;
    // grown by the whole margin when nothing lies near it.
    CRectangularArea ExpandByNearbyObjects(const CRectangularArea& rect, int margin) const;

    // The separator quality of a separator array entry: the maximum for an anchor
    // strip, the stored quality for a separator. Internal error for another kind.
    static CQuality GetSeparatorQuality(const CImageObject& object);
    // The width-weighted mean height of the lines, single weak words left out; -1
    // without lines.
    static int GetMeanLineHeight(const CImageObjectList& lines);

    const Rgn::CRegion& Region() const { return region; }
    CRectangularArea RegionRect() const { return regionRect; }
    CExtractedImageObjects& Objects() const { return objects; }
    bool WideSeedColumns() const { return wideSeedColumns; }
    int HypothesisCount() const { return hypothesisCount; }
    const OxObj::CArray<CImageObject*>& BlackSeparators() const { return blackSeparators; }
    const OxObj::CArray<CImageObject*>& WhiteSeparators() const { return whiteSeparators; }

private:
    const Rgn::CRegion& region;
    CExtractedImageObjects& objects;
    bool separatorsOnly;
    bool wideSeedColumns;
    int hypothesisCount = 0;
    CImageObjectList anchors;
    OxObj::CArray<CImageObject*> blackSeparators;
    OxObj::CArray<CImageObject*> whiteSeparators;
    CRectangularArea regionRect;

    bool IsObjectInRegion(const CImageObject& object) const;
    void CollectSeparators();
    void CollectTextObjects(OxObj::CArray<CImageObject*>& out) const;
    void BuildTextLines(const OxObj::CArray<CImageObject*>& words, CImageObjectList& lines) const;
};
