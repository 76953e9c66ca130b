/*
 * Keeps the per-area statistics while rows are joined: Accept measures the overlap with the row
 * above, TakeRun books the run, and Fold merges two areas that turn out to be one.
 */
#include "Stages/PageSplitting/RunConnectedAreaExtractor.h"

#include <algorithm>

// Only the first run above can start left of the current run; later ones, taken left to right,
// need no clipping there. For 10 to 20 under 5 to 12 and 15 to 30 the overlap is 2 + 5 = 7,
// leaving 3 new pixels.
void CRunStatisticsJoin::Accept(const RLELine::CRun& above, bool first) {
    if (first) {
        overlap = std::min(runEnd, above.End()) - std::max<int>(above.start, runStart);
    } else {
        overlap += std::min(runEnd, above.End()) - above.start;
    }
}

void CRunStatisticsJoin::TakeRun(CExtractionObjectInfo& area, int start, int end, int y) const {
    area.rect.Union(area.rect, CRectangularArea(start, y, end, y + 1));
    area.pixelCount += end - start;
    area.runCount++;
    area.newPixelCount += (end - start) - overlap;
    area.longestRun = static_cast<std::int16_t>(std::max<int>(area.longestRun, end - start));
}

void CRunStatisticsJoin::Fold(CExtractionObjectInfo& root, const CExtractionObjectInfo& area) {
    root.rect.Union(root.rect, area.rect);
    root.pixelCount += area.pixelCount;
    root.runCount += area.runCount;
    root.newPixelCount += area.newPixelCount;
    root.loopCount += area.loopCount;
    root.longestRun = std::max(root.longestRun, area.longestRun);
    root.flags |= area.flags;
}

const RLELine::CRun* CRunConnectedAreaExtractor::ProcessLines(const RLELine::CRun* rows, int n) {
    for (int i = 0; i < n; i++) {
        rows = ProcessLine(rows);
    }
    if (HasExternalBuffer() && HasAbsorbedAreas()) {
        FinishAll();
    }
    return rows;
}

int SumRunLengthsInRange(const RLELine::CRun* row, int a, int b) {
    int sum = 0;
    // Runs are ordered, so the first one starting at b or later ends the sum.
    for (; !row->IsTerminator() && row->start < b; row++) {
        sum += std::max(0, std::min(row->End(), b) - std::max<int>(row->start, a));
    }
    return sum;
}
