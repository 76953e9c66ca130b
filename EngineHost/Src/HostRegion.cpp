/*
 * Keeps a set of pixels as horizontal bands, each with a sorted list of x-spans, and does the
 * region geometry on that form. Right and bottom edges are exclusive. Bands run from top to bottom
 * without overlap, spans within a band neither overlap nor touch, and touching bands with equal
 * spans are joined, so equal areas have equal bands. Changes of shape flatten the region to
 * rectangles and rebuild it through BandsOf, while set operations go through Combine. Regions of
 * other classes come in as rectangles through RectsOf, and row queries find their band with
 * SpansAt.
 */
#include "HostRegion.h"

#include <algorithm>

#include "OxObj/Exception.h"

namespace EngineHost {

using OxObj::CArray;
using OxObj::CRect;

namespace {

// Floor division for scaling (coordinates may be negative).
int FloorDivide(int64_t a, int64_t b) {
    int64_t quotient = a / b;
    // C++ division cuts toward zero, so an inexact result with operands of different sign is one
    // too high: -3 / 2 gives -1 and becomes -2, while 3 / 2 stays 1.
    return static_cast<int>((a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient);
}

// Rounds up by negating twice: 3 over 2 is -floor(-3 / 2) = 2, and -3 over 2 is -floor(3 / 2) =
// -1.
int CeilDivide(int64_t a, int64_t b) { return -FloorDivide(-a, b); }

} // namespace

// Null gives no rectangles, so the operations built on this treat a null region as an empty one.
// The result is a copy, which lets a region be combined with itself.
std::vector<CRect> CHostRegion::RectsOf(const IRegion* region) {
    std::vector<CRect> rects;
    if (region == nullptr) {
        return rects;
    }
    if (auto* host = dynamic_cast<const CHostRegion*>(region)) {
        return host->Rects();
    }
    CArray<CRect> array;
    region->GetRects(array);
    rects.assign(array.begin(), array.end());
    return rects;
}

// Lists the pieces from top to bottom and left to right. They are the spans of the bands, not
// necessarily the rectangles the region was made from.
std::vector<CRect> CHostRegion::Rects() const {
    std::vector<CRect> rects;
    for (const CBand& band : bands) {
        for (const auto& span : band.spans) {
            rects.emplace_back(span.first, band.top, span.second, band.bottom);
        }
    }
    return rects;
}

// Bands of the union of rectangles: for every slab between two distinct
// edges, the merged x-spans of the rectangles that cover it; equal
// neighbouring bands are joined.
std::vector<CHostRegion::CBand> CHostRegion::BandsOf(const std::vector<CRect>& rects) {
    std::vector<int> edges;
    std::vector<CRect> kept;
    for (const CRect& rect : rects) {
        // An empty rectangle must add no edges, or it would cut slabs for nothing.
        if (rect.IsEmpty()) {
            continue;
        }
        kept.push_back(rect);
        edges.push_back(rect.top);
        edges.push_back(rect.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // With the left edges in order, a rectangle can only join the last span, so one pass merges
    // them all.
    std::sort(kept.begin(), kept.end(), [](const CRect& a, const CRect& b) { return a.left < b.left; });
    std::vector<CBand> result;
    // For example, (0,0,10,10) and (5,5,15,15) have the edges 0, 5, 10, 15. The slabs become rows
    // 0-5 with span 0-10, rows 5-10 with 0-15 and rows 10-15 with 5-15.
    for (size_t i = 0; i + 1 < edges.size(); i++) {
        const int top = edges[i];
        const int bottom = edges[i + 1];
        TSpans spans;
        for (const CRect& rect : kept) {
            // Tops and bottoms are all edges, so a rectangle either covers the whole slab or
            // misses it; partial cover cannot occur.
            if (rect.top > top || rect.bottom < bottom) {
                continue;
            }
            // Equality counts as joined, so 0-5 and 5-8 become 0-8. The maximum is needed because
            // the new rectangle may end inside the span.
            if (!spans.empty() && rect.left <= spans.back().second) {
                spans.back().second = std::max(spans.back().second, rect.right);
            } else {
                spans.emplace_back(rect.left, rect.right);
            }
        }
        // A slab that nothing covers makes no band and stays a gap between its neighbours.
        if (spans.empty()) {
            continue;
        }
        // The bottom is compared as well, so bands on either side of a gap are not joined even
        // when their spans match.
        if (!result.empty() && result.back().bottom == top && result.back().spans == spans) {
            result.back().bottom = bottom;
        } else {
            result.push_back({top, bottom, std::move(spans)});
        }
    }
    return result;
}

void CHostRegion::BuildFromRects(const std::vector<CRect>& rects) { bands = BandsOf(rects); }

// Set operations slab by slab over the edges of both regions.
void CHostRegion::Combine(const std::vector<CRect>& otherRects, TOperation operation) {
    // The other operand is brought into band form first, so its rectangles may overlap or come in
    // any order.
    CHostRegion other;
    other.BuildFromRects(otherRects);
    std::vector<int> edges;
    for (const CBand& band : bands) {
        edges.push_back(band.top);
        edges.push_back(band.bottom);
    }
    for (const CBand& band : other.bands) {
        edges.push_back(band.top);
        edges.push_back(band.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<CBand> result;
    for (size_t i = 0; i + 1 < edges.size(); i++) {
        const TSpans empty;
        // No band of either region begins or ends inside a slab, so the spans at its top row hold
        // for all its rows. A null result means the region has nothing there.
        const TSpans* a = SpansAt(edges[i]);
        const TSpans* b = other.SpansAt(edges[i]);
        const TSpans& left = a ? *a : empty;
        const TSpans& right = b ? *b : empty;
        // Sweep the span edges: inside A, inside B.
        std::vector<std::pair<int, int>> events; // x, +1/-1 for A (1) or B (2)
        for (const auto& span : left) {
            events.emplace_back(span.first, 1);
            events.emplace_back(span.second, -1);
        }
        for (const auto& span : right) {
            events.emplace_back(span.first, 2);
            events.emplace_back(span.second, -2);
        }
        // Pairs sort by x and then by code, so at the same x the ends (negative) come before the
        // starts.
        std::sort(events.begin(), events.end());
        TSpans spans;
        bool inA = false;
        bool inB = false;
        int start = 0;
        bool inside = false;
        for (size_t e = 0; e < events.size();) {
            const int x = events[e].first;
            // Takes in all events at one x before deciding. In a union of 0-5 and 5-10, A ends and
            // B starts at 5, so the state stays inside and the result is one span, 0-10.
            for (; e < events.size() && events[e].first == x; e++) {
                switch (events[e].second) {
                case 1:
                    inA = true;
                    break;
                case -1:
                    inA = false;
                    break;
                case 2:
                    inB = true;
                    break;
                default:
                    inB = false;
                    break;
                }
            }
            // For the difference of A 0-10 and B 3-5, the state turns on at 0, off at 3, on at 5
            // and off at 10, which gives the spans 0-3 and 5-10.
            const bool now = operation == Union          ? (inA || inB)
                             : operation == Intersection ? (inA && inB)
                                                         : (inA && !inB);
            if (now && !inside) {
                start = x;
            } else if (!now && inside && x > start) {
                spans.emplace_back(start, x);
            }
            inside = now;
        }
        if (spans.empty()) {
            continue;
        }
        if (!result.empty() && result.back().bottom == edges[i] && result.back().spans == spans) {
            result.back().bottom = edges[i + 1];
        } else {
            result.push_back({edges[i], edges[i + 1], std::move(spans)});
        }
    }
    // Replaced only now, because SpansAt reads the old bands throughout the loop.
    bands = std::move(result);
}

// Finds the first band whose bottom lies below row y by binary search, which needs the bands in
// order. With bands 0-5 and 8-10, row 5 finds the second; its top 8 is past 5, so the row lies in
// a gap and the result is null.
const CHostRegion::TSpans* CHostRegion::SpansAt(int y) const {
    auto band =
            std::upper_bound(bands.begin(), bands.end(), y, [](int value, const CBand& b) { return value < b.bottom; });
    if (band == bands.end() || band->top > y) {
        return nullptr;
    }
    return &band->spans;
}

// A null region clears this one.
void CHostRegion::Assign(const IRegion* other) {
    if (other == this) {
        return;
    }
    BuildFromRects(RectsOf(other));
}

void CHostRegion::SetRects(const CArray<CRect>& rects) {
    BuildFromRects(std::vector<CRect>(rects.begin(), rects.end()));
}

// An empty rectangle leaves an empty region.
void CHostRegion::SetRect(const CRect& rect) { BuildFromRects({rect}); }

void CHostRegion::AddRect(const CRect& rect) { Combine({rect}, Union); }

void CHostRegion::Add(const IRegion* other) { Combine(RectsOf(other), Union); }

void CHostRegion::GetRects(CArray<CRect>& rects) const {
    rects.DeleteAll();
    for (const CRect& rect : Rects()) {
        rects.Add(rect);
    }
}

int CHostRegion::GetRectCount() const {
    int count = 0;
    for (const CBand& band : bands) {
        count += static_cast<int>(band.spans.size());
    }
    return count;
}

// With a null or empty region nothing is left, whereas Subtract with one changes nothing.
void CHostRegion::Intersect(const IRegion* other) { Combine(RectsOf(other), Intersection); }

void CHostRegion::IntersectRect(const CRect& rect) { Combine({rect}, Intersection); }

void CHostRegion::Subtract(const IRegion* other) { Combine(RectsOf(other), Difference); }

void CHostRegion::SubtractRect(const CRect& rect) { Combine({rect}, Difference); }

// A shift keeps order, gaps and equal spans, so the bands can be moved in place without a rebuild.
void CHostRegion::Offset(int dx, int dy) {
    for (CBand& band : bands) {
        band.top += dy;
        band.bottom += dy;
        for (auto& span : band.spans) {
            span.first += dx;
            span.second += dx;
        }
    }
}

// Denominators must be positive. A numerator of 0 is accepted and collapses the region to nothing.
void CHostRegion::Scale(int xNumerator, int xDenominator, int yNumerator, int yDenominator) {
    if (xDenominator <= 0 || yDenominator <= 0 || xNumerator < 0 || yNumerator < 0) {
        OX_INTERNAL_ERROR();
    }
    std::vector<CRect> rects = Rects();
    for (CRect& rect : rects) {
        // All edges round down, so pieces that shared an edge still share it. At 1/2, columns 3-5
        // become 1-2, and 0-1 becomes 0-0 and drops out in the rebuild. The products are taken in
        // 64 bits, since two ints can overflow 32.
        rect = CRect(FloorDivide(int64_t(rect.left) * xNumerator, xDenominator),
                     FloorDivide(int64_t(rect.top) * yNumerator, yDenominator),
                     FloorDivide(int64_t(rect.right) * xNumerator, xDenominator),
                     FloorDivide(int64_t(rect.bottom) * yNumerator, yDenominator));
    }
    BuildFromRects(rects);
}

void CHostRegion::Halve() {
    std::vector<CRect> rects = Rects();
    for (CRect& rect : rects) {
        // Rounds outward, unlike Scale, so thin parts survive: columns 3-5 become 1-3 and 0-1
        // stays 0-1. Pieces may overlap afterwards, and the rebuild merges them.
        rect = CRect(FloorDivide(rect.left, 2), FloorDivide(rect.top, 2), CeilDivide(rect.right, 2),
                     CeilDivide(rect.bottom, 2));
    }
    BuildFromRects(rects);
}

// Works on each piece alone; pieces that grow into each other are merged by the rebuild.
void CHostRegion::Inflate(int dx, int dy) {
    std::vector<CRect> rects = Rects();
    for (CRect& rect : rects) {
        rect.Inflate(dx, dy);
    }
    BuildFromRects(rects);
}

// Swapping x and y turns columns into rows, so the old bands are of no use and new ones are built.
void CHostRegion::Transpose() {
    std::vector<CRect> rects = Rects();
    for (CRect& rect : rects) {
        rect = CRect(rect.top, rect.left, rect.bottom, rect.right);
    }
    BuildFromRects(rects);
}

OxObj::CPtr<Image::IRegion> CHostRegion::Duplicate() const {
    OxObj::CPtr<IRegion> copy(new CHostRegion);
    copy->Assign(this);
    return copy;
}

// Subtracts this region from a copy of the other and looks for a remainder. An empty or null
// region leaves none and so counts as contained.
bool CHostRegion::Contains(const IRegion* other) const {
    CHostRegion rest;
    rest.Assign(other);
    rest.Subtract(this);
    return rest.IsEmpty();
}

bool CHostRegion::ContainsRect(const CRect& rect) const {
    if (rect.IsEmpty()) {
        return true;
    }
    CHostRegion rest(rect);
    rest.Subtract(this);
    return rest.IsEmpty();
}

bool CHostRegion::ContainsPoint(int x, int y) const {
    const TSpans* spans = SpansAt(y);
    if (spans == nullptr) {
        return false;
    }
    for (const auto& span : *spans) {
        // The right edge is exclusive: a span 0-10 holds x = 9 but not 10.
        if (x >= span.first && x < span.second) {
            return true;
        }
    }
    return false;
}

bool CHostRegion::Overlaps(const IRegion* other) const {
    CHostRegion common;
    common.Assign(other);
    common.Intersect(this);
    return !common.IsEmpty();
}

int64_t CHostRegion::GetArea() const {
    int64_t area = 0;
    for (const CBand& band : bands) {
        for (const auto& span : band.spans) {
            // Widened before the multiplication, so a large band does not overflow an int. Spans
            // do not overlap, so no pixel is counted twice.
            area += int64_t(span.second - span.first) * (band.bottom - band.top);
        }
    }
    return area;
}

bool CHostRegion::IsEqual(const IRegion* other) const {
    CHostRegion copy;
    copy.Assign(other);
    // Comparing the lists is enough because equal areas have equal bands: a region built from
    // columns 0-5 and 5-10 matches one built from 0-10.
    return copy.Rects() == Rects();
}

void CHostRegion::GetRectsInside(const CRect& clip, CArray<CRect>& rects) const {
    rects.DeleteAll();
    for (const CRect& rect : Rects()) {
        CRect piece;
        if (piece.Intersect(rect, clip)) {
            rects.Add(piece);
        }
    }
}

int64_t CHostRegion::GetAreaInRect(const CRect& rect) const {
    CHostRegion common(rect);
    common.Intersect(this);
    return common.GetArea();
}

// An empty region also counts as a rectangle. Two bands cannot form one, since touching bands with
// equal spans have been joined.
bool CHostRegion::IsRectangle() const {
    return bands.size() <= 1 && (bands.empty() || bands.front().spans.size() == 1);
}

// The height from the first row to the last, gaps included: bands 0-5 and 8-10 give 10, not 7.
int CHostRegion::GetRowCount() const { return bands.empty() ? 0 : bands.back().bottom - bands.front().top; }

void CHostRegion::GetRowRuns(int y, CArray<Image::CRLEPair>& runs) const {
    runs.DeleteAll();
    if (const TSpans* spans = SpansAt(y)) {
        for (const auto& span : *spans) {
            runs.Add({static_cast<int16_t>(span.first), static_cast<int16_t>(span.second)});
        }
    }
    // Added even when the row is empty, so a reader can run to the terminator without a count.
    runs.Add(Image::RLETerminator);
}

// Asks whether the given region contains this one, not the reverse. An object that is no region
// gives false.
bool CHostRegion::TestObject(const OxObj::IObject* object) const {
    if (auto* region = dynamic_cast<const Image::IRegion*>(object)) {
        return region->Contains(this);
    }
    return false;
}

int CHostRegion::GetRelation(const IRegion* other) const {
    const bool contains = Contains(other);
    // The reverse test runs on a host copy, which also covers a null region by treating it as
    // empty.
    CHostRegion copy;
    copy.Assign(other);
    const bool inside = copy.Contains(this);
    // Containment is settled before overlap, since a contained region usually overlaps too. Two
    // empty regions are equal, and an empty one lies inside any that is not.
    if (contains && inside) {
        return Image::RR_Equal;
    }
    if (contains) {
        return Image::RR_Contains;
    }
    if (inside) {
        return Image::RR_Inside;
    }
    return Overlaps(other) ? Image::RR_Overlaps : Image::RR_Disjoint;
}

CRect CHostRegion::GetBoundingRect() const {
    if (bands.empty()) {
        return CRect();
    }
    // Bands are sorted, so top and bottom come straight from the first and last one. Left and
    // right can lie in any band, but there the first and last span are enough.
    CRect bounds(bands.front().spans.front().first, bands.front().top, bands.front().spans.back().second,
                 bands.back().bottom);
    for (const CBand& band : bands) {
        bounds.left = std::min(bounds.left, band.spans.front().first);
        bounds.right = std::max(bounds.right, band.spans.back().second);
    }
    return bounds;
}

int64_t CHostRegion::GetRowPixelCount(int y) const {
    int64_t count = 0;
    if (const TSpans* spans = SpansAt(y)) {
        for (const auto& span : *spans) {
            count += span.second - span.first;
        }
    }
    return count;
}

bool CHostRegion::IntersectsRect(const CRect& rect) const {
    if (rect.IsEmpty()) {
        return false;
    }
    for (const CBand& band : bands) {
        // Edges that only touch do not count: a band ending at row 10 misses a rectangle whose top
        // is 10.
        if (band.bottom <= rect.top || band.top >= rect.bottom) {
            continue;
        }
        for (const auto& span : band.spans) {
            if (span.first < rect.right && span.second > rect.left) {
                return true;
            }
        }
    }
    return false;
}

} // namespace EngineHost
