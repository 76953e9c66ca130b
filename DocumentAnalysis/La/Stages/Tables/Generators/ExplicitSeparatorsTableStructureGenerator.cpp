/*
 * Proposes table structures from the first of the two groups into which SplitByKinds sorts the
 * split points; the second is dropped. Generate prepares rows and columns separately, then removes
 * points by their crossings with the other direction, and only then builds the alternative sets
 * that GenerateForPairs combines. The text height h, inherited from the base class, scales the
 * tolerances.
 */
#include "Stages/Tables/Generators/ExplicitSeparatorsTableStructureGenerator.h"

#include "Stages/Tables/TableSplitPointMerging.h"
#include "Stages/Tables/TableSplitPoints.h"

CExplicitSeparatorsTableStructureGenerator::CExplicitSeparatorsTableStructureGenerator(
        const CRectangularArea& table, CExtractedImageObjects& objects, const CTableBandArray& rowBands,
        const CTableBandArray& columnBands, const CImageObjectList& lines, const CImageObjectList& additional, int h)
    : CTableStructureGenerator(table, objects, rowBands, columnBands, lines, additional, h,
                               TableStructureKind::ExplicitSeparators) {}

CSplitPointArray CExplicitSeparatorsTableStructureGenerator::PrepareSplitPoints(const CSplitPointArray& input) const {
    CSplitPointArray points;
    CSplitPointArray white;
    SplitByKinds(input, points, white);
    // Merging runs before the length test, so extents are measured on the merged points. For h =
    // 20 the two passes get 15 and 10, and an extent below 20 is then removed.
    MergeSplitPoints((3 * h + 2) / 4, 2, points);
    MergeSplitPoints((h + 1) / 2, 0, points);
    RemoveSplitPointsIf(points, [this](const CSplitPoint& p) { return ExtentLength(p) < h; });
    return points;
}

void CExplicitSeparatorsTableStructureGenerator::RemoveIsolatedSplitPoints(CSplitPointArray& horz,
                                                                           CSplitPointArray& vert) const {
    const auto crossing = [this](const CSplitPoint& p, const CSplitPointArray& others) {
        return CountCrossingSplitPoints(p, others, h);
    };
    RemoveUnmetSplitPoints(horz, vert, crossing, crossing);
}

void CExplicitSeparatorsTableStructureGenerator::MakeAlternatives(const CSplitPointArray& points,
                                                                  const CSplitPointArray& others,
                                                                  CSplitPointSets& sets) const {
    AddMergedSet(points, 0, sets);
    CSplitPointArray sure(points);
    const int tolerance = (h + 2) / 4;
    int doubtful = 0;
    // Runs backwards so that DeleteAt does not shift the points still to be visited.
    for (int i = sure.Size() - 1; i >= 0; i--) {
        const CSplitPoint& p = *sure[i];
        if (CountCrossingSplitPoints(p, others, tolerance) > 2) {
            continue;
        }
        bool isShort = false;
        if (p.IsHorizontal) {
            isShort = ExtentLength(p) * 3 < table.Width() || GetCoveredLength(p) * 3 < table.Width();
        } else {
            // A vertical point must also be shorter than 4h to count as short. With h = 20 and a
            // table 600 high, a fully covered extent of 150 is under a third but stays, while 70
            // is dropped.
            isShort = (ExtentLength(p) * 3 < table.Height() && ExtentLength(p) < 4 * h) ||
                      (GetCoveredLength(p) * 3 < table.Height() && GetCoveredLength(p) < 4 * h);
        }
        if (isShort) {
            sure.DeleteAt(i);
            doubtful++;
        }
    }
    // With nothing removed the second set would repeat the first, and with nothing left it would
    // be empty.
    if (doubtful > 0 && !sure.IsEmpty()) {
        AddMergedSet(sure, 0, sets);
    }
}

void CExplicitSeparatorsTableStructureGenerator::Generate(const CSplitPointArray& horzIn,
                                                          const CSplitPointArray& vertIn, CTableStructureArray& out) {
    out.SetSize(0);
    CSplitPointArray horz = PrepareSplitPoints(horzIn);
    CSplitPointArray vert = PrepareSplitPoints(vertIn);
    RemoveIsolatedSplitPoints(horz, vert);
    CSplitPointSets horzSets;
    MakeAlternatives(horz, vert, horzSets);
    // Since out was cleared at the start, a direction without any set gives no structures.
    if (horzSets.IsEmpty()) {
        return;
    }
    CSplitPointSets vertSets;
    MakeAlternatives(vert, horz, vertSets);
    if (vertSets.IsEmpty()) {
        return;
    }
    GenerateForPairs(horzSets, vertSets, out);
}
