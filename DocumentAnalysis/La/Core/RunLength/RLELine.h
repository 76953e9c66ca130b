#pragma once

// Run-length rows: every row of a binary image is the list of its black runs, one
// 32-bit word per run with the start x in the low half and the end x (exclusive) in
// the high half, sorted, non-empty and not touching, and ended by the terminator word
// 0xFFFF7FFF, the pair (32767, -1). Rows of an image follow each other directly.
// Coordinates lie in 0..32766.
//
// The row functions process a number of consecutive rows and return the position
// after the last terminator they wrote (or read). The filters that never lengthen a
// row (copy, shift, crop, halve, close gaps, extend, remove short runs) may work in
// place, with the same buffer as source and destination.

#include <cstdint>

namespace RLELine {

// One run word. The end compares as an unsigned 16-bit value, so the terminator's
// end (65535) is above every coordinate.
struct CRun {
    std::int16_t start;
    std::int16_t end;

    constexpr bool IsTerminator() const { return start == 32767 && end == -1; }
    constexpr int End() const { return static_cast<std::uint16_t>(end); }
};

constexpr CRun Terminator = {32767, -1};
constexpr std::uint32_t TerminatorWord = 0xFFFF7FFF;

// Position after the count-th terminator from first (first itself when count <= 0);
// null when last is reached first.
const CRun* SkipRows(const CRun* first, const CRun* last, int count);
// Counts the terminators between first and last; returns the position after the last
// of them (first when there is none).
const CRun* CountRows(const CRun* first, const CRun* last, int& count);
// Copies count rows unchanged.
CRun* CopyRows(const CRun* source, CRun* destination, int count);
// Copies count rows adding dx to every start and end.
CRun* ShiftRows(const CRun* source, CRun* destination, int dx, int count);
// Keeps the part of each row inside [x0, x1), cutting runs that cross x0 or x1, and
// adds dx; with x0 = x1 every row becomes empty.
CRun* Crop(const CRun* source, int x0, int x1, CRun* destination, int dx, int count);
// The complement of each row inside [0, width). Not in place: a row may grow by one run.
CRun* Invert(const CRun* source, CRun* destination, int width, int count);
// One row: the pixels in both rows (touching runs give nothing).
CRun* And(const CRun* a, const CRun* b, CRun* destination);
// One row: the pixels in either row (overlapping or touching runs join).
CRun* Or(const CRun* a, const CRun* b, CRun* destination);
// Each row at half resolution: start -> start >> 1, end -> (end + 1) >> 1; a run whose
// halved start is not beyond the previous halved end joins it.
CRun* Halve(const CRun* source, CRun* destination, int count);
// Joins the runs separated by gaps (next start - end) of at most maxGap.
CRun* CloseGaps(const CRun* source, CRun* destination, int maxGap, int count);
// Moves every end right by d; a run that then reaches or passes the next start joins it.
CRun* ExtendRight(const CRun* source, CRun* destination, int d, int count);
// Moves every end left by d (d >= 0); runs that become empty vanish.
CRun* ShrinkRight(const CRun* source, CRun* destination, int d, int count);
// Keeps only the runs with end - start > maxLength.
CRun* RemoveShortRuns(const CRun* source, CRun* destination, int maxLength, int count);

// Number of run pieces and their total length inside [x0, x1) over count rows (both 0
// when x0 = x1 or count = 0); returns the position after the rows.
const CRun* Statistics(const CRun* rows, int x0, int x1, int& runCount, int& length, int count);
// Total run length inside [x0, x1) over count rows.
int LengthBetween(const CRun* rows, int count, int x0, int x1);

// Per-row measures of RowStatistics.
struct CRowStatistics {
    int rightMargin; // width - last end (width for an empty row)
    int leftMargin;  // first start (width for an empty row)
    int runCount;
    int length; // total run length
};
// One record per row; with more than two rows the run counts are then smoothed: a
// count above both neighbours becomes the larger neighbour, one below both the smaller
// (neighbours outside the image count 0).
const CRun* RowStatistics(const CRun* rows, CRowStatistics* records, int width, int count);

// For every column x in [0, width) the number of vertical runs of the image in that
// column; counters has width + 1 entries.
void CountColumnRuns(const CRun* rows, int* counters, int width, int height);
// The same over rows given by their first words.
void CountColumnRuns(const CRun* const* rowStarts, int* counters, int width, int height);
// Writes the vertical runs of every column as the runs of the transposed image: the
// 16-bit row numbers where the column turns black and white alternate, at each
// column's write position (advanced as it writes). Terminators are not written.
void TransposeRuns(const CRun* rows, std::int16_t** columnPositions, int width, int height);
// The same over rows given by their first words.
void TransposeRuns(const CRun* const* rowStarts, std::int16_t** columnPositions, int height);

} // namespace RLELine
