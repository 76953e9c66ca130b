#pragma once

// The split along solid and dotted rules: each rule through the block becomes a
// split point, nearby collinear ones are merged, points that do not divide the text
// are dropped, the rest rated; the better direction is cut into slabs.

#include "OxObj/Rational.h"
#include "Stages/BlockSplitting/RXYCSplitter.h"

class CRXYCSplitterByBlackSeparators {
public:
    CRXYCSplitterByBlackSeparators(CExtractedImageObjects* objects, CRXYCBlock* block, bool noHorizontal,
                                   bool noVertical, const OxObj::rational& ratio)
        : objects(objects), block(block), noHorizontal(noHorizontal), noVertical(noVertical), ratio(ratio) {}

    bool Split(CRXYCSplitResult& result);
    // The rated split points of the better direction; false when there are none.
    bool ChooseSplitPoints(OxObj::CArray<OxObj::CPtr<CSplitPoint>>& out);
    // Cuts the block at points of one direction. Internal errors
    // ("RXYCSplitterByBlackSeparators" 540, 543) for no points or mixed directions.
    bool SplitBySplitPoints(OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points,
                            const OxObj::CArray<CRectangularArea>& cutouts, CRXYCSplitResult& result);

private:
    void CollectCandidates(const CImageObjectList& list, bool horizontal,
                           OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points);
    void MergePoints(OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points, bool horizontal);
    bool IsWeak(const CSplitPoint& point) const;
    CQuality Rate(const CSplitPoint& point) const;

    CExtractedImageObjects* objects;
    CRXYCBlock* block;
    bool noHorizontal;
    bool noVertical;
    OxObj::rational ratio;
};

// The set of higher split-set quality (horizontal on a tie), or the non-empty one,
// moved to out; false when both are empty.
bool ChooseSplitDirection(const CRXYCBlock& block, OxObj::CArray<OxObj::CPtr<CSplitPoint>>& horizontal,
                          OxObj::CArray<OxObj::CPtr<CSplitPoint>>& vertical,
                          OxObj::CArray<OxObj::CPtr<CSplitPoint>>& out);
// Moves the points to the result, cuts the block at them and hands out its objects.
bool CutIntoResult(CRXYCBlock& block, bool horizontal, OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points,
                   const OxObj::CArray<CRectangularArea>& cutouts, CRXYCSplitResult& result);
