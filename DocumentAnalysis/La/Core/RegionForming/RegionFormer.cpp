/*
 * Cuts a base region down to four staircase borders and then corrects it with the exact shapes.
 * FillBorders gives each side a minimal border around the include objects and a maximal one from
 * the base region and the exclude objects, ChooseStaircase picks a border from the two, and
 * FormRegion removes the strips outside the four results. A minimal border must not cross its
 * maximal one, since ChooseStaircase stops with an internal error on crossed limits.
 */
#include "Core/RegionForming/RegionFormer.h"

#include <algorithm>
#include <climits>

#include "OxObj/Exception.h"
#include "Export/RoundingDivisions.h"

namespace {

// The widest gap between include objects that the minimal borders bridge, in points,
// and the least depth of a notch, in points; both also bounded by the letter height.
const int bridgedGapPoints = 24;
const int bridgedGapLetterHeights = 3;
const int notchDepthPoints = 8;
// The allowed values of one border at one position.
const int maximumSliceEntries = 5;

// A range [low, high) of border values with the same cost. A value just reached by a step has
// stepped unset; at the next position it survives, level rises by one and stepped is set. A lowest
// level of 1 means no step so far, 3 means one step.
struct CBorderSliceEntry {
    int low;
    int high;
    int level;
    bool stepped;
};

struct CBorderSlice {
    CBorderSliceEntry entries[maximumSliceEntries];
    int count = 0;

    void Add(const CBorderSliceEntry& entry) {
        if (count >= maximumSliceEntries) {
            OX_INTERNAL_ERROR();
        }
        entries[count++] = entry;
    }
    void InsertFirst(const CBorderSliceEntry& entry) {
        Add(entry);
        std::rotate(entries, entries + count - 1, entries + count);
    }
    int Low() const { return entries[0].low; }
    int High() const { return entries[count - 1].high; }
    bool Spans(int x) const { return count > 0 && Low() <= x && x < High(); }
    const CBorderSliceEntry* EntryContaining(int x) const {
        for (int i = 0; i < count; i++) {
            if (entries[i].low <= x && x < entries[i].high) {
                return &entries[i];
            }
        }
        return nullptr;
    }
};

// The next slice's entries from the previous slice and the next interval [lo, hi).
void ComputeLevels(const CBorderSlice& previous, CBorderSlice& slice, int lo, int hi) {
    slice.count = 0;
    for (int i = 0; i < previous.count; i++) {
        CBorderSliceEntry entry = previous.entries[i];
        if (entry.low < hi && lo < entry.high) {
            if (!entry.stepped) {
                entry.level++;
                entry.stepped = true;
            }
            slice.Add(entry);
        }
    }
    // No entry is left when the two intervals share no value; ChooseStaircase rules this out by
    // widening such neighbours first.
    if (slice.count == 0) {
        OX_INTERNAL_ERROR();
    }
    int b = INT_MAX;
    for (int i = 0; i < slice.count; i++) {
        b = std::min(b, slice.entries[i].level);
    }
    // b is the cost of stepping here from the cheapest entry. A dearer entry is reached better by
    // such a step, so it falls back to b with stepped unset.
    b++;
    for (int i = 0; i < slice.count; i++) {
        if (slice.entries[i].level > b) {
            slice.entries[i].level = b;
            slice.entries[i].stepped = false;
        }
    }
    int kept = 0;
    for (int i = 0; i < slice.count; i++) {
        CBorderSliceEntry& entry = slice.entries[i];
        if (kept > 0 && slice.entries[kept - 1].level == entry.level &&
            slice.entries[kept - 1].stepped == entry.stepped) {
            slice.entries[kept - 1].high = entry.high;
        } else {
            slice.entries[kept++] = entry;
        }
    }
    slice.count = kept;
    // The slice has to cover all of [lo, hi). An end entry that reaches beyond is trimmed, a fresh
    // one of level b is stretched, and otherwise a new entry of level b fills the rest. For [3, 8)
    // and a surviving entry [0, 5) of level 1 the slice becomes [3, 5) at level 1 and [5, 8) at
    // level 2.
    CBorderSliceEntry& first = slice.entries[0];
    if (first.low <= lo || (first.level == b && !first.stepped)) {
        first.low = lo;
    } else {
        slice.InsertFirst(CBorderSliceEntry{lo, first.low, b, false});
    }
    CBorderSliceEntry& last = slice.entries[slice.count - 1];
    if (last.high >= hi || (last.level == b && !last.stepped)) {
        last.high = hi;
    } else {
        slice.Add(CBorderSliceEntry{last.high, hi, b, false});
    }
}

const CBorderSliceEntry& LowestLevelEntry(const CBorderSlice& slice) {
    int best = 0;
    for (int i = 1; i < slice.count; i++) {
        if (slice.entries[i].level < slice.entries[best].level) {
            best = i;
        }
    }
    return slice.entries[best];
}

// The inner limit pulled back towards the outer one where it juts out for less than
// the width: lower limits are lowered (smoothInner) or upper limits raised.
void SmoothLimits(CBorderProfile& a, CBorderProfile& b, int w, bool smoothInner) {
    // t is the moving limit shifted by w towards the fixed one, but not past it. A position then
    // takes the furthest shifted value from [j - w, j + w) that respects its own fixed limit, so a
    // <= b still holds afterwards. With smoothInner, w = 2, a = 0 throughout and b = {9, 3, 9}, t
    // is {7, 1, 7} and b becomes {1, 1, 1}.
    const int start = a.Start();
    const int end = a.End();
    CBorderProfile t(start, end, 0);
    for (int j = start; j < end; j++) {
        t[j] = smoothInner ? std::max(a[j], b[j] - w) : std::min(b[j], a[j] + w);
    }
    for (int j = start; j < end; j++) {
        const int from = std::max(start, j - w);
        const int to = std::min(end, j + w);
        int chosen = t[j];
        for (int k = from; k < to; k++) {
            if (smoothInner && t[k] >= a[j]) {
                chosen = std::min(chosen, t[k]);
            } else if (!smoothInner && t[k] <= b[j]) {
                chosen = std::max(chosen, t[k]);
            }
        }
        if (smoothInner) {
            b[j] = chosen;
        } else {
            a[j] = chosen;
        }
    }
}

// Sets every notch of a minimal border (a stretch that moves inwards by at least g
// and comes back within f positions) to the level before it. rising: the border
// moves inwards by growing (left and top borders).
void BridgeGaps(CBorderProfile& border, int f, int g, bool rising) {
    // With rising set, g = 8 and f = 3, {10, 30, 30, 12} becomes {10, 10, 10, 12}: 30 reaches 10 +
    // 8, 12 does not, and the notch is 2 long. A notch that lasts to the end of the range stays.
    // Positions without include objects hold the opposite edge of the rectangle, so they look like
    // a notch too.
    for (int i = border.Start() + 1; i < border.End(); i++) {
        const int e = border[i - 1];
        const bool opens = rising ? border[i] >= e + g : border[i] <= e - g;
        if (!opens) {
            continue;
        }
        int back = i + 1;
        while (back < border.End() && (rising ? border[back] >= e + g : border[back] <= e - g)) {
            back++;
        }
        if (back < border.End() && back - i <= f) {
            for (int k = i; k < back; k++) {
                border[k] = e;
            }
        }
    }
}

// Replaces the stretches of a maximal border beyond the threshold (above it when
// above is set) by the nearer of their neighbours' values.
void RepairMiddle(CBorderProfile& border, int threshold, bool above) {
    // The new value comes from a neighbour within the threshold, so the border moves outwards and
    // cannot cross its minimal border. With threshold 50 and above set, {0, 60, 60, 5} becomes {0,
    // 0, 0, 5}. A border that is beyond the threshold throughout has no such neighbour and stays.
    const int start = border.Start();
    const int end = border.End();
    int i = start;
    while (i < end) {
        const bool beyond = above ? border[i] > threshold : border[i] < threshold;
        if (!beyond) {
            i++;
            continue;
        }
        int stretchEnd = i;
        while (stretchEnd < end && (above ? border[stretchEnd] > threshold : border[stretchEnd] < threshold)) {
            stretchEnd++;
        }
        int value = 0;
        if (i == start && stretchEnd == end) {
            i = stretchEnd;
            continue;
        } else if (i == start) {
            value = border[stretchEnd];
        } else if (stretchEnd == end) {
            value = border[i - 1];
        } else {
            value = above ? std::min(border[i - 1], border[stretchEnd]) : std::max(border[i - 1], border[stretchEnd]);
        }
        for (int k = i; k < stretchEnd; k++) {
            border[k] = value;
        }
        i = stretchEnd;
    }
}

// Where the far border lies before the near one in a stretch that ends inside the
// range, both take the values of the stretch's ends that keep them apart.
void Reconcile(CBorderProfile& nearBorder, CBorderProfile& farBorder) {
    // With near {5, 20, 20, 6} and far {30, 10, 10, 30} the borders cross at positions 1 and 2;
    // there near becomes min(20, 6) = 6 and far max(10, 30) = 30.
    int i = nearBorder.Start();
    const int end = nearBorder.End();
    while (i < end) {
        if (farBorder[i] >= nearBorder[i]) {
            i++;
            continue;
        }
        int stretchEnd = i;
        while (stretchEnd < end && farBorder[stretchEnd] < nearBorder[stretchEnd]) {
            stretchEnd++;
        }
        // A stretch that runs to the end of the range has no value after it to use and stays
        // crossed. The strips of the two borders then overlap and remove these positions
        // altogether.
        if (stretchEnd < end) {
            const int nearValue = std::min(nearBorder[i], nearBorder[stretchEnd]);
            const int farValue = std::max(farBorder[i], farBorder[stretchEnd]);
            for (int k = i; k < stretchEnd; k++) {
                nearBorder[k] = nearValue;
                farBorder[k] = farValue;
            }
        }
        i = stretchEnd;
    }
}


// The rectangles an area is used as: its rectangle, or each rectangle of its region.
void GetAreaRects(const CRegionArea& area, OxObj::CArray<OxObj::CRect>& rects) {
    rects.Empty();
    if (area.IsRectangular()) {
        rects.Add(area.GetRect().ToRect());
    } else {
        area.GetRegion().GetRects(rects);
    }
}

// The union of the areas that meet the base region.
Rgn::CRegion UnionOfAreasMeeting(const OxObj::CArray<const CRegionArea*>* areas, const Rgn::CRegion& base) {
    // An area that meets the base joins with all its rectangles, also those outside the base; a
    // null array adds nothing.
    OxObj::CArray<OxObj::CRect> all;
    if (areas != nullptr) {
        OxObj::CArray<OxObj::CRect> rects;
        for (int i = 0; i < areas->Size(); i++) {
            const CRegionArea& area = *(*areas)[i];
            GetAreaRects(area, rects);
            if (area.IsRectangular()) {
                if (base.IntersectsRect(rects[0])) {
                    all.Add(rects[0]);
                }
            } else if (base.Intersects(area.GetRegion())) {
                for (int k = 0; k < rects.Size(); k++) {
                    all.Add(rects[k]);
                }
            }
        }
    }
    return Rgn::CRegion(all);
}

} // namespace

CBorderProfile::CBorderProfile(int start, int end, int initialValue) : start(start) {
    OX_ASSERT(start < end);
    values.SetSize(end - start);
    for (int i = 0; i < values.Size(); i++) {
        values[i] = initialValue;
    }
}

int CBorderProfile::MinimumOver(int from, int to) const {
    int result = INT_MAX;
    for (int i = std::max(from, Start()); i < std::min(to, End()); i++) {
        result = std::min(result, (*this)[i]);
    }
    return result;
}

int CBorderProfile::MaximumOver(int from, int to) const {
    int result = INT_MIN;
    for (int i = std::max(from, Start()); i < std::min(to, End()); i++) {
        result = std::max(result, (*this)[i]);
    }
    return result;
}

CBorderProfile ChooseStaircase(const CBorderProfile& outer, const CBorderProfile& inner, bool mirrored,
                               int smoothingWidth, bool smoothInner) {
    OX_ASSERT(outer.Start() == inner.Start() && outer.End() == inner.End());
    CBorderProfile a = outer;
    CBorderProfile b = inner;
    if (smoothingWidth > 0) {
        SmoothLimits(a, b, smoothingWidth, smoothInner);
    }
    const int start = a.Start();
    const int count = a.Length();
    OxObj::CArray<int> lows;
    OxObj::CArray<int> highs;
    for (int j = start; j < a.End(); j++) {
        if (a[j] > b[j]) {
            OX_INTERNAL_ERROR();
        }
        // The allowed values become a half-open interval. Mirroring negates it, so that taking the
        // lowest value below picks the highest real one: limits 2 and 5 give [2, 6), or mirrored
        // [-5, -1), whose low end -5 is written back as 5.
        lows.Add(mirrored ? -b[j] : a[j]);
        highs.Add(mirrored ? 1 - a[j] : b[j] + 1);
    }
    // ComputeLevels needs neighbouring intervals to overlap, so two that do not are both widened
    // to span the pair: [0, 3) and [4, 7) both become [0, 7). The border may then leave the
    // original limits there. Widening keeps the overlap with the position before, so one pass is
    // enough.
    for (int i = 0; i + 1 < count; i++) {
        if (highs[i] <= lows[i + 1] || highs[i + 1] <= lows[i]) {
            const int low = std::min(lows[i], lows[i + 1]);
            const int high = std::max(highs[i], highs[i + 1]);
            lows[i] = lows[i + 1] = low;
            highs[i] = highs[i + 1] = high;
        }
    }
    OxObj::CArray<CBorderSlice> slices;
    slices.SetSize(count);
    slices[0].Add(CBorderSliceEntry{lows[0], highs[0], 0, false});
    for (int i = 1; i < count; i++) {
        ComputeLevels(slices[i - 1], slices[i], lows[i], highs[i]);
    }
    CBorderProfile result(start, a.End(), -1);
    const auto write = [&](int from, int to, int x) {
        for (int k = from; k <= to; k++) {
            result[start + k] = mirrored ? -x : x;
        }
    };
    // A range of one position has no step to choose: it takes its best value. Without
    // this the border would keep its unset value and the side would cut everything.
    if (count == 1) {
        write(0, 0, LowestLevelEntry(slices[0]).low);
        return result;
    }
    // The walk goes back from the last position, one stretch of equal values per turn. For the
    // intervals [0, 5), [0, 5), [3, 8), [6, 10), [6, 10) the last slice offers 6 at level 3; 6 was
    // last at level 2 in slice 2, so positions 2 to 4 get 6. Slice 2 offers 3 at level 1, which
    // leads back to level 0 in slice 0, and positions 0 to 2 get 3. The result is {3, 3, 3, 6, 6}.
    int d = count - 1;
    while (d > 0) {
        const CBorderSliceEntry& chosen = LowestLevelEntry(slices[d]);
        const int x = chosen.low;
        int s = d - 1;
        while (s >= 0) {
            const CBorderSliceEntry* entry = slices[s].EntryContaining(x);
            if (entry != nullptr && entry->level == chosen.level - 1) {
                break;
            }
            s--;
        }
        if (s < 0) {
            OX_INTERNAL_ERROR();
        }
        // The stretch reaches back as far as its value is allowed, which moves the step earlier,
        // unless the position before it allows only lower values; then the step stays at s.
        int c = s;
        while (c > 0 && slices[c - 1].Spans(x)) {
            c--;
        }
        if (c > 0 && c != s && x >= slices[c - 1].High()) {
            c = s;
        }
        // Both stretches are allowed at position c, so the next turn starts there and overwrites
        // it with the value of the earlier stretch; with c = 0 the walk ends.
        write(c, d, x);
        d = c;
    }
    return result;
}

// Left and right borders are indexed by row, top and bottom ones by column. The minimal borders
// start inside out, left at r.right and right at r.left, so that a row without include objects
// demands nothing of either side; the maximal ones start at the edges of r.
struct CRegionFormer::CBorders {
    OxObj::CRect r;
    CBorderProfile leftMinimal;
    CBorderProfile topMinimal;
    CBorderProfile rightMinimal;
    CBorderProfile bottomMinimal;
    CBorderProfile leftMaximal;
    CBorderProfile topMaximal;
    CBorderProfile rightMaximal;
    CBorderProfile bottomMaximal;

    explicit CBorders(const OxObj::CRect& r)
        : r(r), leftMinimal(r.top, r.bottom, r.right), topMinimal(r.left, r.right, r.bottom),
          rightMinimal(r.top, r.bottom, r.left), bottomMinimal(r.left, r.right, r.top),
          leftMaximal(r.top, r.bottom, r.left), topMaximal(r.left, r.right, r.top),
          rightMaximal(r.top, r.bottom, r.right), bottomMaximal(r.left, r.right, r.bottom) {}
};

CRegionFormer::CRegionFormer(const CRegionFormerParameters& parameters) : parameters(parameters) {
    OX_ASSERT(parameters.baseRegion != nullptr && !parameters.baseRegion->IsEmpty());
}

// The maximal borders must still be the edges of r here, because they clip an object that sticks
// out: with r.left = 100 an object starting at 80 sets the left minimal border to 100.
void CRegionFormer::AddIncludeRect(CBorders& borders, const OxObj::CRect& o) const {
    for (int y = std::max(o.top, borders.r.top); y < std::min(o.bottom, borders.r.bottom); y++) {
        borders.leftMinimal[y] = std::min(borders.leftMinimal[y], std::max(borders.leftMaximal[y], o.left));
        borders.rightMinimal[y] = std::max(borders.rightMinimal[y], std::min(borders.rightMaximal[y], o.right));
    }
    for (int x = std::max(o.left, borders.r.left); x < std::min(o.right, borders.r.right); x++) {
        borders.topMinimal[x] = std::min(borders.topMinimal[x], std::max(borders.topMaximal[x], o.top));
        borders.bottomMinimal[x] = std::max(borders.bottomMinimal[x], std::min(borders.bottomMaximal[x], o.bottom));
    }
}

// A maximal border moves only if the rectangle lies wholly beyond the minimal border on all the
// rows or columns they share; otherwise the two would cross. If the right minimal border reaches
// 200 on these rows, a rectangle with left 240 limits the right side to 240, while one with left
// 190 changes nothing there and is left to CorrectWithObjects.
void CRegionFormer::AddExcludeRect(CBorders& borders, const OxObj::CRect& o) const {
    const int rowFrom = std::max(o.top, borders.r.top);
    const int rowTo = std::min(o.bottom, borders.r.bottom);
    if (rowFrom < rowTo) {
        if (o.left >= borders.rightMinimal.MaximumOver(rowFrom, rowTo)) {
            for (int y = rowFrom; y < rowTo; y++) {
                borders.rightMaximal[y] = std::min(borders.rightMaximal[y], o.left);
            }
        }
        if (borders.leftMinimal.MinimumOver(rowFrom, rowTo) >= o.right) {
            for (int y = rowFrom; y < rowTo; y++) {
                borders.leftMaximal[y] = std::max(borders.leftMaximal[y], o.right);
            }
        }
    }
    const int columnFrom = std::max(o.left, borders.r.left);
    const int columnTo = std::min(o.right, borders.r.right);
    if (columnFrom < columnTo) {
        if (o.top >= borders.bottomMinimal.MaximumOver(columnFrom, columnTo)) {
            for (int x = columnFrom; x < columnTo; x++) {
                borders.bottomMaximal[x] = std::min(borders.bottomMaximal[x], o.top);
            }
        }
        if (borders.topMinimal.MinimumOver(columnFrom, columnTo) >= o.bottom) {
            for (int x = columnFrom; x < columnTo; x++) {
                borders.topMaximal[x] = std::max(borders.topMaximal[x], o.bottom);
            }
        }
    }
}

void CRegionFormer::LimitByBaseRegion(CBorders& borders) const {
    // Rows of the base region limit the left and right maximal borders; the columns
    // (rows of the transposed region) limit the top and bottom ones.
    for (int pass = 0; pass < 2; pass++) {
        Rgn::CRegion region = *parameters.baseRegion;
        if (pass == 1) {
            region.Transpose();
        }
        CBorderProfile& nearMinimal = pass == 0 ? borders.leftMinimal : borders.topMinimal;
        CBorderProfile& nearMaximal = pass == 0 ? borders.leftMaximal : borders.topMaximal;
        CBorderProfile& farMinimal = pass == 0 ? borders.rightMinimal : borders.bottomMinimal;
        CBorderProfile& farMaximal = pass == 0 ? borders.rightMaximal : borders.bottomMaximal;
        const Rgn::CRowEntry* rows = region.RowIndex();
        const Rgn::CRun* runs = region.Runs();
        for (int band = 0; band + 1 < region.RowIndexSize(); band++) {
            const Rgn::CRun* first = runs + rows[band].firstRun;
            if (first->IsTerminator()) {
                continue;
            }
            // Just the outer ends of a band limit the borders. Holes between its runs are cut out
            // later, when CorrectWithObjects intersects with the base region.
            const Rgn::CRun* last = first;
            while (!(last + 1)->IsTerminator()) {
                last++;
            }
            const int from = std::max(rows[band].y, nearMinimal.Start());
            const int to = std::min(rows[band + 1].y, nearMinimal.End());
            for (int y = from; y < to; y++) {
                // A limit that would cut into the minimal border is not applied, which keeps the
                // two in order. Where an include object sticks out of the base, the maximal border
                // therefore stays as it was.
                if (last->x1 >= farMinimal[y]) {
                    farMaximal[y] = std::min(farMaximal[y], last->x1);
                }
                if (nearMinimal[y] >= first->x0) {
                    nearMaximal[y] = std::max(nearMaximal[y], first->x0);
                }
            }
        }
    }
}

// The order of steps matters. Include objects come first, while the maximal borders are still the
// rectangle, and bridging follows; the base region and the exclude objects are compared with the
// minimal borders, so these must be finished by then.
void CRegionFormer::FillBorders(CBorders& borders, bool tight) const {
    OxObj::CArray<OxObj::CRect> rects;
    if (parameters.includeObjects != nullptr) {
        for (int i = 0; i < parameters.includeObjects->Size(); i++) {
            GetAreaRects(*(*parameters.includeObjects)[i], rects);
            for (int k = 0; k < rects.Size(); k++) {
                AddIncludeRect(borders, rects[k]);
            }
        }
    }
    const int dpi = parameters.resolution;
    // At 300 dpi 24 points are 100 pixels; a letter height of 30 gives 3 * 30 = 90, so f is 90,
    // and g is 30 because 8 points come to about 33. A letter height of 0 makes f 0, and nothing
    // is bridged.
    const int f =
            std::min(FractionOfPointsToPixels(bridgedGapPoints, 1, dpi),
                     DivideRounded(static_cast<std::int64_t>(parameters.letterHeight) * bridgedGapLetterHeights, 1));
    const int g = std::min(FractionOfPointsToPixels(notchDepthPoints, 1, dpi), parameters.letterHeight);
    BridgeGaps(borders.leftMinimal, f, g, true);
    BridgeGaps(borders.topMinimal, f, g, true);
    BridgeGaps(borders.rightMinimal, f, g, false);
    BridgeGaps(borders.bottomMinimal, f, g, false);
    LimitByBaseRegion(borders);
    if (parameters.excludeObjects != nullptr) {
        for (int i = 0; i < parameters.excludeObjects->Size(); i++) {
            GetAreaRects(*(*parameters.excludeObjects)[i], rects);
            for (int k = 0; k < rects.Size(); k++) {
                AddExcludeRect(borders, rects[k]);
            }
        }
    }
    if (tight) {
        return;
    }
    const OxObj::CRect& r = borders.r;
    // h and l are the outermost reach of the include objects, and the thresholds meet in their
    // middle: 100 and 301 give u = 100, so 200 for the left and 201 for the right border. A
    // maximal border that an exclude object has pushed past the middle is pulled back. Without
    // include objects h is not less than l, and the repair is skipped.
    const int h = borders.leftMinimal.MinimumOver(r.top, r.bottom);
    const int l = borders.rightMinimal.MaximumOver(r.top, r.bottom);
    if (h < l) {
        const int u = (l - h) / 2;
        RepairMiddle(borders.leftMaximal, h + u, true);
        RepairMiddle(borders.rightMaximal, l - u, false);
    }
    const int ht = borders.topMinimal.MinimumOver(r.left, r.right);
    const int lt = borders.bottomMinimal.MaximumOver(r.left, r.right);
    if (ht < lt) {
        const int u = (lt - ht) / 2;
        RepairMiddle(borders.topMaximal, ht + u, true);
        RepairMiddle(borders.bottomMaximal, lt - u, false);
    }
}

void CRegionFormer::CorrectWithObjects(Rgn::CRegion& raw) const {
    const Rgn::CRegion& base = *parameters.baseRegion;
    const Rgn::CRegion include = UnionOfAreasMeeting(parameters.includeObjects, base);
    const Rgn::CRegion exclude = UnionOfAreasMeeting(parameters.excludeObjects, base);
    // Where include and exclude objects overlap the include ones win, so just the rest is cut out.
    Rgn::CRegion excludeOnly;
    Rgn::Subtract(excludeOnly, exclude, include);
    raw.Combine(excludeOnly, Rgn::SubtractRuns);
    // The cuts can leave pieces that touch no include object, and these are dropped. The pieces
    // are collected first, so raw can change inside the loop.
    OxObj::CArray<Rgn::CRegion> components;
    raw.SplitIntoComponents(components);
    for (int i = 0; i < components.Size(); i++) {
        if (!components[i].Intersects(include)) {
            raw.Combine(components[i], Rgn::SubtractRuns);
        }
    }
    // Include areas come back whole, even where a border had cut them. The base region is applied
    // last because these areas may stick out of it.
    raw.Combine(include, Rgn::UniteRuns);
    raw.Combine(base, Rgn::IntersectRuns);
}

namespace {

// The strips outside a border, one rectangle per run of equal values. rowsBorder: the
// profile runs over rows (left and right), else over columns; before: the strip lies
// before the border value (left, top), else after it.
void AddBorderStrips(const CBorderProfile& border, const OxObj::CRect& r, bool rowsBorder, bool before,
                     OxObj::CArray<OxObj::CRect>& strips) {
    // The loop runs one past the last position so that the final run gets its strip too; the bound
    // is tested before the border is read. For a left border with r.left = 0 and the values 3, 3,
    // 5 on rows 10 to 12, the strips are [0, 3) on rows 10 and 11 and [0, 5) on row 12.
    int runStart = border.Start();
    int covered = 0;
    for (int i = border.Start(); i <= border.End(); i++) {
        if (i < border.End() && border[i] == border[runStart]) {
            continue;
        }
        const int v = border[runStart];
        covered += i - runStart;
        OxObj::CRect strip;
        if (rowsBorder) {
            strip = before ? OxObj::CRect(r.left, runStart, v, i) : OxObj::CRect(v, runStart, r.right, i);
        } else {
            strip = before ? OxObj::CRect(runStart, r.top, i, v) : OxObj::CRect(runStart, v, i, r.bottom);
        }
        if (!strip.IsEmpty()) {
            strips.Add(strip);
        }
        runStart = i;
    }
    if (covered != border.Length()) {
        OX_INTERNAL_ERROR();
    }
}

} // namespace

Rgn::CRegion& CRegionFormer::FormRegion(Rgn::CRegion& result, int smoothingWidth, bool tight) const {
    const OxObj::CRect r = parameters.baseRegion->GetBoundingRect();
    CBorders borders(r);
    FillBorders(borders, tight);
    // Left and top lean to low values (the base limits) unless tight; right and
    // bottom the other way round.
    CBorderProfile left = ChooseStaircase(borders.leftMaximal, borders.leftMinimal, tight, smoothingWidth, true);
    CBorderProfile top = ChooseStaircase(borders.topMaximal, borders.topMinimal, tight, smoothingWidth, true);
    CBorderProfile right = ChooseStaircase(borders.rightMinimal, borders.rightMaximal, !tight, smoothingWidth, false);
    CBorderProfile bottom =
            ChooseStaircase(borders.bottomMinimal, borders.bottomMaximal, !tight, smoothingWidth, false);
    Reconcile(left, right);
    Reconcile(top, bottom);
    OxObj::CArray<OxObj::CRect> strips;
    AddBorderStrips(left, r, true, true, strips);
    AddBorderStrips(right, r, true, false, strips);
    AddBorderStrips(top, r, false, true, strips);
    AddBorderStrips(bottom, r, false, false, strips);
    Rgn::CRegion raw;
    Rgn::Subtract(raw, Rgn::CRegion(r), Rgn::CRegion(strips));
    CorrectWithObjects(raw);
    // result is written only after the last use of the base region, so it may be the very object
    // that baseRegion points to.
    result = raw;
    return result;
}
