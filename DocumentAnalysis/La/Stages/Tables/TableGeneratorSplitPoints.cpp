/*
 * Turns the raw split points of a table into the lists a structure generator takes, one for rows
 * and one for columns. Both go through one template, which parts explicit from white points,
 * merges and tests them, and drops white points that explicit ones crowd. The two callers differ
 * in the test that drops a point and in the merging distance for white ones.
 */
#include "Stages/Tables/TableGeneratorSplitPoints.h"

#include <algorithm>

#include "Stages/Tables/TableSplitPointMerging.h"
#include "Stages/Tables/Generators/TableStructureGenerator.h"
#include "Stages/Tables/TableSplitPoints.h"

namespace {


void RemoveAt(CSplitPointArray& points, int index) { points.DeleteAt(index); }

} // namespace


// The first kind set on the point, in the order listed, decides alone: a black and white point of
// quality 50 with thresholds 40 and 60 is not weak. A point of none of these kinds is not weak
// either.
bool IsWeakSplitPoint(const CSplitPoint& p, int black, int dotted, int inversion, int gradient, int white) {
    const std::uint32_t kinds[5] = {SPK_Black, SPK_Dotted, SPK_Inversion, SPK_Gradient, SPK_White};
    const int thresholds[5] = {black, dotted, inversion, gradient, white};
    for (int i = 0; i < 5; i++) {
        if ((p.Flags & kinds[i]) != 0) {
            return p.Quality < thresholds[i];
        }
    }
    return false;
}


// Bands that only touch count as overlapping: white 10 to 20 meets explicit 20 to 25, but not 21
// to 25. A white point that meets a single explicit one stays.
void FilterWhiteByExplicit(const CSplitPointArray& explicitPoints, CSplitPointArray& white) {
    for (int w = white.Size() - 1; w >= 0; w--) {
        int overlapping = 0;
        for (const CSplitPointPtr& e : explicitPoints) {
            if (BandStart(*white[w]) - 1 < BandEnd(*e) && BandStart(*e) < BandEnd(*white[w]) + 1) {
                overlapping++;
            }
        }
        if (overlapping > 1) {
            RemoveAt(white, w);
        }
    }
}


// One cell of the array inside the body is enough, even when the cell asked about lies outside it.
bool IsInBodyRect(const CTableCell* cell, CTableStructure& structure, const OxObj::CArray<CTableCell*>& cells) {
    if (structure.GetKind() != TableStructureKind::SingleLine && structure.GetKind() != TableStructureKind::DigitBody) {
        return false;
    }
    const CRectangularArea& body = structure.CachedBodyRect();
    if (body.ContainsWithTolerance(*cell, 0, 0)) {
        return true;
    }
    for (const CTableCell* other : cells) {
        if (body.ContainsWithTolerance(*other, 0, 0)) {
            return true;
        }
    }
    return false;
}


bool IsGeneratorHorzSplitPointDropped(const CRectangularArea& table, const CSplitPoint& point,
                                      const CSplitPointArray& vertInput, int h) {
    if (ExtentLength(point) < h) {
        return true;
    }
    if (IsExplicit(point)) {
        int nearCrossings = 0;
        for (const CSplitPointPtr& v : vertInput) {
            if (!IsExplicit(*v)) {
                continue;
            }
            if (AreSplitPointsCrossing(point, *v, 0)) {
                return false;
            }
            if (AreSplitPointsCrossing(point, *v, h / 8) && ++nearCrossings >= 2) {
                return false;
            }
        }
    }
    if (ExtentLength(point) * 2 < table.Width()) {
        return true;
    }
    // In a table 400 wide, a point 250 long passes the length test, then needs a covered length of
    // at least 100.
    return GetCoveredLength(point) * 4 < table.Width();
}


namespace {

// Explicit split points merged within [h/2]; both kinds filtered by the test; white
// ones near two explicit ones dropped, merged within the distance and filtered again.
template <class TDropped>
CSplitPointArray PrepareGeneratorSplitPoints(int h, const CSplitPointArray& points, TDropped dropped,
                                             int whiteDistance) {
    CSplitPointArray explicitPoints;
    CSplitPointArray white;
    SplitByKinds(points, explicitPoints, white);
    // Explicit points are merged before the test, so they are judged as merged; white ones are
    // judged piece by piece.
    MergeSplitPoints((h + 1) / 2, 0, explicitPoints);
    RemoveSplitPointsIf(explicitPoints, dropped);
    RemoveSplitPointsIf(white, dropped);
    FilterWhiteByExplicit(explicitPoints, white);
    MergeSplitPoints(whiteDistance, 0, white);
    // Merging can change the bands of the white points, so they are held against the explicit ones
    // again.
    FilterWhiteByExplicit(explicitPoints, white);
    for (const CSplitPointPtr& p : white) {
        explicitPoints.Add(p);
    }
    return explicitPoints;
}

} // namespace

CSplitPointArray PrepareGeneratorHorzSplitPoints(const CRectangularArea& table, const CSplitPointArray& points,
                                                 const CSplitPointArray& vertInput, int h) {
    const auto dropped = [&](const CSplitPoint& p) { return IsGeneratorHorzSplitPointDropped(table, p, vertInput, h); };
    // Three quarters of h rounded to the nearest integer: 8 for h = 10, 7 for h = 9.
    return PrepareGeneratorSplitPoints(h, points, dropped, (3 * h + 2) / 4);
}


CSplitPointArray PrepareGeneratorVertSplitPoints(const CSplitPointArray& points, int h, const int (&weakLevels)[5]) {
    const auto dropped = [&](const CSplitPoint& p) {
        return ExtentLength(p) < h ||
               IsWeakSplitPoint(p, weakLevels[0], weakLevels[1], weakLevels[2], weakLevels[3], weakLevels[4]);
    };
    return PrepareGeneratorSplitPoints(h, points, dropped, (2 * h + 1) / 3);
}
