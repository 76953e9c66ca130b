#pragma once

// The 8-connected areas of a run-length image, joined row by row with union-find, with
// the shape statistics of each area: runs, pixels new with respect to the row above,
// closed loops and the longest run.

#include <cstdint>
#include <vector>

#include "Export/RectangularArea.h"
#include "Core/RunLength/RLELine.h"

struct CExtractionObjectInfo {
    CRectangularArea rect;
    int pixelCount = 0;
    int runCount = 0;
    int newPixelCount = 0;
    int loopCount = 0;
    std::int16_t longestRun = 0;
    std::uint16_t flags = 0;
};

class CRunConnectedAreaExtractor {
public:
    CRunConnectedAreaExtractor() = default;

    // Joins the next row (runs up to the terminator) to the areas; returns the
    // position after its terminator.
    const RLELine::CRun* ProcessLine(const RLELine::CRun* row);
    // Every area found so far; the extractor starts again at row 0.
    std::vector<CExtractionObjectInfo> TakeAll();

private:
    struct CRowRun {
        int start;
        int end;
        int area;
    };
    int Root(int area);

    std::vector<CExtractionObjectInfo> areas;
    std::vector<int> parents;
    std::vector<CRowRun> previous;
    int y = 0;
};

// The black length of a row inside [a, b).
int SumRunLengthsInRange(const RLELine::CRun* row, int a, int b);
