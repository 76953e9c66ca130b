/*
 * Rates how likely it is that a column layout has torn a table apart, as factors on a scale where
 * 1024 means no objection. SideBySideTables compares the tables of neighbouring columns pair by
 * pair through TwoTables, which weighs RowsMatch against SameColumns. IncutTables takes the tables
 * found inside each incut near a column table and asks Continuation whether they carry on that
 * table. The partial scores are multiplied with Times, so a single strong sign of a cut table
 * pulls the whole factor down. No state is kept between calls.
 */
#include "Models/MultiColumn/MultyColumnTables.h"

#include <algorithm>
#include <cstdlib>

#include "Export/RoundingDivisions.h"
#include "Page/Interpretation/TableDocumentModelObject.h"

namespace {

// Multiplies two qualities on the 1024 scale: 1024 leaves the other factor unchanged and 0 wipes
// it out. The product is formed in 64 bits and the shift rounds down, so 960 times 960 gives 900.
int Times(int a, int b) { return static_cast<int>((static_cast<std::int64_t>(a) * b) >> 10); }

// The cast is unchecked, so the caller must have tested the object's kind first.
const CTableModelStructure* StructureOf(const CDocumentModelObject& object) {
    return static_cast<const CTableDocumentModelObject&>(object).Structure();
}

void CollectTables(const CTextColumnDocumentModelObject& column, OxObj::CArray<const CTableModelStructure*>& out) {
    for (const CDocumentModelObject* object : column.Objects()) {
        // The kind is tested before StructureOf is called, because its cast is valid for table
        // objects alone. A table with a null structure is left out, so users of the list can
        // dereference its entries.
        if (object->Kind() == DMOK_Table && StructureOf(*object)) {
            out.Add(StructureOf(*object));
        }
    }
}

// The top border, the row lines and the bottom border.
void RowList(const CTableModelStructure& table, OxObj::CArray<const CSplitPoint*>& out) {
    // Either border may be null and is then left out. The order from top to bottom matters,
    // because RowsMatch walks two such lists in step.
    if (table.GetBorder(TBS_Top)) {
        out.Add(table.GetBorder(TBS_Top));
    }
    for (const auto& point : table.GetHorizontalSplitPoints()) {
        out.Add(point.Get());
    }
    if (table.GetBorder(TBS_Bottom)) {
        out.Add(table.GetBorder(TBS_Bottom));
    }
}

CQuality Decreasing(int x, int low, int high) { return CQuality::DecreasingInRange(x, CQualityRange<int>(low, high)); }

// The union extent of a split point along an axis.
int ExtentStart(const CSplitPoint& p, bool alongX) { return alongX ? p.BoundingRect.left : p.BoundingRect.top; }
int ExtentEnd(const CSplitPoint& p, bool alongX) { return alongX ? p.BoundingRect.right : p.BoundingRect.bottom; }

// How well the boundaries of a found table and the split lines of a structure of one
// direction line up (vertical: the columns of tables one above the other).
CQuality DirectionMatch(const CFoundTableBlock& f, const CTableModelStructure& s, bool vertical, int low, int high) {
    const CRect16& fr = f.GetTableRect();
    const CRectangularArea sr = s.GetRect();
    // Both outer edges across the joining direction must agree: left and right for tables one
    // above the other, top and bottom for tables side by side. If either edge scores 0, the
    // product is 0 and the inner lines are not compared.
    int q = vertical ? Times(Decreasing(std::abs(fr.Left - sr.left), low, high),
                             Decreasing(std::abs(fr.Right - sr.right), low, high))
                     : Times(Decreasing(std::abs(fr.Top - sr.top), low, high),
                             Decreasing(std::abs(fr.Bottom - sr.bottom), low, high));
    if (q <= 0) {
        return CQuality(q);
    }
    const auto& cs = vertical ? f.GetColumnBoundaries() : f.GetRowBoundaries();
    const auto& ds = vertical ? s.GetVerticalSplitPoints() : s.GetHorizontalSplitPoints();
    const bool alongX = vertical;
    const auto distance = [&](const CSplitPoint& c, const CSplitPoint& d) {
        // The floor of 960 limits what one displaced line can cost to a sixteenth, so inner lines
        // refine the score while the outer edges decide it.
        return std::max<int>(Decreasing(std::abs(c.Position - d.Position), low, high), 960);
    };
    int i = 0;
    int j = 0;
    while (i < cs.Size() && j < ds.Size()) {
        const CSplitPoint& c = *cs[i];
        const CSplitPoint& d = *ds[j];
        // Both lists are walked in step. Lines whose extents overlap are taken as the same line,
        // and both indexes move on.
        if (ExtentStart(c, alongX) < ExtentEnd(d, alongX) && ExtentStart(d, alongX) < ExtentEnd(c, alongX)) {
            q = Times(q, distance(c, d));
            i++;
            j++;
        } else if (ExtentEnd(c, alongX) <= ExtentStart(d, alongX)) {
            // Here c lies wholly before d. If the next c still begins before d ends, it is the
            // better partner, and c pays the flat 960; otherwise c is scored by its distance to d.
            // With c at 100 to 110, d at 130 to 140 and the next c at 135 to 145, c pays 960 and
            // the next c pairs with d. The branch below mirrors this for d.
            const bool before = i + 1 >= cs.Size() || ExtentEnd(d, alongX) <= ExtentStart(*cs[i + 1], alongX);
            q = Times(q, before ? distance(c, d) : 960);
            i++;
        } else if (ExtentEnd(d, alongX) <= ExtentStart(c, alongX)) {
            const bool before = j + 1 >= ds.Size() || ExtentEnd(c, alongX) <= ExtentStart(*ds[j + 1], alongX);
            q = Times(q, before ? distance(c, d) : 960);
            j++;
        } else {
            OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 2777);
            return CQuality::Minimum;
        }
    }
    // Lines left over in either list have no partner and cost 960 each: two of them take 1024 down
    // to 900.
    for (int k = i; k < cs.Size(); k++) {
        q = Times(q, 960);
    }
    for (int k = j; k < ds.Size(); k++) {
        q = Times(q, 960);
    }
    return CQuality(q);
}

bool IsTableNearIncut(const CRectangularArea& r, const OxObj::CArray<const CTableModelStructure*>& tables, int h,
                      int resolution) {
    // Slack for the alignment tests below: three text heights, but no more than 8 points.
    const int a = std::min(3 * h, PointsToPixels(8, resolution));
    for (const CTableModelStructure* table : tables) {
        const CRectangularArea s = table->GetRect();
        // The table's vertical span must fit within the incut's, give or take the slack, so the
        // two stand side by side. The sideways reach is four average column widths: a table 300
        // wide with 2 split lines has 3 columns, which gives 400.
        if (s.top >= r.top - a && s.bottom <= r.bottom + a) {
            const int e = 4 * s.Width() / (table->GetVerticalSplitPoints().Size() + 1);
            if (s.left < r.right + e && r.left - e < s.right) {
                return true;
            }
        }
        // The same test for a table above or below the incut, with a reach of three average row
        // heights.
        if (s.left >= r.left - a && s.right <= r.right + a) {
            const int e = 3 * s.Height() / (table->GetHorizontalSplitPoints().Size() + 1);
            if (s.top < r.bottom + e && r.top - e < s.bottom) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

namespace MultyColumnTables {

CQuality SideBySideTables(const CTextColumnArray& columns, int h) {
    int q = CQuality::Maximum;
    // Starts at 1 so that each column is paired with the one before it. With a single column, or
    // with no tables in neighbours, the factor stays at its maximum.
    for (int i = 1; i < columns.Size(); i++) {
        OxObj::CArray<const CTableModelStructure*> left;
        OxObj::CArray<const CTableModelStructure*> right;
        CollectTables(*columns[i - 1], left);
        CollectTables(*columns[i], right);
        for (const CTableModelStructure* a : left) {
            for (const CTableModelStructure* b : right) {
                q = Times(q, TwoTables(*a, *b, h));
            }
        }
    }
    return CQuality(q);
}

CQuality TwoTables(const CTableModelStructure& a, const CTableModelStructure& b, int h) {
    // A table whose text height is not known (-1) is measured by the reading's text
    // height, so that the unknown mark never enters the tolerance as a length.
    const auto known = [h](int height) { return height == -1 ? h : height; };
    // A quarter of the average text height: heights of 24 and 16 give 40 / 8 = 5.
    const int t = (known(a.GetTextHeight()) + known(b.GetTextHeight())) / 8;
    const CRectangularArea ar = a.GetRect();
    const CRectangularArea br = b.GetRect();
    // Tables that do not begin and end at about the same height are not seen as halves of one
    // table, so they cost nothing.
    if (std::abs(ar.top - br.top) > t || std::abs(ar.bottom - br.bottom) > t) {
        return CQuality::Maximum;
    }
    // The result is low only when the rows match and the columns differ. Rows at 900 leave 124,
    // but columns that agree at 300 raise the result to 300, since similar columns speak for two
    // separate tables.
    return CQuality(std::max<int>(CQuality::Maximum - RowsMatch(a, b), SameColumns(a, b, h)));
}

CQuality RowsMatch(const CTableModelStructure& a, const CTableModelStructure& b) {
    OxObj::CArray<const CSplitPoint*> xs;
    OxObj::CArray<const CSplitPoint*> ys;
    RowList(a, xs);
    RowList(b, ys);
    int q = CQuality::Maximum;
    int unmatchedA = 0;
    int unmatchedB = 0;
    int i = 0;
    int j = 0;
    // Walks both row lists from the top. The line with the smaller position pairs with the other
    // if it reaches that line's bounding rectangle; otherwise it is counted as unmatched and only
    // its own index moves. With y at 100 and its rectangle starting at 98, an x at 99 pairs and an
    // x at 95 does not.
    while (i < xs.Size() && j < ys.Size()) {
        const CSplitPoint& x = *xs[i];
        const CSplitPoint& y = *ys[j];
        if (x.Position < y.Position) {
            if (x.Position >= y.BoundingRect.top) {
                q = Times(q, BoundaryOverlap(x, y));
                i++;
                j++;
            } else {
                unmatchedA++;
                i++;
            }
        } else if (y.Position >= x.BoundingRect.top) {
            q = Times(q, BoundaryOverlap(x, y));
            i++;
            j++;
        } else {
            unmatchedB++;
            j++;
        }
    }
    const int n = std::max(xs.Size(), ys.Size());
    const int m = std::max(1, std::min(xs.Size(), ys.Size()) / 8);
    const int c1 = std::min(unmatchedA, unmatchedB);
    const int c2 = std::max(unmatchedA, unmatchedB);
    // Unmatched lines on both sides weigh heavily, since they mean that the rows really differ.
    // With 16 lines in each list m is 2, so one unmatched line on each side gives the ratio 1/2
    // and two give 0.
    const int q1 = c1 <= 0 ? CQuality::Maximum : c1 < m ? int(CQuality::FromRatio(m - c1, m)) : 0;
    // Unmatched lines on the worse side alone weigh lightly, as one half may simply show fewer
    // lines: with n = 16, one of them gives 31/32.
    const int q2 = c2 <= 0 ? CQuality::Maximum : c2 < 2 * n ? int(CQuality::FromRatio(2 * n - c2, 2 * n)) : 0;
    return CQuality(Times(q, Times(q1, q2)));
}

CQuality BoundaryOverlap(const CSplitPoint& x, const CSplitPoint& y) {
    const CRectangularArea& a = x.BoundingRect;
    const CRectangularArea& b = y.BoundingRect;
    const int v = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Overlapping by half of the thinner line is enough for full quality. For heights 10 and 6, m
    // is 3, so an overlap of 2 gives 2/3. The lower bound of 1 keeps the divisor above zero for
    // very thin lines.
    const int m = std::max(1, std::min(a.Height(), b.Height()) / 2);
    int o = v <= 0 ? 0 : v < m ? int(CQuality::FromRatio(v, m)) : CQuality::Maximum;
    // Corridors add a second measure of overlap when both lines have one; with an empty corridor
    // on either side the rectangles alone decide.
    if (!x.Corridor.IsEmpty() && !y.Corridor.IsEmpty()) {
        const int bandOverlap =
                std::min(x.Corridor.bottom, y.Corridor.bottom) - std::max(x.Corridor.top, y.Corridor.top);
        const int limit = std::max(1, std::min(x.Corridor.Height(), y.Corridor.Height()) / 2);
        const int inner = RisingQualityOfValue(bandOverlap, CQualityRange<int>(0, limit));
        o = CQuality::CombineIndependent(o, inner);
    }
    return CQuality(o);
}

CQuality SameColumns(const CTableModelStructure& a, const CTableModelStructure& b, int h) {
    const auto& av = a.GetVerticalSplitPoints();
    const auto& bv = b.GetVerticalSplitPoints();
    const CRectangularArea ar = a.GetRect();
    const CRectangularArea br = b.GetRect();
    // Different column counts rule out the same columns, and a table narrower than eight text
    // heights is too narrow to compare.
    if (av.Size() != bv.Size() || ar.Width() < 8 * h) {
        return CQuality::Minimum;
    }
    // For an h of zero or more, the width test above makes half the width at least 4 * h, so f
    // comes out as 4 * h: with h = 20 the tolerance runs from 20 to 80.
    const int f = std::min(ar.Width() / 2, 4 * h);
    if (f < h) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 2700);
        return CQuality::Minimum;
    }
    int q = Decreasing(std::abs(ar.Width() - br.Width()), h, f);
    for (int i = 0; i < av.Size(); i++) {
        // Positions are taken relative to each table's left edge, because the tables stand in
        // different columns.
        q = Times(q, Decreasing(std::abs((av[i]->Position - ar.left) - (bv[i]->Position - br.left)), h, f));
    }
    return CQuality(q);
}

CQuality IncutTables(const CTextColumnArray& columns, const CIncutLayoutArray& incuts, int h, int resolution) {
    OxObj::CArray<const CTableModelStructure*> tables;
    for (const CTextColumnDocumentModelObject* column : columns) {
        CollectTables(*column, tables);
    }
    if (tables.IsEmpty()) {
        return CQuality::Maximum;
    }
    int q = CQuality::Maximum;
    for (const CIncutLayout& incut : incuts) {
        if (!IsTableNearIncut(incut.Incut.rect, tables, h, resolution)) {
            continue;
        }
        if (incut.Instance.IsNull()) {
            OX_INTERNAL_ERROR_AT("Object.h", 252);
            continue;
        }
        OxObj::CPtr<CDocumentAnalysisResult> result = incut.Instance->GetResult();
        // Keeps the strongest continuation over all pairs of a table found in this incut and a
        // column table. An incut without a found table stays at 0 and leaves the factor unchanged.
        int best = 0;
        for (int k = 0; k < result->GetBlockCount(); k++) {
            const auto* found = dynamic_cast<const CFoundTableBlock*>(result->GetBlock(k));
            if (!found) {
                continue;
            }
            for (const CTableModelStructure* table : tables) {
                best = std::max<int>(best, Continuation(*found, *table, h, resolution));
            }
        }
        // The better the continuation, the lower the factor: a best of 800 leaves 224.
        q = Times(q, CQuality::Maximum - best);
    }
    return CQuality(q);
}

CQuality Continuation(const CFoundTableBlock& f, const CTableModelStructure& s, int h, int resolution) {
    const int low = h;
    const int high = std::max(PointsToPixels(16, resolution), 4 * h);
    if (high < low) {
        OX_INTERNAL_ERROR_AT("Quality.h", 0);
        return CQuality::Minimum;
    }
    // Both directions are tried and the better one decides how the gap is measured; a tie goes to
    // tables one above the other.
    const int v = DirectionMatch(f, s, true, low, high);
    const int hq = DirectionMatch(f, s, false, low, high);
    const bool vertical = v >= hq;
    const int b = std::max(v, hq);
    if (b <= 0) {
        return CQuality::Minimum;
    }
    const CRect16& fr = f.GetTableRect();
    const CRectangularArea sr = s.GetRect();
    int g = 0;
    int gap = 0;
    if (vertical) {
        // Three average row heights over both tables, each having one row more than it has
        // boundaries. Heights 200 and 100 with 3 and 1 boundaries give 3 * 300 / 6 = 150.
        g = 3 * ((fr.Bottom - fr.Top) + sr.Height()) /
            (f.GetRowBoundaryCount() + s.GetHorizontalSplitPoints().Size() + 2);
        // The smaller of the two distances covers both orders, the found table above the other or
        // below it.
        gap = std::min(std::abs(sr.top - fr.Bottom), std::abs(fr.Top - sr.bottom));
    } else {
        g = 4 * ((fr.Right - fr.Left) + sr.Width()) /
            (f.GetColumnBoundaryCount() + s.GetVerticalSplitPoints().Size() + 2);
        gap = std::min(std::abs(sr.left - fr.Right), std::abs(fr.Left - sr.right));
    }
    if (g < 0) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 2750);
        return CQuality::Minimum;
    }
    return CQuality(Times(b, Decreasing(gap, 0, g)));
}

} // namespace MultyColumnTables
