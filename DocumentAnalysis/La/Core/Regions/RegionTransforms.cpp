// The transforms of regions: transposition, scaling, inflation, halving of the
// resolution, connected components and holes. Most of them rebuild the region from
// its rectangle list; inflation along x and halving work band by band on the runs.
// Internal errors name the region's source, "RegionN".

#include <algorithm>

#include "OxObj/Exception.h"
#include "Core/Regions/RegionBuilder.h"
#include "Core/Regions/RegionN.h"
#include "Export/RoundingDivisions.h"

namespace Rgn {

namespace {

const char* const regionSourceName = "RegionN";

int ClampToInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }

// floor(value x numerator / denominator) with a 64-bit product.
int ScaleCoordinate(int value, int numerator, int denominator) {
    return ClampToInt(DivideFloor(static_cast<std::int64_t>(value) * numerator, denominator));
}

} // namespace

void CRegion::Transpose() {
    // The rectangle of each run, turned; those of most regions fit in the
    // array's own room.
    OxObj::CInlineBufferArray<OxObj::CRect, 32> rects;
    rects.Grow(runs.Size() - BandCount());
    for (int band = 0; band < BandCount(); band++) {
        for (const CRun* run = BandRuns(band); !run->IsTerminator(); run++) {
            rects.Add(OxObj::CRect(BandStart(band), run->x0, BandEnd(band), run->x1));
        }
    }
    SetRectList(rects.Ptr(), rects.Size());
}

void CRegion::Scale(int xNumerator, int xDenominator, int yNumerator, int yDenominator) {
    if (xNumerator < 0 || yNumerator < 0 || xDenominator <= 0 || yDenominator <= 0) {
        OX_INTERNAL_ERROR_AT(regionSourceName, __LINE__);
        return;
    }
    OxObj::CArray<OxObj::CRect> rects;
    GetRects(rects);
    const OxObj::CRect bounds = GetBoundingRect();
    const int rightLimit = ScaleCoordinate(bounds.right, xNumerator, xDenominator);
    const int bottomLimit = ScaleCoordinate(bounds.bottom, yNumerator, yDenominator);
    for (int i = rects.Size() - 1; i >= 0; i--) {
        OxObj::CRect& rect = rects[i];
        rect.top = ScaleCoordinate(rect.top, yNumerator, yDenominator);
        rect.bottom = ScaleCoordinate(rect.bottom, yNumerator, yDenominator);
        rect.left = ScaleCoordinate(rect.left, xNumerator, xDenominator);
        rect.right = ScaleCoordinate(rect.right, xNumerator, xDenominator);
        // Thin parts keep one pixel, within the scaled bounds.
        if (rect.right == rect.left) {
            rect.right = std::min(rect.left + 1, rightLimit);
        }
        if (rect.bottom == rect.top) {
            rect.bottom = std::min(rect.top + 1, bottomLimit);
        }
        if (rect.IsEmpty()) {
            rects.DeleteAt(i);
        }
    }
    SetRects(rects);
}

void CRegion::Inflate(int dx, int dy) {
    if (dy == 0) {
        InflateHorizontally(dx);
        return;
    }
    if (dy < 0) {
        // Shrinking along y works on the runs of the transposed region.
        InflateHorizontally(dx);
        Transpose();
        InflateHorizontally(dy);
        Transpose();
        return;
    }
    OxObj::CArray<OxObj::CRect> rects;
    GetRects(rects);
    for (int i = rects.Size() - 1; i >= 0; i--) {
        OxObj::CRect& rect = rects[i];
        const int left = ClampToInt(static_cast<std::int64_t>(rect.left) - dx);
        const int top = ClampToInt(static_cast<std::int64_t>(rect.top) - dy);
        rect.right = std::max(left, ClampToInt(static_cast<std::int64_t>(rect.right) + dx));
        rect.bottom = std::max(top, ClampToInt(static_cast<std::int64_t>(rect.bottom) + dy));
        rect.left = left;
        rect.top = top;
        if (rect.IsEmpty()) {
            rects.DeleteAt(i);
        }
    }
    SetRects(rects);
}

bool CRegion::IntersectsInflated(const CRegion& other, int dx, int dy) const {
    if (dx < 0 || dy < 0) {
        CRegion inflated = other;
        inflated.Inflate(dx, dy);
        return Intersects(inflated);
    }
    // Grown, the other region is the union of its runs' rectangles, each
    // inflated as Inflate inflates them: one of them meets this region.
    for (int band = 0; band < other.BandCount(); band++) {
        const int top = ClampToInt(static_cast<std::int64_t>(other.BandStart(band)) - dy);
        const int bottom = ClampToInt(static_cast<std::int64_t>(other.BandEnd(band)) + dy);
        for (const CRun* run = other.BandRuns(band); !run->IsTerminator(); run++) {
            const OxObj::CRect grown(ClampToInt(static_cast<std::int64_t>(run->x0) - dx), top,
                                     ClampToInt(static_cast<std::int64_t>(run->x1) + dx), bottom);
            if (IntersectsRect(grown)) {
                return true;
            }
        }
    }
    return false;
}

void CRegion::InflateHorizontally(int dx) {
    if (dx == 0) {
        return;
    }
    CRegionBuilder builder;
    for (int band = 0; band < BandCount(); band++) {
        const CRun* source = BandRuns(band);
        CRun* room = builder.BeginBand(BandStart(band), CountRuns(source));
        int written = 0;
        for (; !source->IsTerminator(); source++) {
            const int x0 = ClampToInt(static_cast<std::int64_t>(source->x0) - dx);
            const int x1 = ClampToInt(static_cast<std::int64_t>(source->x1) + dx);
            if (x1 <= x0) {
                continue;
            }
            if (written > 0 && x0 <= room[written - 1].x1) {
                room[written - 1].x1 = std::max(room[written - 1].x1, x1);
            } else {
                room[written++] = CRun{x0, x1};
            }
        }
        room[written++] = RunTerminator;
        builder.EndBand(written);
    }
    builder.Finish(*this);
}

namespace {

// Halves the runs of a list at half resolution: a start goes to floor(x0 / 2) and an
// end to ceil(x1 / 2), so a result pixel is set when either of its source columns is.
// Runs that meet after halving are joined. Returns the number written, terminator
// included.
int HalveRuns(const CRun* source, CRun* out) {
    int written = 0;
    for (; !source->IsTerminator(); source++) {
        const int x0 = static_cast<int>(DivideFloor(source->x0, 2));
        const int x1 = static_cast<int>(DivideCeiling(source->x1, 2));
        if (x1 <= x0) {
            continue;
        }
        if (written > 0 && x0 <= out[written - 1].x1) {
            out[written - 1].x1 = std::max(out[written - 1].x1, x1);
        } else {
            out[written++] = CRun{x0, x1};
        }
    }
    out[written++] = RunTerminator;
    return written;
}

} // namespace

void CRegion::HalveResolution() {
    const int halfOfMaximum = 0x3FFFFFFF;
    CRegionBuilder builder;
    builder.AddEmptyBand(INT_MIN);
    for (int band = 0; band < BandCount(); band++) {
        const std::int64_t start = BandStart(band);
        const std::int64_t end = BandEnd(band);
        const CRun* bandRuns = BandRuns(band);
        // The band covers at least one whole pair of source rows.
        if (DivideCeiling(start, 2) < DivideFloor(end, 2)) {
            CRun* room = builder.BeginBand(static_cast<int>(DivideCeiling(start, 2)), CountRuns(bandRuns));
            builder.EndBand(HalveRuns(bandRuns, room));
        }
        // An odd boundary puts the last row of this band and the first of the next one
        // into one result row.
        const bool hasNextBand = band + 1 < BandCount();
        if (hasNextBand && (end % 2) != 0) {
            const CRun* nextRuns = BandRuns(band + 1);
            OxObj::CInlineBufferArray<CRun, 16> united;
            united.SetSize(CountRuns(bandRuns) + CountRuns(nextRuns) + 1);
            UniteRuns(bandRuns, nextRuns, united.Ptr());
            CRun* room = builder.BeginBand(static_cast<int>(DivideFloor(end, 2)), united.Size());
            builder.EndBand(HalveRuns(united.Ptr(), room));
        }
    }
    builder.AddEmptyBand(halfOfMaximum);
    builder.Finish(*this);
}

void CRegion::SplitIntoComponents(OxObj::CArray<CRegion>& components) const {
    if (runs.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(regionSourceName, __LINE__);
        return;
    }
    // Union-find over the runs: component[k] is the node of run k; parent[n] is the
    // parent node of node n (-1 for a root), nodes numbered in creation order.
    OxObj::CArray<int> parent;
    OxObj::CArray<int> component;
    component.SetSize(runs.Size());
    auto rootOf = [&parent](int node) {
        while (parent[node] >= 0) {
            node = parent[node];
        }
        return node;
    };
    const CRun emptyBand[1] = {RunTerminator};
    const CRun* above = emptyBand;
    int aboveFirst = 0;
    for (int band = 0; band < BandCount(); band++) {
        const int first = rows[band].firstRun;
        const CRun* bandRuns = runs.Ptr() + first;
        bool merged = false;
        const CRun* remembered = above;
        for (int k = 0; !bandRuns[k].IsTerminator(); k++) {
            const CRun run = bandRuns[k];
            while (!remembered->IsTerminator() && remembered->x1 < run.x0) {
                remembered++;
            }
            int root = -1;
            // A run above that begins exactly at this run's end touches it; one that ends
            // exactly at this run's start does not.
            for (const CRun* other = remembered; !other->IsTerminator() && other->x0 <= run.x1; other++) {
                if (other->x1 <= run.x0) {
                    continue;
                }
                const int otherRoot = rootOf(component[aboveFirst + static_cast<int>(other - above)]);
                if (root < 0) {
                    root = otherRoot;
                } else if (otherRoot != root) {
                    parent[otherRoot] = root;
                    merged = true;
                }
            }
            if (root < 0) {
                root = parent.Size();
                parent.Add(-1);
            }
            component[first + k] = root;
        }
        if (merged) {
            for (int k = first; !runs[k].IsTerminator(); k++) {
                component[k] = rootOf(component[k]);
            }
        }
        above = bandRuns;
        aboveFirst = first;
    }
    // Number the roots in creation order and collect every run under its root.
    OxObj::CArray<int> rootIndex;
    rootIndex.SetSize(parent.Size());
    int rootCount = 0;
    for (int node = 0; node < parent.Size(); node++) {
        if (parent[node] < 0) {
            rootIndex[node] = rootCount++;
        }
    }
    OxObj::CArray<OxObj::CArray<OxObj::CRect>> pieces;
    pieces.SetSize(rootCount);
    for (int band = 0; band < BandCount(); band++) {
        for (int k = rows[band].firstRun; !runs[k].IsTerminator(); k++) {
            const OxObj::CRect piece(runs[k].x0, BandStart(band), runs[k].x1, BandEnd(band));
            pieces[rootIndex[rootOf(component[k])]].Add(piece);
        }
    }
    for (int i = 0; i < rootCount; i++) {
        components.Add(CRegion(pieces[i]));
    }
}

void CRegion::GetHoles(OxObj::CArray<CRegion>& holes) const {
    holes.Empty();
    const OxObj::CRect bounds = GetBoundingRect();
    CRegion outside;
    Subtract(outside, CRegion(bounds), *this);
    outside.SplitIntoComponents(holes);
    for (int i = holes.Size() - 1; i >= 0; i--) {
        const OxObj::CRect hole = holes[i].GetBoundingRect();
        // A piece that reaches a side of the bounding rectangle is open to the outside.
        if (hole.left == bounds.left || hole.top == bounds.top || hole.right == bounds.right ||
            hole.bottom == bounds.bottom) {
            holes.DeleteAt(i);
        }
    }
}

} // namespace Rgn
