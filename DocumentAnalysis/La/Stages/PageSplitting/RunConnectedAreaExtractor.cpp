#include "Stages/PageSplitting/RunConnectedAreaExtractor.h"

#include <algorithm>

int CRunConnectedAreaExtractor::Root(int area) {
    while (parents[area] != area) {
        parents[area] = parents[parents[area]];
        area = parents[area];
    }
    return area;
}

const RLELine::CRun* CRunConnectedAreaExtractor::ProcessLine(const RLELine::CRun* row) {
    std::vector<CRowRun> current;
    std::size_t first = 0;
    for (; !row->IsTerminator(); row++) {
        const int start = row->start;
        const int end = row->End();
        if (end <= start) {
            continue;
        }
        int area = -1;
        int overlap = 0;
        // Runs of the row above that touch this one, diagonals included.
        while (first < previous.size() && previous[first].end < start) {
            first++;
        }
        for (std::size_t k = first; k < previous.size() && previous[k].start <= end; k++) {
            const CRowRun& above = previous[k];
            const int root = Root(above.area);
            if (area < 0) {
                area = root;
                overlap = std::max(0, std::min(end, above.end) - std::max(above.start, start));
                continue;
            }
            overlap += std::max(0, std::min(end, above.end) - above.start);
            if (root == area) {
                areas[area].loopCount++;
                continue;
            }
            // Fold the other area into this run's area.
            CExtractionObjectInfo& into = areas[area];
            const CExtractionObjectInfo& from = areas[root];
            into.rect.Union(into.rect, from.rect);
            into.pixelCount += from.pixelCount;
            into.runCount += from.runCount;
            into.newPixelCount += from.newPixelCount;
            into.loopCount += from.loopCount;
            into.longestRun = std::max(into.longestRun, from.longestRun);
            into.flags |= from.flags;
            parents[root] = area;
        }
        if (area < 0) {
            area = static_cast<int>(areas.size());
            areas.emplace_back();
            parents.push_back(area);
            overlap = 0;
        }
        CExtractionObjectInfo& info = areas[area];
        info.rect.Union(info.rect, CRectangularArea(start, y, end, y + 1));
        info.pixelCount += end - start;
        info.runCount++;
        info.newPixelCount += (end - start) - overlap;
        info.longestRun = static_cast<std::int16_t>(std::max<int>(info.longestRun, end - start));
        current.push_back(CRowRun{start, end, area});
    }
    previous.swap(current);
    y++;
    return row + 1;
}

std::vector<CExtractionObjectInfo> CRunConnectedAreaExtractor::TakeAll() {
    std::vector<CExtractionObjectInfo> roots;
    for (int i = 0; i < static_cast<int>(areas.size()); i++) {
        if (Root(i) == i) {
            roots.push_back(areas[i]);
        }
    }
    areas.clear();
    parents.clear();
    previous.clear();
    y = 0;
    return roots;
}

int SumRunLengthsInRange(const RLELine::CRun* row, int a, int b) {
    int sum = 0;
    for (; !row->IsTerminator() && row->start < b; row++) {
        sum += std::max(0, std::min(row->End(), b) - std::max<int>(row->start, a));
    }
    return sum;
}
