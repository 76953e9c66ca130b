#pragma once

// The classic X-Y cut: the block's text-like objects are projected onto both axes,
// the runs of columns and rows that no text covers are kept when they are wide and
// clean enough to part columns or paragraphs, turned into split points, moved away
// from noise and rated; the better direction is cut. Without an interior cut, a
// clean place in a noisy margin cuts off the noise.

#include <vector>

#include "Stages/BlockSplitting/RXYCSplitter.h"

class CRXYCSplitterByObjects {
public:
    CRXYCSplitterByObjects(CExtractedImageObjects* objects, CRXYCBlock* block, bool singleGap, bool noHorizontalCuts,
                           bool noVerticalCuts, bool noiseTolerantRows)
        : objects(objects), block(block), singleGap(singleGap), noHorizontalCuts(noHorizontalCuts),
          noVerticalCuts(noVerticalCuts), noiseTolerantRows(noiseTolerantRows) {}

    bool Split(CRXYCSplitResult& result);
    bool ChooseSplitPoints(OxObj::CArray<OxObj::CPtr<CSplitPoint>>& out);
    // Internal errors ("RXYCSplitterByObjects" 1377, 1380) for no points or mixed directions.
    bool SplitBySplitPoints(OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points, CRXYCSplitResult& result);

private:
    struct CGaps {
        std::vector<CShortInterval> columns;
        std::vector<CShortInterval> rows;
        std::vector<CShortInterval> columnBounds;
        std::vector<CShortInterval> rowBounds;
    };

    void BuildProfiles();
    void BuildIntervals(CGaps& gaps);
    void FindColumnGaps(std::vector<CShortInterval>& gaps);
    void FindRowGaps(std::vector<CShortInterval>& gaps);
    bool IsSupported(const CShortInterval& gap) const;
    bool ChangesSize(const CShortInterval& gap) const;
    bool IsBacked(const CShortInterval& gap, const CImageObjectList& separators, bool columns) const;
    void ApplyRatingFilter(std::vector<CShortInterval>& gaps) const;
    int RateGap(const std::vector<CShortInterval>& gaps, int i) const;
    OxObj::CPtr<CSplitPoint> MakePoint(const CShortInterval& gap, bool horizontal);
    void MoveAwayFromNoise(CSplitPoint& point) const;
    CQuality RatePoint(const CSplitPoint& point) const;
    void MarginPoints(const CGaps& gaps, OxObj::CArray<OxObj::CPtr<CSplitPoint>>& horizontal,
                      OxObj::CArray<OxObj::CPtr<CSplitPoint>>& vertical);
    bool HasNoise() const;

    CExtractedImageObjects* objects;
    CRXYCBlock* block;
    bool singleGap;
    bool noHorizontalCuts;
    bool noVerticalCuts;
    bool noiseTolerantRows;

    int h = 0;
    int acrossGap = 0;
    int columnMinimum = 0;
    int rowMinimum = 0;
    CRectangularArea bounds;
    std::vector<int> xText;
    std::vector<int> yText;
    std::vector<int> xNoise;
    std::vector<int> yNoise;
    bool anyText = false;
};

// Appends every maximal run [s, e) of [start, end) whose profile values are at most
// the threshold. Internal error ("RXYCSplitterByObjects" 110) when end < start.
void FindEmptyRuns(int start, int end, const std::vector<int>& profile, int threshold,
                   std::vector<CShortInterval>& out);
