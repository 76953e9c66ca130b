#pragma once

// Finds the vertical lanes of white space that cut the lines of a table of contents
// into a title side and a page-number side. Over such a lane every entry line has a
// wide gap between its words, or no word at all. Lanes come from two column profiles
// of the lines: the wide word spaces profile (how many lines have a wide gap over
// each column) and the words profile (how many lines have a word over it). A lane
// with the lines it cuts is a splitter; splitters are cut at large vertical breaks,
// merged when they share a lane, and widened by a few lines above and below.
//
// The search works over an area, its lines (sorted by lower text bound, named by
// index) and the failure intervals of their extraction. Lengths are pixels; lanes
// and profiles are in page x. Leader words (dots and like marks) never fill a gap.
// Checks are internal errors ("TableOfContentsObjectExtractor").

#include <vector>

#include "Page/Interpretation/LineDocumentModelObject.h"
#include "OxObj/Array.h"
#include "OxObj/BitSet.h"
#include "Stages/Lines/LineExtractor.h"
#include "Core/Regions/RegionN.h"

// An x interval [start, end).
struct CLane {
    int start = 0;
    int end = 0;
    int Width() const { return end - start; }
};

struct CTableOfContentsSplitter {
    CLane interval;
    // Indexes of the lines the lane cuts.
    OxObj::CDynamicBitSet lines;

    // The first and last member; -1 when there is none.
    int First() const { return lines.FindNextSet(-1); }
    int Last() const;
};

using CSplitterList = std::vector<CTableOfContentsSplitter>;

class CTableOfContentsSplitterSearch {
public:
    CTableOfContentsSplitterSearch(const Rgn::CRegion& area, const OxObj::CArray<CLineDocumentModelObject*>& lines,
                                   const OxObj::CArray<CLineInterval>& failureIntervals);

    // The splitters of one run of lines [runFirst, runEnd), merged and widened among
    // themselves and within the run; appended to out. Splitters already in out (of
    // other runs) are left as they are.
    void FindRunSplitters(int runFirst, int runEnd, CSplitterList& out) const;

    // The wide lanes of the lines [first, end).
    std::vector<CLane> FindSplitIntervals(int first, int end) const;
    // One splitter per interval with the lines that have a gap of three gap units over it.
    CSplitterList FindRawSplitters(int first, int end, const std::vector<CLane>& intervals) const;
    // Cuts the line sets where more than three lines lie between two members or at a
    // vertical break; the pieces cut off are appended.
    void SplitSplitters(CSplitterList& splitters) const;
    // The lanes of the lines [first, end) that overlap the given lane, narrowed to the
    // widest low valley of the words profile.
    std::vector<CLane> FindSplitPositions(int first, int end, const CLane& lane) const;
    // A splitter over the lines [first, end) per split position.
    void FindSplitters(int first, int end, const CLane& lane, CSplitterList& out) const;
    // Merges the splitters of [from, size) among themselves.
    void MergeSplitters(CSplitterList& splitters, size_t from = 0) const;
    void ExpandSplitter(int runFirst, int runEnd, CTableOfContentsSplitter& splitter) const;

    // Line tests.
    std::vector<CLane> GapsOf(const CLineDocumentModelObject& line) const;
    bool HasWideGap(const CLineDocumentModelObject& line, const CLane& lane, int numerator, int denominator) const;
    bool HasGapContaining(const CLineDocumentModelObject& line, const CLane& lane) const;
    bool AgreesWithLane(const CLineDocumentModelObject& line, const CLane& lane) const;
    bool IsBreakBetween(int upper, int lower) const;
    int GetMedianTextHeight(int first, int end) const;
    // The width a gap needs to be wide: the line's gap unit times numerator / denominator.
    int WideGapWidth(const CLineDocumentModelObject& line, int numerator, int denominator) const;

    // Profiles over the columns of the area's bounding rectangle.
    std::vector<int> BuildWideGapProfile(int first, int end, int minimumWidth, int numerator, int denominator) const;
    std::vector<int> BuildWordsProfile(int first, int end) const;

private:
    const OxObj::CArray<CLineDocumentModelObject*>& lines;
    const OxObj::CArray<CLineInterval>& failureIntervals;
    int areaLeft;
    int areaRight;

    bool TryMergeSplitters(CTableOfContentsSplitter& a, const CTableOfContentsSplitter& b) const;
    void CheckRange(int first, int end, int errorLine) const;
};

// Dots and like marks: a weak letter and a strong punctuation quality.
bool IsLeaderWord(const CImageObject& word);
// Walking from the last interval to the first, each absorbs the following intervals
// that overlap or touch it.
void MergeTouchingIntervals(std::vector<CLane>& intervals);
