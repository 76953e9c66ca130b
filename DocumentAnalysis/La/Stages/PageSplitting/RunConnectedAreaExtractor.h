#pragma once

// The 8-connected areas of a run-length image, joined row by row by the connected-area
// set, with the shape statistics of each area: runs, pixels new with respect to the
// row above, closed loops and the longest run.

#include <cstdint>

#include "Core/Connectivity/ConnAreaSet.h"
#include "Core/RunLength/RLELine.h"
#include "Export/RectangularArea.h"
#include "OxObj/List.h"
#include "OxObj/Memory.h"

class CExtractionObjectInfo : public OxObj::CListNode<CExtractionObjectInfo>,
                              public OxObj::CBlockAllocated<CExtractionObjectInfo> {
public:
    using OxObj::CBlockAllocated<CExtractionObjectInfo>::operator new;
    using OxObj::CBlockAllocated<CExtractionObjectInfo>::operator delete;

    CRectangularArea rect;
    int pixelCount = 0;
    int runCount = 0;
    int newPixelCount = 0;
    int loopCount = 0;
    std::int16_t longestRun = 0;
    std::uint16_t flags = 0;
    CExtractionObjectInfo* parent = nullptr;
};

using CExtractionObjectInfoList = OxObj::CList<CExtractionObjectInfo>;

// The areas' block manager (chunks of 49152 bytes) for a call.
using CExtractionObjectInfoPool = CConnAreaPool<CExtractionObjectInfo, 49152>;

// The join of the run-connected areas: every touching run connects; a run adds its
// statistics, with the overlap d of the runs above that joined it.
class CRunStatisticsJoin {
public:
    bool Connects(const RLELine::CRun&, const RLELine::CRun&) const { return true; }
    void StartRun(int start, int end) {
        runStart = start;
        runEnd = end;
        overlap = 0;
    }
    void Accept(const RLELine::CRun& above, bool first);
    static void Loop(CExtractionObjectInfo& root) { root.loopCount++; }
    void TakeRun(CExtractionObjectInfo& area, int start, int end, int y) const;
    static void Fold(CExtractionObjectInfo& root, const CExtractionObjectInfo& area);

private:
    int runStart = 0;
    int runEnd = 0;
    int overlap = 0;
};

class CRunConnectedAreaExtractor : public CConnAreaSet<CExtractionObjectInfo, CRunStatisticsJoin> {
public:
    // Areas go to output; with an external buffer of capacity entries every row fed
    // stays in it (see CConnAreaSet).
    CRunConnectedAreaExtractor(CExtractionObjectInfoList& output, int width,
                               CConnAreaEntry<CExtractionObjectInfo>* external = nullptr, int capacity = 0)
        : CConnAreaSet(output, width, external, capacity, CRunStatisticsJoin()) {}

    // Joins the next row (runs up to the terminator); returns the position after its
    // terminator.
    const RLELine::CRun* ProcessLine(const RLELine::CRun* row) { return AddRow(row); }
    // n rows one after the other; then, with an external buffer, FinishAll.
    const RLELine::CRun* ProcessLines(const RLELine::CRun* rows, int n);
    // Points every stored entry to its root and deletes the absorbed areas.
    void FinishAll() { ResolveAll(); }
};

// The black length of a row inside [a, b).
int SumRunLengthsInRange(const RLELine::CRun* row, int a, int b);
