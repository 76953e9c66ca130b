#pragma once

// One block of the recursive X-Y cut of a page: a rectangle with optional
// rectangular cut-outs, the objects that lie in it (borrowed from the page's
// extracted objects), the split points whose cuts made its sides, a flag word and
// three size statistics. Blocks form a tree; deleting a block deletes its children.
// The region (the rectangle minus its cut-outs) is recomputed on demand whenever the
// rectangle changed since it was last computed.

#include <cstdint>

#include "Export/RectangularArea.h"
#include "OxObj/Array.h"
#include "OxObj/Tree.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Regions/RegionN.h"
#include "Core/Types/SplitPoint.h"

class CRXYCPage;

// An interval [start, end) on one axis.
struct CShortInterval {
    std::int16_t start;
    std::int16_t end;
};

class CRXYCBlock : public OxObj::CTree<CRXYCBlock>, public CRectangularArea {
public:
    // Block flags.
    static constexpr std::uint32_t InvertedFlag = 0x1;
    static constexpr std::uint32_t HorizontalFlag = 0x2;
    static constexpr std::uint32_t VerticalFlag = 0x4;
    static constexpr std::uint32_t FinalFlag = 0x10000;
    // The inversion, separator-boxes and separator-frames steps reproduced the
    // parent's rectangle with this block: the step is not tried on it again.
    static constexpr std::uint32_t SameRectByInversionFlag = 0x20000;
    static constexpr std::uint32_t SameRectByBoxesFlag = 0x40000;
    static constexpr std::uint32_t SameRectByFramesFlag = 0x80000;
    static constexpr std::uint32_t FromTablesFlag = 0x100000;

    // A block of the page with the next block id; split points, cut-outs, flags and
    // objects empty, statistics -1, region not computed.
    CRXYCBlock(CRXYCPage* page, const CRectangularArea& rect);
    ~CRXYCBlock() override = default;

    int Id() const { return id; }
    CRXYCPage* Page() const { return page; }
    const CRectangularArea& Rect() const { return *this; }
    void SetRect(const CRectangularArea& rect) { static_cast<CRectangularArea&>(*this) = rect; }
    bool IsLeaf() const { return !HasChildren(); }

    std::uint32_t Flags() const { return flags; }
    void SetFlags(std::uint32_t value) { flags = value; }
    bool HasFlag(std::uint32_t flag) const { return (flags & flag) != 0; }
    void AddFlags(std::uint32_t flag) { flags |= flag; }
    void ClearFlags(std::uint32_t flag) { flags &= ~flag; }
    bool IsDirectionKnown() const { return directionKnown; }
    void SetDirectionKnown(bool known) { directionKnown = known; }

    // The objects of the block whose vertical flag is clear, and those whose flag is set.
    OxObj::CArray<CImageObject*>& HorizontalObjects() { return horizontalObjects; }
    const OxObj::CArray<CImageObject*>& HorizontalObjects() const { return horizontalObjects; }
    OxObj::CArray<CImageObject*>& VerticalObjects() { return verticalObjects; }
    const OxObj::CArray<CImageObject*>& VerticalObjects() const { return verticalObjects; }

    const OxObj::CArray<CRectangularArea>& Cutouts() const { return cutouts; }
    // Keeps the cut-outs that overlap the rectangle; the region is recomputed on next use.
    void SetCutouts(const OxObj::CArray<CRectangularArea>& rects);

    // The rectangle minus its cut-outs, brought up to date first.
    const Rgn::CRegion& GetRegion();
    // Recomputes the region from the rectangle and the cut-outs.
    void UpdateRegion();
    // Whether the region meets the block (its rectangle without cut-outs, else its region).
    bool IntersectsRegion(const Rgn::CRegion& other);
    // Whether the region contains the block's rectangle or, with cut-outs, its region.
    bool LiesInsideRegion(const Rgn::CRegion& other);

    // The text direction flags; internal error ("RXYCBlock" 199, 215) while the
    // direction is not known.
    bool IsHorizontal() const;
    bool IsVertical() const;

    // True when the common band of one of the four split points holds the whole block
    // (the block is only the gap of that split point).
    bool IsInsideBoundingSplitPoint() const;
    // The quality of the weakest cut between the children; 0 for a leaf.
    CQuality GetSplitStrength() const;

    // Free extents: the block's extent at a row, a column or inside a rectangle minus
    // the (merged) extents of its cut-outs; the objects forms measure within the
    // objects rectangle.
    int GetFreeWidthAtRow(int y) const;
    int GetFreeHeightAtColumn(int x) const;
    int GetFreeWidthInRect(const CRectangularArea& rect) const;
    int GetFreeHeightInRect(const CRectangularArea& rect) const;
    int GetObjectsFreeWidthAtRow(int y) const;
    int GetObjectsFreeHeightAtColumn(int x) const;
    int GetObjectsFreeWidthInRect(const CRectangularArea& rect) const;
    int GetObjectsFreeHeightInRect(const CRectangularArea& rect) const;

    // The objects rectangle and the three size statistics from the block's text-like
    // objects and the page's separators.
    void CalculateSizeStatistics(CExtractedImageObjects& objects, bool strict);
    const CRectangularArea& ObjectsRect() const { return objectsRect; }
    int MedianObjectHeight() const { return medianObjectHeight; }
    int GapAcrossLines() const { return gapAcrossLines; }
    int GapAlongLines() const { return gapAlongLines; }
    void SetSizeStatistics(int medianHeight, int gapAcross, int gapAlong) {
        medianObjectHeight = medianHeight;
        gapAcrossLines = gapAcross;
        gapAlongLines = gapAlong;
    }
    void SetObjectsRect(const CRectangularArea& rect) { objectsRect = rect; }

    // The typical gap between the lines of the objects (sorted by their start across
    // the lines), with r the reference height; -1 when the estimate is not reliable.
    static int EstimateSizeStatistic(const OxObj::CArray<CImageObject*>& objects, int reference, bool strict,
                                     bool horizontal);
    // The typical gap between neighbours along the lines, not counting gaps that a
    // separator across the lines runs through; -1 when not reliable.
    static int EstimateSizeStatistic(const OxObj::CArray<CImageObject*>& objects,
                                     const OxObj::CArray<CImageObject*>& separators, int reference, bool strict,
                                     bool horizontal);

    // The split points whose cuts made the four sides (not owned; null for none).
    CSplitPoint* LeftSplitPoint = nullptr;
    CSplitPoint* TopSplitPoint = nullptr;
    CSplitPoint* RightSplitPoint = nullptr;
    CSplitPoint* BottomSplitPoint = nullptr;

private:
    // The sum of the merged extents of the cut-outs, each clipped to the rectangle,
    // on x (alongX) or y.
    int CutoutExtent(const CRectangularArea& clip, bool alongX) const;
    // The size statistics of one direction.
    void StatisticsOfDirection(const OxObj::CArray<CImageObject*>& textObjects,
                               OxObj::CArray<CImageObject*>& separators, bool strict, bool horizontal);

    int id;
    CRXYCPage* page;
    OxObj::CArray<CRectangularArea> cutouts;
    bool directionKnown = false;
    std::uint32_t flags = 0;
    OxObj::CArray<CImageObject*> horizontalObjects;
    OxObj::CArray<CImageObject*> verticalObjects;
    CRectangularArea objectsRect;
    int medianObjectHeight = -1;
    int gapAcrossLines = -1;
    int gapAlongLines = -1;
    CRectangularArea cachedRect;
    Rgn::CRegion region;
};

// Adds [start, end) to a list of intervals, merging it with the intervals it touches
// or overlaps and dropping those it swallows.
void AddMergedInterval(OxObj::CArray<CShortInterval>& intervals, int start, int end);
// Appends every node of an object list to the array.
void CollectListNodes(const CImageObjectList& list, OxObj::CArray<CImageObject*>& nodes);
