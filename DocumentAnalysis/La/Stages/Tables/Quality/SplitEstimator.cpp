/*
 * Rates how cleanly candidate split points divide a rectangle by reducing its objects to a
 * one-dimensional ink profile. Construction first gathers the zones around long separators, then
 * sums the extents of the remaining objects into that profile, so the zones must exist before any
 * object is added. Estimate then asks RateSplitPoint for the best window at a split point, which
 * FindBestGap finds by sliding windows of shrinking width and RateGap grades by width and ink.
 * Finally the ink between the point and its neighbours sets the kind and scales the quality.
 * Profile positions are relative to origin, the start of the examined rectangle along the
 * projection axis.
 */
#include "Stages/Tables/Quality/SplitEstimator.h"

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Stages/Tables/Quality/TableQualityCalculator.h"
#include "UnSup/ProfileFunctions.h"

namespace {

const char* const sourceName = "SplitEstimator";
// A gap rated at most this is no clean gap.
const int uncertainLevel = 128;
// A quality at which the common band of a split point is not searched any more.
const int convincingLevel = 960;

// Strict comparisons: rectangles that only share an edge do not overlap.
bool Overlaps(const CRectangularArea& a, const CRectangularArea& b) {
    return std::min(a.right, b.right) > std::max(a.left, b.left) &&
           std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
}

} // namespace

// The examined rectangle and the candidates are kept by reference, so both must outlive the
// estimator. The structure is needed only here, for its text height and its rectangle.
CSplitEstimator::CSplitEstimator(const CRectangularArea& examined, CExtractedImageObjects& objects,
                                 const OxObj::CArray<CImageObject*>& candidates, const CTableStructure& structure,
                                 bool horizontal)
    : objects(objects), th(structure.GetTextHeight()), horizontal(horizontal), examined(examined),
      candidates(candidates), origin(horizontal ? examined.top : examined.left) {
    BuildProfile(structure);
}

// Works as a difference array: each object adds its extent across the axis where it starts and
// takes it off where it ends, and the running sum turns this into ink per position. An object 30
// wide covering positions 5 to 9 puts +30 at 5 and -30 at 9, so cells 5 to 8 end up holding 30.
void CSplitEstimator::BuildProfile(const CRectangularArea& table) {
    const CRectangularArea united = CRectangularArea::UnionOf(examined, table);
    zones.SetSize(0);
    CollectSeparatorZones(united, false);
    CollectSeparatorZones(united, true);
    // The extra cell takes the subtraction for an object that reaches the far edge of the
    // rectangle; without it that write would fall outside the array.
    const int n = AlongEnd(examined) - AlongStart(examined) + 1;
    profile.SetSize(n);
    std::fill(profile.begin(), profile.end(), 0);
    const CRectangularArea& r = examined;
    for (const CImageObject* object : candidates) {
        const int kind = object->Kind();
        if (!Overlaps(*object, r) || (kind != IOK_Simple && kind != IOK_NonRectangularSimple && kind != IOK_XText) ||
            object->MaxSide() < th / 3) {
            continue;
        }
        // An object covering the whole rectangle would raise every position alike and leave no gap
        // anywhere.
        const bool containsExamined = object->left <= r.left && r.right <= object->right && object->top <= r.top &&
                                      r.bottom <= object->bottom;
        if (containsExamined) {
            continue;
        }
        // Only the part inside the examined rectangle counts, both for the zone test and for the
        // ink, so the indexes below stay within the profile.
        const CRectangularArea q = CRectangularArea::IntersectionOf(*object, r);
        if (LiesInZone(q) || IsWideGraphic(*object)) {
            continue;
        }
        const int across = horizontal ? q.Width() : q.Height();
        profile[AlongStart(q) - origin] += across;
        profile[AlongEnd(q) - origin] -= across;
    }
    AccumulateSums(profile.begin(), 0, profile.Size());
}

void CSplitEstimator::CollectSeparatorZones(const CRectangularArea& united, bool vertical) {
    const int margin = th / 4 + 1;
    OxObj::CArray<CRectangularArea> found;
    AddSeparatorZones(united, objects.BlackSeparators(), margin, vertical, found);
    AddSeparatorZones(united, objects.DottedSeparators(), margin, vertical, found);
    std::stable_sort(found.begin(), found.end(), CRectangularArea::CompareByStart(vertical));
    // Walking backwards lets a merged zone be compared with its predecessor in turn, and a
    // deletion moves only entries already handled.
    for (int k = found.Size() - 1; k >= 1; k--) {
        if (Overlaps(found[k], found[k - 1])) {
            found[k - 1].Union(found[k - 1], found[k]);
            found.DeleteAt(k);
        }
    }
    // Each zone was made to span the united rectangle along its separator, and a union of such
    // zones still does; the checks guard that invariant.
    for (const CRectangularArea& zone : found) {
        if (vertical) {
            if (zone.top != united.top) {
                OX_INTERNAL_ERROR_AT(sourceName, 248);
            }
            if (zone.bottom != united.bottom) {
                OX_INTERNAL_ERROR_AT(sourceName, 249);
            }
        } else {
            if (zone.left != united.left) {
                OX_INTERNAL_ERROR_AT(sourceName, 251);
            }
            if (zone.right != united.right) {
                OX_INTERNAL_ERROR_AT(sourceName, 252);
            }
        }
        zones.Add(zone);
    }
}

// Turns each long enough separator of one direction into a strip across the whole of u, widened by
// the margin and clipped to u. The separator must lie within u across its own line, but may stick
// out along it.
void CSplitEstimator::AddSeparatorZones(const CRectangularArea& u, const CImageObjectList& list, int a, bool vertical,
                                        OxObj::CArray<CRectangularArea>& out) const {
    for (const CImageObject* s = list.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        if (s->IsVertical() != vertical) {
            continue;
        }
        if (vertical) {
            if (!(u.left <= s->left && s->right <= u.right)) {
                continue;
            }
            const int overlap = std::max(0, std::min(s->bottom, u.bottom) - std::max(s->top, u.top));
            if (overlap > std::min(2 * s->Height() / 3, u.Height() / 2)) {
                out.Add(CRectangularArea(std::max(s->left - a, int(u.left)), u.top,
                                         std::min(s->right + a, int(u.right)), u.bottom));
            }
        } else {
            if (!(u.top <= s->top && s->bottom <= u.bottom)) {
                continue;
            }
            const int overlap = std::max(0, std::min(s->right, u.right) - std::max(s->left, u.left));
            // The part inside u must exceed the smaller of two thirds of the separator and half of
            // u. With u 400 wide, a separator 90 wide needs more than 60 inside, while one 600
            // wide needs more than 200.
            if (overlap > std::min(2 * s->Width() / 3, u.Width() / 2)) {
                out.Add(CRectangularArea(u.left, std::max(s->top - a, int(u.top)), u.right,
                                         std::min(s->bottom + a, int(u.bottom))));
            }
        }
    }
}

// The rectangle must fit within a single zone; being covered by two zones together is not enough.
bool CSplitEstimator::LiesInZone(const CRectangularArea& rect) const {
    for (const CRectangularArea& zone : zones) {
        if (zone.left <= rect.left && rect.right <= zone.right && zone.top <= rect.top && rect.bottom <= zone.bottom) {
            return true;
        }
    }
    return false;
}

bool CSplitEstimator::IsWideGraphic(const CImageObject& object) const {
    const auto* simple = dynamic_cast<const CSimpleImageObject*>(&object);
    if (simple == nullptr) {
        return false;
    }
    const int h = object.Height();
    const int w = object.Width();
    const CComponentStatistics& statistics = simple->Statistics();
    // The black pixels must fill at least about half of the bounding box. With th = 20, an object
    // 320 wide and 30 high passes the size tests and needs 30 * 160 = 4800 of them. The product is
    // taken in 64 bits so that large images cannot overflow it.
    return h >= 3 * th / 2 && w >= 16 * th && simple->GetLetterQuality() == CQuality::Minimum &&
           simple->GetBit15Quality() == CQuality::Minimum &&
           static_cast<long long>(statistics.blackPixels) >= static_cast<long long>(h) * std::max(w / 2, 8 * th) &&
           statistics.fourthCount >= 4;
}

// Expects a to come before b along the axis. When they touch or overlap the range is empty and the
// answer is false.
bool CSplitEstimator::HasInkBetween(const CSplitPoint& a, const CSplitPoint& b) const {
    const int from = std::max(AlongEnd(a.BoundingRect) - origin, 0);
    const int to = std::min(AlongStart(b.BoundingRect) - origin, profile.Size());
    for (int i = from; i < to; i++) {
        if (profile[i] > 0) {
            return true;
        }
    }
    return false;
}

CQuality CSplitEstimator::RateGap(int width, int ink, int minWidth, int maxWidth) const {
    // The width at which the second, capped quality peaks. For widths 4 to 60 it is min(max(30,
    // 5), 12) = 12, so a moderately wide gap already earns credit, while only the first quality
    // goes on rising up to maxWidth.
    const int f = std::min(std::max(maxWidth / 2, minWidth + 1), 3 * minWidth);
    const CQuality q1 = RisingQualityOver(width, minWidth - 1, maxWidth);
    const CQuality q2 = std::min<int>(RisingQualityOver(width, minWidth - 1, f), 768);
    // The ink tolerated grows with the width: with th = 20, a window 12 wide has a limit of 120,
    // an average of 10 per position.
    const int inkLimit = th * width / 2;
    if (inkLimit < 0) {
        OX_INTERNAL_ERROR();
        return CQuality::Minimum;
    }
    return QualityProduct(QualityOr(q2, q1), FallingQualityOver(ink, 0, inkLimit));
}

// Needs minWidth <= maxWidth <= end - start. A result is certain only if its window holds no ink
// at all and its quality is above uncertainLevel.
CSplitEstimator::CGapRating CSplitEstimator::FindBestGap(int start, int end, int minWidth, int maxWidth) const {
    if (maxWidth < minWidth) {
        OX_INTERNAL_ERROR_AT(sourceName, 338);
        return {CQuality::Minimum, true};
    }
    if (end - start < maxWidth) {
        OX_INTERNAL_ERROR_AT(sourceName, 339);
        return {CQuality::Minimum, true};
    }
    const int* values = profile.begin();
    // The range holds exactly one window, so there is nothing to slide or narrow.
    if (end - start == minWidth) {
        if (maxWidth != minWidth) {
            OX_INTERNAL_ERROR_AT(sourceName, 349);
        }
        const int ink = static_cast<int>(SumRange(values, start, start + minWidth));
        const CQuality q = RateGap(minWidth, ink, minWidth, maxWidth);
        return {q, !(ink <= 0 && q > uncertainLevel)};
    }
    // Window sums of the widest width, narrowed one pixel at a time.
    OxObj::CArray<int> sums;
    int running = static_cast<int>(SumRange(values, start, start + maxWidth));
    // Each step adds the cell that enters the window and drops the one that leaves, so sums[k]
    // belongs to the window beginning at start + k.
    for (int s = start; s + maxWidth <= end; s++) {
        if (s > start) {
            running += values[s + maxWidth - 1] - values[s - 1];
        }
        if (running < 0) {
            OX_INTERNAL_ERROR_AT(sourceName, 359);
        }
        sums.Add(running);
    }
    CQuality best = CQuality::Minimum;
    int bestSum = 32767;
    for (int w = maxWidth; w >= minWidth; w--) {
        const int j = FindMinimumIndex(sums.begin(), 0, sums.Size());
        const CQuality f = RateGap(w, sums[j], minWidth, maxWidth);
        // Ties go to the narrower window, which is tried later. An inky wide window may outrate an
        // empty narrow one; the result is then uncertain.
        if (f >= best) {
            best = f;
            bestSum = sums[j];
            // With no ink left, narrowing further could only lose width, so the search ends here.
            if (bestSum == 0) {
                return {best, best <= uncertainLevel};
            }
        }
        if (w > minWidth) {
            // Narrowing takes the last cell off each window and makes room for one more at the
            // end. Over positions 0 to 10, going from width 4 to 3 turns the 7 windows starting at
            // 0 to 6 into 8, the new one covering 7 to 9.
            for (int k = 0; k < sums.Size(); k++) {
                sums[k] -= values[start + k + w - 1];
                if (sums[k] < 0) {
                    OX_INTERNAL_ERROR_AT(sourceName, 389);
                }
            }
            const int lastStart = end - (w - 1);
            const int added = static_cast<int>(SumRange(values, lastStart, end));
            if (added < 0) {
                OX_INTERNAL_ERROR_AT(sourceName, 392);
            }
            sums.Add(added);
        }
    }
    return {best, bestSum != 0 || best <= uncertainLevel};
}

CSplitEstimator::CGapRating CSplitEstimator::RateSplitPoint(const CSplitPoint& p) const {
    const int n = profile.Size();
    // Along the split line: x for a row boundary, y for a column boundary.
    const auto lineStart = [this](const CRectangularArea& r) { return horizontal ? r.left : r.top; };
    const auto lineEnd = [this](const CRectangularArea& r) { return horizontal ? r.right : r.bottom; };
    const int middle = (lineStart(examined) + lineEnd(examined)) / 2;
    const int unionStart = std::max(AlongStart(p.BoundingRect) - origin, 0);
    const int unionEnd = std::min(n, AlongEnd(p.BoundingRect) - origin);
    const int length = std::max(0, unionEnd - unionStart);
    // Four points in pixels, but at least 4, bounded by the space available. With that minimum at
    // 17 and th = 30, a length of 100 is searched with widths 17 to 90, while a length of 10
    // allows only width 10.
    const int minPlain = std::min(std::max(PointsToPixels(4, objects.ExtractionResolution()), 4), length);
    const int maxPlain = std::max(std::min(length, 3 * th), minPlain);
    CGapRating rating{CQuality::Minimum, true};
    if (IsExplicit(p)) {
        bool first = true;
        int smallestGap = 0;
        // The explicit interval nearest to the examined rectangle along the split line decides,
        // the later one on a tie. An interval reaching into the rectangle has distance 0; with the
        // rectangle at 100 to 200, one at 220 to 300 is 20 away.
        for (const CSplitInterval& interval : p.Intervals) {
            if ((interval.flags & SPK_Explicit) == 0) {
                continue;
            }
            const int intervalMiddle = (lineStart(interval.rect) + lineEnd(interval.rect)) / 2;
            const int gap = std::max(0, middle < intervalMiddle ? lineStart(interval.rect) - lineEnd(examined)
                                                                : lineStart(examined) - lineEnd(interval.rect));
            if (!first && gap > smallestGap) {
                continue;
            }
            first = false;
            smallestGap = gap;
            const int m = AlongStart(interval.rect);
            const int t = AlongEnd(interval.rect);
            // A black interval gets extra play on both sides. With a thickness of 8 and th = 24, u
            // is 2, so windows 3 to 8 wide slide over a range extended by 4 each way; other
            // intervals are extended by 1.
            const int u = std::min((t - m) / 4, th / 8);
            const bool black = (interval.flags & SPK_Black) != 0;
            const int from = black ? std::max(m - origin - u - 2, 0) : std::max(m - origin - 1, 0);
            const int to = black ? std::min(n, t - origin + u + 2) : std::min(n, t - origin + 1);
            // An interval at the edge of the examined area is searched over the part
            // of its range that the profile holds.
            const int maxWidth = std::min(t - m, to - from);
            if (maxWidth <= 0) {
                continue;
            }
            rating = FindBestGap(from, to, std::min(u + 1, maxWidth), maxWidth);
        }
    } else {
        if (unionEnd < unionStart) {
            OX_INTERNAL_ERROR_AT(sourceName, 449);
            return rating;
        }
        rating = FindBestGap(unionStart, unionEnd, minPlain, maxPlain);
    }
    // The corridor is a second chance for a weak or uncertain rating, with narrower windows
    // allowed: a corridor of 20 with maxPlain at 90 is searched with widths 3 to 20. Its result
    // replaces the first one when the quality is at least equal.
    if (!p.Corridor.IsEmpty() && (rating.quality < convincingLevel || rating.uncertain)) {
        const int from = std::max(AlongStart(p.Corridor) - origin, 0);
        const int to = std::min(n, AlongEnd(p.Corridor) - origin);
        if (to < from) {
            OX_INTERNAL_ERROR_AT(sourceName, 463);
            return rating;
        }
        const int bandLength = to - from;
        const int minBand = std::min(bandLength / 2, 3);
        const int maxBand = std::max(std::min(bandLength, maxPlain - 1), minBand + 1);
        // A band clipped to fewer pixels than its narrowest window has nothing to search.
        if (bandLength >= maxBand) {
            const CGapRating band = FindBestGap(from, to, minBand, maxBand);
            if (band.quality >= rating.quality) {
                return band;
            }
        }
    }
    return rating;
}

void CSplitEstimator::Estimate(const CSplitPoint& point, const CSplitPoint* previous, const CSplitPoint* next,
                               bool strict, int& kind, int& score) const {
    if (point.IsHorizontal != horizontal) {
        OX_INTERNAL_ERROR_AT(sourceName, 51);
    }
    const CGapRating rating = RateSplitPoint(point);
    CQuality q = rating.quality;
    kind = 0;
    if (q > uncertainLevel) {
        // A missing neighbour counts as no ink on that side, so the first and last split points
        // cannot get kind 1.
        const bool before = previous != nullptr && HasInkBetween(*previous, point);
        const bool after = next != nullptr && HasInkBetween(point, *next);
        int k = 3;
        CQuality c = strict ? CQuality::FromRatio(2, 5) : CQuality::FromRatio(1, 2);
        if (before && after) {
            k = 1;
            c = CQuality::Maximum;
        } else if (before || after) {
            k = 2;
            c = 819;
        }
        // An uncertain gap keeps kind 0, yet its quality is still scaled by the content around it
        // and so affects the score.
        if (!rating.uncertain) {
            kind = k;
        }
        q = QualityProduct(c, q);
    }
    score = q.Interpolate(-12, 8);
}
