/*
 * Finds the vertical split points of a table, the places where one column may end and the next
 * begin, and rates each with a quality. Construction derives text columns from the words of the
 * lines, and the white search later relies on their order by left edge. Extract first turns rules,
 * dotted lines, gradients and inverted zone edges into explicit points. Unless told otherwise, it
 * then looks for valleys in a smoothed profile of text height per pixel column. Valleys pass
 * through gaps, which columns may correct, into white points, which white separators can widen and
 * strengthen. Profile indexes count from the table's left edge, while gaps and split points use
 * page coordinates.
 */
#include "Stages/Tables/VertTableSplitPointExtractor.h"

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/Tables/HorzTableSplitPointExtractor.h"
#include "Stages/Tables/TableSplitPointMerging.h"
#include "Stages/Tables/TableTextLines.h"
#include "UnSup/Histogram.h"
#include "UnSup/ProfileFunctions.h"

namespace {

// A short black rule needs a good quality to count, and then counts half.
const int shortBlackRuleQuality = 614;
// Every white gap is at least this likely once crossed by no letters.
const int crossingQualityFloor = 768;
// On the scale of Product, where 1024 stands for one, each side of a gap can take away at most a
// quarter, and both sides together leave at least 576.
const int sideSlopeFloor = 768;
// Both limits are compared with a product of three ratings, so one poor rating is enough to drop
// an extremum even if the other two are full.
const int insignificantMaximumLevel = 512;
const int insignificantMinimumLevel = 491;
// A separator kind of a split point: black, dotted or gradient.
const std::uint32_t separatorKinds = SPK_Black | SPK_Dotted | SPK_Gradient;

using CExtremumArray = OxObj::CArray<CVertTableSplitPointExtractor::CPlateauExtremum>;

// An object that carries no quality, or one that was not set, counts as fully certain, so missing
// information does not weaken a separator.
CQuality QualityOf(const CImageObject& object) {
    const auto* qualified = dynamic_cast<const CQualifiedImageObject*>(&object);
    return (qualified != nullptr && qualified->Quality().IsSet()) ? qualified->Quality() : CQuality(CQuality::Maximum);
}

CSplitPointPtr NewVertSplitPoint(const CRectangularArea& rect, std::uint32_t kind, CQuality quality) {
    CSplitPointPtr point(new CSplitPoint(false, rect, kind));
    point->Quality = quality;
    return point;
}

// 0 at or below 0, the maximum at or above the limit, the ratio between.
CQuality Ramp(int x, int limit) {
    // Testing x before the limit keeps the division away from a zero limit: x = 0 gives the
    // minimum, and a positive x with limit 0 gives the maximum.
    if (x <= 0) {
        return CQuality::Minimum;
    }
    if (x >= limit) {
        return CQuality::Maximum;
    }
    return CQuality::FromRatio(x, limit);
}

// Fixed-point product with 1024 as one, for example 768 * 768 >> 10 = 576. The 64-bit intermediate
// keeps the multiplication from overflowing.
int Product(int a, int b) { return static_cast<int>((static_cast<std::int64_t>(a) * b) >> 10); }

int Middle(const CVertTableSplitPointExtractor::CPlateauExtremum& e) { return (e.start + e.end) / 2; }
int PlateauWidth(const CVertTableSplitPointExtractor::CPlateauExtremum& e) { return e.end - e.start; }

// Lowers the quality of short points: nothing is left up to half the length, all of it from the
// full length on, with a linear rise between. With length 40, a point 30 high keeps (30 - 20) /
// 20, or half. Points that fall to zero stay in the array.
void ScaleQualityByLength(CSplitPointArray& points, int length) {
    const int half = length / 2;
    for (const CSplitPointPtr& p : points) {
        const int u = p->BoundingRect.Height();
        CQuality ramp = CQuality::Maximum;
        if (u <= half) {
            ramp = CQuality::Minimum;
        } else if (u < length) {
            ramp = CQuality::FromRatio(u - half, length - half);
        }
        p->Quality = Product(p->Quality, ramp);
    }
}

// The sort must come first, because the merge stops looking at the first point that starts beyond
// its limit.
void SortByLeftAndMerge(CSplitPointArray& points) {
    SortSplitPointsByUnionStart(points);
    MergeVertSplitPoints(points, 0);
}

} // namespace

// For a vertical line, each side moves halfway towards the outermost word reference, so that a few
// protruding strokes do not close a gap in the profile. A left side at 100 with a reference at 110
// becomes 105. A side without a reference stays, and if the result is empty the full rectangle is
// used.
CRectangularArea GetLineBodyRect(const CImageObject& line) {
    if (!line.IsVertical()) {
        return line.Rect();
    }
    CRectangularArea body = line.Rect();
    const int highest = GetHighestWordReference(line);
    const int lowest = GetLowestWordReference(line);
    if (highest != -1) {
        body.left = static_cast<std::int16_t>(DivideRoundedAwayFromZero(highest + line.left, 2));
    }
    if (lowest != -1) {
        body.right = static_cast<std::int16_t>(DivideRoundedAwayFromZero(lowest + line.right, 2));
    }
    return body.IsEmpty() ? line.Rect() : body;
}

// Merges neighbours in place and needs the points sorted by left edge. It runs from the last point
// to the first, so whatever follows point i has already been merged among itself when i absorbs
// it.
void MergeVertSplitPoints(CSplitPointArray& points, int tolerance) {
    for (int i = points.Size() - 1; i >= 0; i--) {
        CSplitPoint& r = *points[i];
        const int limit = r.BoundingRect.right + tolerance;
        int j = i + 1;
        while (j < points.Size() && points[j]->BoundingRect.left <= limit) {
            const CSplitPoint& p = *points[j];
            // Bands that merely touch also merge: [10, 14) and [14, 18) become one even at
            // tolerance 0. The second test, on the positions, can hold only for a positive
            // tolerance.
            if ((r.BoundingRect.left - 1 < p.BoundingRect.right && p.BoundingRect.left < r.BoundingRect.right + 1) ||
                std::abs(r.Position - p.Position) < tolerance) {
                // A drawn separator knows the border better than a white gap does, so its position
                // survives a merge of the two. Flags and positions are read before Merge because
                // they describe the points as they were. Inversion is not among the separator
                // kinds and gets no such priority.
                const bool whiteTakesSeparator = (r.Flags & SPK_White) != 0 && (p.Flags & separatorKinds) != 0;
                const bool separatorKeeps = (r.Flags & separatorKinds) != 0 && (p.Flags & SPK_White) != 0;
                const std::int16_t ownPosition = r.Position;
                const std::int16_t otherPosition = p.Position;
                r.Merge(p);
                if (whiteTakesSeparator) {
                    r.Position = otherPosition;
                } else if (separatorKeeps) {
                    r.Position = ownPosition;
                }
                // The index stays where it is, since the deletion moves the next candidate into
                // place j.
                points.DeleteAt(j);
            } else {
                j++;
            }
        }
    }
}

CVertTableSplitPointExtractor::CVertTableSplitPointExtractor(const CRectangularArea& tableRect,
                                                             CExtractedImageObjects& objectsIn,
                                                             const CImageObjectList& linesIn,
                                                             const OxObj::CArray<CImageObject*>& separatorsIn,
                                                             int resolutionIn, int hIn)
    : table(tableRect), objects(objectsIn), lines(linesIn), separators(separatorsIn), resolution(resolutionIn), h(hIn) {
    // The size h scales nearly every threshold here and serves as a divisor base, so it must be
    // positive. Otherwise an internal error is raised and the columns are not built.
    if (h <= 0) {
        OX_INTERNAL_ERROR();
        return;
    }
    BuildColumns();
}

// Only line objects contribute words; other entries of the list are skipped. The final sort by
// left edge lets CorrectGapsByColumns treat adjacent records as neighbouring columns.
void CVertTableSplitPointExtractor::BuildColumns() {
    OxObj::CArray<CImageObject*> words;
    for (const CImageObject* object = lines.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (const auto* line = dynamic_cast<const CLineImageObject*>(object)) {
            for (CImageObject* word : line->Words) {
                words.Add(word);
            }
        }
    }
    CTableColumnsBuilder(words, resolution, h).Build(columns);
    OxObj::QuickSort(columns.Ptr(), columns.Size(), [](const CTableColumnRecord& a, const CTableColumnRecord& b) {
        return a.rect.left < b.rect.left;
    });
}

// The old content of the output is discarded. Explicit points come first and white ones after
// them, and the two groups are not merged with each other, so both may describe the same border.
void CVertTableSplitPointExtractor::Extract(bool explicitOnly, CSplitPointArray& out) {
    out.SetSize(0);
    ExtractExplicitSplitPoints(out);
    if (!explicitOnly) {
        CSplitPointArray white;
        ExtractWhiteSplitPoints(white);
        for (const CSplitPointPtr& p : white) {
            out.Add(p);
        }
    }
}

// Collects each kind in its own array, because merging happens within a kind only: a black and a
// dotted point at the same place both reach the output. Points are clipped to the table, and
// separators that are not vertical or lie outside it are ignored.
void CVertTableSplitPointExtractor::ExtractExplicitSplitPoints(CSplitPointArray& out) {
    CSplitPointArray black;
    CSplitPointArray dotted;
    CSplitPointArray gradient;
    CSplitPointArray inversion;
    for (CImageObject* object : separators) {
        if (!object->IsVertical()) {
            continue;
        }
        const CRectangularArea clip = CRectangularArea::IntersectionOf(object->Rect(), table);
        if (clip.IsEmpty()) {
            continue;
        }
        const CQuality q = QualityOf(*object);
        switch (object->Kind()) {
        case IOK_BlackSeparator:
            // The height tested here is that of the whole object, while the later scaling by
            // length sees only the part inside the table.
            if (object->Height() > 2 * h) {
                black.Add(NewVertSplitPoint(clip, SPK_Black, q));
            } else if (q > shortBlackRuleQuality) {
                // Scaling by length lowers such a rule a second time. With h = 20, a rule 30 high
                // of quality 800 drops to about 400 here and to about 200 there.
                black.Add(NewVertSplitPoint(clip, SPK_Black, CQuality::Combine(CQuality::Minimum, 1, q, 1)));
            }
            break;
        case IOK_DottedSeparator: {
            const auto& separator = static_cast<const CDottedSeparatorImageObject&>(*object);
            // A thin line of full quality is taken at once. Any other must show itself to be made
            // of dots, by a known average pitch of at most h and by the heights of its dots.
            bool accepted = q == CQuality::Maximum && object->Width() < h / 8;
            if (!accepted) {
                const int pitch = GetAverageDotPitch(separator);
                if (pitch != -1 && pitch <= h) {
                    int dots = 0;
                    int tall = 0;
                    for (const auto* node = separator.Dots().First(); node != nullptr; node = node->next) {
                        dots++;
                        tall += node->payload->Rect().Height() > h / 2;
                    }
                    // At most a third of the dots may be taller than h / 2, which keeps out
                    // columns of letters: of 10 dots, 3 tall ones are accepted and 4 are not.
                    accepted = dots >= 3 * tall;
                }
            }
            if (accepted) {
                dotted.Add(NewVertSplitPoint(clip, SPK_Dotted, q));
            }
            break;
        }
        case IOK_GradientSeparator:
            gradient.Add(NewVertSplitPoint(clip, SPK_Gradient, q));
            break;
        default:
            break;
        }
    }
    // Both sides of an inverted zone can be column borders. Each gives a band two pixels wide
    // around the edge, of which one pixel remains when the edge lies exactly on the table's
    // border, and nothing when it lies farther out.
    for (const CImageObject* zone = objects.InvertedZones().First(); zone != nullptr;
         zone = CImageObjectList::Next(zone)) {
        for (const int edge : {int(zone->left), int(zone->right)}) {
            const CRectangularArea band = CRectangularArea::IntersectionOf(
                    CRectangularArea(edge - 1, zone->top, edge + 1, zone->bottom), table);
            if (!band.IsEmpty()) {
                inversion.Add(NewVertSplitPoint(band, SPK_Inversion, QualityOf(*zone)));
            }
        }
    }
    // The height at which each kind keeps its full quality; at half of it or less the quality
    // becomes zero. With h = 20 these are 40, 100, 160 and 60 pixels. The order of the entries is
    // also the order of the kinds in the output.
    const struct {
        CSplitPointArray* list;
        int length;
    } kinds[4] = {{&black, 2 * h}, {&gradient, 5 * h}, {&dotted, 8 * h}, {&inversion, 3 * h}};
    for (const auto& kind : kinds) {
        SortByLeftAndMerge(*kind.list);
        ScaleQualityByLength(*kind.list, kind.length);
        for (const CSplitPointPtr& p : *kind.list) {
            out.Add(p);
        }
    }
}

// Computes for each pixel column of the table the summed height of the line bodies covering it.
// Every line adds its height where it starts and subtracts it where it ends, and the running sum
// then yields the totals without visiting each pixel. A table of zero width gives an empty
// profile, which callers test for.
void CVertTableSplitPointExtractor::BuildSmoothedProfile(OxObj::CArray<int>& profile) const {
    const int width = table.Width();
    // The extra element takes the subtraction of lines that reach the table's right edge; it is
    // cut off after the summation.
    profile.SetSize(width + 1);
    std::fill(profile.begin(), profile.end(), 0);
    for (const CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        const CRectangularArea clip = CRectangularArea::IntersectionOf(GetLineBodyRect(*line), table);
        if (clip.IsEmpty()) {
            continue;
        }
        profile[clip.left - table.left] += clip.Height();
        profile[clip.right - table.left] -= clip.Height();
    }
    AccumulateSums(profile.Ptr(), 0, profile.Size());
    profile.SetSize(width);
    // A tenth of h rounded up, so the radius is at least 1: h = 25 gives 3.
    const int radius = (h * 10 + 99) / 100;
    for (int pass = 0; pass < 4; pass++) {
        SmoothByMovingAverage(profile.Ptr(), profile.Size(), radius);
    }
}

// Tells whether the text columns lying over the middle of a maximum cover more than half of the
// table's height together.
bool CVertTableSplitPointExtractor::AreColumnsAtMaximum(const CPlateauExtremum& max) const {
    const int x = table.left + Middle(max);
    OxObj::CArray<CTableBand> extents;
    for (const CTableColumnRecord& column : columns) {
        if (column.rect.left <= x && x < column.rect.right) {
            extents.Add(CTableBand{column.rect.top, column.rect.bottom});
        }
    }
    OxObj::QuickSort(extents.Ptr(), extents.Size(),
                     [](const CTableBand& a, const CTableBand& b) { return a.start < b.start; });
    // Overlapping extents are joined so that shared rows count once: [0, 30), [20, 50) and [60,
    // 80) give 50 + 20 = 70. The first pass adds an empty run, and the last run is added after the
    // loop.
    int total = 0;
    int runStart = 0;
    int runEnd = 0;
    for (int i = 0; i < extents.Size(); i++) {
        if (i > 0 && extents[i].start < runEnd) {
            runEnd = std::max(runEnd, extents[i].end);
            continue;
        }
        total += runEnd - runStart;
        runStart = extents[i].start;
        runEnd = extents[i].end;
    }
    total += runEnd - runStart;
    return total > table.Height() / 2;
}

// Rates a maximum by its rise above the minimum, its distance from it and its own height, and
// calls it insignificant when the product stays below half. The maximum must be positive and
// higher than the minimum.
bool CVertTableSplitPointExtractor::IsInsignificantMaximum(const CPlateauExtremum& max,
                                                           const CPlateauExtremum& min) const {
    if (max.value <= min.value || max.value <= 0) {
        OX_INTERNAL_ERROR();
        return false;
    }
    const int drop = max.value - min.value;
    // Text columns under the maximum make a smaller rise sufficient. With h = 20 and a maximum of
    // 400 the full rise is 60 with columns, where 3h exceeds 52, and 100 without them.
    const int numerator = AreColumnsAtMaximum(max) ? 13 : 25;
    const int dropLimit = std::max(3 * h, NearestFraction(max.value, numerator, 100));
    const int q1 = Ramp(drop, dropLimit);
    const int q2 = Ramp(std::abs(Middle(max) - Middle(min)), NearestFraction(h, 60, 100));
    const int q3 = Ramp(max.value, 2 * h);
    return Product(Product(q1, q2), q3) < insignificantMaximumLevel;
}

// Removes weak maxima, each together with one adjacent minimum, so that maxima stay at even
// indexes and minima at odd ones. The loop handles the inner maxima; the two outer ones have a
// single neighbour and follow afterwards.
void CVertTableSplitPointExtractor::FilterWeakMaxima(CExtremumArray& extremums) const {
    const auto narrow = [this](const CPlateauExtremum& e) { return PlateauWidth(e) < 2 * h; };
    for (int i = extremums.Size() - 3; i >= 2; i -= 2) {
        const CPlateauExtremum max = extremums[i];
        CPlateauExtremum& a = extremums[i - 1];
        CPlateauExtremum& b = extremums[i + 1];
        // The maximum is measured against the higher of its two minima, or the narrower one if
        // they are equal, since that one separates it least. A minimum at least 2h wide is not
        // removed here.
        const bool takeB = b.value > a.value || (b.value == a.value && PlateauWidth(a) >= PlateauWidth(b));
        // When both minima and the maximum between them fit into less than h, they are one valley
        // with a bump, so the surviving minimum takes over the whole span. Otherwise it keeps its
        // own plateau.
        const bool shortSpan = b.end - a.start < h;
        if (takeB) {
            if (narrow(b) && IsInsignificantMaximum(max, b)) {
                if (shortSpan) {
                    a.end = b.end;
                }
                extremums.DeleteAt(i, 2);
            }
        } else if (narrow(a) && IsInsignificantMaximum(max, a)) {
            if (shortSpan) {
                b.start = a.start;
            }
            extremums.DeleteAt(i - 1, 2);
        }
    }
    if (extremums.Size() >= 2 && narrow(extremums[1]) && IsInsignificantMaximum(extremums[0], extremums[1])) {
        extremums.DeleteAt(0, 2);
    }
    const int n = extremums.Size();
    if (n >= 2 && narrow(extremums[n - 2]) && IsInsignificantMaximum(extremums[n - 1], extremums[n - 2])) {
        extremums.DeleteAt(n - 2, 2);
    }
}

// Adds up the full heights of the white separators that touch the band of the minimum inside the
// table, and asks for more than a quarter of the table's height. Separators side by side are
// counted separately.
bool CVertTableSplitPointExtractor::HasWhiteSeparatorsAtMinimum(
        const CPlateauExtremum& min, const OxObj::CArray<CImageObject*>& whiteSeparators) const {
    const int left = table.left + min.start;
    const int right = table.left + min.end;
    int heights = 0;
    for (const CImageObject* separator : whiteSeparators) {
        if (separator->left < right && left < separator->right && separator->top < table.bottom &&
            table.top < separator->bottom) {
            heights += separator->Height();
        }
    }
    return heights > table.Height() / 4;
}

// Rates a minimum by its depth below the lower neighbouring maximum, its distance from that
// maximum and its height relative to the mean maximum. The caller must pass the lower neighbour as
// the weaker one.
bool CVertTableSplitPointExtractor::IsInsignificantMinimum(const CPlateauExtremum& min, const CPlateauExtremum& weaker,
                                                           int meanMax,
                                                           const OxObj::CArray<CImageObject*>& whiteSeparators) const {
    // White separators allow a shallower valley. Against a maximum of 200, a minimum of 150 gets
    // 50 / 100 without them, but 50 / 58 with them, as the level rises from 100 to 142.
    const int numerator = HasWhiteSeparatorsAtMinimum(min, whiteSeparators) ? 71 : 50;
    const int level = NearestFraction(weaker.value, numerator, 100);
    int q1 = CQuality::Maximum;
    if (min.value >= weaker.value) {
        q1 = CQuality::Minimum;
    } else if (min.value > level) {
        q1 = CQuality::FromRatio(weaker.value - min.value, weaker.value - level);
    }
    const int q2 = Ramp(std::abs(Middle(min) - Middle(weaker)), NearestFraction(h, 90, 100));
    // A minimum of zero is rated full and one at twice the mean maximum gets nothing: with a mean
    // of 100, a minimum of 50 keeps 150 / 200.
    const int doubled = 2 * meanMax;
    int q3 = CQuality::Maximum;
    if (min.value >= doubled) {
        q3 = CQuality::Minimum;
    } else if (min.value > 0) {
        q3 = CQuality::FromRatio(doubled - min.value, doubled);
    }
    return Product(Product(q1, q2), q3) < insignificantMinimumLevel;
}

// Removes a weak minimum together with the lower of its two maxima, or the narrower one if they
// are equal. The stronger maximum stays and borders the next valley, and the alternation of the
// array is kept.
void CVertTableSplitPointExtractor::FilterWeakMinima(CExtremumArray& extremums, int meanMax,
                                                     const OxObj::CArray<CImageObject*>& whiteSeparators) const {
    for (int i = extremums.Size() - 2; i >= 1; i -= 2) {
        const CPlateauExtremum& p = extremums[i - 1];
        const CPlateauExtremum& q = extremums[i + 1];
        const bool weakerIsQ = p.value > q.value || (p.value == q.value && PlateauWidth(p) >= PlateauWidth(q));
        const int weaker = weakerIsQ ? i + 1 : i - 1;
        if (IsInsignificantMinimum(extremums[i], extremums[weaker], meanMax, whiteSeparators)) {
            extremums.DeleteAt(std::min(i, weaker), 2);
        }
    }
}

void CVertTableSplitPointExtractor::FindWhiteGaps(const OxObj::CArray<CImageObject*>& whiteSeparators,
                                                  CTableGapArray& gaps) const {
    gaps.SetSize(0);
    OxObj::CArray<int> profile;
    BuildSmoothedProfile(profile);
    if (profile.IsEmpty()) {
        return;
    }
    OxObj::CArray<CExtremum> found;
    FindExtremums(profile.Ptr(), 0, profile.Size(), true, true, found);
    if (found.IsEmpty()) {
        return;
    }
    CExtremumArray extremums;
    // Widens each extremum to its whole plateau of equal values, because the filters and the gap
    // limits need its width and not just one index.
    for (const CExtremum& e : found) {
        const int value = profile[e.index];
        int start = e.index;
        while (start > 0 && profile[start - 1] == value) {
            start--;
        }
        int end = e.index + 1;
        while (end < profile.Size() && profile[end] == value) {
            end++;
        }
        extremums.Add(
                CPlateauExtremum{static_cast<std::int16_t>(start), static_cast<std::int16_t>(end), value, e.isMaximum});
    }
    // The filters and the loop over gaps address maxima by even and minima by odd indexes. This
    // holds only if the sequence alternates and has a maximum at both ends, hence an odd count.
    if (extremums.Size() % 2 == 0) {
        OX_INTERNAL_ERROR();
        return;
    }
    std::int64_t maxima = 0;
    for (int i = 0; i < extremums.Size(); i++) {
        if ((extremums[i].isMaximum != 0) != (i % 2 == 0)) {
            OX_INTERNAL_ERROR();
            return;
        }
        if (i % 2 == 0) {
            maxima += extremums[i].value;
        }
    }
    // With n extremums, n odd, there are n / 2 + 1 maxima, so 5 extremums hold 3. The mean is
    // taken before filtering, so removed maxima still count in it.
    const int meanMax = static_cast<int>(maxima / (extremums.Size() / 2 + 1));
    FilterWeakMaxima(extremums);
    FilterWeakMinima(extremums, meanMax, whiteSeparators);
    for (int i = 1; i + 1 < extremums.Size(); i += 2) {
        const CPlateauExtremum& left = extremums[i - 1];
        const CPlateauExtremum& min = extremums[i];
        const CPlateauExtremum& right = extremums[i + 1];
        // The gap reaches outwards from the minimum until the profile exceeds a level one sixth of
        // the way up to the lower side maximum. A minimum of 12 between maxima of 72 and 90 gives
        // (60 + 72) / 6 = 22.
        const int level = (5 * min.value + std::min(left.value, right.value)) / 6;
        int start = left.end;
        for (int x = min.start - 1; x >= left.end; x--) {
            if (profile[x] > level) {
                start = x + 1;
                break;
            }
        }
        int end = right.end;
        for (int x = min.end; x < right.end; x++) {
            if (profile[x] > level) {
                end = x;
                break;
            }
        }
        // Profile indexes become page coordinates here, which the column records and the table
        // rectangle also use.
        gaps.Add(CTableGap{static_cast<std::int16_t>(start + table.left), static_cast<std::int16_t>(end + table.left)});
    }
    OxObj::QuickSort(gaps.Ptr(), gaps.Size(), [](const CTableGap& a, const CTableGap& b) { return a.start < b.start; });
    RemoveGapsAtTableEdges(table.left, table.right, gaps);
}

// Snaps a gap to the free space between two columns when it cuts into both and that space is wider
// than h / 2. With h = 20 and columns [100, 200) and [220, 300), the gap [190, 225) becomes [200,
// 220). Only the first column ending beyond the gap's start and its successor are tried.
void CVertTableSplitPointExtractor::CorrectGapsByColumns(CTableGapArray& gaps) const {
    for (CTableGap& gap : gaps) {
        for (int j = 0; j + 1 < columns.Size(); j++) {
            if (columns[j].rect.right <= gap.start) {
                continue;
            }
            const CRectangularArea& a = columns[j].rect;
            const CRectangularArea& b = columns[j + 1].rect;
            if (a.left < gap.start && gap.start < a.right && b.left < gap.end && gap.end < b.right &&
                b.left - a.right > h / 2) {
                gap.start = a.right;
                gap.end = b.left;
            }
            break;
        }
    }
}

// Lowers the quality of a gap by the letter-like area crossing it. Overlaps are weighted by how
// much an object resembles a word, so objects that are no words do not count.
CQuality CVertTableSplitPointExtractor::GetCrossingObjectsQuality(const CRectangularArea& rect) const {
    // The weight of a full word is 100 per pixel, so the cap equals twelve heights h across the
    // whole width. With h = 20 and width 10, a certain word filling 10 by 20 pixels uses up a
    // twelfth. The sum stops at the cap, where the list's quality reaches zero.
    const std::int64_t cap = static_cast<std::int64_t>(h) * rect.Width() * 1200;
    int product = CQuality::Maximum;
    for (CExtractedImageObjectList* list : {&objects.WhiteObjects(), &objects.Objects()}) {
        std::int64_t sum = 0;
        for (const CImageObject* object = list->First(); object != nullptr && sum < cap;
             object = CImageObjectList::Next(object)) {
            const CRectangularArea overlap = CRectangularArea::IntersectionOf(object->Rect(), rect);
            if (overlap.IsEmpty()) {
                continue;
            }
            const int weighted = NearestFraction(overlap.Width() * 100, GetClassQuality(*object), CQuality::Maximum);
            sum = std::min(cap, sum + static_cast<std::int64_t>(weighted) * overlap.Height());
        }
        const int listQuality =
                cap > 0 ? CQuality::Maximum - CQuality::FromRatio(double(sum), double(cap)) : CQuality::Maximum;
        product = Product(product, listQuality);
    }
    return CQuality::CombineIndependent(crossingQualityFloor, product);
}

// Rates each gap and turns it into a white split point over the full height of the table, then
// merges those that touch and settles their positions. The gaps must come ordered by left edge, as
// the merge does no sorting.
void CVertTableSplitPointExtractor::MakeVertWhiteSplitPoints(const CTableGapArray& gaps, CSplitPointArray& out) const {
    OxObj::CArray<int> profile;
    BuildSmoothedProfile(profile);
    if (profile.IsEmpty()) {
        return;
    }
    // The median is taken from a copy, because the profile must keep its column order for the
    // searches below.
    OxObj::CArray<int> sorted(profile);
    const int median = GetMedianValue(sorted);
    const int L = table.left;
    for (const CTableGap& gap : gaps) {
        const CRectangularArea rect =
                CRectangularArea::IntersectionOf(CRectangularArea(gap.start, table.top, gap.end, table.bottom), table);
        if (rect.IsEmpty()) {
            continue;
        }
        const int i = FindMinimumIndex(profile.Ptr(), rect.left - L, rect.right - L);
        const int e = profile[i];
        int q1 = CQuality::Maximum;
        // With a median of 200, a lowest value up to 20 is rated full, one from 100 on gets
        // nothing, and 60 gets half.
        if (e <= median / 10) {
            q1 = CQuality::Maximum;
        } else if (e >= median / 2) {
            q1 = CQuality::Minimum;
        } else {
            q1 = CQuality::FromRatio(median / 2 - e, median / 2 - median / 10);
        }
        const int q2 = Ramp(rect.Width(), NearestFraction(h, 120, 100));
        // Looks on each side for the nearest column whose profile is at least h above the lowest
        // value. The rise per pixel up to it tells how sharply the text ends; a side that never
        // rises that far gets just the floor.
        int l = -1;
        for (int x = rect.left - L - 1; x >= 0; x--) {
            if (profile[x] >= e + h) {
                l = x;
                break;
            }
        }
        int r = -1;
        for (int x = rect.right - L; x < profile.Size(); x++) {
            if (profile[x] >= e + h) {
                r = x;
                break;
            }
        }
        // The lowest column lies inside the gap and the two side columns outside it, so both
        // distances used as divisors below are positive.
        if ((l >= 0 && l >= i) || (r >= 0 && r <= i)) {
            OX_INTERNAL_ERROR();
            return;
        }
        const CQualityRange<OxObj::rational> slopeRange(OxObj::rational(1), OxObj::rational(2));
        const int leftSlope =
                l < 0 ? sideSlopeFloor
                      : std::max<int>(sideSlopeFloor, slopeRange.RisingQuality(OxObj::rational(profile[l] - e, i - l)));
        const int rightSlope =
                r < 0 ? sideSlopeFloor
                      : std::max<int>(sideSlopeFloor, slopeRange.RisingQuality(OxObj::rational(profile[r] - e, r - i)));
        OxObj::CArray<CWeightedQuality> pairs;
        // Emptiness weighs 5 and width 3: an empty gap of half the wanted width gets (5 * 1024 + 3
        // * 512) / 8 = 832 before the other factors.
        AddWeightedQuality(pairs, q1, 5);
        AddWeightedQuality(pairs, q2, 3);
        const int quality = Product(Product(Product(leftSlope, rightSlope), CQuality::WeightedMean(pairs)),
                                    GetCrossingObjectsQuality(rect));
        CSplitPointPtr point = NewVertSplitPoint(rect, SPK_White, quality);
        point->Position = static_cast<std::int16_t>(i + L);
        out.Add(point);
    }
    MergeVertSplitPoints(out, 0);
    // Merging can change a band, so the position is found anew as the middle of the longest run of
    // lowest values in it. The first of equally long runs wins, and a run of 5 from index 40 gives
    // index 42.
    for (const CSplitPointPtr& p : out) {
        const CRectangularArea clip = CRectangularArea::IntersectionOf(p->BoundingRect, table);
        const int from = clip.left - L;
        const int to = clip.right - L;
        if (from >= to) {
            OX_INTERNAL_ERROR();
            return;
        }
        const int minimum = profile[FindMinimumIndex(profile.Ptr(), from, to)];
        int bestStart = -1;
        int bestLength = 0;
        for (int x = from; x < to;) {
            if (profile[x] != minimum) {
                x++;
                continue;
            }
            int end = x;
            while (end < to && profile[end] == minimum) {
                end++;
            }
            if (end - x > bestLength) {
                bestLength = end - x;
                bestStart = x;
            }
            x = end;
        }
        p->Position = static_cast<std::int16_t>(L + (bestStart + bestStart + bestLength) / 2);
    }
}

// Uses the white separators found elsewhere as a second witness for the gaps. A tall one of
// similar width extends the point, and enough rows covered by any of them also raise its quality.
void CVertTableSplitPointExtractor::CorrectWhiteSplitPointsBySeparators(
        const OxObj::CArray<CImageObject*>& whiteSeparators, CSplitPointArray& points) const {
    for (int k = points.Size() - 1; k >= 0; k--) {
        CSplitPoint& point = *points[k];
        // Quality and rectangle are noted before any merge, so that every separator is compared
        // with the original band and the raise starts from the original quality.
        const CQuality noted = point.Quality;
        const CRectangularArea union_ = point.BoundingRect;
        OxObj::CArray<char> rows;
        rows.SetSize(table.Height());
        std::fill(rows.begin(), rows.end(), 0);
        bool marked = false;
        for (const CImageObject* separator : whiteSeparators) {
            const CRectangularArea clip = CRectangularArea::IntersectionOf(separator->Rect(), table);
            if (clip.IsEmpty() || !clip.Intersects(union_)) {
                continue;
            }
            const int w = union_.Width();
            const int s = clip.Width();
            // The separator must exceed 30 percent of the table's height, and its width must be
            // comparable: one 10 wide fits points 6 to 19 wide.
            if (clip.Height() > table.Height() * 30 / 100 && s / 2 < w && w < 2 * s) {
                // The position found from the profile stays valid, so the merge may widen the band
                // but not move the split.
                const std::int16_t position = point.Position;
                point.Merge(CSplitPoint(false, clip, SPK_White));
                point.Position = position;
                marked = true;
            }
            // Rows are marked for every separator that meets the band, including those not merged.
            // Marking instead of adding heights counts a row once even if several separators share
            // it.
            for (int y = clip.top; y < clip.bottom; y++) {
                rows[y - table.top] = 1;
            }
        }
        int markedRows = 0;
        for (const char row : rows) {
            markedRows += row;
        }
        if (markedRows > table.Height() * 45 / 100 || marked) {
            // Moves the quality halfway to the maximum, once, however many separators agree: 600
            // becomes 812.
            point.Quality = (noted + CQuality::Maximum) / 2;
        }
    }
}

// The order matters: columns correct the gaps before the points take their rectangles and
// qualities from them. The white separators serve twice, first to protect shallow valleys and
// finally to strengthen the points.
void CVertTableSplitPointExtractor::ExtractWhiteSplitPoints(CSplitPointArray& out) {
    OxObj::CArray<CImageObject*> whiteSeparators;
    for (CImageObject* object : separators) {
        if (object->Kind() == IOK_WhiteSeparator) {
            whiteSeparators.Add(object);
        }
    }
    CTableGapArray gaps;
    FindWhiteGaps(whiteSeparators, gaps);
    CorrectGapsByColumns(gaps);
    MakeVertWhiteSplitPoints(gaps, out);
    CorrectWhiteSplitPointsBySeparators(whiteSeparators, out);
}
