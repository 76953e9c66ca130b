/*
 * Grows groups of text columns standing side by side into rectangles that may be tables and hands
 * them to the finder. FindTextHypotheses builds the columns, keeps the stronger separators and
 * lets FindColumnZones start from each narrow, tall column. GrowZone then adds neighbours in
 * rounds, judged by their position and by how well their rows agree with the columns already
 * taken. Zones point into the column and separator arrays, so these must stay alive and unchanged
 * while zones are in use.
 */
#include "Stages/TableFinder/TextColumnTableHypotheses.h"

#include "Export/RoundingDivisions.h"
#include "OxObj/BitSet.h"
#include "OxObj/Rational.h"
#include "Stages/Tables/TableColumnsBuilder.h"

namespace {

const int usableSeparatorQuality = 682;

// A growing selection of columns and separators, kept as bit sets whose indices refer to the two
// arrays pointed at. The rectangle is set only at the end of GrowZone and covers the columns
// alone, not the separators.
struct ColumnZone {
    CRectangularArea rect;
    const CTableTextColumnArray* columns = nullptr;
    const OxObj::CArray<CImageObject*>* separators = nullptr;
    OxObj::CDynamicBitSet columnSet;
    OxObj::CDynamicBitSet separatorSet;
};

void BuildTextColumns(const OxObj::CArray<CImageObject*>& lines, int resolution, int h,
                      CTableTextColumnArray& columns) {
    OxObj::CArray<CTableColumnRecord> records;
    CTableColumnsBuilder(lines, resolution, h).Build(records);
    for (const CTableColumnRecord& record : records) {
        TableTextColumn column;
        column.rect = record.rect;
        column.alignment = record.alignment;
        column.position = record.anchor;
        columns.Add(column);
    }
    for (CImageObject* line : lines) {
        const int height = line->Height();
        if (height < (h + 1) / 2 || height > 4 * h) {
            continue;
        }
        for (TableTextColumn& column : columns) {
            if (line->Rect().IsWithinWithMargins(column.rect, 0, 0)) {
                column.lines.Add(line);
            }
        }
    }
    // A column without lines would give RateStraddling nothing to judge and so pass as fully
    // consistent.
    for (int i = columns.Size() - 1; i >= 0; i--) {
        if (columns[i].lines.IsEmpty()) {
            columns.DeleteAt(i);
        }
    }
    // Stage "TableColumns".
}

// Gathers the column's lines that share height with the given line and lie within r of it
// sideways, and returns true once one of them is more than t above or below the union of those
// before it. With t = 2, a line at 100 to 140 straddles column lines at 100 to 115 and 122 to 138,
// because 122 > 117.
bool StraddlesRows(const CImageObject& line, const TableTextColumn& column, int r, int t) {
    CRectangularArea kept;
    for (const CImageObject* other : column.lines) {
        const bool near = other->left - r < line.right && line.left < other->right + r;
        const bool overlaps = other->top < line.bottom && line.top < other->bottom;
        if (!near || !overlaps) {
            continue;
        }
        if (!kept.IsEmpty() && (other->top > kept.bottom + t || other->bottom < kept.top - t)) {
            return true;
        }
        kept.Union(kept, other->Rect());
    }
    return false;
}

// Relates the lines of the first column that straddle rows of the second to those lying near it.
// The quality falls as this share goes from 1 in 20 to 1 in 4. With no line near, there is no
// evidence against the pair and no valid denominator.
CQuality RateStraddling(const TableTextColumn& first, const TableTextColumn& second, int r, int t) {
    int near = 0;
    int straddling = 0;
    for (const CImageObject* line : first.lines) {
        CRectangularArea grown = line->Rect();
        grown.Inflate(r, t);
        if (grown.Intersects(second.rect)) {
            near++;
        }
        if (StraddlesRows(*line, second, r, t)) {
            straddling++;
        }
    }
    if (near == 0) {
        return CQuality::Maximum;
    }
    const CQualityRange<OxObj::rational> range(OxObj::rational(1, 20), OxObj::rational(1, 4));
    return range.FallingQuality(OxObj::rational(straddling, near));
}

// Multiplies two ratings: how far the column sticks out above or below the box, and how wide the
// gap beside it is. A column shorter than the box loses nothing. With h = 20 and separators,
// sticking out by 20 gives 60/80 and a gap of 100 gives 60/120; a gap up to 40 costs nothing.
CQuality RateColumnCloseness(const CRectangularArea& column, const CRectangularArea& box, int h, bool withSeparators) {
    const int protrusion = std::max(0, std::max(box.top - column.top, column.bottom - box.bottom));
    const int d = withSeparators ? 4 * h : h;
    CQuality first = CQuality::Minimum;
    if (protrusion == 0) {
        first = CQuality::Maximum;
    } else if (protrusion < d) {
        first = CQuality::FromRatio(d - protrusion, d);
    }
    const int gap = std::max(0, std::max(column.left - box.right, box.left - column.right));
    CQuality second = CQuality::Minimum;
    if (gap <= 2 * h) {
        second = CQuality::Maximum;
    } else if (gap < 8 * h) {
        second = CQuality::FromRatio(8 * h - gap, 6 * h);
    }
    return CQuality::Product(first, second);
}

bool ColumnFitsZone(const TableTextColumn& column, const CRectangularArea& box, const ColumnZone& zone, int h,
                    bool withSeparators) {
    const CQuality closeness = RateColumnCloseness(column.rect, box, h, withSeparators);
    if (closeness < 512) {
        return false;
    }
    // The ratings multiply over the zone's columns, so small disagreements with several of them
    // add up.
    CQuality consistency = CQuality::Maximum;
    for (int k = zone.columnSet.FindNextSet(-1); k >= 0; k = zone.columnSet.FindNextSet(k)) {
        consistency = CQuality::Product(consistency, RateColumnPairConsistency(column, (*zone.columns)[k], h));
    }
    return CQuality::Product(closeness, consistency) >= 512;
}

// The height a new column needs is the zone's height times the fraction, to the nearest integer.
void GrowZone(ColumnZone& zone, int maxWidth, int fractionNumerator, int fractionDenominator, int h,
              bool withSeparators) {
    const CTableTextColumnArray& columns = *zone.columns;
    const OxObj::CArray<CImageObject*>& separators = *zone.separators;
    // Each round rates all candidates against the zone as it stood when the round began, so their
    // order in the arrays does not matter. The sets only gain members, and a round without
    // additions ends the loop.
    for (;;) {
        CRectangularArea box;
        for (int k = zone.columnSet.FindNextSet(-1); k >= 0; k = zone.columnSet.FindNextSet(k)) {
            box.Union(box, columns[k].rect);
        }
        for (int s = zone.separatorSet.FindNextSet(-1); s >= 0; s = zone.separatorSet.FindNextSet(s)) {
            box.Union(box, separators[s]->Rect());
        }
        const int minHeight = static_cast<int>(OxObj::rational(box.Height() * fractionNumerator, fractionDenominator));
        OxObj::CArray<int> newColumns;
        for (int k = 0; k < columns.Size(); k++) {
            const CRectangularArea& r = columns[k].rect;
            if (!zone.columnSet.Has(k) && r.Width() <= maxWidth && r.Height() >= minHeight &&
                ColumnFitsZone(columns[k], box, zone, h, withSeparators)) {
                newColumns.Add(k);
            }
        }
        OxObj::CArray<int> newSeparators;
        if (withSeparators) {
            for (int s = 0; s < separators.Size(); s++) {
                const CImageObject& r = *separators[s];
                // A separator may reach 5h above or below the box but must lie within h of it
                // sideways. Once added it enlarges the box, which can bring further columns into
                // reach.
                if (!zone.separatorSet.Has(s) && r.IsVertical() && r.top >= box.top - 5 * h &&
                    r.bottom <= box.bottom + 5 * h && r.left - h < box.right && box.left < r.right + h) {
                    newSeparators.Add(s);
                }
            }
        }
        if (newColumns.IsEmpty() && newSeparators.IsEmpty()) {
            break;
        }
        for (int k : newColumns) {
            zone.columnSet.Set(k);
        }
        for (int s : newSeparators) {
            zone.separatorSet.Set(s);
        }
    }
    zone.rect = CRectangularArea();
    for (int k = zone.columnSet.FindNextSet(-1); k >= 0; k = zone.columnSet.FindNextSet(k)) {
        zone.rect.Union(zone.rect, columns[k].rect);
    }
}

bool IsZoneAcceptable(const ColumnZone& zone) {
    const int columnCount = zone.columnSet.Count();
    return columnCount >= 3 || (columnCount == 2 && zone.separatorSet.Count() >= 1);
}

void FindColumnZones(const CTableTextColumnArray& columns, const OxObj::CArray<CImageObject*>& separators, int h,
                     bool wideSeeds, OxObj::CArray<ColumnZone>& zones) {
    // Static because the plain zones handed to the caller keep a pointer to it.
    static const OxObj::CArray<CImageObject*> noSeparators;
    const int seedWidth = (wideSeeds ? 16 : 12) * h;
    // Each step lets in wider columns but asks for more height: up to 10h with no minimum, up to
    // 20h from a quarter of the zone's height, up to 100h from three quarters.
    const struct {
        int width;
        int numerator;
        int denominator;
    } steps[3] = {{10 * h, 0, 4}, {20 * h, 1, 4}, {100 * h, 3, 4}};
    for (int seed = 0; seed < columns.Size(); seed++) {
        const CRectangularArea& r = columns[seed].rect;
        if (r.Width() > seedWidth || r.Height() < 2 * r.Width()) {
            continue;
        }
        ColumnZone zone;
        zone.columns = &columns;
        zone.separators = &separators;
        zone.columnSet.Set(seed);
        // The same zone passes through the three steps, so each starts from the previous result
        // and every acceptable state becomes a candidate.
        for (const auto& step : steps) {
            GrowZone(zone, step.width, step.numerator, step.denominator, h, true);
            if (IsZoneAcceptable(zone)) {
                zones.Add(zone);
            }
        }
        // A second try from the same seed without separators, which therefore needs three columns.
        // Only added columns face the 8h width limit; the seed may be wider.
        ColumnZone plain;
        plain.columns = &columns;
        plain.separators = &noSeparators;
        plain.columnSet.Set(seed);
        GrowZone(plain, 8 * h, 7, 8, h, false);
        if (IsZoneAcceptable(plain)) {
            zones.Add(plain);
        }
    }
    // Of zones with equal rectangles the earliest stays: for A, B, A the third is deleted.
    for (int i = zones.Size() - 1; i >= 0; i--) {
        for (int j = 0; j < zones.Size(); j++) {
            if (j != i && zones[j].rect == zones[i].rect) {
                zones.DeleteAt(i);
                break;
            }
        }
    }
}

} // namespace

// Columns at least 8h apart sideways do not affect each other. Nearer ones are rated in both
// directions, because a line of one column can span two rows of the other without the reverse
// being true.
CQuality RateColumnPairConsistency(const TableTextColumn& a, const TableTextColumn& b, int h) {
    const int r = 8 * h;
    const int t = DivideRoundedAwayFromZero(h, 16);
    if (a.rect.left - r >= b.rect.right || b.rect.left >= a.rect.right + r) {
        return CQuality::Maximum;
    }
    CQuality quality = CQuality::Maximum;
    quality = CQuality::Product(quality, RateStraddling(a, b, r, t));
    quality = CQuality::Product(quality, RateStraddling(b, a, r, t));
    return quality;
}

void FindTextHypotheses(CTableObjectHypothesesFinder& finder, const OxObj::CArray<CImageObject*>& black,
                        const OxObj::CArray<CImageObject*>& white, const CImageObjectList& lines, int h,
                        CTableHypothesisArray& out) {
    OxObj::CArray<CImageObject*> lineArray;
    for (CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        lineArray.Add(line);
    }
    CTableTextColumnArray columns;
    BuildTextColumns(lineArray, finder.Objects().ExtractionResolution(), h, columns);
    OxObj::CArray<CImageObject*> separators;
    for (const OxObj::CArray<CImageObject*>* list : {&black, &white}) {
        for (CImageObject* separator : *list) {
            if (CTableObjectHypothesesFinder::GetSeparatorQuality(*separator) >= usableSeparatorQuality) {
                separators.Add(separator);
            }
        }
    }
    // Stage "Separators".
    OxObj::CArray<ColumnZone> zones;
    FindColumnZones(columns, separators, h, finder.WideSeedColumns(), zones);
    for (const ColumnZone& zone : zones) {
        // Clipping to the region comes before the expansion by nearby objects. The finder may
        // still drop the result, when its limit is used up or the rectangle is already in the
        // array.
        const CRectangularArea rect = CRectangularArea::IntersectionOf(zone.rect, finder.RegionRect());
        if (!rect.IsEmpty()) {
            finder.AddHypothesis(TableHypothesis{finder.ExpandByNearbyObjects(rect, h), THS_TextColumns}, out);
        }
    }
}
