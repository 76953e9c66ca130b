// The growth of table candidates by rows and columns: the band next to a table is cut
// off at its next row boundary (a dark band's edge, a rule or a white gap) or at the
// next gap in the strip beside it, the table's grid is tested against the band's
// text, and every band that continues the grid gives a new edge to grow the table to.

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Stages/TableFinder/TableObjectExtractor.h"
#include "Stages/Tables/Quality/SplitEstimator.h"
#include "UnSup/Histogram.h"

namespace {

// Grows candidates upwards, downwards and sideways as long as the neighbouring content fits their
// grid. In each direction a search walks outward and records edges as BandExtension entries, a
// filter puts the farthest good edge first, and a try method turns the entries into rectangles
// that are analysed as new tables. ExpandCandidateByStructure alternates rows and columns, feeding
// the results of one to the other. The tried rectangles are shared by all candidates to avoid
// repeated analysis, and madeCount, compared with two budgets, slows and then stops the growth.
const int smallBudget = 64;
// Once madeCount exceeds the small budget the alternation ends, and from the small budget on, a
// run over the extensions stops at its first new candidate. From the large one on, ExpandRows and
// ExpandColumns return at once.
const int largeBudget = 256;

bool IsSeparatorSplit(const CSplitPoint* point) { return point != nullptr && (point->Flags & SPK_Explicit) != 0; }
bool IsSeparatorLine(const CSplitLine* line) { return line != nullptr && IsSeparatorSplit(line->Point.Get()); }

// The median of the grid heights (or widths) of the cells with an inner rectangle.
int GetMedianCellSize(const CTableStructure& structure, bool heights) {
    OxObj::CArray<int> sizes;
    const CTableCellsStructure& cells = structure.GetCells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        if (!cell->GetInnerRect().IsEmpty()) {
            sizes.Add(heights ? cell->Height() : cell->Width());
        }
    }
    return sizes.IsEmpty() ? -1 : GetMedianValue(sizes);
}

bool IsFullyRuledGrid(const CTableStructure& s) {
    return (s.Flags & TSF_FullyRuled) != 0 && !s.HasMergedCells() && IsSeparatorLine(s.GetLeftBorder()) &&
           IsSeparatorLine(s.GetTopBorder()) && IsSeparatorLine(s.GetRightBorder()) &&
           IsSeparatorLine(s.GetBottomBorder()) && s.GetHorzSplitLines().Size() > 2 && s.GetVertSplitLines().Size() > 2;
}

std::uint32_t SeparatorKindBit(const CImageObject& separator) {
    switch (separator.Kind()) {
    case IOK_BlackSeparator:
        return SPK_Black;
    case IOK_DottedSeparator:
        return SPK_Dotted;
    case IOK_GradientSeparator:
        return SPK_Gradient;
    default:
        OX_INTERNAL_ERROR_AT("TableObjectExtractor", 919);
        return 0;
    }
}

// A split point over the band along I's rows: I with its kind, and the rest of the
// band's width left and right of it without a separator.
CSplitPointPtr SplitAcrossBand(const CRectangularArea& band, const CRectangularArea& inner, std::uint32_t kind) {
    OxObj::CArray<CSplitInterval> intervals;
    intervals.Add(CSplitInterval{inner, kind});
    if (band.left < inner.left) {
        intervals.Add(CSplitInterval{CRectangularArea(band.left, inner.top, inner.left, inner.bottom), SPK_White});
    }
    if (inner.right < band.right) {
        intervals.Add(CSplitInterval{CRectangularArea(inner.right, inner.top, band.right, inner.bottom), SPK_White});
    }
    return CSplitPointPtr(new CSplitPoint(true, intervals));
}

CSplitPointPtr SplitFromSeparator(const CImageObject& separator, const CRectangularArea& band) {
    const std::uint32_t kind = SeparatorKindBit(separator);
    const CRectangularArea inner = CRectangularArea::IntersectionOf(separator.Rect(), band);
    if (inner.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("TableObjectExtractor", 923);
        return nullptr;
    }
    return SplitAcrossBand(band, inner, kind);
}

// Picks the horizontal separator nearest the table: the lowest one in a band above it, the highest
// in a band below. It must cover at least a quarter of the band's width and keep mh / 4 from both
// band ends. At mh = 40 a rule less than 10 pixels from the table's edge is passed over, so the
// walk does not stop at the border it started from.
const CImageObject* FindBestSeparator(const CImageObjectList& list, const CRectangularArea& band, bool up, int mh) {
    const CImageObject* best = nullptr;
    for (const CImageObject* s = list.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        if (s->IsVertical() || s->top - mh / 4 < band.top || s->bottom + mh / 4 > band.bottom) {
            continue;
        }
        const int overlap = std::min(s->right, band.right) - std::max(s->left, band.left);
        if (4 * overlap < band.Width()) {
            continue;
        }
        const int middle = s->top + s->bottom;
        if (best == nullptr || (up ? middle > best->top + best->bottom : middle < best->top + best->bottom)) {
            best = s;
        }
    }
    return best;
}

struct CZoneEdge {
    const CImageObject* zone = nullptr;
    bool bottomEdge = false;
    int edge = 0;
};

// Finds the zone edge nearest the table inside the band. t is a tolerance: a zone that covers the
// whole band to within t has no edge in it, and one that begins only at the table's edge is
// ignored. With a band from 100 to 200 above the table and t = 4, a zone from 120 to 150 gives its
// bottom 150, while one from 160 to 210 reaches the table and gives its top 160.
CZoneEdge FindZoneEdge(const CImageObjectList& zones, const CRectangularArea& band, int t, bool up) {
    CZoneEdge best;
    for (const CImageObject* zone = zones.First(); zone != nullptr; zone = CImageObjectList::Next(zone)) {
        const int overlap = std::min(zone->right, band.right) - std::max(zone->left, band.left);
        if (2 * overlap < std::min(zone->Width(), band.Width())) {
            continue;
        }
        if (!(zone->top < band.bottom && zone->bottom > band.top)) {
            continue;
        }
        if (band.top >= zone->top - t && zone->bottom + t >= band.bottom) {
            continue;
        }
        CZoneEdge candidate;
        candidate.zone = zone;
        if (up) {
            if (zone->top > band.bottom - t) {
                continue;
            }
            candidate.bottomEdge = zone->bottom < band.bottom - t;
            candidate.edge = candidate.bottomEdge ? zone->bottom : zone->top;
            if (best.zone == nullptr || candidate.edge > best.edge) {
                best = candidate;
            }
        } else {
            if (zone->bottom < band.top + t) {
                continue;
            }
            candidate.bottomEdge = !(zone->top > band.top + t);
            candidate.edge = candidate.bottomEdge ? zone->bottom : zone->top;
            if (best.zone == nullptr || candidate.edge < best.edge) {
                best = candidate;
            }
        }
    }
    if (best.zone != nullptr && (best.edge < band.top || best.edge > band.bottom)) {
        OX_INTERNAL_ERROR_AT("TableObjectExtractor", up ? 816 : 834);
        return CZoneEdge();
    }
    return best;
}

CSplitPointPtr SplitFromZoneEdge(const CRectangularArea& band, const CZoneEdge& edge) {
    const int y = edge.edge;
    const CRectangularArea common = CRectangularArea::IntersectionOf(band, edge.zone->Rect());
    if (common.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("TableObjectExtractor", 953);
        return nullptr;
    }
    CSplitPointPtr split = SplitAcrossBand(band, CRectangularArea(common.left, y - 1, common.right, y), SPK_Gradient);
    split->Position = static_cast<std::int16_t>(y);
    return split;
}

// The default split over the band at one of its ends, for a structure without that
// border.
CSplitPointPtr DefaultSplit(bool horizontal, const CRectangularArea& rect, int position) {
    CSplitPointPtr split(new CSplitPoint(horizontal, rect, 0));
    split->Position = static_cast<std::int16_t>(position);
    return split;
}

} // namespace

// Growth ---------------------------------------------------------------------------

void CTableObjectExtractor::ExpandByStructure(CRectangularAreaArray& tried, CTableObjectCandidateArray& out) {
    CTableObjectCandidateArray grown;
    for (int i = 0; i < candidates.Size(); i++) {
        ExpandCandidateByStructure(*candidates[i], tried, grown);
    }
    RemoveOutsideRegion(grown);
    MoveCandidates(grown, out);
}

// Works off rows and columns in turns: tables grown sideways are extended by rows, and those grown
// by rows are extended sideways, until neither list has unhandled entries or the small budget is
// exceeded. The two counters mark how far each list has been used.
void CTableObjectExtractor::ExpandCandidateByStructure(CTableObjectCandidate& c, CRectangularAreaArray& tried,
                                                       CTableObjectCandidateArray& out) {
    CTableObjectCandidateArray rows;
    CTableObjectCandidateArray columns;
    ExpandRows(c, tried, rows);
    RemoveLowQuality(rows);
    ExpandColumns(c, tried, columns);
    RemoveLowQuality(columns);
    int rowsHandled = 0;
    int columnsHandled = 0;
    while (madeCount <= smallBudget && (rowsHandled < rows.Size() || columnsHandled < columns.Size())) {
        const int columnEnd = columns.Size();
        for (int i = columnsHandled; i < columnEnd; i++) {
            ExpandRows(*columns[i], tried, rows);
        }
        columnsHandled = columnEnd;
        RemoveLowQuality(rows);
        rowsHandled = std::min(rowsHandled, rows.Size());
        const int rowEnd = rows.Size();
        for (int i = rowsHandled; i < rowEnd; i++) {
            ExpandColumns(*rows[i], tried, columns);
        }
        rowsHandled = rowEnd;
        RemoveLowQuality(columns);
        columnsHandled = std::min(columnsHandled, columns.Size());
    }
    MoveCandidates(columns, out);
    MoveCandidates(rows, out);
}

// Collects edges above and below the original table, grows it upwards, then tries the lower edges
// on the original and on each upward result. They can be reused there because TryRowExtensions
// moves only the top for an upward step. Upward results are thinned of overlaps first, which
// limits the combinations.
void CTableObjectExtractor::ExpandRows(CTableObjectCandidate& c, CRectangularAreaArray& tried,
                                       CTableObjectCandidateArray& out) {
    if (madeCount >= largeBudget || GetAnalysisMask(true) == static_cast<int>(TableStructureKind::ExplicitSeparators)) {
        return;
    }
    if (IsFullyRuledGrid(*c.structure)) {
        return;
    }
    CBandExtensionArray up;
    CBandExtensionArray down;
    FindRowExtensions(c, true, up);
    FindRowExtensions(c, false, down);
    CTableObjectCandidateArray upper;
    TryRowExtensions(c, up, tried, upper);
    RemoveLowQuality(upper);
    FilterOverlapping(upper);
    TryRowExtensions(c, down, tried, out);
    for (int i = 0; i < upper.Size(); i++) {
        TryRowExtensions(*upper[i], down, tried, out);
    }
    MoveCandidates(upper, out);
}

// Left and right growth start separately from the original table, then each result is tried on the
// opposite side. Both orders matter: a table whose left step alone fails can still gain both sides
// through the right step. Repeats of a rectangle are held back by tried.
void CTableObjectExtractor::ExpandColumns(CTableObjectCandidate& c, CRectangularAreaArray& tried,
                                          CTableObjectCandidateArray& out) {
    const CTableStructure& s = *c.structure;
    if (madeCount >= largeBudget || GetAnalysisMask(true) == static_cast<int>(TableStructureKind::ExplicitSeparators)) {
        return;
    }
    if ((s.Flags & TSF_FullyRuled) != 0 && s.GetHorzSplitLines().Size() > 4 && !columnMode) {
        return;
    }
    CBandExtensionArray left;
    CBandExtensionArray right;
    FindColumnExtensions(c, true, left);
    FindColumnExtensions(c, false, right);
    CTableObjectCandidateArray leftGrown;
    CTableObjectCandidateArray rightGrown;
    TryColumnExtensions(c, left, true, tried, leftGrown);
    TryColumnExtensions(c, right, false, tried, rightGrown);
    FilterOverlapping(leftGrown);
    FilterOverlapping(rightGrown);
    for (int i = 0; i < leftGrown.Size(); i++) {
        TryColumnExtensions(*leftGrown[i], right, false, tried, out);
    }
    for (int i = 0; i < rightGrown.Size(); i++) {
        TryColumnExtensions(*rightGrown[i], left, true, tried, out);
    }
    MoveCandidates(leftGrown, out);
    MoveCandidates(rightGrown, out);
}

// The position itself tells which edge moves: for a table from 100 to 300 the middle is 200, so 80
// becomes the new top and 340 the new bottom. FilterRowExtensions puts the farthest edge first, so
// once madeCount reaches the small budget the loop stops at the farthest edge that gave a
// candidate.
void CTableObjectExtractor::TryRowExtensions(CTableObjectCandidate& c, const CBandExtensionArray& extensions,
                                             CRectangularAreaArray& tried, CTableObjectCandidateArray& out) {
    const int startSize = out.Size();
    for (const BandExtension& x : extensions) {
        CRectangularArea t = c.Rect();
        if (x.position < (t.top + t.bottom) / 2) {
            t.top = static_cast<std::int16_t>(x.position);
        } else {
            t.bottom = static_cast<std::int16_t>(x.position);
        }
        TryGrownRect(c, t, tried, out);
        if (madeCount >= smallBudget && out.Size() > startSize) {
            break;
        }
    }
}

void CTableObjectExtractor::TryColumnExtensions(CTableObjectCandidate& c, const CBandExtensionArray& extensions,
                                                bool left, CRectangularAreaArray& tried,
                                                CTableObjectCandidateArray& out) {
    const int startSize = out.Size();
    for (const BandExtension& x : extensions) {
        CRectangularArea t = c.Rect();
        if (left) {
            t.left = static_cast<std::int16_t>(x.position);
        } else {
            t.right = static_cast<std::int16_t>(x.position);
        }
        TryGrownRect(c, t, tried, out);
        if (madeCount >= smallBudget && out.Size() > startSize) {
            break;
        }
    }
}

void CTableObjectExtractor::TryGrownRect(CTableObjectCandidate& c, CRectangularArea rect, CRectangularAreaArray& tried,
                                         CTableObjectCandidateArray& out) {
    if (rect.IsEmpty() || IsKnownRect(rect, tried, 7, 7)) {
        return;
    }
    AdjustEdge(rect, 1);
    AdjustEdge(rect, 3);
    AdjustEdge(rect, 0);
    AdjustEdge(rect, 2);
    if (rect.IsEmpty()) {
        return;
    }
    CTableObjectCandidate* grown = AnalyzeRect(rect, c.source == THS_Frame ? THS_Orthogonal : c.source, false);
    if (grown == nullptr) {
        return;
    }
    // The parts are offered before the quality test, so a grown table that is deleted below can
    // still have contributed parts to out.
    AddPartsBetweenProseRows(*grown, tried, out);
    if (grown->quality >= MinCandidateQuality) {
        out.Add(grown);
    } else {
        delete grown;
    }
}

// Walks away from the table from one row boundary to the next and scores each band in between
// against the grid. A good band is held in pending while the run of good bands goes on, so
// consecutive fitting rows yield their last edge rather than one entry each. A rejected band
// without a score may be skipped once; a second one before the next good band ends the walk.
void CTableObjectExtractor::FindRowExtensions(CTableObjectCandidate& c, bool up, CBandExtensionArray& out) {
    const CRectangularArea t = c.Rect();
    const int h = c.structure->GetTextHeight();
    const int mh = GetMedianCellSize(*c.structure, true);
    const int regionTop = std::max(region.GetTop(), -32768);
    const int regionBottom = std::min(region.GetBottom(), 32767);
    int pos = up ? t.top : t.bottom;
    if (mh == -1 || (up ? pos - regionTop : regionBottom - pos) < mh) {
        return;
    }
    const int step = 3 * mh + 4 * h;
    int limit = up ? std::max(regionTop, pos - step) : std::min(regionBottom, pos + step);
    BandExtension pending;
    pending.position = pos;
    bool saved = true;
    bool weakSeen = false;
    for (;;) {
        CRectangularArea band(t.left, up ? limit : pos, t.right, up ? pos : limit);
        if (band.IsEmpty()) {
            break;
        }
        OxObj::CArray<CImageObject*> found;
        CollectPageObjects(band, found);
        const CSplitPointPtr s = FindRowBorderSplit(c, found, band, mh);
        if (s.IsNull()) {
            if (!saved) {
                out.Add(pending);
            }
            break;
        }
        const CRectangularArea& sr = s->BoundingRect;
        if (up) {
            band.top = sr.bottom;
        } else {
            band.bottom = sr.top;
        }
        if (band.IsEmpty()) {
            break;
        }
        BandExtension x;
        x.position = up ? sr.bottom : sr.top;
        x.separatorKinds = static_cast<std::int32_t>(s->Flags);
        x.splitThickness = sr.Height();
        OxObj::CArray<CImageObject*> words;
        FindLineWords(band, words);
        // After a rejected band weakSeen makes the test strict: the first boundary that does not
        // fit then ends the evaluation without a positive score.
        EvaluateRowBand(c, words, band, weakSeen, x);
        if (x.score < 1 && x.rejected) {
            if (!saved) {
                out.Add(pending);
                saved = true;
            }
            if (weakSeen) {
                break;
            }
            weakSeen = true;
        }
        // A split more than one and a half median rows away marks a wide step; with mh = 40 that
        // is over 60 pixels. The edge before it is then written out on its own, so the table
        // without the distant band remains an option.
        const bool gap = up ? sr.bottom < pos - 3 * mh / 2 : sr.top > pos + 3 * mh / 2;
        if (!saved && (gap || (x.score < 1 && !x.rejected))) {
            out.Add(pending);
            saved = true;
        }
        pending = x;
        // After an explicit separator the walk goes on at its far side, so the rule becomes part
        // of the grown table; otherwise it uses the split's own position.
        pending.position = IsSeparatorSplit(s.Get()) ? (up ? sr.top : sr.bottom) : s->Position;
        // A boundary that does not move the walk on would repeat itself.
        if (up ? pending.position >= pos : pending.position <= pos) {
            break;
        }
        pos = pending.position;
        // Only a fitting band moves the limit on. After one that does not fit, the walk may use
        // just what remains of the old reach.
        if (x.score > 0) {
            weakSeen = false;
            saved = false;
            limit = up ? std::max(regionTop, pos - step) : std::min(regionBottom, pos + step);
        }
    }
    FilterRowExtensions(out);
}

// Cuts the strip between the table and the region's edge at gaps in its projection onto the
// horizontal axis and walks the bands outward. As in the row search, pending holds the last
// fitting edge until a band fails or the gaps run out, so adjoining good columns give one entry at
// the outermost of them.
void CTableObjectExtractor::FindColumnExtensions(CTableObjectCandidate& c, bool left, CBandExtensionArray& out) {
    const CRectangularArea t = c.Rect();
    const CRectangularArea strip(left ? regionRect.left : t.right, t.top, left ? t.left : regionRect.right, t.bottom);
    const int mw = GetMedianCellSize(*c.structure, false);
    const int w = mw / 2;
    const int h = ReferenceHeight(c);
    if (strip.Width() < h) {
        return;
    }
    OxObj::CArray<CImageObject*> found;
    CollectPageObjects(strip, found);
    OxObj::CArray<int> profile;
    BuildProjection(found, strip, PointsToPixels(2, Objects().ExtractionResolution()), true, profile);
    OxObj::CArray<int> gaps;
    FindGapPositions(profile, h, strip, left, gaps);
    // FindGapPositions returns positions from left to right, so for the left side the order has to
    // be reversed for the walk to start at the table.
    std::sort(gaps.Ptr(), gaps.Ptr() + gaps.Size(), [left](int a, int b) { return left ? a > b : a < b; });
    bool hasPending = false;
    BandExtension pending;
    int previous = left ? t.left : t.right;
    for (int position : gaps) {
        const CRectangularArea band(left ? position : previous, t.top, left ? previous : position, t.bottom);
        previous = position;
        if (band.IsEmpty()) {
            continue;
        }
        BandExtension x;
        EvaluateColumnBand(c, found, band, x);
        if (x.score < 1) {
            if (hasPending) {
                out.Add(pending);
                hasPending = false;
            }
            // A rejected band ends the walk only when its outer edge is more than half a median
            // column from the table. With a median of 60 and the table's left edge at 200, a
            // rejected band reaching 180 is passed over, while one reaching 160 stops the search.
            if (x.rejected && (left ? band.left < t.left - w : band.right > t.right + w)) {
                break;
            }
        } else {
            pending = x;
            pending.position = position;
            hasPending = true;
        }
    }
    if (hasPending) {
        out.Add(pending);
    }
    FilterColumnExtensions(out);
}

// Decides whether a nearer edge a is kept besides the farther edge b. Score comes first: 5 beats 2
// even if a was rejected, since 5 > 4, but 3 beats 2 on score only if it was not. Failing that, an
// explicit separator beats a split without one, and between two splits without one the thicker
// wins if it exceeds twice the other plus one, as 10 does against 4.
bool CTableObjectExtractor::IsPreferredRowExtension(const BandExtension& a, const BandExtension& b) {
    if (a.score > 2 * b.score || (a.score > b.score && !a.rejected) ||
        (a.score <= b.score && !a.rejected && b.rejected)) {
        return true;
    }
    if (a.separatorKinds == 0 || b.separatorKinds == 0) {
        return false;
    }
    const bool aSeparator = (a.separatorKinds & SPK_Explicit) != 0;
    const bool bSeparator = (b.separatorKinds & SPK_Explicit) != 0;
    if (aSeparator && !bSeparator) {
        return true;
    }
    if (bSeparator) {
        return false;
    }
    return a.splitThickness != -1 && b.splitThickness != -1 && a.splitThickness > 2 * b.splitThickness + 1;
}

// Goes from the farthest edge inwards, keeps the farthest with a positive score, and adds a nearer
// one only if it is preferred to the last one kept. The result therefore runs from far to near,
// the order in which TryRowExtensions tries it.
void CTableObjectExtractor::FilterRowExtensions(CBandExtensionArray& extensions) const {
    CBandExtensionArray kept;
    for (int i = extensions.Size() - 1; i >= 0; i--) {
        const BandExtension& x = extensions[i];
        if (x.score > 0 && (kept.IsEmpty() || IsPreferredRowExtension(x, kept[kept.Size() - 1]))) {
            kept.Add(x);
        }
    }
    extensions = kept;
}

// A list of at most one entry is kept as it is. In column mode just the outermost edge remains;
// otherwise a nearer edge must have a higher score than the last kept one, or be free of rejection
// where that one was rejected.
void CTableObjectExtractor::FilterColumnExtensions(CBandExtensionArray& extensions) const {
    if (extensions.Size() <= 1) {
        return;
    }
    CBandExtensionArray kept;
    if (columnMode) {
        kept.Add(extensions[extensions.Size() - 1]);
    } else {
        for (int i = extensions.Size() - 1; i >= 0; i--) {
            const BandExtension& x = extensions[i];
            if (x.score <= 0) {
                continue;
            }
            const BandExtension* last = kept.IsEmpty() ? nullptr : &kept[kept.Size() - 1];
            if (last == nullptr || last->score < x.score || (!x.rejected && last->rejected)) {
                kept.Add(x);
            }
        }
    }
    extensions = kept;
}

// Band boundaries -------------------------------------------------------------------

CSplitPointPtr CTableObjectExtractor::FindRowBorderSplit(CTableObjectCandidate& c,
                                                         const OxObj::CArray<CImageObject*>& bandObjects,
                                                         const CRectangularArea& band, int mh) const {
    // The sources are asked in a fixed order: the edge of an inverted zone, a separator close to
    // the table, a white gap in the projection, and last a separator farther away. A band shorter
    // than one line of text, or without any of these, gives null.
    const CRectangularArea t = c.Rect();
    const int h = c.structure->GetTextHeight();
    if (band.Height() < h) {
        return nullptr;
    }
    const bool up = band.top + band.bottom < t.top + t.bottom;
    const int dpi = Objects().ExtractionResolution();
    const CZoneEdge zone = FindZoneEdge(Objects().InvertedZones(), band, PointsToPixels(1, dpi), up);
    if (zone.zone != nullptr) {
        return SplitFromZoneEdge(band, zone);
    }
    CSplitPointPtr s = FindNearestSeparatorSplit(band, up, mh);
    if (!s.IsNull()) {
        const int distance = up ? band.bottom - s->BoundingRect.bottom : s->BoundingRect.top - band.top;
        if (distance < 3 * mh / 2) {
            return s;
        }
    }
    OxObj::CArray<int> profile;
    BuildProjection(bandObjects, band, PointsToPixels(2, dpi), false, profile);
    if (profile.Size() != band.Height()) {
        OX_INTERNAL_ERROR_AT("TableObjectExtractor", 1152);
        return s;
    }
    const bool atEdge = up ? band.top <= region.GetTop() : band.bottom >= region.GetBottom();
    CSplitPointPtr g = SplitFromProfile(profile, c, up, atEdge);
    if (g.IsNull()) {
        return s;
    }
    if (g->BoundingRect.top >= band.Height()) {
        OX_INTERNAL_ERROR_AT("TableObjectExtractor", 1161);
        return s;
    }
    g->Shift(0, band.top);
    if (!s.IsNull()) {
        const int distance =
                up ? g->BoundingRect.top - s->BoundingRect.bottom : s->BoundingRect.top - g->BoundingRect.bottom;
        // The gap wins only if the separator lies at least one median row beyond it; a separator
        // nearer than the gap gives a negative distance and is taken as well.
        if (distance < mh) {
            return s;
        }
    }
    return g;
}

CSplitPointPtr CTableObjectExtractor::FindNearestSeparatorSplit(const CRectangularArea& band, bool up, int mh) const {
    CExtractedImageObjects& objects = Objects();
    // Ties on the middle go black, then gradient, then dotted.
    const CImageObject* found[3] = {FindBestSeparator(objects.BlackSeparators(), band, up, mh),
                                    FindBestSeparator(objects.GradientSeparators(), band, up, mh),
                                    FindBestSeparator(objects.DottedSeparators(), band, up, mh)};
    const CImageObject* best = nullptr;
    for (const CImageObject* s : found) {
        if (s == nullptr) {
            continue;
        }
        const int middle = s->top + s->bottom;
        if (best == nullptr || (up ? middle > best->top + best->bottom : middle < best->top + best->bottom)) {
            best = s;
        }
    }
    return best != nullptr ? SplitFromSeparator(*best, band) : nullptr;
}

CSplitPointPtr CTableObjectExtractor::SplitFromProfile(const OxObj::CArray<int>& profile,
                                                       const CTableObjectCandidate& c, bool up, bool atEdge) const {
    const CRectangularArea t = c.Rect();
    const int n = profile.Size();
    if (n == 0) {
        return nullptr;
    }
    const int h = c.structure->GetTextHeight();
    int m = profile[0];
    for (int v : profile) {
        m = std::min(m, v);
    }
    // Emptiness is relative to the band's least filled row m. For a table 640 wide d is 20, and a
    // band whose emptiest row has a value of 20 or more has no gap; with m = 0 a row counts as
    // empty up to 1.
    const int d = std::max(2, t.Width() / 32);
    if (m >= d) {
        return nullptr;
    }
    const int low = std::min(m + 1, d);
    const int e = std::max(1, h / 6);
    int count = 0;
    int first = -1;
    int end = -1;
    if (up) {
        for (int i = n - h / 2 - 1; i >= 0 && first == -1; i--) {
            if (profile[i] <= low) {
                count++;
            } else if (count > e) {
                first = i;
                end = i + count;
            } else {
                count = 0;
            }
        }
        if (first == -1 && count > e) {
            first = 0;
            end = count;
        }
    } else {
        // Scanning starts half a text height away from the table. With h = 24 and 100 rows it
        // begins at row 12; if rows 30 to 39 are empty and row 40 is not, the run of 10 exceeds e
        // = 4 and the split spans 30 to 40.
        for (int i = std::max(h / 2, 0); i < n && first == -1; i++) {
            if (profile[i] <= low) {
                count++;
            } else if (count > e) {
                first = i - count;
                end = i;
            } else {
                count = 0;
            }
        }
        if (first == -1 && count > e) {
            first = n - count - 1;
            end = n - 1;
        }
    }
    // count now holds the run at the far end of the band; at the region's edge two rows are enough
    // for it.
    if (first == -1 && atEdge && count > 1) {
        first = up ? 0 : n - count - 1;
        end = up ? count : n - 1;
    }
    if (first == -1 || end <= first) {
        return nullptr;
    }
    return CSplitPointPtr(new CSplitPoint(true, CRectangularArea(t.left, first, t.right, end), SPK_White));
}

// Yields the cut positions of the strip from left to right. A gap opens at q or below and closes
// at q + 2 or above, so a value of q + 1 does not break it. At h = 20, q is 5, and gaps after the
// first must be at least 12 pixels wide.
void CTableObjectExtractor::FindGapPositions(const OxObj::CArray<int>& profile, int h, const CRectangularArea& strip,
                                             bool left, OxObj::CArray<int>& out) const {
    const int q = h / 4;
    const int n = profile.Size();
    auto lastMinimum = [&profile](int from, int to, bool last) {
        int at = from;
        for (int i = from + 1; i < to; i++) {
            if (profile[i] < profile[at] || (last && profile[i] == profile[at])) {
                at = i;
            }
        }
        return at;
    };
    int d = 0;
    while (d < n && profile[d] > q) {
        d++;
    }
    if (d == n) {
        return;
    }
    int e = d;
    while (e < n && profile[e] < q + 2) {
        e++;
    }
    // To the right of a table the strip starts at the table's own edge, so a gap opening near its
    // start is just the space beside the table and gives no cut. On the left the first gap lies
    // towards the region's edge and is kept.
    if (left || d > h / 2 + 1) {
        out.Add(strip.left + lastMinimum(d, e, true));
    }
    while (e < n - 1) {
        int s = e;
        while (s < n && profile[s] > q) {
            s++;
        }
        if (s == n) {
            break;
        }
        e = s;
        while (e < n && profile[e] < q + 2) {
            e++;
        }
        if (e - s <= h / 2 + 1 || (left && e >= n - 1)) {
            continue;
        }
        const int f = lastMinimum(s, e, false);
        const int l = lastMinimum(s, e, true);
        out.Add(strip.left + ChooseGapPosition(h, f, l, !left));
    }
}

// Puts the cut near one side of the gap, at most a quarter of the way in. At h = 24 a gap from 100
// to 140 gives 104 towards the start and 136 towards the end; from 100 to 108 it gives 102 and
// 106. Growth to the right uses the start and growth to the left the end, so the new edge stays
// close to the text being added.
int CTableObjectExtractor::ChooseGapPosition(int h, int first, int last, bool towardsStart) {
    if (first > last) {
        OX_INTERNAL_ERROR_AT("TableObjectExtractor", 1625);
        return first;
    }
    if (first == last) {
        return first;
    }
    if (towardsStart) {
        return std::min(first + h / 8 + 1, (3 * first + last) / 4);
    }
    return std::max((first + 3 * last) / 4, last - h / 8 - 1);
}

// Band evaluation --------------------------------------------------------------------

void CTableObjectExtractor::EvaluateRowBand(CTableObjectCandidate& c, const OxObj::CArray<CImageObject*>& bandObjects,
                                            const CRectangularArea& band, bool strict, BandExtension& x) const {
    // The band is widened a little on sides without a ruled border, so that text slightly out of
    // line with the table is still judged; at a ruled border the band keeps its edge.
    const int margin = FractionOfPointsToPixels(3, 2, Objects().ExtractionResolution());
    CRectangularArea b = band;
    if (!IsSeparatorLine(c.structure->GetLeftBorder())) {
        b.left = static_cast<std::int16_t>(std::max<int>(b.left - margin, regionRect.left));
    }
    if (!IsSeparatorLine(c.structure->GetRightBorder())) {
        b.right = static_cast<std::int16_t>(std::min<int>(b.right + margin, regionRect.right));
    }
    if (b.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("TableObjectExtractor", 1184);
        return;
    }
    EvaluateBand(c, bandObjects, true, b, strict, x);
}

void CTableObjectExtractor::EvaluateColumnBand(CTableObjectCandidate& c,
                                               const OxObj::CArray<CImageObject*>& bandObjects,
                                               const CRectangularArea& band, BandExtension& x) const {
    const int margin = FractionOfPointsToPixels(3, 2, Objects().ExtractionResolution());
    CRectangularArea b = band;
    if (!IsSeparatorLine(c.structure->GetTopBorder())) {
        b.top = static_cast<std::int16_t>(std::max<int>(b.top - margin, regionRect.top));
    }
    if (!IsSeparatorLine(c.structure->GetBottomBorder())) {
        b.bottom = static_cast<std::int16_t>(std::min<int>(b.bottom + margin, regionRect.bottom));
    }
    EvaluateBand(c, bandObjects, false, b, false, x);
}

// Lets the estimator judge each boundary of the grid on the band and sums the bonuses into
// x.score. In a row band the two outer borders add no positive bonus, so the inner lines must earn
// the score: bonuses 3, 2, 2, 3 give 4 there, but 10 in a column band. x.rejected is set once a
// boundary gets kind 0, which alone does not lower the score.
void CTableObjectExtractor::EvaluateBand(CTableObjectCandidate& c, const OxObj::CArray<CImageObject*>& bandObjects,
                                         bool rowBand, const CRectangularArea& band, bool strict,
                                         BandExtension& x) const {
    if (band.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("TableObjectExtractor", 748);
        return;
    }
    const CTableStructure& s = *c.structure;
    const CRectangularArea t = c.Rect();
    // A row band is judged by the table's column boundaries, a column band by its rows.
    CSplitPointArray splits;
    if (rowBand) {
        // A missing border gets a default split at the band's end, at least one pixel wide, so the
        // first and last entries stand for the borders and each inner line has two neighbours.
        splits.Add(s.GetLeftBorder() != nullptr
                           ? s.GetLeftBorder()->Point
                           : DefaultSplit(false,
                                          CRectangularArea(band.left, band.top, std::max(band.left + 1, int(t.left)),
                                                           band.bottom),
                                          band.left));
        for (const CSplitLine* line : s.GetVertSplitLines()) {
            splits.Add(line->Point);
        }
        splits.Add(s.GetRightBorder() != nullptr ? s.GetRightBorder()->Point
                                                 : DefaultSplit(false,
                                                                CRectangularArea(std::min(band.right - 1, int(t.right)),
                                                                                 band.top, band.right, band.bottom),
                                                                band.right));
    } else {
        splits.Add(s.GetTopBorder() != nullptr ? s.GetTopBorder()->Point
                                               : DefaultSplit(true,
                                                              CRectangularArea(band.left, band.top, band.right,
                                                                               std::max(band.top + 1, int(t.top))),
                                                              band.top));
        for (const CSplitLine* line : s.GetHorzSplitLines()) {
            splits.Add(line->Point);
        }
        splits.Add(s.GetBottomBorder() != nullptr
                           ? s.GetBottomBorder()->Point
                           : DefaultSplit(true,
                                          CRectangularArea(band.left, std::min(band.bottom - 1, int(t.bottom)),
                                                           band.right, band.bottom),
                                          band.bottom));
    }
    x.score = 0;
    x.rejected = false;
    const CSplitEstimator estimator(band, Objects(), bandObjects, s, !rowBand);
    const bool strictBand = rowBand && strict;
    for (int i = 0; i < splits.Size(); i++) {
        const CSplitPoint* previous = i > 0 ? splits[i - 1].Get() : nullptr;
        const CSplitPoint* next = i + 1 < splits.Size() ? splits[i + 1].Get() : nullptr;
        int kind = 0;
        int bonus = 0;
        estimator.Estimate(*splits[i], previous, next, strictBand, kind, bonus);
        if (kind == 0) {
            x.rejected = true;
            if (strictBand) {
                // In strict mode the first boundary that does not fit settles it: the score cannot
                // be positive, and FindRowExtensions then ends its walk.
                x.score = std::min(x.score, 0);
                return;
            }
        }
        const bool outer = i == 0 || i == splits.Size() - 1;
        if (bonus > 0 && ((rowBand && outer) || (kind == 2 && strictBand))) {
            bonus = 0;
        }
        x.score += bonus;
    }
}
