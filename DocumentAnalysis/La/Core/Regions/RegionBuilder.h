#pragma once

// Builds the arrays of a region band by band from the top, keeping the canonical
// form: a band whose runs equal the previous band's runs is not started, the
// previous band simply extends downwards. The arrays are copied into the target
// region at the end, so a region being rebuilt is changed only in that last step;
// the builder's own room holds the bands of most regions, so that a region made in
// a loop allocates only its own arrays, at their exact size.

#include "Core/Regions/RegionN.h"

namespace Rgn {

class CRegionBuilder {
public:
    CRegionBuilder() = default;
    CRegionBuilder(const CRegionBuilder&) = delete;
    CRegionBuilder& operator=(const CRegionBuilder&) = delete;

    // Room for bands bands and runCount runs (terminators included) in all,
    // so that a caller that knows about how large the region gets grows its
    // arrays once instead of step by step.
    void Reserve(int bands, int runCount);

    // Makes room for maxRuns runs of a new band that starts at y and returns where to
    // write them (terminator included); EndBand finishes it.
    CRun* BeginBand(int y, int maxRuns);
    // Ends the band begun last with the number of runs written, terminator included;
    // drops it when its runs equal the previous band's.
    void EndBand(int written);
    // A band with the given runs (terminator included).
    void AddBand(int y, const CRun* bandRuns, int count);
    void AddEmptyBand(int y);

    int BandCount() const { return rows.Size(); }
    // Appends the sentinel and moves the arrays into the target region.
    void Finish(CRegion& target);

private:
    OxObj::CInlineBufferArray<CRowEntry, 64> rows;
    OxObj::CInlineBufferArray<CRun, 128> runs;
    int bandStart = 0;
};

// True when two terminated run lists are equal.
bool AreRunsEqual(const CRun* a, const CRun* b);
// The number of runs of a terminated list, terminator included.
int CountRuns(const CRun* list);

} // namespace Rgn
