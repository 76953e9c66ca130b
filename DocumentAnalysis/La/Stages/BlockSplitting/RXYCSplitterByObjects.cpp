/*
 * Finds where a layout block can be cut by straight lines and cuts it there. ChooseSplitPoints
 * first sets the size scales from the block's median object height and line gaps. BuildIntervals
 * then fills the projection profiles and filters their empty runs into gaps, which MakePoint turns
 * into rated split points for the choice of direction. The scales and profiles are members that
 * the filters read, so they must be set in that order. Profiles are indexed from the block's left
 * or top edge, while gaps and points hold absolute coordinates.
 */
#include "Stages/BlockSplitting/RXYCSplitterByObjects.h"

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Stages/BlockSplitting/RXYCSplitterByBlackSeparators.h"
#include "Stages/BlockSplitting/RXYCTools.h"

namespace {

const char* const sourceName = "RXYCSplitterByObjects";

using CPointArray = OxObj::CArray<OxObj::CPtr<CSplitPoint>>;
using CIntervals = std::vector<CShortInterval>;

// Both ends are narrowed to 16 bits, so callers must pass coordinates that fit that range.
CShortInterval Interval(int start, int end) {
    return CShortInterval{static_cast<std::int16_t>(start), static_cast<std::int16_t>(end)};
}

int WidthOf(const CShortInterval& gap) { return gap.end - gap.start; }

// A gap exactly as wide as the minimum stays, and the survivors keep their order, which RateGap
// needs to find a gap's neighbours.
void DropNarrowerThan(CIntervals& gaps, int minimum) {
    gaps.erase(std::remove_if(gaps.begin(), gaps.end(),
                              [minimum](const CShortInterval& gap) { return WidthOf(gap) < minimum; }),
               gaps.end());
}

// Drops the gaps narrower than half of the widest.
void ApplyHalfOfWidest(CIntervals& gaps) {
    int widest = 0;
    for (const CShortInterval& gap : gaps) {
        widest = std::max(widest, WidthOf(gap));
    }
    // With a widest gap of 20, gaps under 10 go. An empty list gives a limit of 0 and stays empty.
    DropNarrowerThan(gaps, DivideRounded(widest, 2));
}

void Append(CIntervals& target, const CIntervals& source) { target.insert(target.end(), source.begin(), source.end()); }

// Adds value over [start, end) of a profile through its difference array.
void AddRange(std::vector<int>& differences, int start, int end, int value) {
    differences[start] += value;
    differences[end] -= value;
}

// Turns the difference array into the profile itself. The array has one entry more than the axis,
// so that an object ending at the far edge can still be subtracted there; that entry is dropped at
// the end. For a width of 5 and one object over [1, 3), the differences 0 1 0 -1 0 0 become 0 1 1
// 0 0.
void RunningSums(std::vector<int>& profile) {
    for (std::size_t i = 1; i < profile.size(); i++) {
        profile[i] += profile[i - 1];
    }
    profile.pop_back();
}

} // namespace

void FindEmptyRuns(int start, int end, const std::vector<int>& profile, int threshold, CIntervals& out) {
    if (end < start) {
        OX_INTERNAL_ERROR_AT(sourceName, 110);
        return;
    }
    // -1 means that no run is open. With the profile 0 0 2 0 and threshold 0, the range [0, 4)
    // gives [0, 2) and [3, 4).
    int runStart = -1;
    for (int i = start; i < end; i++) {
        const bool empty = profile[i] <= threshold;
        if (empty && runStart < 0) {
            runStart = i;
        } else if (!empty && runStart >= 0) {
            out.push_back(Interval(runStart, i));
            runStart = -1;
        }
    }
    // A run that reaches the end of the range meets no covered position to close it, so it is
    // closed here.
    if (runStart >= 0) {
        out.push_back(Interval(runStart, end));
    }
}

bool CRXYCSplitterByObjects::Split(CRXYCSplitResult& result) {
    CPointArray points;
    if (!ChooseSplitPoints(points)) {
        return false;
    }
    return SplitBySplitPoints(points, result);
}

bool CRXYCSplitterByObjects::SplitBySplitPoints(CPointArray& points, CRXYCSplitResult& result) {
    if (points.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 1377);
        return false;
    }
    // The first point sets the direction, and the rest must agree because CutIntoResult takes a
    // single direction for the whole set.
    const bool horizontal = points[0]->IsHorizontal;
    for (const OxObj::CPtr<CSplitPoint>& point : points) {
        if (point->IsHorizontal != horizontal) {
            OX_INTERNAL_ERROR_AT(sourceName, 1380);
            return false;
        }
    }
    return CutIntoResult(*block, horizontal, points, OxObj::CArray<CRectangularArea>(), result);
}

// Rebuilds the four profiles from nothing. Text-like objects go into the text profiles and all
// others into the noise profiles, so a gap in the text can still hold noise.
void CRXYCSplitterByObjects::BuildProfiles() {
    const OxObj::CRect regionBounds = block->GetRegion().GetBoundingRect();
    bounds = CRectangularArea(regionBounds.left, regionBounds.top, regionBounds.right, regionBounds.bottom);
    const int width = block->Width();
    const int height = block->Height();
    xText.assign(width + 1, 0);
    yText.assign(height + 1, 0);
    xNoise.assign(width + 1, 0);
    yNoise.assign(height + 1, 0);
    anyText = false;
    for (const CImageObject* object : block->HorizontalObjects()) {
        CRectangularArea clipped = CRectangularArea::IntersectionOf(object->Rect(), bounds);
        // For an object that is not a plain rectangle, the part inside the region's bounds may
        // span less than its clipped rectangle, so the extent is taken from the clipped shape.
        if (!object->IsRectangular() && !clipped.IsEmpty()) {
            Rgn::CRegion shape;
            object->GetRegion(shape);
            shape.Combine(Rgn::CRegion(bounds.ToRect()), Rgn::IntersectRuns);
            const OxObj::CRect shapeBounds = shape.GetBoundingRect();
            clipped = CRectangularArea(shapeBounds.left, shapeBounds.top, shapeBounds.right, shapeBounds.bottom);
        }
        // The profiles are exactly as long as the block's sides. Without this clip, an object
        // reaching over the block's edge would be added outside the arrays.
        clipped = CRectangularArea::IntersectionOf(clipped, block->Rect());
        if (clipped.IsEmpty()) {
            continue;
        }
        const int x0 = clipped.left - block->left;
        const int x1 = clipped.right - block->left;
        const int y0 = clipped.top - block->top;
        const int y1 = clipped.bottom - block->top;
        // Text counts as one per object, so a text profile value is the number of objects met at
        // that position. Noise counts by its extent across the axis: a speck 10 wide and 3 high
        // adds 3 to each of its 10 columns and 10 to each of its 3 rows.
        if (IsTextLikeObject(*object)) {
            anyText = true;
            AddRange(xText, x0, x1, 1);
            AddRange(yText, y0, y1, 1);
        } else {
            AddRange(xNoise, x0, x1, clipped.Height());
            AddRange(yNoise, y0, y1, clipped.Width());
        }
    }
    RunningSums(xText);
    RunningSums(yText);
    RunningSums(xNoise);
    RunningSums(yNoise);
}

// Looking at one axis is enough, as each noise object that is counted adds to both noise profiles.
bool CRXYCSplitterByObjects::HasNoise() const {
    return std::any_of(xNoise.begin(), xNoise.end(), [](int v) { return v != 0; });
}

// Rejects a column gap with very little on one side and a tall stack on the other. With h = 10,
// sides 20 and 100 high fail, while 20 and 70 pass. Blocks no higher than 8 * h are not tested.
bool CRXYCSplitterByObjects::IsSupported(const CShortInterval& gap) const {
    if (h <= 0 || 8 * h >= block->Height()) {
        return true;
    }
    CRectangularArea leftUnion;
    CRectangularArea rightUnion;
    // Noise counts here as well as text. An object that reaches into the gap belongs to neither
    // side.
    for (const CImageObject* object : block->HorizontalObjects()) {
        if (object->right <= gap.start) {
            leftUnion.Union(leftUnion, object->Rect());
        } else if (object->left >= gap.end) {
            rightUnion.Union(rightUnion, object->Rect());
        }
    }
    const int u = leftUnion.IsEmpty() ? 0 : leftUnion.Height();
    const int v = rightUnion.IsEmpty() ? 0 : rightUnion.Height();
    return !((u < 3 * h && v > 8 * h) || (v < 3 * h && u > 8 * h));
}

// Tells whether text height differs clearly across a row gap, looking only at text-like objects
// that lie wholly within 8 * h of it. Dividing summed area by summed width gives a mean height in
// which wide objects weigh more. Means of 20 and 10 count as a change, since 3 * 20 > 5 * 10; 15
// and 10 do not.
bool CRXYCSplitterByObjects::ChangesSize(const CShortInterval& gap) const {
    std::int64_t aboveArea = 0;
    std::int64_t aboveWidth = 0;
    std::int64_t belowArea = 0;
    std::int64_t belowWidth = 0;
    int aboveCount = 0;
    int belowCount = 0;
    for (const CImageObject* object : block->HorizontalObjects()) {
        if (!IsTextLikeObject(*object) || object->left < block->left || object->right > block->right) {
            continue;
        }
        if (object->top >= gap.start - 8 * h && object->bottom <= gap.start) {
            aboveArea += static_cast<std::int64_t>(object->Width()) * object->Height();
            aboveWidth += object->Width();
            aboveCount++;
        } else if (object->top >= gap.end && object->bottom <= gap.end + 8 * h) {
            belowArea += static_cast<std::int64_t>(object->Width()) * object->Height();
            belowWidth += object->Width();
            belowCount++;
        }
    }
    // At least two objects are needed on each side, so that a single odd one cannot decide. The
    // width tests keep the means defined.
    if (aboveCount <= 1 || belowCount <= 1 || aboveWidth == 0 || belowWidth == 0) {
        return false;
    }
    // Mean heights a = aboveArea / aboveWidth and b = belowArea / belowWidth; compared
    // as cross products: a > 5/3 b or b > 5/3 a.
    const std::int64_t a = aboveArea * belowWidth;
    const std::int64_t b = belowArea * aboveWidth;
    return 3 * a > 5 * b || 3 * b > 5 * a;
}

// A gap is backed when a separator running along the cut touches it and accounts for at least half
// of the free length on the gap's middle line. If 400 is free there, the separator has to account
// for 200.
bool CRXYCSplitterByObjects::IsBacked(const CShortInterval& gap, const CImageObjectList& separators,
                                      bool columns) const {
    const int middle = (gap.start + gap.end) / 2;
    const int free = columns ? block->GetObjectsFreeHeightAtColumn(middle) : block->GetObjectsFreeWidthAtRow(middle);
    // With no free length the limit below would be 0, and a touching separator that accounts for
    // nothing would pass.
    if (free <= 0) {
        return false;
    }
    for (const CImageObject* separator = separators.First(); separator != nullptr; separator = separator->Next()) {
        if (separator->IsVertical() != columns) {
            continue;
        }
        // The comparisons include both ends, so a separator that only touches the gap's border
        // still counts.
        const bool meets = columns ? separator->left <= gap.end && gap.start <= separator->right
                                   : separator->top <= gap.end && gap.start <= separator->bottom;
        if (!meets) {
            continue;
        }
        const int covered = columns ? block->GetObjectsFreeHeightInRect(separator->Rect())
                                    : block->GetObjectsFreeWidthInRect(separator->Rect());
        if (covered >= DivideRounded(free, 2)) {
            return true;
        }
    }
    return false;
}

// Rates a gap's width against the text beside it, up to the neighbouring gaps or the block's
// edges. The gaps must therefore be sorted by position. A side without text gives 0, which
// ApplyRatingFilter removes.
int CRXYCSplitterByObjects::RateGap(const CIntervals& gaps, int i) const {
    const int profileStart = block->left;
    const int profileEnd = block->right;
    const int leftFrom = i > 0 ? gaps[i - 1].end : profileStart;
    const int rightTo = i + 1 < static_cast<int>(gaps.size()) ? gaps[i + 1].start : profileEnd;
    int l = 0;
    int r = 0;
    for (int x = leftFrom; x < gaps[i].start; x++) {
        l = std::max(l, xText[x - block->left]);
    }
    for (int x = gaps[i].end; x < rightTo; x++) {
        r = std::max(r, xText[x - block->left]);
    }
    if (l == 0 || r == 0) {
        return 0;
    }
    // The fewer objects are stacked beside the gap, the wider it has to be; from five upwards a
    // side no longer raises the demand. With columnMinimum 12, r = 2 and l = 5, t becomes 12 * 7 /
    // 4 = 21 and stays 21, so the range runs from 10 to 31.
    int t = columnMinimum;
    t = std::max(t, t * 7 / (r + 2));
    t = std::max(t, t * 7 / (l + 2));
    const CQualityRange<int> range(t / 2, 3 * t / 2);
    return range.RisingQuality(WidthOf(gaps[i]));
}

void CRXYCSplitterByObjects::ApplyRatingFilter(CIntervals& gaps) const {
    std::vector<int> ratings;
    for (int i = 0; i < static_cast<int>(gaps.size()); i++) {
        ratings.push_back(RateGap(gaps, i));
    }
    // Gaps go one at a time, worst first. Removing one joins the text on its two sides, which can
    // show its neighbours a taller stack and so raise their ratings; dropping all low gaps at once
    // could lose good ones.
    while (!gaps.empty()) {
        const auto lowest = std::min_element(ratings.begin(), ratings.end());
        if (*lowest >= 512) {
            break;
        }
        const int i = static_cast<int>(lowest - ratings.begin());
        gaps.erase(gaps.begin() + i);
        ratings.erase(ratings.begin() + i);
        // After the erase, index i holds the gap that followed the removed one. Only the two
        // neighbours see a different stretch of text, so the other ratings stay valid.
        if (i < static_cast<int>(gaps.size())) {
            ratings[i] = RateGap(gaps, i);
        }
        if (i > 0) {
            ratings[i - 1] = RateGap(gaps, i - 1);
        }
    }
}

void CRXYCSplitterByObjects::FindColumnGaps(CIntervals& gaps) {
    CIntervals raw;
    FindEmptyRuns(0, block->Width(), xText, 0, raw);
    for (CShortInterval& gap : raw) {
        gap = Interval(gap.start + block->left, gap.end + block->left);
    }
    // In this mode one gap must clearly stand out. Widths 50 and 30 leave the first, as the limit
    // is 40; widths 50 and 42 leave two rivals, and then none is kept. Gaps at the block's edge
    // compete too.
    if (singleGap) {
        int widest = 0;
        for (const CShortInterval& gap : raw) {
            widest = std::max(widest, WidthOf(gap));
        }
        DropNarrowerThan(raw, widest * 4 / 5);
        if (raw.size() > 1) {
            raw.clear();
        }
    } else {
        DropNarrowerThan(raw, columnMinimum);
        // A gap at least four times the minimum width is convincing by itself and skips the
        // support test.
        raw.erase(std::remove_if(raw.begin(), raw.end(),
                                 [this](const CShortInterval& gap) {
                                     return WidthOf(gap) < 4 * columnMinimum && !IsSupported(gap);
                                 }),
                  raw.end());
    }
    // Half the median object height, rounded up. An inner gap leaves at least this much between
    // itself and each side of the block.
    const int margin = (h + 1) / 2;
    CIntervals edge;
    CIntervals nearEdge;
    CIntervals inner;
    for (const CShortInterval& gap : raw) {
        if (gap.start <= block->left || gap.end >= block->right) {
            edge.push_back(gap);
        } else if (gap.start < block->left + margin || gap.end > block->right - margin) {
            nearEdge.push_back(gap);
        } else {
            inner.push_back(gap);
        }
    }
    // Black separators, together with dotted ones, are tried before white ones. The first kind
    // that backs a gap decides alone: unbacked gaps are dropped, however wide they are.
    for (const CImageObjectList* list : {&objects->BlackSeparators(), &objects->WhiteSeparators()}) {
        CIntervals backed;
        for (const CShortInterval& gap : raw) {
            const bool black = list == &objects->BlackSeparators();
            if (IsBacked(gap, *list, true) || (black && IsBacked(gap, objects->DottedSeparators(), true))) {
                backed.push_back(gap);
            }
        }
        if (!backed.empty()) {
            ApplyHalfOfWidest(backed);
            gaps = backed;
            return;
        }
    }
    // Without a separator an inner gap needs more proof: with columnMinimum 12 it must be at least
    // 20 wide and also pass the rating filter.
    if (!singleGap) {
        DropNarrowerThan(inner, DivideRounded(5 * columnMinimum, 3));
        ApplyRatingFilter(inner);
    }
    // A gap this close to the side would cut off only a thin strip, so it has to be five times the
    // minimum width.
    DropNarrowerThan(nearEdge, 5 * columnMinimum);
    gaps = inner;
    Append(gaps, nearEdge);
    // The edge gaps join only after this filter; otherwise a wide empty margin could push out the
    // real gaps between columns.
    ApplyHalfOfWidest(gaps);
    Append(gaps, edge);
}

void CRXYCSplitterByObjects::FindRowGaps(CIntervals& gaps) {
    // With noiseTolerantRows, a row still counts as empty when it meets at most a tenth of the
    // mean number of objects per row. A mean of 25 gives threshold 2; a mean below 10 gives 0, the
    // strict test.
    int threshold = 0;
    if (noiseTolerantRows && block->Height() > 0) {
        std::int64_t sum = 0;
        for (int v : yText) {
            sum += v;
        }
        threshold = static_cast<int>(sum / block->Height() / 10);
    }
    CIntervals raw;
    FindEmptyRuns(0, block->Height(), yText, threshold, raw);
    for (CShortInterval& gap : raw) {
        gap = Interval(gap.start + block->top, gap.end + block->top);
    }
    DropNarrowerThan(raw, rowMinimum);
    const int sum = h + acrossGap;
    // A quarter of the sum, rounded to nearest: a sum of 30 gives 8.
    const int margin = (sum >= 0 ? sum + 2 : sum - 2) / 4;
    CIntervals edge;
    CIntervals nearEdge;
    CIntervals inner;
    for (const CShortInterval& gap : raw) {
        if (gap.start <= block->top || gap.end >= block->bottom) {
            edge.push_back(gap);
        } else if (gap.start < block->top + margin || gap.end > block->bottom - margin) {
            nearEdge.push_back(gap);
        } else {
            inner.push_back(gap);
        }
    }
    // Evidence goes in order: gaps backed by black or dotted separators, and only if there are
    // none, gaps where the text height changes. Gaps chosen either way replace the rest, and the
    // width rules further down are skipped.
    CIntervals chosen;
    for (const CShortInterval& gap : raw) {
        if (IsBacked(gap, objects->BlackSeparators(), false) || IsBacked(gap, objects->DottedSeparators(), false)) {
            chosen.push_back(gap);
        }
    }
    if (chosen.empty() && block->MedianObjectHeight() > 0) {
        for (const CShortInterval& gap : raw) {
            if (ChangesSize(gap)) {
                chosen.push_back(gap);
            }
        }
    }
    if (!chosen.empty()) {
        ApplyHalfOfWidest(chosen);
        gaps = chosen;
        return;
    }
    if (!noiseTolerantRows) {
        DropNarrowerThan(inner, DivideRounded(5 * rowMinimum, 3));
    }
    DropNarrowerThan(nearEdge, 5 * rowMinimum);
    gaps = inner;
    Append(gaps, nearEdge);
    ApplyHalfOfWidest(gaps);
    Append(gaps, edge);
}

void CRXYCSplitterByObjects::BuildIntervals(CGaps& gaps) {
    BuildProfiles();
    // Noise alone yields no gaps. The noise profiles are filled by now all the same, so HasNoise
    // still gives a valid answer.
    if (!anyText) {
        return;
    }
    CIntervals columns;
    CIntervals rows;
    if (!noVerticalCuts) {
        FindColumnGaps(columns);
    }
    if (!noHorizontalCuts) {
        FindRowGaps(rows);
    }
    const Rgn::CRegion& region = block->GetRegion();
    // The block's region need not fill its rectangle, so a gap lying wholly outside the region is
    // skipped. Gaps at the block's border have text on one side at most and are set apart for
    // MarginPoints.
    for (const CShortInterval& gap : columns) {
        if (!region.IntersectsRect(OxObj::CRect(gap.start, block->top, gap.end, block->bottom))) {
            continue;
        }
        (gap.start <= block->left || gap.end >= block->right ? gaps.columnBounds : gaps.columns).push_back(gap);
    }
    for (const CShortInterval& gap : rows) {
        if (!region.IntersectsRect(OxObj::CRect(block->left, gap.start, block->right, gap.end))) {
            continue;
        }
        (gap.start <= block->top || gap.end >= block->bottom ? gaps.rowBounds : gaps.rows).push_back(gap);
    }
}

// The point's rectangle is the bounding box of the part of the gap inside the block's region, so
// it can be shorter or thinner than the gap. The result is null when nothing is left, and callers
// must test for that.
OxObj::CPtr<CSplitPoint> CRXYCSplitterByObjects::MakePoint(const CShortInterval& gap, bool horizontal) {
    const CRectangularArea across = horizontal ? CRectangularArea(block->left, gap.start, block->right, gap.end)
                                               : CRectangularArea(gap.start, block->top, gap.end, block->bottom);
    Rgn::CRegion part(across.ToRect());
    part.Combine(block->GetRegion(), Rgn::IntersectRuns);
    const OxObj::CRect partBounds = part.GetBoundingRect();
    const CRectangularArea rect(partBounds.left, partBounds.top, partBounds.right, partBounds.bottom);
    if (rect.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 1013);
        return OxObj::CPtr<CSplitPoint>();
    }
    OxObj::CPtr<CSplitPoint> point(new CSplitPoint(horizontal, CSplitInterval{rect, WhiteSeparatorBit}));
    point->Quality = RatePoint(*point);
    return point;
}

CQuality CRXYCSplitterByObjects::RatePoint(const CSplitPoint& point) const {
    const CRectangularArea& rect = point.BoundingRect;
    // t is the thickness of the gap across the cut and l its length along the cut.
    const int t = point.IsHorizontal ? rect.Height() : rect.Width();
    const int l = point.IsHorizontal ? rect.Width() : rect.Height();
    const int reference = point.IsHorizontal ? columnMinimum : rowMinimum;
    if (reference < 0) {
        OX_INTERNAL_ERROR_AT("Quality", 512);
        return CQuality::Minimum;
    }
    const int base = CQualityRange<int>(-16 * reference, 4 * reference).RisingQuality(t);
    const int f = t <= 0 ? 0 : static_cast<int>(CQualityRange<int>(0, 8 * l).RisingQuality(t));
    const int g = CQualityRange<int>(4 * h, 8 * h).RisingQuality(l);
    // f and g are joined so that either can make up for the other: 512 and 512 give 512 + 512 -
    // 256 = 768, and a full 1024 in one gives 1024 whatever the other is. The base then scales the
    // result, so a base of 512 turns 768 into 384.
    const int quality = (f + g - f * g / 1024) * base / 1024;
    OxObj::CArray<CWeightedQuality> pairs;
    AddWeightedQuality(pairs, CQuality(quality), 4);
    // Objects overlapping the gap's rectangle draw the quality towards 512 with weight 1 against
    // 4: 1012 becomes (4 * 1012 + 512) / 5 = 912.
    AddWeightedQuality(pairs, CQuality(512), SumObjectOverlap(rect, *block) > 0 ? 1 : 0);
    return CQuality::WeightedMean(pairs);
}

// Moves only the cut position; the rectangle and the quality stay as MakePoint set them. A
// position that is already free of noise is kept.
void CRXYCSplitterByObjects::MoveAwayFromNoise(CSplitPoint& point) const {
    const bool horizontal = point.IsHorizontal;
    const std::vector<int>& noise = horizontal ? yNoise : xNoise;
    const int origin = horizontal ? block->top : block->left;
    const int position = point.Position - origin;
    if (position < 0 || position >= static_cast<int>(noise.size()) || noise[position] == 0) {
        return;
    }
    const int start = (horizontal ? point.BoundingRect.top : point.BoundingRect.left) - origin;
    const int end = (horizontal ? point.BoundingRect.bottom : point.BoundingRect.right) - origin;
    CIntervals clean;
    FindEmptyRuns(start, end, noise, 0, clean);
    int moved = -1;
    int widest = 0;
    // The middle of the widest clean run wins, and the first one among equals. Clean runs [2, 6)
    // and [8, 18) move the cut to 13.
    for (const CShortInterval& run : clean) {
        if (WidthOf(run) > widest) {
            widest = WidthOf(run);
            moved = (run.start + run.end) / 2;
        }
    }
    // No position in the gap is free of noise, so the cut goes to the first one with the least.
    if (moved < 0) {
        int least = -1;
        for (int i = start; i < end; i++) {
            if (least < 0 || noise[i] < least) {
                least = noise[i];
                moved = i;
            }
        }
    }
    moved = std::clamp(moved, start, end - 1);
    point.Position = static_cast<std::int16_t>(moved + origin);
}

// Looks in the border gaps for clean strips that part the text from noise in the margin. The
// points are added to the lists the caller already holds, and they need no move, since their runs
// are clean in the noise profile.
void CRXYCSplitterByObjects::MarginPoints(const CGaps& gaps, CPointArray& horizontal, CPointArray& vertical) {
    // Clean runs of the noise profile inside a bound gap; the one nearest the text.
    auto marginRuns = [this](const std::vector<int>& noise, int origin, int extent, int from, int to, int minimum,
                             bool keepLast) {
        CIntervals runs;
        FindEmptyRuns(from - origin, to - origin, noise, 0, runs);
        // A run touching the block's border has no noise beyond it, so a cut there would separate
        // nothing.
        runs.erase(std::remove_if(runs.begin(), runs.end(),
                                  [extent](const CShortInterval& run) { return run.start <= 0 || run.end >= extent; }),
                   runs.end());
        DropNarrowerThan(runs, minimum);
        ApplyHalfOfWidest(runs);
        // In a top or left margin the text follows the gap, so the last run is nearest to it; in a
        // bottom or right margin it is the first. Runs 30, 12 and 20 wide in a top margin lose the
        // 12 to the half rule, and the 20 is taken.
        if (runs.size() > 1) {
            runs = CIntervals{keepLast ? runs.back() : runs.front()};
        }
        for (CShortInterval& run : runs) {
            run = Interval(run.start + origin, run.end + origin);
        }
        return runs;
    };
    const int rowMinimumOfMargin = DivideRounded(3 * columnMinimum, 2);
    const int columnMinimumOfMargin = DivideRounded(3 * rowMinimum, 2);
    for (const CShortInterval& gap : gaps.rowBounds) {
        CIntervals runs;
        if (gap.start <= block->top) {
            runs = marginRuns(yNoise, block->top, block->Height(), block->top, gap.end, rowMinimumOfMargin, true);
        } else if (gap.end >= block->bottom) {
            runs = marginRuns(yNoise, block->top, block->Height(), gap.start, block->bottom, rowMinimumOfMargin, false);
        }
        for (const CShortInterval& run : runs) {
            OxObj::CPtr<CSplitPoint> point = MakePoint(run, true);
            if (point.Get() != nullptr) {
                horizontal.Add(point);
            }
        }
    }
    for (const CShortInterval& gap : gaps.columnBounds) {
        CIntervals runs;
        if (gap.start <= block->left) {
            runs = marginRuns(xNoise, block->left, block->Width(), block->left, gap.end, columnMinimumOfMargin, true);
        } else if (gap.end >= block->right) {
            runs = marginRuns(xNoise, block->left, block->Width(), gap.start, block->right, columnMinimumOfMargin,
                              false);
        }
        for (const CShortInterval& run : runs) {
            OxObj::CPtr<CSplitPoint> point = MakePoint(run, false);
            if (point.Get() != nullptr) {
                vertical.Add(point);
            }
        }
    }
}

// Can be called without Split to get the points alone. It sets all scales before BuildIntervals,
// because the gap filters depend on them.
bool CRXYCSplitterByObjects::ChooseSplitPoints(CPointArray& out) {
    if (block->ObjectsRect().IsEmpty()) {
        return false;
    }
    h = std::max(0, block->MedianObjectHeight());
    acrossGap = std::max(0, block->GapAcrossLines());
    const int along = block->GapAlongLines();
    // A negative line gap is replaced by 5/4 of the median height: h = 20 gives 25. The sign has
    // to be read from the block, as acrossGap is already clamped to 0.
    columnMinimum = along >= 0 ? along : DivideRounded(5 * h, 4);
    if (noiseTolerantRows) {
        rowMinimum = DivideRounded(4 * h, 5);
    } else {
        rowMinimum = block->GapAcrossLines() >= 0 ? acrossGap : DivideRounded(5 * h, 4);
    }
    CGaps gaps;
    BuildIntervals(gaps);
    CPointArray horizontal;
    CPointArray vertical;
    for (const CShortInterval& gap : gaps.rows) {
        OxObj::CPtr<CSplitPoint> point = MakePoint(gap, true);
        if (point.Get() != nullptr) {
            horizontal.Add(point);
        }
    }
    for (const CShortInterval& gap : gaps.columns) {
        OxObj::CPtr<CSplitPoint> point = MakePoint(gap, false);
        if (point.Get() != nullptr) {
            vertical.Add(point);
        }
    }
    const bool noise = HasNoise();
    // The move comes before the choice of direction, so that the choice sees the final positions.
    if (noise) {
        for (OxObj::CPtr<CSplitPoint>& point : horizontal) {
            MoveAwayFromNoise(*point);
        }
        for (OxObj::CPtr<CSplitPoint>& point : vertical) {
            MoveAwayFromNoise(*point);
        }
    }
    if (ChooseSplitDirection(*block, horizontal, vertical, out)) {
        return true;
    }
    // Margin cuts serve only to split off noise, so without noise there is nothing more to try.
    if (!noise) {
        return false;
    }
    MarginPoints(gaps, horizontal, vertical);
    return ChooseSplitDirection(*block, horizontal, vertical, out);
}
