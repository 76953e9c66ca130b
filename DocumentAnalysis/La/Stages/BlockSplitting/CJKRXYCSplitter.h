#pragma once

// The X-Y cut of a page of Chinese, Japanese or Korean text, whose lines may run
// horizontally or vertically: every leaf of the tree is cut until it holds text of
// one direction only. A block's direction comes from the CJK text direction
// detector over the page's CJK lines; blocks of one direction are left as they are,
// blocks of both directions go through the CJK order of split steps. Vertical text
// is cut by objects on the page turned by a quarter turn (the turned store), where
// it reads horizontally, and the cuts are turned back. Every leaf ends with exactly
// one of the horizontal and vertical flags.

#include "Export/RectangularArea.h"
#include "OxObj/Array.h"
#include "Stages/BlockSplitting/RXYCCoverage.h"
#include "Stages/BlockSplitting/RXYCSplitter.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "UnSup/Quality.h"

class CCJKRXYCSplitter {
public:
    // Internal error ("CJKRXYCSplitter" 202) when the turned store's objects are not
    // the page's objects turned: neither the same set nor a set of the turned page.
    CCJKRXYCSplitter(CExtractedImageObjects& objects, CImagesAndObjectsStore& turnedStore, CRXYCPage& page,
                     const CImageObjectList& horizontalLines, const CImageObjectList& verticalLines,
                     const OxObj::CArray<CRectangularArea>& tableRects);

    // Splits the page's tree; an empty root stays as it is. Internal error
    // ("CJKRXYCSplitter" 215) without a root.
    void Split();

    // The steps of the CJK order, each true when it split the block.
    bool TrySplit(CRXYCBlock& block);
    bool TrySplitByInversion(CRXYCBlock& block);
    bool TrySplitByRegionParts(CRXYCBlock& block);
    bool TrySplitByLines(CRXYCBlock& block);
    bool TrySplitByBlackSeparators(CRXYCBlock& block);
    bool TrySplitBySeparatorsBoxes(CRXYCBlock& block, int mode, bool gradientOnly);
    bool TrySplitByAdditionalLines(CRXYCBlock& block);
    bool TrySplitByObjects(CRXYCBlock& block, bool singleGap);
    bool TrySplitBySeparatorsFrames(CRXYCBlock& block, bool gradientMode);
    bool TrySplitByTables(CRXYCBlock& block);

    // The direction flags from the detector without the majority rule (added to the
    // block's flags). Internal error ("CJKRXYCSplitter" 133) for another answer.
    void DetermineDirection(CRXYCBlock& block);
    // A leaf of both directions keeps the one of the majority.
    void FixLeafDirection(CRXYCBlock& block);
    // The rating of a split by objects in one direction: the split-set quality of
    // the split points of the block (turned for vertical), the minimum without any.
    CQuality RateObjectsSplit(CRXYCBlock& block, bool horizontal, bool singleGap);
    // Hangs the result's blocks under the block (see the class comment of the
    // generic driver); a new block that cuts through a table undoes the whole split
    // unless tables may be cut.
    bool ApplySplit(CRXYCBlock& block, CRXYCSplitResult& result, bool tablesMayBeCut);

private:
    CExtractedImageObjects& objects;
    CImagesAndObjectsStore& turnedStore;
    CRXYCPage& page;
    const CImageObjectList& horizontalLines;
    const CImageObjectList& verticalLines;
    const OxObj::CArray<CRectangularArea>& tableRects;

    void SplitLeaves(CRXYCBlock& block);
    void SplitRecursively(CRXYCBlock& block);
    void InitChild(CRXYCBlock& child);
    bool CutsThroughTable(CRXYCBlock& child) const;
    bool SplitByObjectsInDirection(CRXYCBlock& block, bool horizontal, bool singleGap);
    // The split points by objects of the block's vertical text: found on the block
    // turned onto the turned store's page and turned back; false without any.
    bool ChooseTurnedSplitPoints(CRXYCBlock& block, bool singleGap, bool noRowGaps,
                                 OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points);
    OxObj::CRect TurnedPageRect() const;
};

// The union of the objects' rectangles in array order; empty for no objects.
CRectangularArea ObjectRectsUnion(const OxObj::CArray<CImageObject*>& objects);

// The CJK coverage of a page: the tree split in the CJK order (once per call), all
// of its leaves; the caller owns the coverage. The separator boxes are not used by
// the split.
CRXYCCoverage* GetCJKCoverage(CRXYCPage& page, CImagesAndObjectsStore& turnedStore,
                              const CImageObjectList& horizontalLines, const CImageObjectList& verticalLines,
                              const OxObj::CArray<CRectangularArea>& separatorBoxes);
