#pragma once

// The connected black areas of a run-length image: the area record, the three
// connectivity tests, the processors that receive finished areas and the drivers that
// feed the rows of a rectangle into a connected-area set and hand each area to a
// processor as soon as it is complete (at least every 32 rows).

#include "Core/Connectivity/ConnAreaSet.h"
#include "Core/RunLength/RLEImageBody.h"
#include "Core/Types/Histo.h"
#include "Export/RectangularArea.h"
#include "OxObj/List.h"
#include "OxObj/Memory.h"

// One connected area: bounding rectangle, black pixel count and, once it has been
// joined under another area, that area. Records come from the current block
// manager of the type (see CBlackAreaPool).
class CExtractionBlackArea : public OxObj::CListNode<CExtractionBlackArea>,
                             public OxObj::CBlockAllocated<CExtractionBlackArea> {
public:
    using OxObj::CBlockAllocated<CExtractionBlackArea>::operator new;
    using OxObj::CBlockAllocated<CExtractionBlackArea>::operator delete;

    CRectangularArea rect;
    int pixelCount = 0;
    CExtractionBlackArea* parent = nullptr;
};

using CBlackAreaList = OxObj::CList<CExtractionBlackArea>;

// The black areas' block manager (chunks of 0x8000 bytes) for a call.
using CBlackAreaPool = CConnAreaPool<CExtractionBlackArea, 0x8000>;

// Which two touching runs of consecutive rows connect; asked only for runs that are
// 8-neighbours.
class CConnectedChecker {
public:
    virtual ~CConnectedChecker() = default;
    virtual bool IsConnected(const RLELine::CRun& previous, const RLELine::CRun& current) const = 0;
};

// 8-connectivity: every touching pair, diagonals included.
class CConnected8Checker : public CConnectedChecker {
public:
    bool IsConnected(const RLELine::CRun&, const RLELine::CRun&) const override { return true; }
};

// 4-connectivity: the runs share a column.
class CConnected4Checker : public CConnectedChecker {
public:
    bool IsConnected(const RLELine::CRun& previous, const RLELine::CRun& current) const override;
};

// As 4-connectivity, but a run of one pixel never joins anything: thin vertical
// strokes fall apart into single pixels.
class CConnectedSinglePixelChecker : public CConnectedChecker {
public:
    bool IsConnected(const RLELine::CRun& previous, const RLELine::CRun& current) const override;
};

// The join policy of black areas: the checker decides, an area gathers its
// rectangle and pixel count.
class CBlackAreaJoin {
public:
    explicit CBlackAreaJoin(const CConnectedChecker& checker) : checker(&checker) {}
    bool Connects(const RLELine::CRun& above, const RLELine::CRun& run) const {
        return checker->IsConnected(above, run);
    }
    void StartRun(int, int) {}
    void Accept(const RLELine::CRun&, bool) {}
    void Loop(CExtractionBlackArea&) {}
    static void TakeRun(CExtractionBlackArea& area, int start, int end, int y) {
        area.rect.Union(area.rect, CRectangularArea(start, y, end, y + 1));
        area.pixelCount += end - start;
    }
    static void Fold(CExtractionBlackArea& root, const CExtractionBlackArea& area) {
        root.rect.Union(root.rect, area.rect);
        root.pixelCount += area.pixelCount;
    }

private:
    const CConnectedChecker* checker;
};

using CBlackAreaSet = CConnAreaSet<CExtractionBlackArea, CBlackAreaJoin>;

// Receives finished areas. Process gets a list of areas, FinishBand the bottom of a
// band of rows that the band driver has completed; the base does nothing.
class CConnectedObjectsProcessor {
public:
    virtual ~CConnectedObjectsProcessor() = default;
    virtual void Process(CBlackAreaList& areas) { (void)areas; }
    virtual void FinishBand(int bottom) { (void)bottom; }
};

// The base of the concrete processors: each Process ends by deleting the areas.
class CConnectedObjectsDestructor : public CConnectedObjectsProcessor {
public:
    void Process(CBlackAreaList& areas) override { areas.DeleteAll(); }
};

// Whether an area is small: pixel count and larger side within the limits, and,
// unless single pixels are allowed, larger than one pixel.
class CSmallObjectDeterminant {
public:
    CSmallObjectDeterminant(int maxArea, int maxExtent, bool singlePixelAllowed)
        : maxArea(maxArea), maxExtent(maxExtent), singlePixelAllowed(singlePixelAllowed) {}

    bool IsSmall(const CExtractionBlackArea& area) const {
        const int extent = area.rect.IsEmpty() ? 0 : area.rect.MaxSide();
        return area.pixelCount <= maxArea && extent <= maxExtent && (singlePixelAllowed || extent > 1);
    }

    int maxArea;
    int maxExtent;
    bool singlePixelAllowed;
};

// Sums the pixels of the small areas.
class CSmallConnectedObjectCounter : public CConnectedObjectsDestructor, public CSmallObjectDeterminant {
public:
    CSmallConnectedObjectCounter(int maxArea, int maxExtent, bool singlePixelAllowed)
        : CSmallObjectDeterminant(maxArea, maxExtent, singlePixelAllowed) {}
    void Process(CBlackAreaList& areas) override;

    int smallPixels = 0;
};

// Besides the small pixels, histograms of the pixel counts (0 .. 4 maxArea) and of
// the larger sides (0 .. 4 maxExtent) of every area, larger ones in the last bin;
// the end of each histogram's main mode is where the sizes of the texture's specks
// stop.
class CSmallConnectedObjectPropertiesCalculator : public CSmallConnectedObjectCounter {
public:
    // legacy: the mode-end threshold is at least 1.
    CSmallConnectedObjectPropertiesCalculator(int maxArea, int maxExtent, bool singlePixelAllowed, bool legacy = false);
    void Process(CBlackAreaList& areas) override;

    int GetMaxArea() const { return ModeEnd(areaHisto); }
    int GetMaxExtent() const { return ModeEnd(extentHisto); }

    const CHisto& AreaHistogram() const { return areaHisto; }
    const CHisto& ExtentHistogram() const { return extentHisto; }

private:
    CHisto areaHisto;
    CHisto extentHisto;
    bool legacy;

    int ModeEnd(const CHisto& h) const;
};

// The rows of a rectangle of the image clipped to its columns (no shift), in a
// scratch row when the rectangle is narrower than the image.
class CClippedRowReader {
public:
    CClippedRowReader(const CRLEImageBody& image, const CRectangularArea& rect);
    const RLELine::CRun* Row(int y);

private:
    const CRLEImageBody& image;
    CRectangularArea rect;
    bool fullWidth;
    std::vector<RLELine::CRun> scratch;
};

// Hands the finished areas of the set's output list to the processor: before the
// rectangle's last row the areas of the last row joined stay in the set.
void FlushFinishedAreas(CBlackAreaSet& set, CBlackAreaList& output, CConnectedObjectsProcessor& processor, int y,
                        int bottom);

// Feeds the rows of the rectangle (empty rows above it, so that row indexes are
// image rows) and hands finished areas over every 32 rows and at the last row.
// Returns the number of areas.
int CollectComponentsInRect(CBlackAreaSet& set, CBlackAreaList& output, const CRLEImageBody& image,
                            const CRectangularArea& rect, CConnectedObjectsProcessor& processor);
// The same with a set of own buffers and 4-connectivity.
int Collect4ConnectedComponentsInRect(const CRLEImageBody& image, CConnectedObjectsProcessor& processor,
                                      const CRectangularArea& rect);

// The band form: bands end at the multiples of bandHeight (the first at least
// bandHeight rows below rect.top) and at rect.bottom; after each band the
// processor's FinishBand gets band end - cell, or the band end when that is not
// positive and the band is the last.
int CollectComponentsInBands(CBlackAreaSet& set, CBlackAreaList& output, const CRLEImageBody& image,
                             const CRectangularArea& rect, CConnectedObjectsProcessor& processor, int bandHeight,
                             int cell);
