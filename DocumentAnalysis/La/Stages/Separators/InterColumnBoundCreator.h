#pragma once

// Finds the inter-column bound near a given x inside a zone of text lines: a guiding
// vertical separator near x when one stands there, otherwise the white gaps of the
// lines, followed band by band upwards and downwards from where the gap is clearest.
// Each band is a run of lines about one band height tall; its line profile (how much
// line covers each column of the search range) shows the free columns. When the gap
// moves sideways from one band to the next, the bound steps across to it.
//
// A creator serves one CreateBound call. The steps are public for their tests; the
// ranges and gaps they take are x intervals of the extraction image.

#include <vector>

#include "OxObj/Array.h"
#include "Stages/Separators/InterColumnsBound.h"

class CInterColumnBoundCreator {
public:
    // An x interval [start, end]; the empty gap is (-1, -1). It contains x when
    // start <= x < end.
    struct CGap {
        int start = -1;
        int end = -1;
        // The first and last line of the band it was found in.
        int firstLine = -1;
        int lastLine = -1;

        bool IsEmpty() const { return start == -1 && end == -1; }
        bool Contains(int x) const { return !IsEmpty() && start <= x && x < end; }
        int Width() const { return end - start; }
        bool SameExtent(const CGap& other) const { return start == other.start && end == other.end; }
    };
    // The columns [x0, x1] with the counters of the line profile.
    struct CProfile {
        int x0 = 0;
        int x1 = 0;
        std::vector<int> counters;
        int At(int x) const { return counters[x - x0]; }
    };

    virtual ~CInterColumnBoundCreator() = default;

    // A new bound near x inside the zone, owned by the caller, or null. The lines are
    // sorted in place by top, then left. h1 is the horizontal unit (gap widths), 3 x h2
    // + 2 x h3 the band height. Internal errors ("InterColumnBoundCreator") for x not
    // strictly inside the zone and units below 1.
    CInterColumnsBound* CreateBound(int x, const CRectangularArea& zone, OxObj::CArray<CImageObject*>& lines,
                                    const OxObj::CArray<CImageObject*>& verticalSeparators,
                                    const OxObj::CArray<CImageObject*>& horizontalSeparators, int h1, int h2, int h3);

    // The width of the x window searched around x.
    static int GetSearchWidth(int unit) { return 5 * unit; }

    // How much the lines first..last cover each column of [x0, x1]: a line of quality
    // q adds 1 + ((3 q + 512) >> 10) to the columns it covers.
    static CProfile LineProfile(const OxObj::CArray<CImageObject*>& lines, int first, int last, int x0, int x1);
    // The first longest run of free columns longer than m, as positions in the
    // profile; empty when none is.
    static CGap FindWidestGap(const std::vector<int>& counters, int m);
    // The previous band's gap continued in this band's profile (changed on the way).
    static CGap ContinueGap(CProfile& profile, const CGap& previous, int m);
    // The gap cut to the range and to at most 10/3 h1 wide, keeping its right end.
    static CGap ClipGap(int r0, int r1, const CGap& gap, int h1);
    // The gap of the band around line k within the range, continuing the previous gap
    // when there is one.
    CGap FindGapInBand(int k, int r0, int r1, int h1, const CGap& previous) const;
    // The better of two gaps for x (B on ties).
    static const CGap& PreferGap(int x, const CGap& a, const CGap& b);
    // The x range a growth from gap g searches, with the other gap o.
    static void GetGrowthRange(const CGap& g, int x, const CGap& o, int h1, const CRectangularArea& zone, int& r0,
                               int& r1);
    // The index of the line whose top is at y, or the first one below y.
    int LineAtHeight(int y) const;

    void GrowDownwards(int k, const CGap& gap, int r0, int r1, int h1);
    void GrowUpwards(int k, const CGap& gap, int r0, int r1, int h1);
    void GrowFromGaps(int x, const CRectangularArea& zone, int h1);
    void GrowFromSeparator(int x, const CRectangularArea& zone, const CImageObject& separator, int h1);

    const OxObj::CArray<OxObj::CPoint>& Points() const { return points; }
    int Top() const { return top; }
    int Bottom() const { return bottom; }

private:
    OxObj::CArray<OxObj::CPoint> points;
    int top = -1;
    int bottom = -1;
    // The sorted lines and the band height of the current call.
    const OxObj::CArray<CImageObject*>* lines = nullptr;
    int bandHeight = 0;

    int LineCount() const { return lines->Size(); }
    const CImageObject& Line(int i) const { return *(*lines)[i]; }
    // The vertical separator near x that covers most of the lines' height; null for none.
    static CImageObject* FindGuidingSeparator(int x, const CRectangularArea& zone,
                                              const OxObj::CArray<CImageObject*>& lines,
                                              const OxObj::CArray<CImageObject*>& verticalSeparators, int h1);
    // One band after the other in one direction; downwards when down is set.
    void Grow(int k, const CGap& gap, int r0, int r1, int h1, bool down);
    // Appends a vertex; a repeated vertex is dropped, and one that continues a
    // vertical piece moves that piece's end instead.
    void AddPoint(int x, int y);
    void ReversePoints();
};
