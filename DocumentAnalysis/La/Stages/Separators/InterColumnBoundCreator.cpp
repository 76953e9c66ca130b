/*
 * Builds the polyline that separates two text columns near a wanted x and rates it. CreateBound
 * sorts the lines, stores them with the zone limits and the band height in the members, and then
 * grows from a guiding separator or from the clearest gap. Both ways end in Grow, which takes a
 * gap from FindGapInBand for each band and appends vertices to the shared points, pulling top or
 * bottom in where the gap ends. The finished points pass to a CInterColumnsBound, whose Build
 * computes the quality that decides whether the bound is kept. The line pointer is borrowed, so
 * the helpers that read lines work only after CreateBound has set it.
 */
#include "Stages/Separators/InterColumnBoundCreator.h"

#include <algorithm>
#include <memory>

#include "OxObj/Exception.h"

namespace {

const char* const sourceName = "InterColumnBoundCreator";

// A bound of at most this quality is no bound.
constexpr int weakestBound = 256;
// Counters above this level mark a column covered by a good line: a continued gap
// that such a line crosses is searched again inside its extent.
constexpr int strongCoverage = 3;

void SortLinesByPosition(OxObj::CArray<CImageObject*>& lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const CImageObject* a, const CImageObject* b) {
        return a->top != b->top ? a->top < b->top : a->left < b->left;
    });
}

// Turns positions in a profile into image columns. The empty gap stays as it is, since (-1, -1)
// moved by 100 would become (99, 99) and no longer count as empty.
CInterColumnBoundCreator::CGap Shifted(CInterColumnBoundCreator::CGap gap, int offset) {
    if (!gap.IsEmpty()) {
        gap.start += offset;
        gap.end += offset;
    }
    return gap;
}

} // namespace

CInterColumnBoundCreator::CProfile CInterColumnBoundCreator::LineProfile(const OxObj::CArray<CImageObject*>& lines,
                                                                         int first, int last, int x0, int x1) {
    if (x1 <= x0) {
        OX_INTERNAL_ERROR_AT(sourceName, 1);
    }
    CProfile profile;
    profile.x0 = x0;
    profile.x1 = x1;
    const int size = std::max(x1 - x0 + 1, 1);
    // A difference array: each line adds its weight where it starts and takes it off where it
    // ends, and the running sum below gives the counters. The cost is one step per line and one
    // per column, whatever the line widths.
    std::vector<int> differences(size + 1, 0);
    for (int i = first; i <= last; i++) {
        const CImageObject& line = *lines[i];
        if (!(line.right > x0 && line.left < x1)) {
            continue;
        }
        // Quality 0 weighs 1, 512 weighs 3 and 1024 weighs 4, so even the poorest line makes its
        // columns count as covered.
        const int weight = 1 + ((3 * CInterColumnsBound::LineQuality(line) + 512) >> 10);
        const int from = std::max<int>(line.left, x0) - x0;
        // The right end is exclusive and cut to x1, so every weight is taken off again by column
        // x1, whose counter is therefore 0.
        const int to = std::min<int>(line.right, x1) - x0;
        differences[from] += weight;
        differences[to] -= weight;
    }
    profile.counters.resize(size);
    int running = 0;
    for (int i = 0; i < size; i++) {
        running += differences[i];
        profile.counters[i] = running;
    }
    return profile;
}

CInterColumnBoundCreator::CGap CInterColumnBoundCreator::FindWidestGap(const std::vector<int>& counters, int m) {
    CGap best;
    int bestLength = 0;
    int runStart = -1;
    for (int i = 0; i < static_cast<int>(counters.size()); i++) {
        if (counters[i] != 0) {
            runStart = -1;
            continue;
        }
        if (runStart == -1) {
            runStart = i;
        }
        const int length = i - runStart + 1;
        // Both comparisons are strict: the leftmost of equally long runs wins, and a run of
        // exactly m columns is refused. For counters 0 0 0 4 0 0 0 and m = 2 the result is [0, 3).
        if (length > bestLength && length > m) {
            best.start = runStart;
            best.end = i + 1;
            bestLength = length;
        }
    }
    return best;
}

// Each end of the old gap is adjusted separately: an end that is now covered moves inwards to a
// free column, a free one moves outwards as far as the columns stay free. With the old gap [10,
// 20) and free columns 8 to 24 the result is [8, 25). Columns between the ends may still be
// covered, which the strong coverage test below deals with. The previous gap must lie within the
// profile's range.
CInterColumnBoundCreator::CGap CInterColumnBoundCreator::ContinueGap(CProfile& profile, const CGap& previous, int m) {
    const int x0 = profile.x0, x1 = profile.x1;
    const int s0 = previous.start, e0 = previous.end;
    if (s0 < x0 || e0 > x1) {
        OX_INTERNAL_ERROR_AT(sourceName, 2);
        return CGap();
    }
    int s = s0;
    while (s < e0 && profile.At(s) != 0) {
        s++;
    }
    if (s >= e0) {
        return CGap();
    }
    if (s == s0) {
        int p = s0;
        while (p > x0 && profile.At(p) == 0) {
            p--;
        }
        s = p + 1;
    }
    int e = e0;
    while (e >= s0 && profile.At(e) != 0) {
        e--;
    }
    if (e <= s0) {
        return CGap();
    }
    if (e == e0) {
        while (e < x1 && profile.At(e) == 0) {
            e++;
        }
    }
    // A continued gap may be exactly m wide, while a new one from FindWidestGap must be wider.
    if (e - s < m) {
        return CGap();
    }
    bool strong = false;
    // Counters are sums over the band's lines, so several weak lines over one column can exceed
    // the level as well as a single good one. Weaker coverage is tolerated, and the gap passes
    // through it.
    for (int p = s; p < e; p++) {
        strong = strong || profile.At(p) > strongCoverage;
    }
    if (!strong) {
        CGap gap;
        gap.start = s;
        gap.end = e;
        return gap;
    }
    // A good line runs across the continued gap: the widest free run inside it.
    for (int p = x0; p <= x1; p++) {
        // Marking the columns outside [s, e) as covered confines the search over the whole profile
        // to the continued gap. The caller's counters are overwritten by this.
        if (p < s || p >= e) {
            profile.counters[p - x0] = 1;
        }
    }
    CGap inside = Shifted(FindWidestGap(profile.counters, m), x0);
    if (inside.IsEmpty()) {
        // A gap of zero width at s, which IsEmpty does not report as empty; FindGapInBand turns it
        // into the empty gap by its width test.
        inside.start = inside.end = s;
    }
    return inside;
}

CInterColumnBoundCreator::CGap CInterColumnBoundCreator::ClipGap(int r0, int r1, const CGap& gap, int h1) {
    if (gap.IsEmpty()) {
        return gap;
    }
    CGap clipped = gap;
    clipped.start = std::max(clipped.start, r0);
    clipped.end = std::min(clipped.end, r1);
    // With h1 = 12 the limit is 40 columns: in the range 100 to 300 the gap [150, 260) becomes
    // [220, 260). A gap outside the range comes out with no positive width, and FindGapInBand then
    // discards it.
    const int widest = std::min(10 * h1 / 3, r1 - r0);
    if (clipped.end - clipped.start >= widest) {
        clipped.start = std::max(r0, clipped.end - widest);
    }
    return clipped;
}

CInterColumnBoundCreator::CGap CInterColumnBoundCreator::FindGapInBand(int k, int r0, int r1, int h1,
                                                                       const CGap& previous) const {
    const int count = LineCount();
    int t = k, b = k;
    // The band grows by one line at both ends per step until the space between its first line's
    // bottom and its last line's top reaches the band height, or the lines run out. At the first
    // or last line of the zone it goes on growing at the other end only.
    while (!(t <= 0 && b >= count - 1) && Line(b).top - Line(t).bottom < bandHeight) {
        if (b < count - 1) {
            b++;
        }
        if (t > 0) {
            t--;
        }
    }
    CProfile profile = LineProfile(*lines, t, b, r0, r1);
    const int m = h1 / 4;
    CGap gap = previous.IsEmpty() ? Shifted(FindWidestGap(profile.counters, m), r0) : ContinueGap(profile, previous, m);
    gap = ClipGap(r0, r1, gap, h1);
    if (!gap.IsEmpty() && gap.Width() < 1) {
        gap = CGap();
    }
    if (!gap.IsEmpty() && (gap.start < r0 || gap.end > r1)) {
        OX_INTERNAL_ERROR_AT(sourceName, 3);
    }
    // The band is recorded for an empty gap too, after the gap may have been reset.
    gap.firstLine = t;
    gap.lastLine = b;
    return gap;
}

// A gap that holds x beats one that does not, and between two that hold it the wider wins.
// Otherwise each column of distance costs two columns of width: for x = 100, [110, 140) scores 30
// - 20 = 10 and beats [80, 95) with 15 - 10 = 5. The result refers to one of the arguments, so
// these must outlive its use.
const CInterColumnBoundCreator::CGap& CInterColumnBoundCreator::PreferGap(int x, const CGap& a, const CGap& b) {
    if (a.IsEmpty()) {
        return b;
    }
    if (b.IsEmpty()) {
        return a;
    }
    if (a.Contains(x) != b.Contains(x)) {
        return a.Contains(x) ? a : b;
    }
    if (a.Contains(x)) {
        return a.Width() > b.Width() ? a : b;
    }
    const auto distance = [x](const CGap& g) { return x < g.start ? g.start - x : x - g.end; };
    return a.Width() - 2 * distance(a) > b.Width() - 2 * distance(b) ? a : b;
}

void CInterColumnBoundCreator::GetGrowthRange(const CGap& g, int x, const CGap& o, int h1, const CRectangularArea& zone,
                                              int& r0, int& r1) {
    if (o.IsEmpty()) {
        // Alone, the gap gets h1 of room on each side, and x at least 2 x h1. For h1 = 10, x = 100
        // and the gap [105, 125) the range is 80 to 135, before the cut to the zone.
        r0 = std::max<int>(zone.left, std::min(g.start - h1, x - 2 * h1));
        r1 = std::min<int>(zone.right, std::max(g.end + h1, x + 2 * h1));
        return;
    }
    r0 = std::max<int>(zone.left, std::min({x, g.start, o.start}) - h1);
    r1 = std::min<int>(zone.right, std::max({x, g.end, o.end}) + h1);
}

// A binary search that relies on the lines being sorted by top. If y is below every top, the last
// index is returned; among lines with equal tops any of them may be.
int CInterColumnBoundCreator::LineAtHeight(int y) const {
    if (LineCount() < 2) {
        return 0;
    }
    int lo = 0, hi = LineCount() - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (Line(mid).top == y) {
            return mid;
        }
        if (Line(mid).top < y) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

void CInterColumnBoundCreator::AddPoint(int x, int y) {
    const int n = points.Size();
    if (n >= 1 && points[n - 1].x == x && points[n - 1].y == y) {
        return;
    }
    if (n >= 2 && points[n - 1].x == x && points[n - 2].x == x) {
        points[n - 1].y = y;
        return;
    }
    points.Add(OxObj::CPoint(x, y));
}

void CInterColumnBoundCreator::ReversePoints() { std::reverse(points.begin(), points.end()); }

// Follows the gap from line k, band by band, keeping in current the columns common to the bands
// since pieceStart and in previous the gap of the latest band alone. A piece becomes vertices only
// when the gap jumps aside or the growth ends. The starting gap must lie within r0 and r1, as
// ContinueGap demands.
void CInterColumnBoundCreator::Grow(int k, const CGap& gap, int r0, int r1, int h1, bool down) {
    const int count = LineCount();
    CGap current = gap, previous = gap;
    int pieceStart = Line(k).top;
    int lineTop = Line(k).top;
    // Within one band height of the zone's end no further band is searched, and the last piece
    // runs straight to that end.
    const auto done = [&]() { return down ? lineTop >= bottom - bandHeight : lineTop < top + bandHeight; };
    if (!done()) {
        while (down ? k < count : k >= 0) {
            // The height of the band searched now, kept because lineTop moves on to the next band
            // before the vertices are added.
            const int g = lineTop;
            const CGap next = FindGapInBand(k, r0, r1, h1, previous);
            previous = next;
            if (next.IsEmpty()) {
                (down ? bottom : top) = g;
                break;
            }
            // At least one line further on, so the loop ends even when the band does not reach
            // beyond line k.
            const int following = down ? std::max(next.lastLine, k + 1) : std::min(next.firstLine, k - 1);
            if (down ? following >= count : following < 0) {
                break;
            }
            lineTop = down ? std::max(lineTop, static_cast<int>(Line(following).top)) : Line(following).top;
            if (next.end < current.start || current.end < next.start) {
                // The gap moved aside: across the old gap towards the new one.
                const bool toLeft = next.end < current.start;
                if (pieceStart != g) {
                    // The piece runs from the far edge of the old gap to the edge facing the new
                    // one. Going left from [100, 120) to [60, 90) gives a vertex at x = 120 at the
                    // piece's start and one at x = 100 at height g.
                    AddPoint(toLeft ? current.end : current.start, pieceStart);
                    AddPoint(toLeft ? current.start : current.end, g);
                }
                pieceStart = g;
                current = next;
            } else {
                // Overlapping gaps stay one vertical piece, so only their common columns remain:
                // [100, 130) and [110, 150) leave [110, 130), with the centre at 120.
                current.start = std::max(current.start, next.start);
                current.end = std::min(current.end, next.end);
            }
            k = following;
            if (done()) {
                break;
            }
        }
    }
    const int centre = (current.start + current.end) / 2;
    const int end = down ? bottom : top;
    AddPoint(centre, pieceStart);
    if (end != pieceStart) {
        AddPoint(centre, end);
    }
}

void CInterColumnBoundCreator::GrowDownwards(int k, const CGap& gap, int r0, int r1, int h1) {
    Grow(k, gap, r0, r1, h1, true);
}

void CInterColumnBoundCreator::GrowUpwards(int k, const CGap& gap, int r0, int r1, int h1) {
    // Points are kept from top to bottom while Grow appends at the end, so the list is turned
    // round to grow at its upper end and turned back afterwards.
    ReversePoints();
    Grow(k, gap, r0, r1, h1, false);
    ReversePoints();
    const int n = points.Size();
    if (n > 1 && points[n - 1].y <= points[n - 2].y) {
        OX_INTERNAL_ERROR_AT(sourceName, 4);
    }
}

void CInterColumnBoundCreator::GrowFromGaps(int x, const CRectangularArea& zone, int h1) {
    if (!(zone.left < x && x < zone.right)) {
        OX_INTERNAL_ERROR_AT(sourceName, 5);
        return;
    }
    const int halfWidth = GetSearchWidth(h1) / 2;
    const int r0 = std::max<int>(zone.left, x - halfWidth);
    const int r1 = std::min<int>(zone.right, x + halfWidth);
    const int count = LineCount();
    // Three probes, around the first, the middle and the last line, each search for a new gap in a
    // window of 5 x h1 around x. A middle gap that holds x is taken at once; otherwise the best of
    // the three is.
    const CGap topGap = FindGapInBand(0, r0, r1, h1, CGap());
    CGap middleGap = FindGapInBand(count / 2, r0, r1, h1, CGap());
    const CGap bottomGap = FindGapInBand(count - 1, r0, r1, h1, CGap());
    const CGap& outer = PreferGap(x, topGap, bottomGap);
    const CGap start = middleGap.Contains(x) ? middleGap : middleGap.IsEmpty() ? outer : PreferGap(x, outer, middleGap);
    if (start.IsEmpty()) {
        // No points have been added at this stage, which CreateBound answers with null.
        return;
    }
    int g0 = 0, g1 = 0;
    // The chosen gap is recognised by its extent. The middle gap is tested first, so if the top or
    // bottom gap has the same extent, growth still starts in the middle and goes both ways.
    if (start.SameExtent(middleGap)) {
        const int i = (middleGap.firstLine + middleGap.lastLine) / 2;
        GetGrowthRange(middleGap, x, topGap, h1, zone, g0, g1);
        middleGap = ClipGap(g0, g1, middleGap, h1);
        GrowUpwards(i, middleGap, g0, g1, h1);
        GetGrowthRange(middleGap, x, bottomGap, h1, zone, g0, g1);
        GrowDownwards(i, middleGap, g0, g1, h1);
    } else if (start.SameExtent(topGap)) {
        GetGrowthRange(topGap, x, bottomGap, h1, zone, g0, g1);
        GrowDownwards(topGap.firstLine, ClipGap(g0, g1, topGap, h1), g0, g1, h1);
    } else if (start.SameExtent(bottomGap)) {
        GetGrowthRange(bottomGap, x, topGap, h1, zone, g0, g1);
        GrowUpwards(bottomGap.lastLine, ClipGap(g0, g1, bottomGap, h1), g0, g1, h1);
        if (points.Size() > 1) {
            OxObj::CPoint& last = points[points.Size() - 1];
            // The growth started at the top of the last line, so its lowest vertex is moved down
            // to cover that line's height.
            last.y = std::max<int>(last.y, Line(bottomGap.lastLine).bottom);
        }
    } else {
        OX_INTERNAL_ERROR_AT(sourceName, 6);
    }
}

void CInterColumnBoundCreator::GrowFromSeparator(int x, const CRectangularArea& zone, const CImageObject& separator,
                                                 int h1) {
    const int r0 = std::max<int>(zone.left, std::min(separator.left - h1, x - 2 * h1));
    const int r1 = std::min<int>(zone.right, std::max(separator.right + h1, x + 2 * h1));
    CGap gap;
    gap.start = std::max<int>(separator.left, r0);
    gap.end = std::min<int>(separator.right, r1);
    int upper = LineAtHeight(std::max<int>(top, separator.top));
    int lower = LineAtHeight(std::min<int>(bottom, separator.bottom));
    if (lower < upper) {
        OX_INTERNAL_ERROR_AT(sourceName, 7);
        return;
    }
    // The two growths need different starting lines, so that the stretch between them follows the
    // separator. The last line pairs with the one above it; elsewhere a line starting below the
    // separator's middle does so too, and any other pairs with the next line down.
    if (upper == lower) {
        if (lower == LineCount() - 1) {
            upper--;
        } else if (upper > 0 && Line(upper).top > (separator.top + separator.bottom) / 2) {
            upper--;
        } else {
            lower++;
        }
    }
    GrowUpwards(upper, gap, r0, r1, h1);
    GrowDownwards(lower, gap, r0, r1, h1);
}

CImageObject* CInterColumnBoundCreator::FindGuidingSeparator(int x, const CRectangularArea& zone,
                                                             const OxObj::CArray<CImageObject*>& lines,
                                                             const OxObj::CArray<CImageObject*>& verticalSeparators,
                                                             int h1) {
    const int span = lines[lines.Size() - 1]->bottom - lines[0]->top;
    if (span <= 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 8);
        return nullptr;
    }
    const int reach = 3 * h1;
    CImageObject* best = nullptr;
    int bestScore = 0;
    for (CImageObject* separator : verticalSeparators) {
        if (!(separator->left <= zone.right && zone.left <= separator->right)) {
            continue;
        }
        // Full proximity when x lies on the separator, falling linearly to the minimum at a
        // distance of 3 x h1: for h1 = 10 and a distance of 10 the ratio is 20 to 30.
        int proximity = CQuality::Maximum;
        if (x < separator->left || x > separator->right) {
            const int d = std::max(x - separator->right, separator->left - x);
            proximity = d < reach ? static_cast<int>(CQuality::FromRatio(reach - d, reach)) : CQuality::Minimum;
        }
        // A rule out of reach of x does not guide the bound, however long it is.
        if (proximity == CQuality::Minimum) {
            continue;
        }
        const CQuality share = CQuality::FromRatio(std::min<int>(separator->Height(), span), span);
        const int score = CQuality::CombineIndependent(
                CQuality::Product(proximity, CInterColumnsBound::SeparatorQuality(*separator)), share);
        if (score > bestScore) {
            bestScore = score;
            best = separator;
        }
    }
    return best;
}

CInterColumnsBound* CInterColumnBoundCreator::CreateBound(int x, const CRectangularArea& zone,
                                                          OxObj::CArray<CImageObject*>& zoneLines,
                                                          const OxObj::CArray<CImageObject*>& verticalSeparators,
                                                          const OxObj::CArray<CImageObject*>& horizontalSeparators,
                                                          int h1, int h2, int h3) {
    if (!(zone.left < x && x < zone.right)) {
        OX_INTERNAL_ERROR_AT(sourceName, 10);
        return nullptr;
    }
    if (h1 < 1 || h2 < 1 || h3 < 1) {
        OX_INTERNAL_ERROR_AT(sourceName, 11);
        return nullptr;
    }
    points.Empty();
    top = zone.top;
    bottom = zone.bottom;
    // The order by top is needed by the band search, by LineAtHeight and by Build, which stops at
    // the first line below the bound.
    SortLinesByPosition(zoneLines);
    lines = &zoneLines;
    bandHeight = 3 * h2 + 2 * h3;
    if (zoneLines.Size() < 2) {
        // A straight bound, moved out of a single line that holds x.
        if (zoneLines.Size() == 1) {
            const CImageObject& line = *zoneLines[0];
            if (line.left < x && x < line.right) {
                // The bound goes to the side with more room, to the left on a tie. In a zone from
                // 0 to 100 with a line from 10 to 60 and x = 50, the margins are 10 and 40, so x
                // becomes 61.
                if (line.left - zone.left < zone.right - line.right) {
                    if (line.right < zone.right) {
                        x = line.right + 1;
                    }
                } else if (zone.left < line.left) {
                    x = line.left - 1;
                }
            }
        }
        AddPoint(x, top);
        AddPoint(x, bottom);
        CInterColumnsBound* bound = new CInterColumnsBound(points, top, bottom);
        bound->Build(zoneLines, verticalSeparators, horizontalSeparators);
        return bound;
    }
    CImageObject* guide = FindGuidingSeparator(x, zone, zoneLines, verticalSeparators, h1);
    if (guide != nullptr) {
        GrowFromSeparator(x, zone, *guide, h1);
    } else {
        GrowFromGaps(x, zone, h1);
    }
    // Growths that lose the gap pull top down and bottom up; if both stop at the same line, no
    // height is left for a bound.
    if (top != -1 && bottom != -1 && top >= bottom) {
        return nullptr;
    }
    const int n = points.Size();
    // Two end vertices at the same height form a sideways step with no bound beyond it, so the
    // outer one is dropped at either end.
    if (n >= 2 && points[n - 1].y == points[n - 2].y) {
        points.DeleteAt(n - 1);
    }
    if (points.Size() >= 2 && points[0].y == points[1].y) {
        points.DeleteAt(0);
    }
    if (points.Size() < 2) {
        return nullptr;
    }
    // The constructor swaps the vertices out, which leaves points empty from here on.
    std::unique_ptr<CInterColumnsBound> bound(new CInterColumnsBound(points, top, bottom));
    bound->Build(zoneLines, verticalSeparators, horizontalSeparators);
    if (bound->Quality() <= weakestBound) {
        return nullptr;
    }
    if (bound->MinimumX() < zone.left || bound->MaximumX() > zone.right) {
        OX_INTERNAL_ERROR_AT(sourceName, 12);
    }
    return bound.release();
}
