#include "Core/Regions/RegionN.h"

#include <algorithm>
#include <tuple>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Core/Regions/RegionBuilder.h"

namespace Rgn {

namespace {

// Total length of the runs of a band clipped to [left, right).
std::int64_t ClippedLength(const CRun* list, int left, int right) {
    std::int64_t length = 0;
    for (; !list->IsTerminator(); list++) {
        const int start = std::max(list->x0, left);
        const int end = std::min(list->x1, right);
        if (start < end) {
            length += static_cast<std::int64_t>(end) - start;
        }
    }
    return length;
}

// Total length of the pixels that two run lists share.
std::int64_t SharedLength(const CRun* a, const CRun* b) {
    std::int64_t length = 0;
    while (!a->IsTerminator() && !b->IsTerminator()) {
        const int start = std::max(a->x0, b->x0);
        const int end = std::min(a->x1, b->x1);
        if (start < end) {
            length += static_cast<std::int64_t>(end) - start;
        }
        if (a->x1 < b->x1) {
            a++;
        } else {
            b++;
        }
    }
    return length;
}

// A rectangle's opening (top) or closing (bottom) edge in the sweep of SetRects.
struct CEdgeEvent {
    std::uint8_t opens;
    int left;
    int top;
    int right;
    int bottom;

    int Y() const { return opens ? top : bottom; }
};

// The order of the active rectangles, and of edge events at the same y: left,
// right, top, bottom.
template <class T>
bool IsBeforeByEdges(const T& a, const T& b) {
    return std::tie(a.left, a.right, a.top, a.bottom) < std::tie(b.left, b.right, b.top, b.bottom);
}

// The sweep order: event y, then left, right, top and bottom (the kind is no key).
bool IsEventBefore(const CEdgeEvent& a, const CEdgeEvent& b) {
    if (a.Y() != b.Y()) {
        return a.Y() < b.Y();
    }
    return IsBeforeByEdges(a, b);
}

// The sweep's working arrays of rectangles: the rectangles of most regions
// fit in their own room, so that a sweep allocates nothing of its own.
using TSweepRects = OxObj::CInlineBufferArray<OxObj::CRect, 32>;

// Merges the ordered array opened into the ordered array active and empties it:
// the merge is written into spare, which then becomes the active array.
void MergeOpened(TSweepRects*& active, TSweepRects& opened, TSweepRects*& spare) {
    if (opened.IsEmpty()) {
        return;
    }
    spare->Empty();
    int i = 0;
    int j = 0;
    while (i < active->Size() || j < opened.Size()) {
        if (j >= opened.Size() || (i < active->Size() && !IsBeforeByEdges(opened[j], (*active)[i]))) {
            spare->Add((*active)[i++]);
        } else {
            spare->Add(opened[j++]);
        }
    }
    std::swap(active, spare);
    opened.Empty();
}

// Removes every rectangle of the ordered array closed from the ordered array active
// and empties it.
void RemoveClosed(TSweepRects& active, TSweepRects& closed) {
    if (closed.IsEmpty()) {
        return;
    }
    int kept = 0;
    int j = 0;
    for (int i = 0; i < active.Size(); i++) {
        if (j < closed.Size() && active[i] == closed[j]) {
            j++;
            continue;
        }
        active[kept++] = active[i];
    }
    if (j != closed.Size()) {
        // A closing edge whose rectangle is not active: the events are inconsistent.
        OX_INTERNAL_ERROR();
    }
    active.SetSize(kept);
    closed.Empty();
}

// Writes the runs covered by the ordered active rectangles; returns the number
// written, terminator included.
int WriteActiveRuns(const TSweepRects& active, CRun* out) {
    int written = 0;
    for (int i = 0; i < active.Size(); i++) {
        const OxObj::CRect& rect = active[i];
        if (written > 0 && rect.left <= out[written - 1].x1) {
            out[written - 1].x1 = std::max(out[written - 1].x1, rect.right);
        } else {
            out[written++] = CRun{rect.left, rect.right};
        }
    }
    out[written++] = RunTerminator;
    return written;
}

} // namespace

// ---------------------------------------------------------------------------
// Run mergers

int IntersectRuns(const CRun* a, const CRun* b, CRun* out) {
    CRun* position = out;
    while (!a->IsTerminator() && !b->IsTerminator()) {
        const bool aFirst = a->x0 <= b->x0;
        const CRun* first = aFirst ? a : b;
        const CRun* other = aFirst ? b : a;
        if (other->x0 < first->x1) {
            *position++ = CRun{other->x0, std::min(first->x1, other->x1)};
            if (a->x1 < b->x1) {
                a++;
            } else {
                b++;
            }
        } else if (aFirst) {
            a++;
        } else {
            b++;
        }
    }
    *position++ = RunTerminator;
    return static_cast<int>(position - out);
}

int UniteRuns(const CRun* a, const CRun* b, CRun* out) {
    CRun* position = out;
    while (!a->IsTerminator() || !b->IsTerminator()) {
        // The terminator starts at INT_MAX, after every real run.
        const bool aFirst = !a->IsTerminator() && (b->IsTerminator() || a->x0 <= b->x0);
        CRun run = aFirst ? *a++ : *b++;
        for (;;) {
            if (!a->IsTerminator() && a->x0 <= run.x1) {
                run.x1 = std::max(run.x1, a->x1);
                a++;
            } else if (!b->IsTerminator() && b->x0 <= run.x1) {
                run.x1 = std::max(run.x1, b->x1);
                b++;
            } else {
                break;
            }
        }
        *position++ = run;
    }
    *position++ = RunTerminator;
    return static_cast<int>(position - out);
}

int SubtractRuns(const CRun* a, const CRun* b, CRun* out) {
    // The complement of b, then its intersection with a.
    OxObj::CInlineBufferArray<CRun, 8> complement;
    if (b->IsTerminator()) {
        complement.Add(CRun{INT_MIN, INT_MAX});
    } else {
        if (b->x0 != INT_MIN) {
            complement.Add(CRun{INT_MIN, b->x0});
        }
        for (; !b->IsTerminator(); b++) {
            const int gapEnd = b[1].IsTerminator() ? INT_MAX : b[1].x0;
            if (b->x1 < gapEnd) {
                complement.Add(CRun{b->x1, gapEnd});
            }
        }
    }
    complement.Add(RunTerminator);
    return IntersectRuns(a, complement.Ptr(), out);
}

// ---------------------------------------------------------------------------
// Construction

CRegion::CRegion() { MakeEmpty(); }

CRegion::CRegion(const OxObj::CRect& rect) { AppendRect(rect, INT_MIN); }

CRegion::CRegion(const OxObj::CArray<OxObj::CRect>& rects) { SetRects(rects); }

CRegion::CRegion(const CRegion& other) : rows(other.rows), runs(other.runs), currentBand(other.currentBand) {}

CRegion::CRegion(CRegion&& other) noexcept
    : rows(std::move(other.rows)), runs(std::move(other.runs)), currentBand(other.currentBand),
      rowCache(std::move(other.rowCache)) {
    other.MakeEmpty();
}

CRegion& CRegion::operator=(const CRegion& other) {
    if (this != &other) {
        runs = other.runs;
        rows = other.rows;
        currentBand = other.currentBand;
        rowCache = other.rowCache;
    }
    return *this;
}

CRegion& CRegion::operator=(CRegion&& other) noexcept {
    if (this != &other) {
        rows = std::move(other.rows);
        runs = std::move(other.runs);
        currentBand = other.currentBand;
        rowCache = std::move(other.rowCache);
        other.MakeEmpty();
    }
    return *this;
}

void CRegion::MakeEmpty() {
    rows.Empty();
    runs.Empty();
    rows.Add(CRowEntry{INT_MIN, 0});
    runs.Add(RunTerminator);
    rows.Add(CRowEntry{INT_MAX, 1});
    currentBand = 0;
    rowCache.Empty();
}

namespace {

// The array has room for count elements and not much more (a region that
// shrinks gives back its room).
template <class TArray>
bool HasFittingRoom(const TArray& array, int count) {
    return array.Capacity() >= count && array.Capacity() <= 2 * count + 16;
}

// Replaces the array's elements by the count items: in its own room when that
// fits, else in fresh, whose room of exactly count elements the caller has made.
template <class TArray, class T>
void CopyItems(TArray& array, TArray& fresh, const T* items, int count) {
    TArray& target = HasFittingRoom(array, count) ? array : fresh;
    target.SetSize(count);
    std::copy(items, items + count, target.Ptr());
    if (&target == &fresh) {
        array = std::move(fresh);
    }
}

} // namespace

void CRegion::CopyArrays(const CRowEntry* newRows, int rowCount, const CRun* newRuns, int runCount) {
    // All new room is made first: a memory exception leaves the region as it was.
    TRowIndex freshRows;
    TRunArray freshRuns;
    if (!HasFittingRoom(rows, rowCount)) {
        freshRows.SetBufferSize(rowCount);
    }
    if (!HasFittingRoom(runs, runCount)) {
        freshRuns.SetBufferSize(runCount);
    }
    CopyItems(rows, freshRows, newRows, rowCount);
    CopyItems(runs, freshRuns, newRuns, runCount);
    currentBand = 0;
    rowCache.Empty();
}

void CRegion::AppendRect(const OxObj::CRect& rect, int lastBandStart) {
    const bool isEmpty = rect.IsEmpty();
    if (isEmpty || rect.top > lastBandStart) {
        rows.Add(CRowEntry{lastBandStart, runs.Size()});
        runs.Add(RunTerminator);
    }
    if (!isEmpty) {
        const int firstRun = runs.Size();
        rows.Add(CRowEntry{rect.top, firstRun});
        runs.Add(CRun{rect.left, rect.right});
        runs.Add(RunTerminator);
        // A band equal to the one above extends it downwards.
        const int entries = rows.Size();
        if (entries >= 2) {
            const int previousFirst = rows[entries - 2].firstRun;
            if (firstRun - previousFirst == 2 && AreRunsEqual(runs.Ptr() + previousFirst, runs.Ptr() + firstRun)) {
                rows.SetSize(entries - 1);
                runs.SetSize(firstRun);
            }
        }
        if (rect.bottom < INT_MAX) {
            rows.Add(CRowEntry{rect.bottom, runs.Size()});
            runs.Add(RunTerminator);
        }
    }
    rows.Add(CRowEntry{INT_MAX, runs.Size()});
    rowCache.Empty();
}

void CRegion::AddRect(const OxObj::CRect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    const int lastBand = BandCount() - 1;
    const int lastBandStart = BandStart(lastBand);
    if (rect.top >= lastBandStart && IsBandEmpty(lastBand)) {
        // Appending below (or level with) the last band.
        runs.SetSize(rows[lastBand].firstRun);
        rows.SetSize(lastBand);
        AppendRect(rect, lastBandStart);
        return;
    }
    Combine(CRegion(rect), UniteRuns);
}

void CRegion::SetRects(const OxObj::CArray<OxObj::CRect>& rects) { SetRectList(rects.Ptr(), rects.Size()); }

void CRegion::SetRectList(const OxObj::CRect* rects, int count) {
    // Most regions are made of a few dozen rectangles at most: their edges fit
    // in the array's own room.
    OxObj::CInlineBufferArray<CEdgeEvent, 64> events;
    events.Grow(count * 2);
    bool isSorted = true;
    auto addEvent = [&events, &isSorted](const CEdgeEvent& event) {
        if (!events.IsEmpty() && !IsEventBefore(events.Last(), event)) {
            isSorted = false;
        }
        events.Add(event);
    };
    for (int i = 0; i < count; i++) {
        const OxObj::CRect& rect = rects[i];
        // Empty rectangles add nothing to the union.
        if (!rect.IsEmpty()) {
            addEvent(CEdgeEvent{1, rect.left, rect.top, rect.right, rect.bottom});
            addEvent(CEdgeEvent{0, rect.left, rect.top, rect.right, rect.bottom});
        }
    }
    if (!isSorted) {
        OxObj::QuickSort(events.Ptr(), events.Size(), IsEventBefore);
    }

    CRegionBuilder builder;
    // A band starts at each edge at most, after the empty band above them
    // all; the runs are a guess: a terminator a band and a run a rectangle
    // (exact for rectangles one below the other).
    builder.Reserve(events.Size() + 1, events.Size() + 1 + events.Size() / 2);
    if (events.IsEmpty() || events[0].Y() != INT_MIN) {
        builder.AddEmptyBand(INT_MIN);
    }
    TSweepRects activeRects;
    TSweepRects spareRects;
    TSweepRects* active = &activeRects;
    TSweepRects* spare = &spareRects;
    TSweepRects opened;
    TSweepRects closed;
    for (int i = 0; i + 1 < events.Size(); i++) {
        const CEdgeEvent& event = events[i];
        const OxObj::CRect rect(event.left, event.top, event.right, event.bottom);
        (event.opens ? opened : closed).Add(rect);
        if (events[i + 1].Y() > event.Y()) {
            MergeOpened(active, opened, spare);
            RemoveClosed(*active, closed);
            CRun* room = builder.BeginBand(event.Y(), active->Size() + 1);
            builder.EndBand(WriteActiveRuns(*active, room));
        }
    }
    if (!events.IsEmpty() && events.Last().Y() != INT_MAX) {
        builder.AddEmptyBand(events.Last().Y());
    }
    builder.Finish(*this);
}

void CRegion::SelectRow(int y) {
    currentBand = FindBand(y);
    rowCache.Empty();
    for (const CRun* run = BandRuns(currentBand); !run->IsTerminator(); run++) {
        rowCache.Add(RLELine::CRun{static_cast<std::int16_t>(run->x0), static_cast<std::int16_t>(run->x1)});
    }
    rowCache.Add(RLELine::Terminator);
}

bool CRegion::IsEmpty() const { return rows.Size() == 2 && IsBandEmpty(0); }

bool CRegion::IsEqual(const CRegion& other) const {
    if (rows.Size() != other.rows.Size() || runs.Size() != other.runs.Size()) {
        return false;
    }
    for (int i = 0; i < rows.Size(); i++) {
        if (rows[i].y != other.rows[i].y || rows[i].firstRun != other.rows[i].firstRun) {
            return false;
        }
    }
    for (int i = 0; i < runs.Size(); i++) {
        if (!(runs[i] == other.runs[i])) {
            return false;
        }
    }
    return true;
}

int CRegion::FindBand(int y) const {
    // The first entry whose y is greater than y, minus one.
    int low = 0;
    int high = rows.Size();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (rows[middle].y > y) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    const int band = low - 1;
    return std::clamp(band, 0, BandCount() - 1);
}

// ---------------------------------------------------------------------------
// Set operations

namespace {

// Calls visit(band of a, band of b) for every pair of bands of two regions that
// overlap in y, from the top; stops when visit returns false. Returns whether the
// sweep ran to the end.
template <class TVisit>
bool SweepBands(const CRegion& a, const CRegion& b, TVisit visit) {
    const CRowEntry* rowsA = a.RowIndex();
    const CRowEntry* rowsB = b.RowIndex();
    const int lastA = a.RowIndexSize() - 1;
    const int lastB = b.RowIndexSize() - 1;
    int j = 0;
    int i = 0;
    while (j < lastA && i < lastB) {
        if (!visit(j, i)) {
            return false;
        }
        const int endA = rowsA[j + 1].y;
        const int endB = rowsB[i + 1].y;
        if (endA >= endB) {
            i++;
        }
        if (endB >= endA) {
            j++;
        }
    }
    return true;
}

} // namespace

void CRegion::Combine(const CRegion& other, TRunMerger merger) { CombineInto(*this, *this, other, merger); }

CRegion& CombineInto(CRegion& result, const CRegion& a, const CRegion& b, TRunMerger merger) {
    const CRowEntry* rowsA = a.RowIndex();
    const CRowEntry* rowsB = b.RowIndex();
    CRegionBuilder builder;
    // The sweep visits at most a band of each band of a and of b (their row
    // indexes hold a sentinel each), and a union, the most frequent merger,
    // holds about the runs of both.
    builder.Reserve(a.RowIndexSize() + b.RowIndexSize() - 2, a.RunsSize() + b.RunsSize());
    SweepBands(a, b, [&](int j, int i) {
        const int runsA = rowsA[j + 1].firstRun - rowsA[j].firstRun;
        const int runsB = rowsB[i + 1].firstRun - rowsB[i].firstRun;
        CRun* room = builder.BeginBand(std::max(rowsA[j].y, rowsB[i].y), runsA + runsB + 1);
        builder.EndBand(merger(a.Runs() + rowsA[j].firstRun, b.Runs() + rowsB[i].firstRun, room));
        return true;
    });
    builder.Finish(result);
    return result;
}

CRegion& Unite(CRegion& result, const CRegion& a, const CRegion& b) { return CombineInto(result, a, b, UniteRuns); }

CRegion& Intersect(CRegion& result, const CRegion& a, const CRegion& b) {
    return CombineInto(result, a, b, IntersectRuns);
}

CRegion& Subtract(CRegion& result, const CRegion& a, const CRegion& b) {
    return CombineInto(result, a, b, SubtractRuns);
}

// ---------------------------------------------------------------------------
// Queries

int CRegion::Area() const {
    std::int64_t area = 0;
    for (int band = 0; band < BandCount(); band++) {
        const std::int64_t length = ClippedLength(BandRuns(band), INT_MIN, INT_MAX);
        if (length == 0) {
            continue;
        }
        if (BandStart(band) == INT_MIN || BandEnd(band) == INT_MAX) {
            // Pixels in an unbounded band have no finite area.
            OX_INTERNAL_ERROR();
            return 0;
        }
        area += length * (static_cast<std::int64_t>(BandEnd(band)) - BandStart(band));
    }
    OX_ASSERT(area <= INT_MAX);
    return static_cast<int>(area);
}

int CRegion::GetTop() const {
    if (BandCount() >= 2 && IsBandEmpty(0)) {
        return BandStart(1);
    }
    return INT_MIN;
}

int CRegion::GetBottom() const {
    const int lastBand = BandCount() - 1;
    if (lastBand >= 1 && IsBandEmpty(lastBand)) {
        return BandStart(lastBand);
    }
    return INT_MAX;
}

OxObj::CRect CRegion::GetBoundingRect() const {
    if (IsEmpty()) {
        return OxObj::CRect();
    }
    int left = INT_MAX;
    int right = INT_MIN;
    for (const CRun& run : runs) {
        if (!run.IsTerminator()) {
            left = std::min(left, run.x0);
            right = std::max(right, run.x1);
        }
    }
    return OxObj::CRect(left, GetTop(), right, GetBottom());
}

bool CRegion::IsRectangle() const {
    const int entries = rows.Size();
    const int runCount = runs.Size();
    if (entries < 2) {
        OX_INTERNAL_ERROR();
        return false;
    }
    if (runCount > 4 || entries > 4) {
        return false;
    }
    switch (entries) {
    case 2:
        return runCount == 1 || runCount == 2;
    case 3:
        return runCount == 3 && (IsBandEmpty(0) || IsBandEmpty(1));
    case 4:
        return runCount == 4 && IsBandEmpty(0) && IsBandEmpty(2);
    default:
        return false;
    }
}

bool CRegion::Intersects(const CRegion& other) const {
    return !SweepBands(*this, other,
                       [this, &other](int j, int i) { return SharedLength(BandRuns(j), other.BandRuns(i)) == 0; });
}

bool CRegion::Contains(const CRegion& other) const {
    return SweepBands(*this, other, [this, &other](int j, int i) {
        const CRun* mine = BandRuns(j);
        for (const CRun* run = other.BandRuns(i); !run->IsTerminator(); run++) {
            while (!mine->IsTerminator() && mine->x1 < run->x1) {
                mine++;
            }
            if (mine->IsTerminator() || mine->x0 > run->x0) {
                return false;
            }
        }
        return true;
    });
}

int CRegion::IntersectionArea(const CRegion& other) const {
    std::int64_t area = 0;
    SweepBands(*this, other, [this, &other, &area](int j, int i) {
        const std::int64_t length = SharedLength(BandRuns(j), other.BandRuns(i));
        if (length != 0) {
            const std::int64_t top = std::max(BandStart(j), other.BandStart(i));
            const std::int64_t bottom = std::min(BandEnd(j), other.BandEnd(i));
            area += length * (bottom - top);
        }
        return true;
    });
    return static_cast<int>(area);
}

bool CRegion::IntersectsRect(const OxObj::CRect& rect) const {
    if (rect.IsEmpty()) {
        return false;
    }
    for (int band = FindBand(rect.top); band < BandCount() && BandStart(band) < rect.bottom; band++) {
        for (const CRun* run = BandRuns(band); !run->IsTerminator(); run++) {
            if (run->x0 < rect.right && run->x1 > rect.left) {
                return true;
            }
        }
    }
    return false;
}

bool CRegion::ContainsRect(const OxObj::CRect& rect) const {
    if (rect.top == INT_MAX) {
        return false;
    }
    for (int band = FindBand(rect.top); band < BandCount() && BandStart(band) < rect.bottom; band++) {
        const CRun* run = BandRuns(band);
        while (!run->IsTerminator() && run->x1 <= rect.left) {
            run++;
        }
        if (run->IsTerminator() || run->x0 >= rect.right || run->x0 > rect.left || run->x1 < rect.right) {
            return false;
        }
        if (BandEnd(band) >= rect.bottom) {
            return true;
        }
    }
    return false;
}

int CRegion::IntersectionAreaWithRect(const OxObj::CRect& rect) const {
    if (rect.IsEmpty()) {
        return 0;
    }
    std::int64_t area = 0;
    for (int band = FindBand(rect.top); band < BandCount() && BandStart(band) < rect.bottom; band++) {
        const std::int64_t height =
                static_cast<std::int64_t>(std::min(rect.bottom, BandEnd(band))) - std::max(rect.top, BandStart(band));
        area += height * ClippedLength(BandRuns(band), rect.left, rect.right);
    }
    return static_cast<int>(area);
}

bool CRegion::ContainsPoint(int x, int y) const {
    for (const CRun* run = BandRuns(FindBand(y)); !run->IsTerminator(); run++) {
        if (run->x1 > x) {
            return x >= run->x0;
        }
    }
    return false;
}

void CRegion::GetRects(OxObj::CArray<OxObj::CRect>& rects) const {
    rects.Empty();
    for (int band = 0; band < BandCount(); band++) {
        for (const CRun* run = BandRuns(band); !run->IsTerminator(); run++) {
            rects.Add(OxObj::CRect(run->x0, BandStart(band), run->x1, BandEnd(band)));
        }
    }
}

void CRegion::GetBandSpans(OxObj::CArray<OxObj::CRect>& rects) const {
    rects.Empty();
    for (int band = 0; band < BandCount(); band++) {
        const CRun* first = BandRuns(band);
        if (first->IsTerminator()) {
            continue;
        }
        const CRun* last = first + CountRuns(first) - 2;
        rects.Add(OxObj::CRect(first->x0, BandStart(band), last->x1, BandEnd(band)));
    }
}

void CRegion::GetConnectedBandHull(OxObj::CArray<OxObj::CRect>& rects) const {
    GetBandSpans(rects);
    // Bridge the vertical gaps between consecutive spans, from the last pair to the first.
    for (int n = rects.Size() - 1; n >= 1; n--) {
        const OxObj::CRect upper = rects[n - 1];
        const OxObj::CRect lower = rects[n];
        if (lower.top <= upper.bottom) {
            continue;
        }
        const int largerLeft = std::max(upper.left, lower.left);
        const int smallerRight = std::min(upper.right, lower.right);
        OxObj::CRect bridge(largerLeft, upper.bottom, smallerRight, lower.top);
        if (largerLeft > smallerRight) {
            bridge.left = smallerRight;
            bridge.right = largerLeft;
        } else if (largerLeft == smallerRight) {
            bridge.left = largerLeft - 1;
            bridge.right = largerLeft;
        }
        rects.InsertAt(n, bridge);
    }
    // Join side-by-side neighbours through a one-row rectangle on the upper one's last row.
    for (int n = 0; n + 1 < rects.Size(); n++) {
        OxObj::CRect& current = rects[n];
        const OxObj::CRect next = rects[n + 1];
        if (current.bottom != next.top) {
            OX_INTERNAL_ERROR();
            return;
        }
        const bool nextIsRight = current.right <= next.left;
        const bool nextIsLeft = current.left >= next.right;
        if (!nextIsRight && !nextIsLeft) {
            continue;
        }
        const int joinLeft = nextIsRight ? current.left : next.left;
        const int joinRight = nextIsRight ? next.right : current.right;
        if (current.Height() == 1) {
            current.left = joinLeft;
            current.right = joinRight;
            continue;
        }
        current.bottom--;
        rects.InsertAt(n + 1, OxObj::CRect(joinLeft, current.bottom, joinRight, current.bottom + 1));
        n++;
    }
}

} // namespace Rgn

bool IsStackedChain(const OxObj::CArray<OxObj::CRect>& rects) {
    for (int i = 0; i + 1 < rects.Size(); i++) {
        if (rects[i].bottom != rects[i + 1].top || rects[i].left >= rects[i + 1].right) {
            return false;
        }
    }
    return true;
}
