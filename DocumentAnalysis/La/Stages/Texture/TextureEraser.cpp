/*
 * Cleans texture out of a binarised page zone by zone. Zones are grouped by kind and handled from
 * 3 down to 0, each group working on the image the previous one left. A group is erased on a
 * separate image by a row sweep that leaves out the runs of components fitting a zone, and a
 * zone's rectangle is pasted back into the working image if the result does not look shattered.
 * Zones that fail are retried with a weaker erasure made from the partly updated working image.
 * The row helpers build new images instead of editing rows in place.
 */
#include "Stages/Texture/TextureEraser.h"

#include <algorithm>
#include <array>

#include "Core/Extraction/IndexedRLEImage.h"
#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Stages/Texture/TextureExtractor.h"

namespace {

constexpr const char* sourceName = "TextureEraser";

// Orders zones by left edge first. The sweep depends on this, as its search through the active
// zones stops at the first one that begins at or beyond a component's right edge.
bool ZoneBefore(const CTextureZone& a, const CTextureZone& b) {
    const CRectangularArea& r = a.rect;
    const CRectangularArea& s = b.rect;
    if (r.left != s.left) {
        return r.left < s.left;
    }
    if (r.top != s.top) {
        return r.top < s.top;
    }
    if (r.right != s.right) {
        return r.right < s.right;
    }
    return r.bottom < s.bottom;
}

// Appends the part of the row inside [a, b) to out, joining a run that touches the
// last one written.
void AppendClipped(const RLELine::CRun* row, int a, int b, std::vector<RLELine::CRun>& out) {
    for (; !row->IsTerminator() && row->start < b; row++) {
        AppendJoinedRun(out, std::max<int>(row->start, a), std::min<int>(row->End(), b));
    }
}

// The image with the rows of [from, to) replaced by the combination of each row
// with its neighbours given by rowsOf.
template <class TRows>
OxObj::CPtr<CRLEImageBody> CombineRows(const CRLEImageBody& image, int from, int to, bool intersect, TRows rowsOf) {
    const int w = image.Width();
    OxObj::CPtr<CRLEImageBody> result(new CRLEImageBody(w, image.Height()));
    // A row of w pixels holds at most (w + 1) / 2 runs, since runs need a gap between them, and a
    // terminator follows. For w = 5 that is 3 runs and a terminator, within a size of 6.
    const int size = (w + 3) / 2 + 2;
    std::vector<RLELine::CRun> a(size);
    std::vector<RLELine::CRun> b(size);
    for (int y = 0; y < image.Height(); y++) {
        if (y < from || y >= to) {
            result->AppendRow(image.RowStart(y));
            continue;
        }
        RLELine::CopyRows(image.RowStart(y), a.data(), 1);
        // Neighbours are read from the source image, not from rows already written, so a
        // combination reaches exactly as far as rowsOf says instead of spreading from row to row.
        for (const int k : rowsOf(y)) {
            if (intersect) {
                RLELine::And(a.data(), image.RowStart(k), b.data());
            } else {
                RLELine::Or(a.data(), image.RowStart(k), b.data());
            }
            a.swap(b);
        }
        result->AppendRow(a.data());
    }
    return result;
}

} // namespace

// Neighbours stop at the lower edge of the rectangle or image, so missing rows do not count as
// white. With c = 2 and a rectangle of rows 10 to 19, row 15 keeps what rows 15, 16 and 17 share,
// while rows 10 and 19 stay as they are.
void VerticalAnd(OxObj::CPtr<CRLEImageBody>& image, const CRectangularArea& rect, int c) {
    const int stop = std::min<int>(rect.bottom, image->Height());
    image = CombineRows(*image, rect.top + 1, rect.bottom, true, [&](int y) {
        std::vector<int> rows;
        for (int k = y + 1; k <= y + c && k < stop; k++) {
            rows.push_back(k);
        }
        return rows;
    });
}

// Gives back what VerticalAnd cuts from the bottom of a stroke. With c = 2, a stroke on rows 12 to
// 17 well inside the rectangle is cut to rows 12 to 15, and the union with the two rows above
// fills 16 and 17 again. A stroke of two rows has vanished by then and does not return.
void VerticalOr(OxObj::CPtr<CRLEImageBody>& image, const CRectangularArea& rect, int c) {
    const int start = std::max<int>(rect.top, 0);
    image = CombineRows(*image, rect.top + 1, std::min<int>(rect.bottom, image->Height()), false, [&](int y) {
        std::vector<int> rows;
        for (int k = y - 1; k >= y - c && k >= start; k--) {
            rows.push_back(k);
        }
        return rows;
    });
}

OxObj::CPtr<CRLEImageBody> PasteRect(const CRectangularArea& zone, const CRLEImageBody& q, const CRLEImageBody& w) {
    if (q.Width() != w.Width() || q.Height() != w.Height()) {
        OX_INTERNAL_ERROR_AT(sourceName, 60);
    }
    const CRectangularArea r = CRectangularArea::IntersectionOf(zone, CRectangularArea(0, 0, w.Width(), w.Height()));
    OxObj::CPtr<CRLEImageBody> result(new CRLEImageBody(w.Width(), w.Height()));
    std::vector<RLELine::CRun> row;
    for (int y = 0; y < w.Height(); y++) {
        if (r.IsEmpty() || y < r.top || y >= r.bottom) {
            result->AppendRow(w.RowStart(y));
            continue;
        }
        row.clear();
        // The three pieces go in from left to right, which keeps the runs sorted, and a stroke
        // crossing an edge of the rectangle becomes one run again.
        AppendClipped(w.RowStart(y), 0, r.left, row);
        AppendClipped(q.RowStart(y), r.left, r.right, row);
        AppendClipped(w.RowStart(y), r.right, w.Width(), row);
        row.push_back(RLELine::Terminator);
        result->AppendRow(row.data());
    }
    return result;
}

CTextureEraser::CTextureEraser(const OxObj::CPtr<CRLEImageBody>& image, int resolution)
    : image(image), resolution(resolution), residueLimit(PointsToPixels(5, resolution)) {}

OxObj::CPtr<CRLEImageBody> CTextureEraser::Erase(const std::vector<CTextureZone>& zones) {
    if (zones.empty()) {
        return image;
    }
    const CBlackAreaPool pool;
    std::array<std::vector<CTextureZone>, 4> byKind;
    for (const CTextureZone& zone : zones) {
        if (zone.kind >= 0 && zone.kind <= 3 && !zone.rect.IsEmpty()) {
            byKind[zone.kind].push_back(zone);
        }
    }
    OxObj::CPtr<CRLEImageBody> work = image;
    // The dense kinds go first, so the sparse passes see an image from which dense texture has
    // already been removed.
    for (const int kind : {3, 2, 1, 0}) {
        if (byKind[kind].empty()) {
            continue;
        }
        if (kind >= 2) {
            EraseDense(work, byKind[kind]);
        } else {
            EraseSparse(work, byKind[kind]);
        }
    }
    return work;
}

void CTextureEraser::EraseDense(OxObj::CPtr<CRLEImageBody>& work, const std::vector<CTextureZone>& zones) const {
    const int kind = zones.front().kind;
    if (kind != 2 && kind != 3) {
        OX_INTERNAL_ERROR_AT(sourceName, 429);
    }
    // Kind 3 is opened twice as hard as kind 2, and its damage test below is stricter too: 5
    // pixels instead of 4, and leftovers that are all small also count as failure.
    const int c = kind == 2 ? 1 : 2;
    const OxObj::CPtr<CRLEImageBody> erased = EraseZones(work, zones, c);
    std::vector<CTextureZone> deferred;
    for (const CTextureZone& zone : zones) {
        if (IsDamaged(*erased, zone, kind == 2 ? 4 : 5) || (kind == 3 && HasSmallResidue(*erased, zone))) {
            deferred.push_back(zone);
        } else {
            work = PasteRect(zone.rect, *erased, *work);
        }
    }
    if (deferred.empty()) {
        return;
    }
    // The second try opens by one pixel less, which for kind 2 means no opening at all. Its result
    // is pasted without another test, so a dense zone does not fall back to its untouched texture.
    const OxObj::CPtr<CRLEImageBody> gentler = EraseZones(work, deferred, c - 1);
    for (const CTextureZone& zone : deferred) {
        work = PasteRect(zone.rect, *gentler, *work);
    }
}

void CTextureEraser::EraseSparse(OxObj::CPtr<CRLEImageBody>& work, const std::vector<CTextureZone>& zones) const {
    const OxObj::CPtr<CRLEImageBody> erased = EraseZones(work, zones, 0);
    std::vector<CTextureZone> deferred;
    for (const CTextureZone& zone : zones) {
        if (IsDamaged(*erased, zone, 4)) {
            deferred.push_back(zone);
        } else {
            work = PasteRect(zone.rect, *erased, *work);
        }
    }
    if (deferred.empty()) {
        return;
    }
    // The retry sweeps the working image directly, without the loss of vertically isolated pixels
    // that EraseZones brings, and joins pixels by 4-connectivity.
    const OxObj::CPtr<CRLEImageBody> swept = SweepErase(work, deferred, CConnected4Checker());
    for (const CTextureZone& zone : deferred) {
        // Kind 1 takes the second result unconditionally. Kind 0 takes it unless even runs of 2
        // pixels are too long for it, and otherwise keeps its texture.
        if (zone.kind == 1 || !IsDamaged(*swept, zone, 2)) {
            work = PasteRect(zone.rect, *swept, *work);
        }
    }
}

OxObj::CPtr<CRLEImageBody> CTextureEraser::EraseZones(const OxObj::CPtr<CRLEImageBody>& source,
                                                      const std::vector<CTextureZone>& zones, int c) const {
    CRectangularArea u;
    for (const CTextureZone& zone : zones) {
        u.Union(u, zone.rect);
    }
    OxObj::CPtr<CRLEImageBody> s = source;
    // Everything outside the union of the zones turns white here, so the returned image is
    // meaningful inside the zones alone and callers must paste it by rectangle.
    CRLEImage::ClipToRect(s, u.ToRect());
    if (c > 0) {
        CRLEImage::DilateRows(s, -c, 0);
        VerticalAnd(s, u, c);
    }
    s = DropVerticallyIsolatedPixels(s);
    OxObj::CPtr<CRLEImageBody> r = SweepErase(s, zones, CConnectedSinglePixelChecker());
    if (c > 0) {
        // The closing runs in the reverse order of the opening, rows last, to restore the width
        // and height of the strokes that survived.
        VerticalOr(r, u, c);
        CRLEImage::DilateRows(r, c, 0);
    }
    return r;
}

// Rows are written lookAhead rows behind the row being read, so a component is judged by the part
// seen so far. One that is taller than the look-ahead can still be growing when its first runs are
// decided.
OxObj::CPtr<CRLEImageBody> CTextureEraser::SweepErase(const OxObj::CPtr<CRLEImageBody>& source,
                                                      const std::vector<CTextureZone>& zones,
                                                      const CConnectedChecker& checker) const {
    const CBlackAreaPool pool;
    const int w = source->Width();
    const int h = source->Height();
    OxObj::CPtr<CRLEImageBody> out(new CRLEImageBody(w, h));
    const int lookAhead = PointsToPixels(6, resolution);
    const int rowEntries = CBlackAreaSet::EntriesForWidth(w);
    // While row j is written, rows j to j + lookAhead are held, which makes lookAhead + 1 rows;
    // one more is spare.
    std::vector<CBlackAreaSet::TEntry> buffer(static_cast<std::size_t>(lookAhead + 2) * rowEntries);
    CBlackAreaList output;
    CBlackAreaSet set(output, w, buffer.data(), static_cast<int>(buffer.size()), CBlackAreaJoin(checker));

    struct CEvent {
        int row;
        bool start;
        CTextureZone zone;
    };
    std::vector<CEvent> events;
    for (const CTextureZone& zone : zones) {
        events.push_back(CEvent{zone.rect.top, true, zone});
        events.push_back(CEvent{zone.rect.bottom, false, zone});
    }
    if (events.size() < 2 || events.size() % 2 != 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 607);
    }
    std::stable_sort(events.begin(), events.end(), [](const CEvent& a, const CEvent& b) { return a.row < b.row; });
    // A closing event at the image height flushes the rows below the last zone.
    events.push_back(CEvent{h, false, CTextureZone()});

    const auto addRow = [&](int y) {
        set.AddRow(source->RowStart(y));
        // Entries are resolved after areas merge because the verdict below is read from the area
        // each entry points to.
        if (set.HasAbsorbedAreas()) {
            set.ResolveAll();
        }
    };
    for (int y = 0; y < std::min(lookAhead, h); y++) {
        addRow(y);
    }
    std::vector<CTextureZone> active;
    std::vector<RLELine::CRun> row;
    int next = 0;
    for (std::size_t e = 0; e < events.size(); e++) {
        const CEvent& event = events[e];
        // Rows above the event are written with the zones active before it. A zone on rows 100 to
        // 139 has events at 100 and 140, so it is active for exactly its own rows.
        for (; next < std::min(event.row, h); next++) {
            const int j = next;
            if (j + lookAhead < h) {
                addRow(j + lookAhead);
            }
            row.clear();
            CBlackAreaList ended;
            std::size_t cursor = 0;
            const CBlackAreaSet::TEntry* entry = buffer.data();
            for (; !entry->IsTerminator(); entry++) {
                CExtractionBlackArea* area = entry->area;
                const int end = entry->run.End();
                // Runs come from left to right, so a zone ending before this run's end cannot hold
                // this run or a later one in the row.
                while (cursor < active.size() && active[cursor].rect.right < end) {
                    cursor++;
                }
                // The row being written is the area's last one. The area is gathered once, even
                // when several of its runs lie in the row.
                if (area->rect.bottom == j + 1 && !ended.HasChild(area)) {
                    ended.AddLast(area);
                }
                bool texture = false;
                for (std::size_t k = cursor; k < active.size() && active[k].rect.left < area->rect.right; k++) {
                    const CTextureZone& zone = active[k];
                    if ((area->rect.IsEmpty() || LiesInside(area->rect, zone.rect)) &&
                        area->pixelCount <= zone.maxArea && area->rect.MaxSide() <= zone.maxExtent) {
                        texture = true;
                        break;
                    }
                }
                if (!texture) {
                    row.push_back(entry->run);
                }
            }
            row.push_back(RLELine::Terminator);
            out->AppendRow(row.data());
            // The written row leaves the buffer together with its terminator, so the next row
            // again starts at the front.
            set.DropLeadingEntries(static_cast<int>(entry - buffer.data()) + 1);
        }
        if (e + 1 == events.size()) {
            break;
        }
        if (event.start) {
            const auto at = std::lower_bound(active.begin(), active.end(), event.zone, ZoneBefore);
            active.insert(at, event.zone);
        } else {
            const auto at = std::find_if(active.begin(), active.end(),
                                         [&](const CTextureZone& zone) { return zone.rect == event.zone.rect; });
            if (at != active.end()) {
                active.erase(at);
            }
        }
    }
    if (!active.empty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 645);
    }
    return out;
}

// Estimates the typical run length from a histogram of runs clipped to the zone, leaving out those
// of 64 pixels or more and those as wide as the zone. With ten runs of 2 and twelve of 3, the mean
// is 3 and lengths 1 to 3 score 10, 42 and 36. Since 36 is over four fifths of 42, the answer is
// 3, which is damaged for a length of 4 but not for 2.
bool CTextureEraser::IsDamaged(const CRLEImageBody& cleaned, const CTextureZone& zone, int length) {
    std::array<int, 65> h{};
    const CRectangularArea& z = zone.rect;
    const int longest = std::min(64, static_cast<int>(z.Width()));
    std::int64_t n = 0;
    std::int64_t total = 0;
    for (int y = std::max<int>(z.top, 0); y < std::min<int>(z.bottom, cleaned.Height()); y++) {
        for (const RLELine::CRun* run = cleaned.RowStart(y); !run->IsTerminator() && run->start < z.right; run++) {
            const int l = std::min<int>(run->End(), z.right) - std::max<int>(run->start, z.left);
            if (l > 0 && l < longest) {
                h[l]++;
                n++;
                total += l;
            }
        }
    }
    // A zone with no countable runs, such as one erased completely, is not damaged.
    if (n == 0) {
        return false;
    }
    const int mean = static_cast<int>((total + n / 2) / n);
    // Lengths from one and a half times the mean upwards are ignored. A mean of 1 leaves nothing
    // to test, so best stays 0 and the zone counts as damaged.
    const int lim = std::min(mean * 3 / 2, 64);
    int best = 0;
    int largest = 0;
    for (int k = 1; k < lim; k++) {
        const int v = 3 * h[k] + h[k + 1];
        largest = std::max(largest, v);
        if (5 * v > 4 * largest) {
            best = k;
        }
    }
    return std::min(best, 51) < length;
}

bool CTextureEraser::HasSmallResidue(const CRLEImageBody& cleaned, const CTextureZone& zone) const {
    // The collecting limit is ten times the residue limit, which leaves room to tell larger
    // leftovers from specks.
    const int limit = PointsToPixels(50, resolution);
    CSmallConnectedObjectPropertiesCalculator calculator(limit, limit, false);
    Collect4ConnectedComponentsInRect(cleaned, calculator, zone.rect);
    return calculator.GetMaxExtent() < residueLimit;
}
