#pragma once

// Alignment records of a group of text lines and the tests that decide whether a
// line keeps to one. A record says which edge the lines keep to (left, right, both or
// their centres), where that edge lies, and at which offsets from the left edge first
// lines may start (indent stops). The stops are found by grouping the sorted edge
// positions of the lines; the strongest group comes first.
//
// Lines are named by their index in a line array sorted top to bottom; a range is
// [first, end). Lengths are pixels at the extraction resolution, which also turns the
// tolerances' points into pixels. Checks are internal errors ("ParagraphBuilder").

#include "Page/Interpretation/LineDocumentModelObject.h"
#include "OxObj/Array.h"

using CLineList = OxObj::CArray<CLineDocumentModelObject*>;

// The alignment of a record or a paragraph: 0 none, 1 left, 2 right, 3 both edges, 4 centred.
enum TTextAlignment { TA_None = 0, TA_Left = 1, TA_Right = 2, TA_Justified = 3, TA_Centred = 4 };

// The sides whose stops FindAlignmentStops looks for.
enum TAlignmentSide { AS_Left, AS_Right, AS_Centre };

struct CAlignmentHypothesis {
    int textHeight = -1;
    // -1 when unset or when the group has one line.
    int lineGap = -1;
    int type = TA_None;
    int left = -1;
    int right = -1;
    int center = -1;
    // Offsets from the left edge, never 0: positive for an indented first line,
    // negative for a hanging one.
    OxObj::CArray<int> indentStops;

    // A positive text height, a line gap of -1 or positive, and for a type other
    // than 0 left <= center <= right.
    bool IsValid() const;
    // Equal fields and equal stops compared as sorted lists.
    bool IsSameAs(const CAlignmentHypothesis& other) const;
};

// The statistics of a line range that the records are built from.
struct CLineStatistics {
    // The text height at index (n + 1) / 3 of the sorted heights.
    int textHeight = -1;
    // The span at index (m + 1) / 3 of the m sorted spans; -1 for one line.
    int lineGap = -1;
    int minLeft = -1;
    int maxRight = -1;
};

// Internal error emptyRangeLine for an empty range, badEdgesLine when the edges are
// unset or not ordered.
CLineStatistics ComputeLineStatistics(const CLineList& lines, int first, int end, int emptyRangeLine, int badEdgesLine);

// The alignment tolerance of a text height: 3h/2 clamped into [P(points), 3 P(points)].
int AlignmentTolerance(int textHeight, int resolution, int points = 5);

// Appends the stops of one side of the range, the strongest first; true when any was
// found. Internal error 489 (left), 532 (right), 575 (centre) for an empty range.
bool FindAlignmentStops(const CLineList& lines, int first, int end, int textHeight, TAlignmentSide side, int resolution,
                        OxObj::CArray<int>& stops);

// Appends the valid alignment records of a range (at least one).
void MakeAlignmentRecords(const CLineList& lines, int first, int end, const CLineStatistics& statistics, int resolution,
                          OxObj::CArray<CAlignmentHypothesis>& records);

// One record for a run of lines, preferring both edges, then centres, then the left
// and then the right edge; type 0 with unset edges when no stop is found.
CAlignmentHypothesis ChooseAlignment(const CLineList& lines, int first, int end, int resolution);

// The indent stops of a left edge from the left edges of the range.
void IndentStopsFromLines(const CLineList& lines, int first, int end, int textHeight, int left, int resolution,
                          OxObj::CArray<int>& stops);
// Keeps a stop s only when textHeight < |s| < min((right - left) / 4, 8 textHeight).
void FilterIndentStops(int right, int left, int textHeight, OxObj::CArray<int>& stops);

// The line starts at the left edge, or at one of the indent stops.
bool LeftFits(const CLineDocumentModelObject& line, int tolerance, int left, const OxObj::CArray<int>& stops);
// The line keeps to the record's alignment (type 0 never fits).
bool FitsAlignment(const CLineDocumentModelObject& line, const CAlignmentHypothesis& record, int tolerance);
// Every line of the range fits the record at the tolerance of its text height.
bool AllLinesFit(const CAlignmentHypothesis& record, const CLineList& lines, int first, int end, int resolution);
// Every line keeps to the edges that the type names; internal error 2282 for type 0.
bool AllLinesKeep(const CAlignmentHypothesis& record, int type, const CLineList& lines, int resolution);

// Text height of a line: lower minus upper text bound.
inline int TextHeightOf(const CLineDocumentModelObject& line) { return line.BandHeight(); }
inline int CentreOf(const CRectangularArea& rect) { return (rect.left + rect.right) / 2; }
