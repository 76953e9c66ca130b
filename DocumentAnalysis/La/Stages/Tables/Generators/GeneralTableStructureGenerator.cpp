/*
 * Builds table grids in three stages: the split points of each direction are filtered and merged,
 * alternative row and column sets are formed from them, and structures are generated for the pairs
 * of sets. Generate drives the stages and ends with an empty result as soon as one direction
 * yields no set. Row sets differ through thickness thresholds read from histograms of white gaps;
 * column sets differ through weakness, width and quality tests. Distances are measured against h,
 * which must be positive because the thickness histograms have 8 * h cells.
 */
#include "Stages/Tables/Generators/GeneralTableStructureGenerator.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Stages/Tables/TableGeneratorSplitPoints.h"
#include "Stages/Tables/TableSplitPointMerging.h"
#include "Stages/Tables/TableSplitPoints.h"
#include "Stages/Tables/TableTextLines.h"

namespace {

const int vertWeakLevels[5] = {51, 716, 716, 716, 512};
// Levels for the second weakness test on columns. Four of them are above those IsVertDropped has
// already applied (51 becomes 102, 716 becomes 870 or 921), while the white level stays at 512.
const int sureWeakLevels[5] = {102, 870, 921, 921, 512};
// White column gaps rarer than a quarter of all points must be as good as most.
const int pureWhiteQualityLevel = 768;

// Flags is a bit mask, so equality means white and nothing else; a point that is white and also
// carries a rule does not count.
bool IsPureWhite(const CSplitPoint& p) { return p.Flags == SPK_White; }

void Append(CSplitPointArray& to, const CSplitPointArray& from) {
    for (const CSplitPointPtr& p : from) {
        to.Add(p);
    }
}

// Explicit points then white points, each group filtered, merged and filtered again
// against the explicit ones.
CSplitPointArray PrepareByKinds(const CSplitPointArray& points, int h, int whiteTolerance,
                                bool (*dropped)(const CSplitPoint&, const CSplitPointArray&, int),
                                const CSplitPointArray& others) {
    CSplitPointArray explicitPoints;
    CSplitPointArray white;
    SplitByKinds(points, explicitPoints, white);
    // Half of h, rounded up. Merging comes before the drop test so that the test judges merged
    // rules and not their separate pieces.
    MergeSplitPoints((h + 1) / 2, 0, explicitPoints);
    const auto test = [&](const CSplitPoint& p) { return dropped(p, others, h); };
    RemoveSplitPointsIf(explicitPoints, test);
    RemoveSplitPointsIf(white, test);
    // The white points are filtered twice: merging creates white points that have not yet been
    // held against the explicit ones, so the first pass alone would not be enough.
    FilterWhiteByExplicit(explicitPoints, white);
    MergeSplitPoints(whiteTolerance, 0, white);
    FilterWhiteByExplicit(explicitPoints, white);
    Append(explicitPoints, white);
    return explicitPoints;
}

// A row boundary must extend over at least h and meet two or more vertical positions, since a cell
// needs a column boundary on either side.
bool IsHorzDropped(const CSplitPoint& p, const CSplitPointArray& others, int h) {
    return ExtentLength(p) < h || CountVertPositionsInHorzSpan(p, others, h) <= 1;
}

// The column counterpart also drops weak points here, which the row test does not do.
bool IsVertDropped(const CSplitPoint& p, const CSplitPointArray& others, int h) {
    return ExtentLength(p) < h || IsWeakSplitPoint(p, 51, 716, 716, 716, 512) ||
           CountHorzPositionsInVertSpan(p, others, h) <= 1;
}

CSplitPointArray Joined(const CSplitPointArray& explicitPoints, const CSplitPointArray& more) {
    CSplitPointArray all(explicitPoints);
    Append(all, more);
    return all;
}

} // namespace

CGeneralTableStructureGenerator::CGeneralTableStructureGenerator(
        const CRectangularArea& table, CExtractedImageObjects& objects, const CTableBandArray& rowBands,
        const CTableBandArray& columnBands, const CImageObjectList& lines, const CImageObjectList& additional, int h)
    : CTableStructureGenerator(table, objects, rowBands, columnBands, lines, additional, h,
                               TableStructureKind::General) {}

CSplitPointArray CGeneralTableStructureGenerator::PrepareHorzSplitPoints(const CSplitPointArray& points,
                                                                         const CSplitPointArray& others) const {
    // White row gaps merge within three quarters of h, rounded to nearest: h = 40 gives 122 / 4 =
    // 30.
    return PrepareByKinds(points, h, (3 * h + 2) / 4, IsHorzDropped, others);
}

CSplitPointArray CGeneralTableStructureGenerator::PrepareVertSplitPoints(const CSplitPointArray& points,
                                                                         const CSplitPointArray& others) const {
    (void)vertWeakLevels;
    // White column gaps merge within two thirds of h, rounded to nearest: h = 40 gives 81 / 3 =
    // 27, tighter than the 30 used for rows.
    return PrepareByKinds(points, h, (2 * h + 1) / 3, IsVertDropped, others);
}

// Groups non-zero cells into runs, half-open ranges of thickness, and places a threshold after the
// first substantial one. Results are appended without clearing the array, which lets
// FindThicknessThresholds gather from two histograms. Nothing is added when fewer than two
// substantial runs remain.
void CGeneralTableStructureGenerator::FindHistogramThresholds(const OxObj::CArray<int>& histogram, int h,
                                                              OxObj::CArray<int>& thresholds) {
    struct CRun {
        int start;
        int end;
    };
    OxObj::CArray<CRun> runs;
    for (int i = 0; i < histogram.Size();) {
        if (histogram[i] == 0) {
            i++;
            continue;
        }
        int end = i;
        while (end < histogram.Size() && histogram[end] != 0) {
            end++;
        }
        runs.Add(CRun{i, end});
        i = end;
    }
    const auto mass = [&histogram](const CRun& run) {
        int sum = 0;
        for (int i = run.start; i < run.end; i++) {
            sum += histogram[i];
        }
        return sum;
    };
    // Light runs join a close neighbour.
    for (int i = runs.Size() - 1; i >= 0; i--) {
        // The gap to a neighbour is weighted by the number of points in the run, so a run of few
        // points joins across a wider gap. With h = 40 the limit is 10: two points 3 cells away
        // give 6 and join, four points give 12 and stay.
        const int m = mass(runs[i]);
        const bool hasPrevious = i > 0;
        const bool hasNext = i + 1 < runs.Size();
        const std::int64_t c = hasPrevious ? static_cast<std::int64_t>(runs[i].start - runs[i - 1].end) * m : 0;
        const std::int64_t d = hasNext ? static_cast<std::int64_t>(runs[i + 1].start - runs[i].end) * m : 0;
        // The nearer neighbour is taken, the next one on a tie. A missing neighbour has weight 0,
        // which would look nearest, so the flags must be tested along with the weights.
        if (hasPrevious && (!hasNext || c < d)) {
            if (c < h / 4) {
                runs[i - 1].end = std::max(runs[i - 1].end, runs[i].end);
                runs.DeleteAt(i);
            }
        } else if (hasNext && d < h / 4) {
            runs[i + 1].start = std::min(runs[i + 1].start, runs[i].start);
            runs.DeleteAt(i);
        }
    }
    // Close runs join.
    for (int i = runs.Size() - 2; i >= 0; i--) {
        // The index stays put after a join because the widened run may now be close to the one
        // that follows. With h = 40, gaps below 6 cells are closed.
        while (i + 1 < runs.Size() && runs[i + 1].start < runs[i].end + h / 6 &&
               runs[i + 1].end > runs[i].start - h / 6) {
            runs[i].end = std::max(runs[i].end, runs[i + 1].end);
            runs.DeleteAt(i + 1);
        }
    }
    // Light runs are set apart.
    OxObj::CArray<char> light;
    for (int i = 0; i < runs.Size(); i++) {
        const int m = mass(runs[i]);
        // Stays -1 for a lone run, which has no neighbour to be measured against and is therefore
        // kept.
        std::int64_t smallest = -1;
        if (i > 0) {
            smallest = static_cast<std::int64_t>(runs[i].start - runs[i - 1].end) * m;
        }
        if (i + 1 < runs.Size()) {
            const std::int64_t d = static_cast<std::int64_t>(runs[i + 1].start - runs[i].end) * m;
            smallest = smallest < 0 ? d : std::min(smallest, d);
        }
        // Same weighting as in the joining step but with twice the limit. With h = 40, one point
        // 12 cells from its nearest neighbour gives 12 < 20 and is light; two points give 24 and
        // are kept.
        light.Add(smallest >= 0 && smallest < h / 2);
    }
    OxObj::CArray<CRun> kept;
    OxObj::CArray<CRun> removed;
    for (int i = 0; i < runs.Size(); i++) {
        (light[i] != 0 ? removed : kept).Add(runs[i]);
    }
    if (kept.Size() < 2) {
        return;
    }
    // Run ends are exclusive, so a test of the form thickness >= threshold leaves out the whole
    // first run. For kept runs [5,9) and [40,44) with a light run [20,21) between them the
    // thresholds are 9 and 40: one lets the light run through, the other shuts it out.
    thresholds.Add(kept[0].end);
    for (const CRun& run : removed) {
        if (run.start >= kept[0].end && run.end <= kept[1].start) {
            thresholds.Add(kept[1].start);
            break;
        }
    }
}

// Pure gaps are those clear of any explicit point, confirmed ones overlap one. Thresholds come
// from the pure histogram and from both kinds together, and end up sorted, distinct and strictly
// between 0 and 4 * h.
void CGeneralTableStructureGenerator::FindThicknessThresholds(const CSplitPointArray& pure,
                                                              const CSplitPointArray& confirmed,
                                                              OxObj::CArray<int>& thresholds, bool& pureYielded) const {
    const int cells = 8 * h;
    OxObj::CArray<int> pureHistogram;
    OxObj::CArray<int> allHistogram;
    pureHistogram.SetSize(cells);
    allHistogram.SetSize(cells);
    std::fill(pureHistogram.begin(), pureHistogram.end(), 0);
    std::fill(allHistogram.begin(), allHistogram.end(), 0);
    for (const CSplitPointPtr& p : pure) {
        // Thicknesses beyond the histogram are gathered in its last cell.
        pureHistogram[std::min(Thickness(*p), cells - 1)]++;
        allHistogram[std::min(Thickness(*p), cells - 1)]++;
    }
    for (const CSplitPointPtr& p : confirmed) {
        allHistogram[std::min(Thickness(*p), cells - 1)]++;
    }
    OxObj::CArray<int> found;
    FindHistogramThresholds(pureHistogram, h, found);
    // Must be read before the second call appends to found. It is also taken before the range
    // filter, so it can be true although thresholds ends up empty.
    pureYielded = !found.IsEmpty();
    FindHistogramThresholds(allHistogram, h, found);
    thresholds.SetSize(0);
    for (const int t : found) {
        if (t > 0 && t < 4 * h) {
            thresholds.Add(t);
        }
    }
    OxObj::QuickSort(thresholds.Ptr(), thresholds.Size());
    for (int i = thresholds.Size() - 1; i > 0; i--) {
        if (thresholds[i] == thresholds[i - 1]) {
            thresholds.DeleteAt(i);
        }
    }
}

// Each threshold gives one row set holding the explicit points and the white gaps that are thick
// enough. Further sets are tried when the pure histogram shows no separate clusters.
void CGeneralTableStructureGenerator::MakeHorzAlternatives(const CSplitPointArray& points,
                                                           CSplitPointSets& sets) const {
    CSplitPointArray explicitPoints;
    CSplitPointArray white;
    SplitByKinds(points, explicitPoints, white);
    CSplitPointArray pure;
    CSplitPointArray confirmed;
    for (const CSplitPointPtr& p : white) {
        const int overlapping = CountVertOverlapping(*p, explicitPoints, 1);
        if (overlapping == 0) {
            pure.Add(p);
        } else if (overlapping == 1) {
            confirmed.Add(p);
        } else {
            // More than one overlap is an internal error; sets has not been touched at this point.
            OX_INTERNAL_ERROR();
            return;
        }
    }
    OxObj::CArray<int> thresholds;
    bool pureYielded = false;
    FindThicknessThresholds(pure, confirmed, thresholds, pureYielded);
    const int tolerance = h / 4;
    if (!pureYielded) {
        const int before = sets.Size();
        // Takes in all white gaps when confirmed ones are fewer than an eighth of the pure ones: 2
        // against 17 qualifies, 2 against 16 does not.
        if (8 * confirmed.Size() < pure.Size()) {
            AddMergedSet(Joined(Joined(explicitPoints, pure), confirmed), tolerance, sets);
        }
        int thickest = -1;
        for (const CSplitPointPtr& p : pure) {
            thickest = std::max(thickest, Thickness(*p));
        }
        bool thinnerConfirmed = false;
        for (const CSplitPointPtr& p : confirmed) {
            thinnerConfirmed = thinnerConfirmed || Thickness(*p) < thickest;
        }
        // Pure gaps are left out as a group when no confirmed gap is thinner than the thickest of
        // them, so thickness gives no reason to prefer a pure gap.
        if (!pure.IsEmpty() && !thinnerConfirmed) {
            AddMergedSet(Joined(explicitPoints, confirmed), tolerance, sets);
        }
        // Last resort, so that a threshold set is still tried when neither attempt above added one
        // and no histogram gave a threshold.
        if (sets.Size() == before && thresholds.IsEmpty()) {
            thresholds.Add(h / 2);
        }
    }
    for (const int t : thresholds) {
        CSplitPointArray set(explicitPoints);
        for (const CSplitPointPtr& p : pure) {
            if (Thickness(*p) >= t) {
                set.Add(p);
            }
        }
        for (const CSplitPointPtr& p : confirmed) {
            // A gap that overlaps a rule has to be twice as thick as a pure one: at threshold 9 it
            // needs 18.
            if (Thickness(*p) >= 2 * t) {
                set.Add(p);
            }
        }
        AddMergedSet(set, tolerance, sets);
    }
}

bool MakeVertAlternativeSets(const CSplitPointArray& points, int h, const int (&weakLevels)[5], CSplitPointSets& sets) {
    const int tolerance = h / 4;
    {
        auto all = std::make_unique<CSplitPointArray>(points);
        // The first set keeps weak points as well; only merging reduces it.
        MergeSplitPoints(tolerance, 0, *all);
        SortSplitPointsByPosition(*all);
        if (!all->IsEmpty()) {
            sets.Add(all.release());
        }
    }
    CSplitPointArray sure(points);
    CSplitPointArray rejected;
    for (int i = sure.Size() - 1; i >= 0; i--) {
        if (IsWeakSplitPoint(*sure[i], weakLevels[0], weakLevels[1], weakLevels[2], weakLevels[3], weakLevels[4])) {
            // Rejected points are kept aside, as some may come back once the sure set is known.
            rejected.Add(sure[i]);
            sure.DeleteAt(i);
        }
    }
    MergeSplitPoints(tolerance, 0, sure);
    SortSplitPointsByPosition(sure);
    OxObj::CArray<int> thicknesses;
    OxObj::CArray<CWeightedQuality> qualities;
    for (const CSplitPointPtr& p : sure) {
        if (IsPureWhite(*p)) {
            thicknesses.Add(Thickness(*p));
            AddWeightedQuality(qualities, p->Quality, 1);
        }
    }
    int widthLimit = h;
    int qualityLimit = 0;
    if (!thicknesses.IsEmpty()) {
        OxObj::QuickSort(thicknesses.Ptr(), thicknesses.Size());
        // An eighth of the median thickness, but at least a third of h: with h = 30 and a median
        // of 120 the limit is max(15, 10) = 15.
        widthLimit = std::max(thicknesses[thicknesses.Size() / 2] / 8, h / 3);
        const int mean = CQuality::WeightedMean(qualities);
        // When pure white points exceed a quarter of the sure ones, the limit is three quarters of
        // their own mean quality: 3 of 10 with mean 800 give 600. Otherwise, as with 3 of 12, the
        // fixed level applies.
        qualityLimit =
                sure.Size() < 4 * thicknesses.Size() ? (mean * pureWhiteQualityLevel) >> 10 : pureWhiteQualityLevel;
    }
    bool pureWhitePassed = false;
    for (int i = sure.Size() - 1; i >= 0; i--) {
        if (!IsPureWhite(*sure[i])) {
            continue;
        }
        if (Thickness(*sure[i]) < widthLimit || sure[i]->Quality < qualityLimit) {
            rejected.Add(sure[i]);
            sure.DeleteAt(i);
        } else {
            pureWhitePassed = true;
        }
    }
    CSplitPointArray restored;
    for (int i = rejected.Size() - 1; i >= 0; i--) {
        // A rejected point returns when it overlaps exactly one sure point. Restored points are
        // collected apart, so they do not count as sure while others are tested.
        if (CountHorzOverlapping(*rejected[i], sure, 1) == 1) {
            restored.Add(rejected[i]);
            rejected.DeleteAt(i);
        }
    }
    if (!restored.IsEmpty()) {
        Append(sure, restored);
        MergeSplitPoints(tolerance, 0, sure);
        SortSplitPointsByPosition(sure);
    }
    // With nothing left rejected, sure comes from the same points as the first set and would add
    // no real alternative.
    if (!rejected.IsEmpty() && !sure.IsEmpty()) {
        sets.Add(new CSplitPointArray(sure));
    }
    // Reports the limit test made before points were restored, whether or not a second set was
    // added.
    return pureWhitePassed;
}

void CGeneralTableStructureGenerator::MakeVertAlternatives(const CSplitPointArray& points,
                                                           CSplitPointSets& sets) const {
    MakeVertAlternativeSets(points, h, sureWeakLevels, sets);
}

// Uses the same counters as the preparation filters, so a crossing means the same in both steps.
void CGeneralTableStructureGenerator::PrepareCopies(CSplitPointArray& horz, CSplitPointArray& vert) {
    RemoveUnmetSplitPoints(
            horz, vert,
            [this](const CSplitPoint& p, const CSplitPointArray& others) {
                return CountVertPositionsInHorzSpan(p, others, h);
            },
            [this](const CSplitPoint& p, const CSplitPointArray& others) {
                return CountHorzPositionsInVertSpan(p, others, h);
            });
}

void CGeneralTableStructureGenerator::Generate(const CSplitPointArray& horzIn, const CSplitPointArray& vertIn,
                                               CTableStructureArray& out) {
    out.SetSize(0);
    // Each direction is filtered against the raw input of the other, not its filtered result, so
    // the order of these two calls does not affect the outcome.
    const CSplitPointArray horz = PrepareHorzSplitPoints(horzIn, vertIn);
    const CSplitPointArray vert = PrepareVertSplitPoints(vertIn, horzIn);
    CSplitPointSets horzSets;
    MakeHorzAlternatives(horz, horzSets);
    if (horzSets.IsEmpty()) {
        return;
    }
    CSplitPointSets vertSets;
    MakeVertAlternatives(vert, vertSets);
    if (vertSets.IsEmpty()) {
        return;
    }
    GenerateForPairs(horzSets, vertSets, out);
}

// The source lists are only cloned from, so they stay usable for other structures. The same empty
// band list serves rows and columns.
CTableStructurePtr MakeSingleCellStructure(const CRectangularArea& table, const CImageObjectList& lines,
                                           const CImageObjectList& additional, int h) {
    CImageObjectList objects;
    CloneObjectsInRect(lines, table, objects);
    CloneObjectsInRect(additional, table, objects);
    const CTableBandArray noBands;
    return CTableStructurePtr(new CTableStructure(table, h, TableStructureKind::General, objects, noBands, noBands,
                                                  nullptr, nullptr, nullptr, nullptr));
}
