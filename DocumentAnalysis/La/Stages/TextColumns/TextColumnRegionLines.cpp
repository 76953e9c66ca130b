// The line extraction of a column region over the block tree, and the column
// extraction that starts from it.

#include <algorithm>
#include <memory>
#include <vector>

#include "OxObj/QuickSort.h"
#include "Stages/BlockSplitting/RXYCPage.h"
#include "Stages/TextColumns/TextColumnExtractor.h"

namespace {

// Splits a column region into full-width bands of rows whose blocks are flagged inverted and the
// rest, and extracts lines from each part in its own pass, the bands with the inverted option on.
// The bands come from the block coverage of the region and the two areas never share a pixel. The
// results of both passes are then joined, sorted and, where both found lines, cleared of overlaps.
// ExtractColumn first takes the incuts out of the region, runs this extraction on what is left and
// passes the results on to ExtractColumnFull. Row intervals are half-open: top belongs to the
// interval, bottom does not.
struct CRowInterval {
    int top;
    int bottom;
};

// Sorts the intervals and merges those that overlap or touch.
std::vector<CRowInterval> MergeIntervals(std::vector<CRowInterval> intervals) {
    // The merge below compares an interval only with the last merged one, which is enough only
    // when the tops ascend.
    std::sort(intervals.begin(), intervals.end(),
              [](const CRowInterval& a, const CRowInterval& b) { return a.top < b.top; });
    std::vector<CRowInterval> merged;
    for (const CRowInterval& interval : intervals) {
        if (!merged.empty() && interval.top <= merged.back().bottom) {
            // The maximum matters when an interval lies inside the previous one: 0-50 followed by
            // 10-20 must stay 0-50. Touching intervals join too, so 10-20 and 20-30 give 10-30,
            // and a real gap is left between any two results.
            merged.back().bottom = std::max(merged.back().bottom, interval.bottom);
        } else {
            merged.push_back(interval);
        }
    }
    return merged;
}

// Strict on both sides, so intervals that only touch, such as 10-20 and 20-30, do not overlap.
bool Overlap(const CRowInterval& a, const CRowInterval& b) { return a.top < b.bottom && b.top < a.bottom; }

CLineInterval ToLineInterval(const CRowInterval& interval) {
    CLineInterval result;
    // Line intervals hold 16-bit rows, so the rows must lie within -32768 to 32767 to keep their
    // value.
    result.start = static_cast<std::int16_t>(interval.top);
    result.end = static_cast<std::int16_t>(interval.bottom);
    return result;
}

// A line lies in an interval when its text reaches into it from either side.
bool HasLineIn(const CLineArray& lines, const CRowInterval& interval) {
    for (const CLineDocumentModelObject* line : lines) {
        if (line->UpperBound() < interval.bottom && interval.top < line->LowerBound()) {
            return true;
        }
    }
    return false;
}

// The results of one line-extraction pass.
struct CPassResult {
    CLineArray lines;
    CDropCapArray dropCaps;
    OxObj::CArray<CLineInterval> failures;
    OxObj::CArray<CImageObject*> noise;
    // Null until RunPass fills it; the joining step dereferences it for both passes.
    std::unique_ptr<CImageObjectList> newObjects;
};

void RunPass(const Rgn::CRegion& area, CExtractedImageObjects& objects, const std::vector<CRowInterval>& excluded,
             bool inverted, bool f1, bool f2, bool f3, bool f4, CPassResult& result) {
    // Created before the early return, because the caller reads the list even of a pass that had
    // no area.
    result.newObjects = std::make_unique<CImageObjectList>(objects.ExtractionResolution());
    // The extractor takes no empty area: such a pass finds nothing.
    if (area.IsEmpty()) {
        return;
    }
    OxObj::CArray<CLineInterval> intervals;
    for (const CRowInterval& interval : excluded) {
        intervals.Add(ToLineInterval(interval));
    }
    CLineExtractionOptions options;
    options.inverted = inverted;
    options.findDropCaps = true;
    options.diacriticVariant = f1;
    options.finishingFlag = f2;
    options.letterPieces = f3;
    options.pieceFlag = f4;
    CLineExtractor extractor(area, objects, intervals, options);
    extractor.Extract(result.lines, result.dropCaps, result.failures, result.noise, *result.newObjects);
}

} // namespace

void CTextColumnExtractor::ExtractColumns(const Rgn::CRegion& region, CRXYCPage& page, CExtractedImageObjects& objects,
                                          bool f1, bool f2, bool f3, bool f4, CLineArray& lines,
                                          CDropCapArray& dropCaps, OxObj::CArray<CImageObject*>& noise,
                                          OxObj::CArray<CLineInterval>& failureIntervals,
                                          CImageObjectList& imageObjects) {
    lines.DeleteAll();
    dropCaps.DeleteAll();
    noise.Empty();
    failureIntervals.Empty();
    imageObjects.DeleteAll();

    // Every split of the tree counts: the coverage at the lowest strength.
    const std::unique_ptr<CRXYCCoverage> coverage(page.GetCoverage(region, CQuality(CQuality::Minimum)));
    std::vector<CRowInterval> candidates;
    std::vector<CRowInterval> blockers;
    // Without a coverage there are no bands: the whole region goes to the first pass and the
    // second gets an empty area.
    if (coverage) {
        for (int i = 0; i < coverage->GetBlockCount(); i++) {
            const CRXYCBlock* block = coverage->GetBlock(i);
            // A block without objects says nothing about its rows, so it neither proposes a band
            // nor blocks one.
            if (block->ObjectsRect().IsEmpty()) {
                continue;
            }
            const CRowInterval rows{block->Rect().top, block->Rect().bottom};
            (block->HasFlag(CRXYCBlock::InvertedFlag) ? candidates : blockers).push_back(rows);
        }
    }
    const std::vector<CRowInterval> mergedBlockers = MergeIntervals(blockers);
    std::vector<CRowInterval> bands;
    // Candidates are merged before the test, so a blocker rejects the whole merged run. Candidates
    // 0-20 and 20-40 form 0-40, and a blocker at 30-50 drops all of it, not just the lower half.
    for (const CRowInterval& candidate : MergeIntervals(candidates)) {
        bool blocked = false;
        for (const CRowInterval& blocker : mergedBlockers) {
            blocked = blocked || Overlap(candidate, blocker);
        }
        if (!blocked) {
            bands.push_back(candidate);
        }
    }
    std::vector<CRowInterval> gaps;
    for (std::size_t i = 1; i < bands.size(); i++) {
        // Bands are sorted and never touch, so each gap has at least one row: bands 10-20 and
        // 50-60 give the gap 20-50. Rows above the first band and below the last are in no gap.
        gaps.push_back(CRowInterval{bands[i - 1].bottom, bands[i].top});
    }

    const OxObj::CRect bounds = region.GetBoundingRect();
    Rgn::CRegion bandUnion;
    for (const CRowInterval& band : bands) {
        // A band takes the full width of the region's bounds; the intersection below trims it back
        // to the region's real shape.
        bandUnion.Combine(Rgn::CRegion(OxObj::CRect(bounds.left, band.top, bounds.right, band.bottom)), Rgn::UniteRuns);
    }
    Rgn::CRegion bandArea = region;
    bandArea.Combine(bandUnion, Rgn::IntersectRuns);
    Rgn::CRegion outsideArea = region;
    // Subtracting the band area makes the two areas disjoint while together they still cover the
    // region.
    outsideArea.Combine(bandArea, Rgn::SubtractRuns);

    CPassResult first;
    CPassResult second;
    // Each pass is also told which rows were cut out of its area: the bands for the first, the
    // gaps between them for the second.
    RunPass(outsideArea, objects, bands, false, f1, f2, f3, f4, first);
    RunPass(bandArea, objects, gaps, true, f1, f2, f3, f4, second);

    OxObj::CArray<CLineInterval> extra;
    for (const CRowInterval& band : bands) {
        // A band in which the inverted pass found no line is reported as a failure interval, and
        // so is a gap left without a line by the first pass.
        if (!HasLineIn(second.lines, band)) {
            extra.Add(ToLineInterval(band));
        }
    }
    for (const CRowInterval& gap : gaps) {
        if (!HasLineIn(first.lines, gap)) {
            extra.Add(ToLineInterval(gap));
        }
    }

    // Must be read before the loop below moves the lines out of both passes.
    const bool bothHaveLines = !first.lines.IsEmpty() && !second.lines.IsEmpty();
    for (CPassResult* pass : {&first, &second}) {
        pass->lines.MoveTo(lines);
        pass->dropCaps.MoveTo(dropCaps);
        for (CImageObject* object : pass->noise) {
            noise.Add(object);
        }
        for (const CLineInterval& interval : pass->failures) {
            failureIntervals.Add(interval);
        }
        imageObjects.AddListLast(*pass->newObjects);
    }
    for (const CLineInterval& interval : extra) {
        failureIntervals.Add(interval);
    }
    // The second pass's results were appended behind the first's, so every joined list needs
    // sorting to bring bands and the rows between them back into page order.
    OxObj::QuickSort(lines.Ptr(), lines.Size(), CLineDocumentModelObject::CompareByLowerBound);
    OxObj::QuickSort(dropCaps.Ptr(), dropCaps.Size(),
                     [](const CDropCapDocumentModelObject* a, const CDropCapDocumentModelObject* b) {
                         return IsAboveOrLeftOf(a, b);
                     });
    OxObj::QuickSort(noise.Ptr(), noise.Size(),
                     [](const CImageObject* a, const CImageObject* b) { return IsAboveOrLeftOf(a, b); });
    OxObj::QuickSort(failureIntervals.Ptr(), failureIntervals.Size(),
                     [](const CLineInterval& a, const CLineInterval& b) {
                         // Intervals with the same start are ordered by their end, so 10-20 comes
                         // before 10-30.
                         return a.start < b.start || (a.start == b.start && a.end < b.end);
                     });
    // Lines of a single pass are left as the extractor gave them; only lines from different passes
    // call for this check.
    if (bothHaveLines) {
        RemoveOverlappingLines(lines);
    }
}

CTextColumnDocumentModelObject* CTextColumnExtractor::ExtractColumn(CRXYCPage& page, CTextColumnIncutArray& incuts,
                                                                    CModelObjectArray& objects,
                                                                    CImageObjectList& imageObjects) {
    CExtractedImageObjects& extracted = ExtractedObjects();
    const OxObj::CRect regionBounds = Region().GetBoundingRect();
    const CRectangularArea bounds(regionBounds.left, regionBounds.top, regionBounds.right, regionBounds.bottom);
    Rgn::CRegion area = Region();
    for (const CTextColumnIncut& incut : incuts) {
        // Each incut is widened before it is subtracted, so the strip between it and the side is
        // not searched for lines either.
        area.Combine(Rgn::CRegion(WidenIncutToSide(incut, bounds).ToRect()), Rgn::SubtractRuns);
    }
    if (area.IsEmpty()) {
        // Incuts that use up the whole region leave no column; objects and imageObjects are then
        // untouched.
        return nullptr;
    }
    CLineArray lines;
    CDropCapArray dropCaps;
    OxObj::CArray<CImageObject*> noise;
    OxObj::CArray<CLineInterval> failures;
    CImageObjectList made(extracted.ExtractionResolution());
    ExtractColumns(area, page, extracted, parameters.F1, parameters.F2, parameters.F3, parameters.F4, lines, dropCaps,
                   noise, failures, made);
    return ExtractColumnFull(lines, dropCaps, noise, failures, made, incuts, objects, imageObjects);
}
