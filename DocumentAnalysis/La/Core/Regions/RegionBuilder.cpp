/*
 * Collects a region band by band, as row entries that point into one shared run array, and passes
 * both arrays to a target region. A band runs from BeginBand to EndBand before the next one
 * starts, and Finish closes the last.
 */
#include "Core/Regions/RegionBuilder.h"

namespace Rgn {

bool AreRunsEqual(const CRun* a, const CRun* b) {
    for (;; a++, b++) {
        if (!(*a == *b)) {
            return false;
        }
        if (a->IsTerminator()) {
            return true;
        }
    }
}

int CountRuns(const CRun* list) {
    int count = 1;
    for (; !list->IsTerminator(); list++) {
        count++;
    }
    return count;
}

void CRegionBuilder::Reserve(int bands, int runCount) {
    // One more row entry for the sentinel Finish appends.
    rows.Grow(bands + 1);
    runs.Grow(runCount);
}

CRun* CRegionBuilder::BeginBand(int y, int maxRuns) {
    bandStart = runs.Size();
    rows.Add(CRowEntry{y, bandStart});
    runs.SetSize(bandStart + maxRuns);
    return runs.Ptr() + bandStart;
}

// written includes the terminator. A band with the same runs as the previous one is dropped, and
// the previous one then reaches on to the next entry: equal runs at y 10 and 20, followed by a
// band at 30, leave one band from 10 to 30.
void CRegionBuilder::EndBand(int written) {
    runs.SetSize(bandStart + written);
    const int count = rows.Size();
    if (count >= 2) {
        const CRowEntry& previous = rows[count - 2];
        const int previousCount = bandStart - previous.firstRun;
        if (previousCount == written && AreRunsEqual(runs.Ptr() + previous.firstRun, runs.Ptr() + bandStart)) {
            runs.SetSize(bandStart);
            rows.SetSize(count - 1);
        }
    }
}

void CRegionBuilder::AddBand(int y, const CRun* bandRuns, int count) {
    CRun* room = BeginBand(y, count);
    for (int i = 0; i < count; i++) {
        room[i] = bandRuns[i];
    }
    EndBand(count);
}

void CRegionBuilder::AddEmptyBand(int y) { AddBand(y, &RunTerminator, 1); }

void CRegionBuilder::Finish(CRegion& target) {
    rows.Add(CRowEntry{INT_MAX, runs.Size()});
    target.CopyArrays(rows.Ptr(), rows.Size(), runs.Ptr(), runs.Size());
}

} // namespace Rgn
