/*
 * Rates how much a group of lines looks like a table of contents and measures its text height,
 * line gap and covered region. The setters only collect borrowed pointers and clear the finished
 * state; Build does the work. It sorts entries and free lines by lower bound and joins their
 * rectangles, and both results feed the structure rating. That rating gates the entry rating,
 * which gates the alignment rating, so a poor candidate stops early. The band measures and the
 * region come last, after which the measures may be read.
 */
#include "Page/Interpretation/TableOfContentsDocumentModelObject.h"

#include <algorithm>

#include "Export/RationalFunctions.h"
#include "Page/Interpretation/ModelObjectRatings.h"
#include "OxObj/Exception.h"
#include "Core/Session/UniqueIdGenerator.h"

namespace {

const char* const sourceName = "TableOfContentsDocumentModelObject";

// One generator for each thread, so ids are drawn without locking and are distinct only within a
// thread.
thread_local CUniqueIdGenerator contentsIds;

// The gate between the rating stages: a candidate below it gets no further ratings.
const int halfLevel = 512;
// A leader, or a free line beside the entries' span, counts this level.
const int leaderLevel = 896;
const int outsideSpanLevel = 896;
// Free lines between two entries cost nothing up to this many, everything from
// twelve on.
const int freeLinesBetweenEntries = 4;
const int maxFreeLinesBetweenEntries = 12;

// A horizontal interval. A width of zero or less marks a range that ProfileRange cannot use and
// replaces.
struct CSpan {
    int left;
    int right;
    int Width() const { return right - left; }
};

// The range that one coverage profile over [low, high] holds (see Columns).
CSpan ProfileRange(const OxObj::CArray<CSpan>& intervals, int low, int high) {
    // Counts how many intervals cover each position: one up at each start, one down at each end,
    // then a running sum. With low 0, high 10 and the intervals 2 to 6 and 4 to 9, positions 2 and
    // 3 count 1, positions 4 and 5 count 2, positions 6 to 8 count 1 and position 9 counts 0.
    // Clamping keeps both indexes inside the array.
    OxObj::CArray<int> counts;
    counts.SetSize(high - low + 2);
    for (int& count : counts) {
        count = 0;
    }
    for (const CSpan& interval : intervals) {
        const int start = std::clamp(interval.left, low, high) - low;
        const int end = std::clamp(interval.right, low, high) - low;
        counts[start]++;
        counts[end]--;
    }
    int running = 0;
    int maximum = 0;
    for (int& count : counts) {
        running += count;
        count = running;
        maximum = std::max(maximum, running);
    }
    // Happens when no interval covers a position of the range, for instance when all of them are
    // empty or clamp to a single point.
    if (maximum == 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 141);
    }
    // Spans from the first to the last position that reaches the level, dips in between included.
    // The right end is the last such position itself, so the example above gives 2 to 8 at level
    // 1.
    auto rangeAtLeast = [&](int level) {
        CSpan range{-1, -1};
        for (int x = 0; x < counts.Size(); x++) {
            if (counts[x] >= level) {
                range.left = range.left == -1 ? x + low : range.left;
                range.right = x + low;
            }
        }
        return range;
    };
    // Asks for more than a quarter of the peak coverage, so that a few outlying lines do not
    // stretch the range: a peak of 8 needs 3 intervals, a peak of 3 needs 1.
    CSpan range = rangeAtLeast(maximum / 4 + 1);
    // Below a peak of 4 the level was already 1, so a second try could not find more.
    if (range.Width() <= 0 && maximum >= 4) {
        range = rangeAtLeast(1);
    }
    if (range.Width() <= 0) {
        range = {low, high};
    }
    return range;
}

// The union of the lines that overlap the range horizontally.
CSpan UnionOverlapping(const OxObj::CArray<CLineDocumentModelObject*>& lines, const CSpan& range) {
    // Strict comparisons leave out a line that only touches the range. A line that overlaps it
    // adds its full extent, also the part outside the range.
    CRectangularArea rect;
    for (const CLineDocumentModelObject* line : lines) {
        if (line->left < range.right && range.left < line->right) {
            rect.Union(rect, *line);
        }
    }
    return {rect.left, rect.right};
}

CQuality FallingFactor(int value, int low, int high) { return CQualityRange<int>(low, high).FallingQuality(value); }

} // namespace

CTableOfContentsDocumentModelObject::CTableOfContentsDocumentModelObject()
    : CDocumentModelObject(DMOK_TableOfContents, contentsIds.GetNextId()) {}

CTableOfContentsDocumentModelObject* CTableOfContentsDocumentModelObject::Create() {
    return new CTableOfContentsDocumentModelObject();
}

// Reads both lines without a test, so an entry needs a title and a number. The leader has no say
// in the band.
int CTableOfContentsDocumentModelObject::EntryTop(const CTableOfContentsEntry& entry) {
    return std::min(entry.Title->UpperBound(), entry.Number->UpperBound());
}

int CTableOfContentsDocumentModelObject::EntryBottom(const CTableOfContentsEntry& entry) {
    return std::max(entry.Title->LowerBound(), entry.Number->LowerBound());
}

// Replaces the earlier entries, while AddFreeLine and AddForeignObject append. The order given
// does not matter, as Build sorts the entries.
void CTableOfContentsDocumentModelObject::SetEntries(const OxObj::CArray<CTableOfContentsEntry>& newEntries) {
    if (newEntries.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 260);
    }
    entries = newEntries;
    isFinished = false;
}

void CTableOfContentsDocumentModelObject::AddFreeLine(CLineDocumentModelObject* line) {
    if (line == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 270);
    }
    freeLines.Add(line);
    isFinished = false;
}

void CTableOfContentsDocumentModelObject::AddForeignObject(CImageObject* object) {
    if (object == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 280);
    }
    foreignObjects.Add(object);
    isFinished = false;
}

// Sorts the object's own copy and leaves the caller's array as it is.
void CTableOfContentsDocumentModelObject::SetHeaderLines(const OxObj::CArray<CLineDocumentModelObject*>& lines) {
    headerLines = lines;
    OxObj::QuickSort(headerLines.Ptr(), headerLines.Size(), CLineDocumentModelObject::CompareByLowerBound);
    isFinished = false;
}

void CTableOfContentsDocumentModelObject::SetFooterLines(const OxObj::CArray<CLineDocumentModelObject*>& lines) {
    footerLines = lines;
    OxObj::QuickSort(footerLines.Ptr(), footerLines.Size(), CLineDocumentModelObject::CompareByLowerBound);
    isFinished = false;
}

void CTableOfContentsDocumentModelObject::Build(const Rgn::CRegion& area, bool skipWidthRatio) {
    // The structure rating walks entries and free lines with one forward cursor, which works only
    // when both are ordered by lower bound.
    OxObj::QuickSort(entries.Ptr(), entries.Size(), [](const CTableOfContentsEntry& a, const CTableOfContentsEntry& b) {
        return std::max(a.Title->LowerBound(), a.Number->LowerBound()) <
               std::max(b.Title->LowerBound(), b.Number->LowerBound());
    });
    OxObj::QuickSort(freeLines.Ptr(), freeLines.Size(), CLineDocumentModelObject::CompareByLowerBound);
    entriesRect = UnionOfRects(freeLines);
    for (const CTableOfContentsEntry& entry : entries) {
        entriesRect.Union(entriesRect, *entry.Title);
        entriesRect.Union(entriesRect, *entry.Number);
        if (entry.Leader != nullptr) {
            entriesRect.Union(entriesRect, *entry.Leader);
        }
    }
    // Header and footer lines widen the object's rectangle but not entriesRect, which serves as
    // the range for the column profiles.
    CRectangularArea rect = entriesRect;
    rect.Union(rect, UnionOfRects(headerLines));
    rect.Union(rect, UnionOfRects(footerLines));
    SetRect(rect);
    quality = CalculateQuality(skipWidthRatio);
    CalculateTextHeightAndLineGap();
    // Code 3 is the one the text column counts for both its left and its right edge.
    alignment = entries.IsEmpty() ? 0 : 3;
    CalculateRegion(area);
    // Set last, because the measure getters assert it.
    isFinished = true;
}

CQuality CTableOfContentsDocumentModelObject::CalculateQuality(bool skipWidthRatio) const {
    const CQuality half = CQuality::Level(halfLevel);
    CQuality v = CalculateStructureQuality(skipWidthRatio);
    // A rating below half is returned as it stands, without the cost of the later stages.
    if (v >= half) {
        v = CQuality::Product(v, CalculateEntriesQuality());
    }
    if (v >= half) {
        const CQuality a = CalculateAlignmentQuality();
        // Alignment can only help: it enters with weight 1 against 8, and only when it is better
        // than the rating so far.
        if (v < a) {
            v = CQuality::Combine(v, 8, a, 1);
        }
    }
    return v;
}

CQuality CTableOfContentsDocumentModelObject::CalculateStructureQuality(bool skipWidthRatio) const {
    const int n = entries.Size();
    const CQuality half = CQuality::Level(halfLevel);
    // Leaves before the limits below, which are multiples and fractions of n, collapse to zero.
    if (n == 0) {
        return CQuality::Minimum;
    }
    // Few free lines for the entries.
    CQuality o = FallingFactor(freeLines.Size(), 0, 8 * n);
    if (o < half) {
        return CQuality::Minimum;
    }
    // The tolerated number of foreign objects grows with the entries: 16 entries give a range from
    // 2 to 4. The division rounds down, so 7 entries give 0 to 1.
    o = CQuality::Product(o, CQuality::DecreasingInRange(foreignObjects.Size(), CQualityRange<int>(n / 8, n / 4)));
    if (o < half) {
        return CQuality::Minimum;
    }
    // Entries follow each other with few free lines between them.
    int cursor = 0;
    // For each pair of neighbours the cursor first skips the free lines that end above the
    // previous entry's bottom, then counts those that begin above the current entry's top. The
    // count does not move the cursor, so the next pair resumes from the same place.
    for (int i = 1; i < n; i++) {
        const int previousBottom = EntryBottom(entries[i - 1]);
        const int currentTop = EntryTop(entries[i]);
        while (cursor < freeLines.Size() && freeLines[cursor]->LowerBound() < previousBottom) {
            cursor++;
        }
        int between = 0;
        while (cursor + between < freeLines.Size() && freeLines[cursor + between]->UpperBound() < currentTop) {
            between++;
        }
        o = CQuality::Product(o, FallingFactor(between, freeLinesBetweenEntries, maxFreeLinesBetweenEntries));
    }
    if (o < half) {
        return CQuality::Minimum;
    }
    // The columns of titles and numbers.
    const int low = entriesRect.left;
    const int high = entriesRect.right;
    if (entriesRect.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 176);
    }
    OxObj::CArray<CSpan> wholes;
    OxObj::CArray<CSpan> titleSpans;
    OxObj::CArray<CSpan> numberSpans;
    OxObj::CArray<CLineDocumentModelObject*> titles;
    OxObj::CArray<CLineDocumentModelObject*> numbers;
    for (const CTableOfContentsEntry& entry : entries) {
        // Reaches from the title's left to the number's right, so the gap that a leader would fill
        // counts as covered.
        wholes.Add({entry.Title->left, entry.Number->right});
        titleSpans.Add({entry.Title->left, entry.Title->right});
        numberSpans.Add({entry.Number->left, entry.Number->right});
        titles.Add(entry.Title);
        numbers.Add(entry.Number);
    }
    const CSpan span = ProfileRange(wholes, low, high);
    // The profile finds where the bulk of the titles lies, and the union then restores the full
    // extent of the titles that reach into it. Titles wholly outside the bulk do not widen the
    // column.
    const CSpan titleColumn = UnionOverlapping(titles, ProfileRange(titleSpans, low, high));
    const CSpan numberColumn = UnionOverlapping(numbers, ProfileRange(numberSpans, low, high));
    const int w = span.Width();
    // Free lines may overhang the span by a quarter of its width on either side at no cost. With a
    // span 400 wide the rating falls between overhangs of 100 and 1600; a line that stays inside
    // gives a negative value. A line that misses the span altogether pays a fixed factor on top.
    for (const CLineDocumentModelObject* line : freeLines) {
        o = CQuality::Product(o, FallingFactor(span.left - line->left, w / 4, 4 * w));
        o = CQuality::Product(o, FallingFactor(line->right - span.right, w / 4, 4 * w));
        if (!(line->left < span.right && span.left < line->right)) {
            o = CQuality::Product(o, CQuality::Level(outsideSpanLevel));
        }
    }
    // Expects one column to be clearly wider than the other, whichever it is: equal widths rate
    // lowest, and twice the width or more rates highest. The width tests also keep zero out of the
    // denominator.
    if (!skipWidthRatio && titleColumn.Width() > 0 && numberColumn.Width() > 0) {
        const int larger = std::max(titleColumn.Width(), numberColumn.Width());
        const int smaller = std::min(titleColumn.Width(), numberColumn.Width());
        o = CQuality::Product(o, CQualityRange<OxObj::rational>(OxObj::rational(1), OxObj::rational(2))
                                         .RisingQuality(OxObj::rational(larger, smaller)));
    }
    return o;
}

CQuality CTableOfContentsDocumentModelObject::CalculateEntriesQuality() const {
    OxObj::CArray<CWeightedQuality> pairs;
    int withLeader = 0;
    const CQualityRange<OxObj::rational> shapeRange(OxObj::rational(2), OxObj::rational(8));
    for (const CTableOfContentsEntry& entry : entries) {
        const CLineDocumentModelObject& title = *entry.Title;
        const CLineDocumentModelObject& number = *entry.Number;
        // Weighted by width, so a long title counts for more than a short number.
        const CQuality lines = CQuality::Combine(title.Quality(), title.Width(), number.Quality(), number.Width());
        const OxObj::rational titleShape(title.Width(), std::max(title.Height(), 1));
        const OxObj::rational numberShape(number.Width(), std::max(number.Height(), 1));
        // Takes the less elongated of the two lines, so an entry loses only when both are long. A
        // number 40 wide and 20 high has shape 2 and costs nothing, however long its title is.
        CQuality o = CQuality::Product(lines, shapeRange.FallingQuality(std::min(titleShape, numberShape)));
        if (entry.Leader != nullptr) {
            o = CQuality::CombineIndependent(o, CQuality::Level(leaderLevel));
            withLeader++;
        }
        CRectangularArea entryRect = CRectangularArea::UnionOf(title, number);
        if (entry.Leader != nullptr) {
            entryRect.Union(entryRect, *entry.Leader);
        }
        // Entries and free lines weigh by height, so each counts by the vertical space it takes.
        AddWeightedQuality(pairs, o, entryRect.Height());
    }
    for (const CLineDocumentModelObject* line : freeLines) {
        AddWeightedQuality(pairs, line->Quality(), line->Height());
    }
    // Softens the mean by mixing it with the highest quality at 1 part to 5, so weak lines lower
    // the result only mildly.
    const CQuality mean = CQuality::CombineGeometric(CQuality::Maximum, 5, CQuality::WeightedMean(pairs), 1);
    // The range starts below zero, so contents without leaders still stand five ninths of the way
    // up it. Leaders on four ninths of the entries, such as 4 of 9, reach the top.
    const CQuality leaders = CQualityRange<OxObj::rational>(OxObj::rational(-5, 9), OxObj::rational(4, 9))
                                     .RisingQuality(OxObj::rational(withLeader, entries.Size()));
    return CQuality::Product(leaders, mean);
}

CQuality CTableOfContentsDocumentModelObject::CalculateAlignmentQuality() const {
    const CModelObjectRatings& ratings = CModelObjectRatings::Get();
    OxObj::CArray<CWeightedQuality> pairs;
    // One entry alone has nothing to align with, so entries, like free lines, count from two on.
    if (entries.Size() > 1) {
        OxObj::CArray<CLineDocumentModelObject*> titles;
        OxObj::CArray<CLineDocumentModelObject*> numbers;
        for (const CTableOfContentsEntry& entry : entries) {
            titles.Add(entry.Title);
            numbers.Add(entry.Number);
        }
        AddWeightedQuality(pairs, ratings.RateAlignment(titles, 1), entries.Size());
        AddWeightedQuality(pairs, ratings.RateAlignment(numbers, 2), entries.Size());
    }
    if (freeLines.Size() > 1) {
        // The three alignment codes are combined as alternatives, so free lines that fit one of
        // them well are enough.
        CQuality free = ratings.RateAlignment(freeLines, 4);
        free = CQuality::CombineIndependent(free, ratings.RateAlignment(freeLines, 1));
        free = CQuality::CombineIndependent(free, ratings.RateAlignment(freeLines, 2));
        AddWeightedQuality(pairs, free, freeLines.Size());
    }
    // With nothing to compare the result is the minimum, which CalculateQuality then ignores
    // because it does not exceed the rating so far.
    return pairs.IsEmpty() ? CQuality(CQuality::Minimum) : CQuality::WeightedMean(pairs);
}

void CTableOfContentsDocumentModelObject::CalculateTextHeightAndLineGap() {
    struct CBand {
        int top;
        int bottom;
    };
    OxObj::CArray<CBand> bands;
    for (const CTableOfContentsEntry& entry : entries) {
        bands.Add({EntryTop(entry), EntryBottom(entry)});
        if (bands.Last().bottom - bands.Last().top <= 0) {
            OX_INTERNAL_ERROR_AT(sourceName, 634);
        }
    }
    for (const CLineDocumentModelObject* line : freeLines) {
        bands.Add({line->UpperBound(), line->LowerBound()});
        if (bands.Last().bottom - bands.Last().top <= 0) {
            OX_INTERNAL_ERROR_AT(sourceName, 645);
        }
    }
    // Entries and free lines are merged into one sequence from top to bottom, so that gaps are
    // measured between true neighbours.
    OxObj::QuickSort(bands.Ptr(), bands.Size(), [](const CBand& a, const CBand& b) {
        return a.bottom < b.bottom || (a.bottom == b.bottom && a.top < b.top);
    });
    OxObj::CArray<int> heights;
    OxObj::CArray<int> gaps;
    for (int i = 0; i < bands.Size(); i++) {
        heights.Add(bands[i].bottom - bands[i].top);
        // Overlapping bands give no gap, while touching bands give a gap of 0.
        if (i > 0 && bands[i].top - bands[i - 1].bottom >= 0) {
            gaps.Add(bands[i].top - bands[i - 1].bottom);
        }
    }
    OxObj::QuickSort(heights.Ptr(), heights.Size());
    OxObj::QuickSort(gaps.Ptr(), gaps.Size());
    // The middle value, so one tall line does not distort the measure. An even count takes the
    // upper of the two middle values: 10, 12, 14 and 30 give 14.
    textHeight = heights.IsEmpty() ? -1 : heights[heights.Size() / 2];
    lineGap = gaps.IsEmpty() ? -1 : gaps[gaps.Size() / 2];
}

void CTableOfContentsDocumentModelObject::CalculateRegion(const Rgn::CRegion& area) {
    OxObj::CArray<const CLineDocumentModelObject*> lines;
    for (const CLineDocumentModelObject* line : freeLines) {
        lines.Add(line);
    }
    for (const CTableOfContentsEntry& entry : entries) {
        lines.Add(entry.Title);
        lines.Add(entry.Number);
    }
    OxObj::QuickSort(
            lines.Ptr(), lines.Size(),
            [](const CLineDocumentModelObject* a, const CLineDocumentModelObject* b) { return a->top < b->top; });
    OxObj::CArray<OxObj::CRect> rects;
    for (const CLineDocumentModelObject* line : lines) {
        if (!rects.IsEmpty()) {
            const CRectangularArea last(rects.Last().left, rects.Last().top, rects.Last().right, rects.Last().bottom);
            const CRectangularArea joined = CRectangularArea::UnionOf(last, *line);
            // Grows the last rectangle as long as the join stays inside the area, which keeps the
            // region to few rectangles.
            if (area.ContainsRect(joined.ToRect())) {
                rects.Last() = joined.ToRect();
                continue;
            }
            // When the join would leave the area, a strip as wide as both rectangles bridges the
            // rows between them and the line starts a new rectangle. Lines that share rows or
            // touch leave an empty strip, which is not added.
            const OxObj::CRect gap(std::min<int>(last.left, line->left), last.bottom,
                                   std::max<int>(last.right, line->right), line->top);
            if (!gap.IsEmpty()) {
                rects.Add(gap);
            }
        }
        rects.Add(line->ToRect());
    }
    region = Rgn::CRegion(rects);
}
