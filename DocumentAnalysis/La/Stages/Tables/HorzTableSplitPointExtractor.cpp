/*
 * Finds the candidate row boundaries of one table and returns them as horizontal split points with
 * a kind and a quality. Explicit boundaries come from separators and from the edges of inverted
 * zones; white ones come from gaps in two vertical profiles of the text. Extract puts the explicit
 * points first and, unless told otherwise, appends the white ones without merging the two groups,
 * so its result is not sorted as a whole. The merging helpers demand sorted input, which is why
 * sorting precedes them throughout.
 */
#include "Stages/Tables/HorzTableSplitPointExtractor.h"

#include <algorithm>
#include <limits>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/Tables/TableConnections.h"
#include "Stages/Tables/TableSplitPointMerging.h"
#include "Stages/Tables/TableSplitPoints.h"
#include "Stages/Tables/TableTextLines.h"
#include "UnSup/ProfileFunctions.h"

namespace {

// White gaps are good but never certain row boundaries.
const int whiteGapQuality = 778;

CSplitPointPtr NewHorzSplitPoint(const CRectangularArea& rect, std::uint32_t kind, CQuality quality) {
    CSplitPointPtr point(new CSplitPoint(true, rect, kind));
    point->Quality = quality;
    return point;
}

// An object that carries no quality, or whose quality is unset, counts as fully certain.
CQuality QualityOf(const CImageObject& object) {
    const auto* qualified = dynamic_cast<const CQualifiedImageObject*>(&object);
    return (qualified != nullptr && qualified->Quality().IsSet()) ? qualified->Quality() : CQuality(CQuality::Maximum);
}

// The sort is a precondition of the merge, which reports an internal error on unsorted points.
// With tolerance 0, points join when their rectangles overlap or touch.
void SortAndMerge(CSplitPointArray& points) {
    SortSplitPointsByUnionStart(points);
    MergeHorzSplitPoints(points, 0);
}

void Append(CSplitPointArray& to, const CSplitPointArray& from) {
    for (const CSplitPointPtr& p : from) {
        to.Add(p);
    }
}

// Accepts maximum, minimum, maximum and so on, with a maximum at both ends, hence an odd count; an
// empty list fails. FindProfileGaps relies on this to treat even positions as maxima and odd ones
// as minima.
bool IsAlternating(const OxObj::CArray<CExtremum>& extremums) {
    if (extremums.Size() % 2 == 0) {
        return false;
    }
    for (int i = 0; i < extremums.Size(); i++) {
        if ((extremums[i].isMaximum != 0) != (i % 2 == 0)) {
            return false;
        }
    }
    return true;
}

std::int64_t FloorTimes(std::int64_t value, const OxObj::rational& k) {
    return DivideFloor(value * k.numerator, k.denominator);
}

} // namespace

CHorzTableSplitPointExtractor::CHorzTableSplitPointExtractor(const CRectangularArea& tableRect,
                                                             CExtractedImageObjects& objectsIn,
                                                             const CObjectsMap<CImageObject>& linesMapIn,
                                                             const OxObj::CArray<CImageObject*>& separatorsIn,
                                                             int resolutionIn, int lineHeightIn)
    : table(tableRect), objects(objectsIn), linesMap(linesMapIn), separators(separatorsIn), resolution(resolutionIn),
      lineHeight(lineHeightIn) {
    // The line height is the unit for the width, thickness and dot tests below, so it has to be
    // positive.
    if (lineHeight <= 0) {
        OX_INTERNAL_ERROR();
    }
}

void CHorzTableSplitPointExtractor::Extract(bool explicitOnly, CSplitPointArray& out) {
    out.SetSize(0);
    CSplitPointArray explicitPoints;
    ExtractExplicitSplitPoints(explicitPoints);
    Append(out, explicitPoints);
    if (!explicitOnly) {
        CSplitPointArray white;
        ExtractWhiteSplitPoints(white);
        RemoveWhiteBesideTurnedLines(explicitPoints, white);
        Append(out, white);
    }
}

// A turned text line enclosed by two rules lies within one row, so white gaps between those rules
// must not divide it. With the line at 100 to 180 and rules ending at 90 and starting at 190, a
// gap at 120 to 126 is removed, while one at 195 stays.
void CHorzTableSplitPointExtractor::RemoveWhiteBesideTurnedLines(const CSplitPointArray& explicitPoints,
                                                                 CSplitPointArray& white) const {
    OxObj::CArray<CImageObject*> lines;
    linesMap.FindObjects(table.ToRect(), lines);
    for (const CImageObject* line : lines) {
        if (!line->IsVertical()) {
            continue;
        }
        // The nearest rules above and below that run across the whole line.
        int above = std::numeric_limits<int>::min();
        int below = std::numeric_limits<int>::max();
        for (const CSplitPointPtr& point : explicitPoints) {
            const CRectangularArea& rule = point->BoundingRect;
            if (rule.left > line->left || rule.right < line->right) {
                continue;
            }
            // A rule that overlaps the line's own vertical range counts on neither side.
            if (rule.bottom <= line->top) {
                above = std::max(above, int(rule.bottom));
            } else if (rule.top >= line->bottom) {
                below = std::min(below, int(rule.top));
            }
        }
        // A limit still at its starting value means no rule on that side; the table's edge does
        // not stand in for one, and the white gaps are then left alone.
        if (above == std::numeric_limits<int>::min() || below == std::numeric_limits<int>::max()) {
            continue;
        }
        for (int k = white.Size() - 1; k >= 0; k--) {
            const CRectangularArea& gap = white[k]->BoundingRect;
            if (gap.top >= above && gap.bottom <= below) {
                white.DeleteAt(k);
            }
        }
    }
}

void CHorzTableSplitPointExtractor::ExtractExplicitSplitPoints(CSplitPointArray& out) {
    CSplitPointArray black;
    CSplitPointArray dotted;
    CSplitPointArray gradient;
    CSplitPointArray inversion;
    OxObj::CArray<CImageObject*> rejected;
    CollectSeparatorSplitPoints(black, dotted, gradient, rejected);
    ExtractInversionSplitPoints(inversion);
    // Pieces are first joined within their kind and then, after the lists are put together, across
    // kinds, so that a boundary found in two ways ends up as one point.
    for (CSplitPointArray* list : {&black, &dotted, &gradient, &inversion}) {
        SortAndMerge(*list);
    }
    out.SetSize(0);
    Append(out, black);
    Append(out, dotted);
    Append(out, gradient);
    Append(out, inversion);
    SortAndMerge(out);

    // A rejected piece that lines up with exactly one accepted split point continues it.
    CSplitPointArray suspicious;
    for (CImageObject* object : rejected) {
        int overlapping = 0;
        for (const CSplitPointPtr& p : out) {
            overlapping += (object->top - 1 < p->BoundingRect.bottom && p->BoundingRect.top < object->bottom + 1);
        }
        // No overlap means a stray mark and several mean an ambiguous one, and both are dropped.
        // The overlap test allows rectangles that merely touch.
        if (overlapping != 1) {
            continue;
        }
        CSplitPointArray scratch[3];
        // The sparseness check is off here, so a dotted piece rejected for its sparse dots can
        // still extend a boundary that other evidence supports. The results wait in their own list
        // until the loop ends, so one rejected piece cannot vouch for another.
        AddSeparatorSplitPoints(*object, false, scratch[0], scratch[1], scratch[2]);
        for (const CSplitPointArray& list : scratch) {
            Append(suspicious, list);
        }
    }
    if (!suspicious.IsEmpty()) {
        Append(out, suspicious);
        SortAndMerge(out);
    }
}

// Sorts the horizontal separators into lists by kind. Those wholly outside the table are ignored,
// while short, text-related or sparse ones go to rejected, where ExtractExplicitSplitPoints gives
// them a second chance.
void CHorzTableSplitPointExtractor::CollectSeparatorSplitPoints(CSplitPointArray& black, CSplitPointArray& dotted,
                                                                CSplitPointArray& gradient,
                                                                OxObj::CArray<CImageObject*>& rejected) {
    for (CImageObject* object : separators) {
        if (object->IsVertical() || object->Kind() == IOK_WhiteSeparator) {
            continue;
        }
        const CRectangularArea clip = CRectangularArea::IntersectionOf(object->Rect(), table);
        if (clip.IsEmpty()) {
            continue;
        }
        // The full width counts, not the part inside the table. With a line height of 20, a
        // separator under 60 wide is rejected.
        if (object->Width() < 3 * lineHeight) {
            rejected.Add(object);
            continue;
        }
        // A separator narrower than half the table may belong to a text line, as an underline
        // does, and not to the grid. The search area grows vertically with the separator's
        // thickness, and the test is skipped when no findRelatedLine function is installed.
        if (object->Width() < table.Width() / 2 && TableConnections().findRelatedLine != nullptr) {
            CRectangularArea around = clip;
            around.Inflate(0, 4 * clip.Height());
            OxObj::CArray<CImageObject*> lines;
            linesMap.FindObjects(around.ToRect(), lines);
            if (TableConnections().findRelatedLine(objects, *object, lines) != nullptr) {
                rejected.Add(object);
                continue;
            }
        }
        if (!AddSeparatorSplitPoints(*object, true, black, dotted, gradient)) {
            rejected.Add(object);
        }
    }
}

// Adds the split points for one separator to the list of its kind. Returns false for a sparse
// dotted separator when dottedCheck is set, and for a kind it does not handle; nothing is added in
// either case.
bool CHorzTableSplitPointExtractor::AddSeparatorSplitPoints(CImageObject& object, bool dottedCheck,
                                                            CSplitPointArray& black, CSplitPointArray& dotted,
                                                            CSplitPointArray& gradient) {
    const CQuality quality = QualityOf(object);
    const CRectangularArea clip = CRectangularArea::IntersectionOf(object.Rect(), table);
    switch (object.Kind()) {
    case IOK_BlackSeparator: {
        const auto& separator = static_cast<const CBlackSeparatorImageObject&>(object);
        // The thickness is the average ink per column, so a slanted rule is not mistaken for a bar
        // because of its tall rectangle: 1800 black pixels over a width of 600 give 3.
        const int thickness =
                object.Width() == 0 ? 0 : DivideRoundedAwayFromZero(separator.Statistics().blackPixels, object.Width());
        if (thickness > lineHeight && IsTextInsideBand(clip)) {
            // A filled bar with text inside: its two edges bound the row it shades.
            for (const int edge : {int(object.top), int(object.bottom)}) {
                // An edge at 200 becomes the two-pixel band 199 to 201. Clipping leaves nothing of
                // an edge outside the table, so a bar that runs past the table yields just its
                // inner edge.
                const CRectangularArea band = CRectangularArea::IntersectionOf(
                        CRectangularArea(object.left, edge - 1, object.right, edge + 1), table);
                if (!band.IsEmpty()) {
                    gradient.Add(NewHorzSplitPoint(band, SPK_Gradient, quality));
                }
            }
        } else {
            black.Add(NewHorzSplitPoint(clip, SPK_Black, quality));
        }
        return true;
    }
    case IOK_DottedSeparator:
        if (dottedCheck &&
            IsSparseDottedSeparator(static_cast<const CDottedSeparatorImageObject&>(object), lineHeight)) {
            return false;
        }
        dotted.Add(NewHorzSplitPoint(clip, SPK_Dotted, quality));
        return true;
    case IOK_GradientSeparator:
        gradient.Add(NewHorzSplitPoint(clip, SPK_Gradient, quality));
        return true;
    default:
        OX_INTERNAL_ERROR();
        return false;
    }
}

// Looks for text at the height of the band across the whole 16-bit coordinate range, then keeps
// lines that fit in the table widened by one line height. A line sticking out slightly therefore
// still counts, and so does one beside the bar at the same height.
bool CHorzTableSplitPointExtractor::IsTextInsideBand(const CRectangularArea& clip) const {
    CRectangularArea widened = table;
    widened.Inflate(lineHeight, lineHeight);
    OxObj::CArray<CImageObject*> lines;
    linesMap.FindObjects(OxObj::CRect(-32768, clip.top, 32767, clip.bottom), lines);
    for (const CImageObject* line : lines) {
        if (line->top < clip.bottom && line->bottom > clip.top && widened.ContainsWithTolerance(*line, 0, 0)) {
            return true;
        }
    }
    return false;
}

// Text changes between normal and inverted at the top and bottom of a zone, so both edges become
// thin bands, handled like the edges of a filled bar.
void CHorzTableSplitPointExtractor::ExtractInversionSplitPoints(CSplitPointArray& out) {
    for (const CImageObject* zone = objects.InvertedZones().First(); zone != nullptr;
         zone = CImageObjectList::Next(zone)) {
        for (const int edge : {int(zone->top), int(zone->bottom)}) {
            const CRectangularArea band = CRectangularArea::IntersectionOf(
                    CRectangularArea(zone->left, edge - 1, zone->right, edge + 1), table);
            if (!band.IsEmpty()) {
                out.Add(NewHorzSplitPoint(band, SPK_Inversion, QualityOf(*zone)));
            }
        }
    }
}

// Moves the top and bottom of a word halfway towards its reference lines, so that ascenders and
// descenders fill less of the space between rows. With top 100 and upper reference 108 the body
// starts at 104. A reference of -1 leaves that side as it is, and an empty result falls back to
// the full rectangle.
CRectangularArea GetWordBodyRect(const CImageObject& word) {
    if (word.IsVertical()) {
        return word.Rect();
    }
    CRectangularArea body = word.Rect();
    const int upper = GetUpperReference(word);
    const int lower = GetLowerReference(word);
    if (upper != -1) {
        body.top = static_cast<std::int16_t>(DivideRoundedAwayFromZero(upper + word.top, 2));
    }
    if (lower != -1) {
        body.bottom = static_cast<std::int16_t>(DivideRoundedAwayFromZero(lower + word.bottom, 2));
    }
    return body.IsEmpty() ? word.Rect() : body;
}

// Fills two values per pixel row of the table. The first is the summed width of the word bodies
// covering the row; the second weights each body so that it peaks at its middle. Both are written
// as differences at a few rows and turned into values by running sums, so the cost per word does
// not depend on its height.
void CHorzTableSplitPointExtractor::BuildTextProfiles(OxObj::CArray<int>& widths, OxObj::CArray<int>& triangles) const {
    const int top = table.top;
    const int height = table.Height();
    // The extra entries hold the closing differences of a body that ends at the table's bottom, at
    // index height for widths and height + 1 for triangles. They are cut off after summing.
    widths.SetSize(height + 1);
    triangles.SetSize(height + 2);
    std::fill(widths.begin(), widths.end(), 0);
    std::fill(triangles.begin(), triangles.end(), 0);
    OxObj::CArray<CImageObject*> lines;
    linesMap.FindObjects(table.ToRect(), lines);
    for (const CImageObject* object : lines) {
        const auto* line = dynamic_cast<const CLineImageObject*>(object);
        if (line == nullptr) {
            continue;
        }
        // The letters of a vertical line stand one above the other in one body: the
        // gaps between them are no white rows.
        OxObj::CArray<const CImageObject*> bodies;
        if (line->IsVertical()) {
            bodies.Add(line);
        } else {
            for (const CImageObject* word : line->Words) {
                bodies.Add(word);
            }
        }
        for (const CImageObject* word : bodies) {
            const CRectangularArea clip =
                    CRectangularArea::IntersectionOf(word == line ? line->Rect() : GetWordBodyRect(*word), table);
            if (clip.IsEmpty()) {
                continue;
            }
            const int w = clip.Width();
            widths[clip.top - top] += w;
            widths[clip.bottom - top] -= w;
            // Summed twice, these four entries form a symmetric peak: a body over rows 0 to 3
            // gives w, 2w, 2w, w. Two bodies that touch thus still leave a dip between them, where
            // the plain widths stay flat.
            triangles[clip.top - top] += w;
            triangles[(clip.top + clip.bottom + 1) / 2 - top] -= w;
            triangles[(clip.top + clip.bottom + 2) / 2 - top] -= w;
            triangles[clip.bottom - top + 1] += w;
        }
    }
    AccumulateSums(widths.Ptr(), 0, widths.Size());
    AccumulateSums(triangles.Ptr(), 0, triangles.Size());
    AccumulateSums(triangles.Ptr(), 0, triangles.Size());
    widths.SetSize(height);
    triangles.SetSize(height);
}

// Finds the low stretches between strong maxima of a profile, as half-open intervals relative to
// its start. k1 sets, as a share of the mean, what a maximum must exceed; k2 sets how low a
// minimum must be against both neighbours; k3 sets the height at which the gap's sides are cut.
void FindProfileGaps(const OxObj::CArray<int>& profile, const OxObj::rational& k1, const OxObj::rational& k2,
                     const OxObj::rational& k3, CTableGapArray& gaps) {
    gaps.SetSize(0);
    if (profile.IsEmpty()) {
        return;
    }
    OxObj::CArray<CExtremum> extremums;
    FindExtremums(profile.Ptr(), 0, profile.Size(), true, true, extremums);
    if (extremums.IsEmpty()) {
        return;
    }
    if (!IsAlternating(extremums)) {
        OX_INTERNAL_ERROR();
        return;
    }
    std::int64_t sum = 0;
    for (const int value : profile) {
        sum += value;
    }
    const std::int64_t product = sum * k1.numerator;
    const std::int64_t divisor = static_cast<std::int64_t>(profile.Size()) * k1.denominator;
    // Rounds the scaled mean to the nearest integer: a sum of 17000 over 200 rows has a mean of
    // 85, and with k1 = 1/10 the 8.5 becomes 9.
    const std::int64_t threshold = DivideFloor(2 * product + divisor, 2 * divisor);
    const auto valueAt = [&](int position) { return profile[extremums[position].index]; };

    // Weak maxima go with one neighbouring minimum.
    for (int i = extremums.Size() - 3; i >= 2; i -= 2) {
        if (valueAt(i) > threshold) {
            continue;
        }
        // Removing a maximum together with one minimum keeps the alternation intact. The lower of
        // the two minima survives, the right one on a tie, so the gap stays anchored at its
        // deepest row.
        const bool rightGoes = valueAt(i - 1) < valueAt(i + 1);
        extremums.DeleteAt(rightGoes ? i : i - 1, 2);
    }
    // A weak maximum at either end takes its neighbouring minimum with it, so an empty margin at
    // the top or bottom of the profile makes no gap.
    if (extremums.Size() >= 2 && valueAt(0) <= threshold) {
        extremums.DeleteAt(0, 2);
    }
    if (extremums.Size() >= 2 && valueAt(extremums.Size() - 1) <= threshold) {
        extremums.DeleteAt(extremums.Size() - 2, 2);
    }

    for (int j = 1; j + 1 < extremums.Size(); j += 2) {
        const int l = extremums[j - 1].index;
        const int m = extremums[j].index;
        const int r = extremums[j + 1].index;
        const std::int64_t left = profile[l];
        const std::int64_t minimum = profile[m];
        const std::int64_t right = profile[r];
        if (left < minimum || right < minimum) {
            OX_INTERNAL_ERROR();
            return;
        }
        // Compared by cross-multiplication to stay in integers. With k2 = 1/3 and maxima of 300
        // and 240, the minimum must be below 80.
        if (!(minimum * k2.denominator < left * k2.numerator && minimum * k2.denominator < right * k2.numerator)) {
            continue;
        }
        // With a maximum of 300, a minimum of 20 and k3 = 1/4, the level is 20 + 70 = 90. The gap
        // starts after the last row on the left that reaches its level and ends at the first such
        // row on the right; each side has its own level.
        const std::int64_t leftLevel = minimum + FloorTimes(left - minimum, k3);
        const std::int64_t rightLevel = minimum + FloorTimes(right - minimum, k3);
        int start = l;
        for (int y = l; y < m; y++) {
            if (profile[y] >= leftLevel) {
                start = y;
            }
        }
        start++;
        int end = r;
        for (int y = m; y < r; y++) {
            if (profile[y] >= rightLevel) {
                end = y;
                break;
            }
        }
        if (start < end) {
            gaps.Add(CTableGap{static_cast<std::int16_t>(start), static_cast<std::int16_t>(end)});
        }
    }
}

// Joins intervals sorted by start, working backwards so that each one absorbs a tail that is
// already merged. With tolerance 0, touching intervals join too: 10-14, 14-20 and 19-25 become
// 10-25. The maximum keeps the end right when one interval lies inside another.
void MergeGapIntervals(CTableGapArray& gaps, int tolerance) {
    for (int i = 1; i < gaps.Size(); i++) {
        if (gaps[i].start < gaps[i - 1].start) {
            OX_INTERNAL_ERROR();
            return;
        }
    }
    for (int i = gaps.Size() - 1; i >= 0; i--) {
        while (i + 1 < gaps.Size() && gaps[i + 1].start <= gaps[i].end + tolerance &&
               gaps[i + 1].end >= gaps[i].start - tolerance) {
            gaps[i].end = std::max(gaps[i].end, gaps[i + 1].end);
            gaps.DeleteAt(i + 1);
        }
    }
}

// Combines the gaps of both profiles. The width profile finds clear white rows; the peaked one,
// with its looser depth limit of 1/2, also finds tight rows whose bodies touch. Its cut level of
// 1/8 keeps those gaps narrow.
void CHorzTableSplitPointExtractor::FindWhiteGaps(CTableGapArray& gaps) const {
    OxObj::CArray<int> widths;
    OxObj::CArray<int> triangles;
    BuildTextProfiles(widths, triangles);
    CTableGapArray fromWidths;
    CTableGapArray fromTriangles;
    FindProfileGaps(widths, OxObj::rational(1, 10), OxObj::rational(1, 3), OxObj::rational(1, 4), fromWidths);
    FindProfileGaps(triangles, OxObj::rational(1, 4), OxObj::rational(1, 2), OxObj::rational(1, 8), fromTriangles);
    gaps.SetSize(0);
    for (const CTableGapArray* list : {&fromWidths, &fromTriangles}) {
        for (const CTableGap& gap : *list) {
            // Profile positions count from the table's top, so it is added back here. The two
            // lists are then sorted as one, as MergeGapIntervals requires.
            gaps.Add(CTableGap{static_cast<std::int16_t>(gap.start + table.top),
                               static_cast<std::int16_t>(gap.end + table.top)});
        }
    }
    OxObj::QuickSort(gaps.Ptr(), gaps.Size(), [](const CTableGap& a, const CTableGap& b) { return a.start < b.start; });
    MergeGapIntervals(gaps, 0);
    RemoveGapsAtTableEdges(table.top, table.bottom, gaps);
}

void CHorzTableSplitPointExtractor::ExtractWhiteSplitPoints(CSplitPointArray& out) {
    CTableGapArray gaps;
    FindWhiteGaps(gaps);
    const CQuality quality = CQuality::Level(whiteGapQuality);
    for (const CTableGap& gap : gaps) {
        out.Add(NewHorzSplitPoint(CRectangularArea(table.left, gap.start, table.right, gap.end), SPK_White, quality));
    }
    MergeHorzSplitPoints(out, 0);
    for (const CSplitPointPtr& p : out) {
        // Set after merging, because a merge can change the rectangle: a gap from 120 to 127 gets
        // position 123.
        p->Position = static_cast<std::int16_t>((p->BoundingRect.top + p->BoundingRect.bottom) / 2);
    }
}

// Joins points sorted from top to bottom, each absorbing later ones that start no further than the
// tolerance below it. Such a neighbour joins if the rectangles touch or the positions differ by
// less than the tolerance: with 5, a point starting 4 below joins when the positions are 98 and
// 102, but not when they are 98 and 103.
void MergeHorzSplitPoints(CSplitPointArray& points, int tolerance) {
    if (!AreSplitPointsSorted(points)) {
        OX_INTERNAL_ERROR();
        return;
    }
    for (int i = points.Size() - 1; i >= 0; i--) {
        CSplitPoint& r = *points[i];
        const int limit = r.BoundingRect.bottom + tolerance;
        int j = i + 1;
        while (j < points.Size() && points[j]->BoundingRect.top <= limit) {
            const CSplitPoint& p = *points[j];
            if ((r.BoundingRect.top - 1 < p.BoundingRect.bottom && p.BoundingRect.top < r.BoundingRect.bottom + 1) ||
                std::abs(r.Position - p.Position) < tolerance) {
                r.Merge(p);
                points.DeleteAt(j);
            } else {
                j++;
            }
        }
    }
}

// Judges whether a dotted separator is too loose or too coarse to be a rule: no measurable pitch,
// a pitch above h, or more than a third of its dots taller than half of h.
bool IsSparseDottedSeparator(const CDottedSeparatorImageObject& separator, int h) {
    const int pitch = GetAverageDotPitch(separator);
    if (pitch == -1 || pitch > h) {
        return true;
    }
    int dots = 0;
    int tall = 0;
    for (const auto* node = separator.Dots().First(); node != nullptr; node = node->next) {
        dots++;
        tall += node->payload->Rect().Height() > h / 2;
    }
    // The third is rounded down: of 10 dots, 4 tall ones are enough, and of 2 dots a single one
    // is.
    return tall > dots / 3;
}
