#pragma once

// Rgn::CRegion, the shape type of the layout analysis: an arbitrary set of pixels
// kept in a canonical banded form. The plane is cut into horizontal bands at the y
// coordinates where the shape changes; each band holds the sorted x runs it covers.
//
// Representation: a row index of (y, first run) entries, the first at INT_MIN and a
// last sentinel at INT_MAX whose first run is the total number of runs; band i covers
// y(i) <= y < y(i + 1) and owns the runs from its first run up to the next entry's,
// the last of them always the band terminator (INT_MAX, INT_MIN). Within a band the
// runs are sorted, non-empty and neither overlap nor touch; two consecutive bands
// never have equal runs. So equal regions have equal arrays.
//
// Every operation that changes a region empties its row cache; SelectRow fills it again.

#include <climits>
#include <cstdint>

#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "Core/RunLength/RLELine.h"

namespace Rgn {

// Entry of the row index: the band that starts at y owns the runs from firstRun on.
struct CRowEntry {
    int y;
    int firstRun;
};

// A run x0 <= x < x1 of a band; the terminator (INT_MAX, INT_MIN) ends every band.
struct CRun {
    int x0;
    int x1;

    bool IsTerminator() const { return x1 == INT_MIN; }
    bool operator==(const CRun& other) const { return x0 == other.x0 && x1 == other.x1; }
};

constexpr CRun RunTerminator = {INT_MAX, INT_MIN};

// A run merger reads two terminated run lists and writes one terminated run list at
// out; it returns the number of runs written, terminator included. The output needs
// room for the runs of both lists plus one.
using TRunMerger = int (*)(const CRun* a, const CRun* b, CRun* out);

// The pixels in both lists (touching runs give nothing).
int IntersectRuns(const CRun* a, const CRun* b, CRun* out);
// The pixels in either list (overlapping or touching runs become one run).
int UniteRuns(const CRun* a, const CRun* b, CRun* out);
// The pixels of the first list that are not in the second.
int SubtractRuns(const CRun* a, const CRun* b, CRun* out);

// The arrays of a region. Their inline rooms hold the empty region and the region of
// one rectangle (four entries, four runs), so most small regions never allocate.
using TRowIndex = OxObj::CInlineBufferArray<CRowEntry, 4>;
using TRunArray = OxObj::CInlineBufferArray<CRun, 4>;

class CRegion {
public:
    // The empty region.
    CRegion();
    // The region of a rectangle (empty when left >= right or top >= bottom).
    explicit CRegion(const OxObj::CRect& rect);
    // The union of the rectangles.
    explicit CRegion(const OxObj::CArray<OxObj::CRect>& rects);
    // A copy of the shape; the row cache starts empty.
    CRegion(const CRegion& other);
    CRegion(CRegion&& other) noexcept;
    CRegion& operator=(const CRegion& other);
    CRegion& operator=(CRegion&& other) noexcept;
    ~CRegion() = default;

    // Construction ------------------------------------------------------------

    // Replaces the region by the union of the rectangles (a sweep from the top down).
    void SetRects(const OxObj::CArray<OxObj::CRect>& rects);
    // Adds a rectangle (union); linear when rectangles come from the top down.
    void AddRect(const OxObj::CRect& rect);
    // Low level: appends the bands of a rectangle starting at or below lastBandStart,
    // the start of the region's last band; the caller has removed the sentinel and the
    // last band (entry and runs), or the arrays are empty.
    void AppendRect(const OxObj::CRect& rect, int lastBandStart);

    // Fills the row cache with the band that contains y (y < INT_MAX) as one
    // run-length row (16-bit starts and ends) and makes it the current band.
    void SelectRow(int y);
    // The row cache: the runs of the selected band and the row terminator; empty
    // (size 0) after a change of the region.
    const RLELine::CRun* SelectedRow() const { return rowCache.Ptr(); }
    int SelectedRowSize() const { return rowCache.Size(); }
    int CurrentBand() const { return currentBand; }

    bool IsEmpty() const;
    // Same row index and same runs.
    bool IsEqual(const CRegion& other) const;

    // Set operations -----------------------------------------------------------

    // Replaces this region by merger(this, other), band by band. On a memory
    // exception the region is unchanged.
    void Combine(const CRegion& other, TRunMerger merger);

    // Queries -------------------------------------------------------------------

    // Number of pixels. Internal error for pixels in an unbounded band.
    int Area() const;
    // (0, 0, 0, 0) for the empty region.
    OxObj::CRect GetBoundingRect() const;
    // The start of the second band when the first is empty, else INT_MIN.
    int GetTop() const;
    // The start of the last band when it is empty, else INT_MAX.
    int GetBottom() const;
    // Empty or a single rectangle.
    bool IsRectangle() const;
    // The regions share a pixel.
    bool Intersects(const CRegion& other) const;
    // Every pixel of the other region is in this one.
    bool Contains(const CRegion& other) const;
    // Number of shared pixels.
    int IntersectionArea(const CRegion& other) const;
    // The region shares a pixel with the other one inflated by dx and dy (as
    // Inflate does); growing (dx, dy >= 0) makes no copy of the other region.
    bool IntersectsInflated(const CRegion& other, int dx, int dy) const;
    // The region has a pixel in the rectangle (false for an empty rectangle).
    bool IntersectsRect(const OxObj::CRect& rect) const;
    // Every band that meets the rectangle's rows has one run covering its columns.
    bool ContainsRect(const OxObj::CRect& rect) const;
    // Number of the region's pixels inside the rectangle.
    int IntersectionAreaWithRect(const OxObj::CRect& rect) const;
    bool ContainsPoint(int x, int y) const;
    // Empties the array and appends one rectangle per run, bands from the top, runs
    // from the left.
    void GetRects(OxObj::CArray<OxObj::CRect>& rects) const;
    // Empties the array and appends, for every band with runs, the rectangle from
    // its first run's start to its last run's end.
    void GetBandSpans(OxObj::CArray<OxObj::CRect>& rects) const;
    // The band spans joined into a vertical chain of rectangles connected through
    // shared edges (gaps between bands bridged, side-by-side bands joined by one-row
    // rectangles).
    void GetConnectedBandHull(OxObj::CArray<OxObj::CRect>& rects) const;

    // Transforms ----------------------------------------------------------------

    // Swaps x and y of every pixel.
    void Transpose();
    // Maps x to floor(x xNumerator / xDenominator) and y likewise, keeping thin parts
    // at least one pixel wide. Internal error unless numerators >= 0 and denominators > 0.
    void Scale(int xNumerator, int xDenominator, int yNumerator, int yDenominator);
    // Grows (positive) or shrinks (negative) by dx on the left and right and dy on
    // the top and bottom.
    void Inflate(int dx, int dy);
    // Grows or shrinks every run by dx on both sides, band by band.
    void InflateHorizontally(int dx);
    // The region at half resolution: a pixel is set when any of its 2 x 2 source
    // pixels is set.
    void HalveResolution();
    // Appends one region per connected component, in the order in which their first
    // runs are met from the top and from the left.
    void SplitIntoComponents(OxObj::CArray<CRegion>& components) const;
    // Replaces the array's contents by the holes of the region: the components of its
    // bounding rectangle minus the region that do not reach the bounding rectangle's sides.
    void GetHoles(OxObj::CArray<CRegion>& holes) const;

    // Read access to the representation ----------------------------------------

    int RowIndexSize() const { return rows.Size(); }
    const CRowEntry* RowIndex() const { return rows.Ptr(); }
    int RunsSize() const { return runs.Size(); }
    const CRun* Runs() const { return runs.Ptr(); }

private:
    TRowIndex rows;
    TRunArray runs;
    int currentBand = 0;
    OxObj::CInlineBufferArray<RLELine::CRun, 2> rowCache;

    friend class CRegionBuilder;

    void MakeEmpty();
    // Index of the band that contains y.
    int FindBand(int y) const;
    int BandStart(int band) const { return rows[band].y; }
    int BandEnd(int band) const { return rows[band + 1].y; }
    const CRun* BandRuns(int band) const { return runs.Ptr() + rows[band].firstRun; }
    bool IsBandEmpty(int band) const { return BandRuns(band)->IsTerminator(); }
    int BandCount() const { return rows.Size() - 1; }
    // Replaces the arrays by copies of a builder's and empties the row cache.
    void CopyArrays(const CRowEntry* newRows, int rowCount, const CRun* newRuns, int runCount);
    // SetRects on a list of count rectangles.
    void SetRectList(const OxObj::CRect* rects, int count);
};

// Builds merger(a, b) into result.
CRegion& CombineInto(CRegion& result, const CRegion& a, const CRegion& b, TRunMerger merger);
// result = a united with b.
CRegion& Unite(CRegion& result, const CRegion& a, const CRegion& b);
// result = a intersected with b.
CRegion& Intersect(CRegion& result, const CRegion& a, const CRegion& b);
// result = a minus b.
CRegion& Subtract(CRegion& result, const CRegion& a, const CRegion& b);

} // namespace Rgn

// True when the array has at most one rectangle, or every rectangle's bottom is the
// next one's top and every rectangle's left is less than the next one's right.
bool IsStackedChain(const OxObj::CArray<OxObj::CRect>& rects);
