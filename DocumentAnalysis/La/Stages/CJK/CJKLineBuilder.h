#pragma once

// The CJK line builder: Chinese, Japanese and Korean text may run horizontally or
// vertically, and a block of CJK letters can often be read as lines in both
// directions. The builder makes horizontal and vertical text lines over the same
// letters with the general line builder, removes lines that are not text or lie in
// pictures, rates every line, thins out the lines of each direction and finally
// settles every cluster of crossing horizontal and vertical lines in favour of one
// direction (the horizontal one on equal weights).
//
// Order of calls: construct on the stack (the sources are shared out into
// candidates and pictures), clear the switches if needed, call BuildLines once. The
// output lists are the caller's; they receive the surviving text lines (kind 5).

#include <unordered_map>
#include <vector>

#include "OxObj/Array.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Regions/RegionN.h"
#include "UnSup/Quality.h"

class CCJKLineBuilder {
public:
    // The sources that meet the region take part: large non-rectangular objects
    // without text quality are pictures, the others candidates of their direction.
    // Vertical sources carry the vertical flag. Nothing is owned but the work arrays.
    CCJKLineBuilder(CExtractedImageObjects& objects, const OxObj::CArray<CImageObject*>& horizontalSources,
                    const OxObj::CArray<CImageObject*>& verticalSources, const Rgn::CRegion& region,
                    CImageObjectList& horizontalLines, CImageObjectList& verticalLines);
    CCJKLineBuilder(const CCJKLineBuilder&) = delete;
    CCJKLineBuilder& operator=(const CCJKLineBuilder&) = delete;

    // Lines of quality below 256 are removed before the lines compete (on by default).
    bool FilterWeakLines = true;
    // Lines shorter than twice their thickness are not text (on by default).
    bool RequireLongLines = true;

    // Builds, filters and settles the lines into the two output lists. Internal errors
    // "CJKLineBuilder" 118, 233 and 260 for a line of the wrong direction in a list,
    // 673, 681 and 692 for broken cross-group bookkeeping.
    void BuildLines();

    // The quality of a line of the given direction: how elongated it is (rising over
    // 2 to 5 lengths per thickness) times how densely its letters fill it; 0 when no
    // member has a text quality above 204.
    CQuality LineQuality(const CImageObject* line, bool horizontal) const;
    // The quality BuildLines gave a line; internal error "Map" 266 for another line.
    CQuality QualityOf(const CImageObject* line) const;

private:
    CExtractedImageObjects& objects;
    Rgn::CRegion region;
    OxObj::CArray<CImageObject*> horizontalCandidates;
    OxObj::CArray<CImageObject*> verticalCandidates;
    OxObj::CArray<CImageObject*> pictures;
    CImageObjectList& horizontalLines;
    CImageObjectList& verticalLines;
    std::unordered_map<const CImageObject*, CQuality> qualities;

    void DistributeCandidates(const OxObj::CArray<CImageObject*>& sources, OxObj::CArray<CImageObject*>& candidates);
    void RunLineBuilder(const OxObj::CArray<CImageObject*>& anchors, bool horizontal);
    void RemoveNonTextLines(CImageObjectList& lines, bool horizontal);
    void RemoveLinesInPictures(CImageObjectList& lines);
    void RemoveWeakLines(CImageObjectList& lines);
    void RemoveOverlappingParallelLines(CImageObjectList& lines, bool horizontal);
    bool IsOverlappingPair(const CImageObject* b, const CImageObject* a, bool horizontal) const;
    void RemoveCrossDominatedLines();
    bool IsDominated(const CImageObject* line, const CImageObjectList& others, bool othersHorizontal) const;
    void ResolveDirections();
    // The cross group grown from one vertical line; its members are taken out of
    // the two arrays.
    void TakeCrossGroup(std::vector<CImageObject*>& horizontal, std::vector<CImageObject*>& vertical, int seed,
                        std::vector<CImageObject*>& groupHorizontal, std::vector<CImageObject*>& groupVertical) const;
    long long GroupWeight(const std::vector<CImageObject*>& lines, bool horizontal) const;
    void CheckDirection(const CImageObjectList& lines, bool horizontal, int line) const;
};

// Whether the rectangle of line P lies inside one of the members of line Q, Q being
// at least as thick as P is long and not of P's rectangle.
bool LineInsideLetterOf(const CImageObject* q, const CImageObject* p);
