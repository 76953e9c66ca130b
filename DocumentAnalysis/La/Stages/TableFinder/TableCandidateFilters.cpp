// The filters of the table object extractor between its stages: low qualities, the
// width test of a text column, one candidate of every group of overlapping ones, and
// the removal of candidates side by side in a column.

#include <vector>

#include "Export/RoundingDivisions.h"
#include "Page/Interpretation/WordQualities.h"
#include "OxObj/Exception.h"
#include "Stages/TableFinder/TableObjectExtractor.h"
#include "Stages/Tables/Quality/TableCandidateComparator.h"

namespace {

// Thins out lists of table candidates by quality, region, free space at the sides and mutual
// overlap. The threshold filters hand a test to one shared deletion helper, and the width filter
// keeps a candidate that is either framed by its own rules or has no substantial content beside
// it. The overlap filter tracks living candidates as bits over list indexes, lets pairs compete in
// passes until the survivors settle, and deletes only at the end. The last method works on the
// extractor's own candidates and picks no winner.
template <class TTest>
void DeleteCandidatesIf(CTableObjectCandidateArray& candidates, TTest test) {
    // Running from the end keeps the indexes still to be visited valid, because a deletion moves
    // only the entries behind it.
    for (int i = candidates.Size() - 1; i >= 0; i--) {
        if (test(*candidates[i])) {
            candidates.DeleteAt(i);
        }
    }
}

bool IsSeparatorSplit(const CSplitLine* line) { return line != nullptr && (line->Point->Flags & SPK_Explicit) != 0; }

CTableCandidate RatingOf(const CTableObjectCandidate& c) {
    return CTableCandidate(c.structure.Get(), c.CombinedQuality(), c.profileQuality);
}

int HighestBit(const OxObj::CDynamicBitSet& set, int size) { return set.FindPreviousSet(size); }

// Whether the outer candidate holds the inner one with the same grid and
// reaches further: at an equal rating it keeps lines the inner one leaves
// outside the table (the first line of a header over several lines).
bool HoldsWithSameGrid(const CTableObjectCandidate& outer, const CTableObjectCandidate& inner) {
    const CTableStructure& a = *outer.structure;
    const CTableStructure& b = *inner.structure;
    // The strict height comparison keeps two equal rectangles from holding each other; a tie
    // between them then goes to the first.
    return a.GetHorzSplitLines().Size() == b.GetHorzSplitLines().Size() &&
           a.GetVertSplitLines().Size() == b.GetVertSplitLines().Size() &&
           outer.Rect().ContainsWithTolerance(inner.Rect(), 0, 0) && outer.Rect().Height() > inner.Rect().Height();
}

// Whether the first candidate wins over the second: the better rating, and at
// an equal one the candidate that holds the other with the same grid, else
// the first.
bool Wins(const CTableObjectCandidate& first, const CTableObjectCandidate& second) {
    // At equal ratings the result depends on the argument order: SelectAmongOverlapping passes the
    // lower index first, so the earlier candidate of the list stays unless the later one holds it.
    const int order = TableCandidateComparator::Compare(RatingOf(first), RatingOf(second));
    return order > 0 || (order == 0 && !HoldsWithSameGrid(second, first));
}

} // namespace

void CTableObjectExtractor::RemoveLowQuality(CTableObjectCandidateArray& list) const {
    DeleteCandidatesIf(list, [](const CTableObjectCandidate& c) { return c.quality < MinCandidateQuality; });
}

void CTableObjectExtractor::RemoveLowCombinedQuality(CTableObjectCandidateArray& list) const {
    DeleteCandidatesIf(list, [](const CTableObjectCandidate& c) { return c.CombinedQuality() < MinCombinedQuality; });
}

// The test is on the content rectangle, so a candidate whose own edges run past the region stays
// if its content lies inside.
void CTableObjectExtractor::RemoveOutsideRegion(CTableObjectCandidateArray& list) const {
    DeleteCandidatesIf(list,
                       [this](CTableObjectCandidate& c) { return !region.ContainsRect(c.ContentRect().ToRect()); });
}

void CTableObjectExtractor::FilterByWidth(CTableObjectCandidateArray& list) const {
    DeleteCandidatesIf(list, [this](CTableObjectCandidate& c) { return !IsCleanlyFramed(c) && !IsFreeAtSides(c); });
}

// All four borders must be explicit separators, and no separator collected across the rectangle
// may reach beyond it; a single rule running out past the table fails the test.
bool CTableObjectExtractor::IsCleanlyFramed(CTableObjectCandidate& c) const {
    const CTableStructure& s = *c.structure;
    if (!IsSeparatorSplit(s.GetLeftBorder()) || !IsSeparatorSplit(s.GetTopBorder()) ||
        !IsSeparatorSplit(s.GetRightBorder()) || !IsSeparatorSplit(s.GetBottomBorder())) {
        return false;
    }
    OxObj::CArray<CImageObject*> across;
    CExtractedImageObjects& objects = Objects();
    CollectSeparatorsAcross(c.Rect(), objects.BlackSeparators(), false, across);
    CollectSeparatorsAcross(c.Rect(), objects.DottedSeparators(), false, across);
    CollectSeparatorsAcross(c.Rect(), objects.GradientSeparators(), false, across);
    for (const CImageObject* separator : across) {
        if (!separator->Rect().IsWithinWithMargins(c.Rect(), 0, 0)) {
            return false;
        }
    }
    return true;
}

// Looks at the bands between the region's side edges and the table, over the part of the table's
// height that lies on the page. A strip of two text heights next to the table is left out.
bool CTableObjectExtractor::IsFreeAtSides(CTableObjectCandidate& c) const {
    const int h2 = 2 * c.structure->GetTextHeight();
    const CRectangularArea t = CRectangularArea::IntersectionOf(c.Rect(), Objects().PageRect());
    CRectangularArea left = t;
    left.left = regionRect.left;
    // The band stays at least one pixel wide. With the region at 100, the table at 110 and a text
    // height of 12, 110 - 24 gives 86, so the band runs from 100 to 101.
    left.right = static_cast<std::int16_t>(std::max(left.left + 1, c.Rect().left - h2));
    if (HasBlockingContent(left)) {
        return false;
    }
    CRectangularArea right = t;
    right.right = regionRect.right;
    right.left = static_cast<std::int16_t>(std::min(right.right - 1, c.Rect().right + h2));
    return !HasBlockingContent(right);
}

// Blocks on one clear piece of text at once, or on objects whose areas or rule lengths add up to a
// limit. The sizes scale with c: at c = 20, s is 10, the area limit is 3200, horizontal rules need
// the larger of the band's width and 40, and vertical ones the larger of half its height and 80.
bool CTableObjectExtractor::HasBlockingContent(const CRectangularArea& band) const {
    CExtractedImageObjects& objects = Objects();
    const int eightPoints = PointsToPixels(8, objects.ExtractionResolution());
    const int t0 = objects.TypicalLetterHeight();
    // Without a typical height the default height stands in for it, so that the size
    // tests below keep their meaning.
    const int c = t0 > 0 ? std::min(t0, eightPoints) : eightPoints;
    const int s = c / 2;
    const std::int64_t areaLimit = 8 * static_cast<std::int64_t>(c) * c;
    const int horizontalLimit = std::max<int>(band.Width(), 2 * c);
    const int verticalLimit = std::max<int>(band.Height() / 2, 4 * c);
    OxObj::CArray<CImageObject*> found;
    CollectPageObjects(band, found);
    std::int64_t area = 0;
    int horizontalLength = 0;
    int verticalLength = 0;
    for (const CImageObject* object : found) {
        const CRectangularArea& r = object->Rect();
        if (r.MaxSide() < s || !r.IsWithinWithMargins(band, 0, 0) || !region.ContainsRect(r.ToRect())) {
            continue;
        }
        const int kind = object->Kind();
        const bool big = r.MaxSide() >= c && r.MinSide() >= s;
        if (big && kind == IOK_XText) {
            return true;
        }
        if (big && kind == IOK_Simple && GetTextQuality(*object) >= 768) {
            return true;
        }
        if (kind == IOK_Simple || kind == IOK_NonRectangularSimple || kind == IOK_XText) {
            area += r.Area();
            if (area > areaLimit) {
                return true;
            }
        } else if (kind == IOK_BlackSeparator || kind == IOK_DottedSeparator) {
            // Lengths are summed per direction, so several short rules block like one long one.
            // Other kinds, gradient separators among them, add nothing.
            if (object->IsVertical()) {
                verticalLength += r.Height();
                if (verticalLength >= verticalLimit) {
                    return true;
                }
            } else {
                horizontalLength += r.Width();
                if (horizontalLength >= horizontalLimit) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Two candidates overlap when their common part exceeds half a typical letter height in both
// directions, so tables that merely touch stay independent. A living candidate of sufficient size
// also finds itself, and callers have to expect its own index.
OxObj::CDynamicBitSet CTableObjectExtractor::FindOverlapping(const CTableObjectCandidateArray& list,
                                                             const CTableObjectCandidate& c,
                                                             const OxObj::CDynamicBitSet& alive) const {
    const int half = Objects().TypicalLetterHeight() / 2;
    OxObj::CDynamicBitSet overlapping;
    for (int a = alive.FindNextSet(-1); a >= 0 && a < list.Size(); a = alive.FindNextSet(a)) {
        const CRectangularArea common = CRectangularArea::IntersectionOf(list[a]->Rect(), c.Rect());
        if (common.Width() > half && common.Height() > half) {
            overlapping.Set(a);
        }
    }
    return overlapping;
}

void CTableObjectExtractor::FilterOverlapping(CTableObjectCandidateArray& list) const {
    if (list.Size() < 2) {
        return;
    }
    OxObj::CDynamicBitSet alive;
    for (int i = 0; i < list.Size(); i++) {
        alive.Set(i);
    }
    SelectAmongOverlapping(list, alive);
    for (int i = list.Size() - 1; i >= 0; i--) {
        if (!alive.Has(i)) {
            list.DeleteAt(i);
        }
    }
}

// Runs knock-out passes. Within a pass each living candidate meets the highest living index it
// overlaps until it loses or none is left above it. Losers are then confirmed only where a
// survivor beat them, directly or through a chain; the others return. With A overlapping B, B
// overlapping C, and each beating the one before, C survives and B is confirmed out, but A touches
// no survivor and comes back, so A and C remain.
void CTableObjectExtractor::SelectAmongOverlapping(CTableObjectCandidateArray& list,
                                                   OxObj::CDynamicBitSet& alive) const {
    const int n = list.Size();
    for (;;) {
        const int startCount = alive.Count();
        OxObj::CDynamicBitSet losers;
        std::vector<OxObj::CDynamicBitSet> beaten(n);
        for (int i = 0; i < n; i++) {
            while (alive.Has(i)) {
                const OxObj::CDynamicBitSet overlapping = FindOverlapping(list, *list[i], alive);
                const int j = HighestBit(overlapping, n);
                if (overlapping.IsEmpty() || j == i) {
                    break;
                }
                // Overlap is symmetric, so a living lower index would already have met i in its
                // own turn; finding one here breaks that order.
                if (j < i) {
                    OX_INTERNAL_ERROR_AT("TableObjectExtractor", 2981);
                    break;
                }
                if (Wins(*list[i], *list[j])) {
                    losers.Set(j);
                    alive.Reset(j);
                    beaten[i].Set(j);
                    // The winner inherits what its victim had beaten, so a loser counts as beaten
                    // by the final survivor even if the two never met.
                    beaten[i] |= beaten[j];
                } else {
                    losers.Set(i);
                    alive.Reset(i);
                    beaten[j].Set(i);
                    beaten[j] |= beaten[i];
                }
            }
        }
        for (int k = losers.FindNextSet(-1); k >= 0; k = losers.FindNextSet(k)) {
            if (alive.Has(k)) {
                OX_INTERNAL_ERROR_AT("TableObjectExtractor", 3004);
            }
        }
        bool progress = false;
        bool anotherPass = false;
        for (int k = losers.FindNextSet(-1); k >= 0; k = losers.FindNextSet(k)) {
            const OxObj::CDynamicBitSet overlapping = FindOverlapping(list, *list[k], alive);
            if (overlapping.IsEmpty()) {
                continue;
            }
            bool confirmed = false;
            for (int m = overlapping.FindNextSet(-1); m >= 0; m = overlapping.FindNextSet(m)) {
                if (beaten[m].Has(k)) {
                    confirmed = true;
                    break;
                }
            }
            if (confirmed) {
                losers.Reset(k);
                progress = true;
            } else {
                anotherPass = true;
            }
        }
        if (!anotherPass) {
            // Even with no open case against a survivor, two returning losers may overlap each
            // other and then need a further pass.
            for (int k = losers.FindNextSet(-1); k >= 0 && !anotherPass; k = losers.FindNextSet(k)) {
                OxObj::CDynamicBitSet others = losers;
                others.Reset(k);
                anotherPass = !FindOverlapping(list, *list[k], others).IsEmpty();
            }
        }
        alive |= losers;
        if (progress && alive.Count() >= startCount) {
            OX_INTERNAL_ERROR_AT("TableObjectExtractor", 3040);
        }
        // A pass that confirmed no loser would only repeat itself: the selection ends
        // with the candidates alive now.
        if (!anotherPass || !progress) {
            return;
        }
    }
}

// Marks both partners of every pair whose vertical ranges cross, whatever their horizontal
// position or quality, so neither remains. Ranges that only touch, such as 50 to 100 and 100 to
// 150, do not count. Deletion waits until all pairs are seen, since one candidate can conflict
// with several others.
void CTableObjectExtractor::RemoveVerticallyOverlapping() {
    const int n = candidates.Size();
    std::vector<bool> marked(n, false);
    for (int i = 0; i < n; i++) {
        for (int j = i + 1; j < n; j++) {
            const CRectangularArea& a = candidates[i]->Rect();
            const CRectangularArea& b = candidates[j]->Rect();
            if (a.top < b.bottom && b.top < a.bottom) {
                marked[i] = true;
                marked[j] = true;
            }
        }
    }
    for (int i = n - 1; i >= 0; i--) {
        if (marked[i]) {
            candidates.DeleteAt(i);
        }
    }
}
