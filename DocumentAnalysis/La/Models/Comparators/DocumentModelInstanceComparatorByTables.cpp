/*
 * Scores how well the tables found in one reading of a page agree with the column layout of the
 * competing reading. GetTablesScore takes the table blocks from the result of x, and the kind of
 * layout found in y picks one of three scoring methods: single column, several columns or business
 * letter. The scores of the tables are summed. CompareByTables runs this in both directions and
 * subtracts, so swapping the two readings flips the sign.
 */
#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "Models/Comparators/ColumnComparators.h"
#include "Models/Search/PagePartitionInstances.h"
#include "Stages/Tables/TableTypes.h"

namespace {

// Selects the low four flag bits. A boundary or interval with none of them set cannot count as
// crossing columns. The text column comparator keeps its own constant with the same value.
constexpr std::uint32_t ExplicitKinds = 0xF;

CRectangularArea RectOf(const CRect16& rect) { return CRectangularArea(rect.Left, rect.Top, rect.Right, rect.Bottom); }

// The comparisons are strict, so rectangles that merely share an edge do not overlap.
bool OverlapsOpen(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// True when one single interval of the boundary overlaps two or more columns horizontally. Two
// intervals that each stay within their own column do not add up to a crossing, which is why the
// count restarts for each interval.
bool CrossesColumns(const CSplitPoint& boundary, const OxObj::CArray<const CTextColumnDocumentModelObject*>& columns) {
    if (!boundary.IsHorizontal) {
        OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparatorByTables", 0);
        return false;
    }
    if ((boundary.Flags & ExplicitKinds) == 0) {
        return false;
    }
    for (const CSplitInterval& interval : boundary.Intervals) {
        if ((interval.flags & ExplicitKinds) == 0) {
            continue;
        }
        int met = 0;
        for (const CTextColumnDocumentModelObject* column : columns) {
            if (interval.rect.left < column->right && column->left < interval.rect.right) {
                met++;
            }
        }
        if (met > 1) {
            return true;
        }
    }
    return false;
}

// The narrowest over the widest text width beside the table among the columns; 0
// when a column has nothing beside it.
OxObj::rational NarrowToWideRatio(const OxObj::CArray<const CTextColumnDocumentModelObject*>& columns,
                                  const CRectangularArea& r) {
    int narrowest = INT32_MAX;
    int widest = 0;
    for (const CTextColumnDocumentModelObject* column : columns) {
        int w = -1;
        for (const CDocumentModelObject* object : column->Objects()) {
            if (object->top < r.bottom && r.top < object->bottom) {
                w = std::max(w, object->Width());
            }
        }
        // One column without text beside the table makes the whole ratio 0, which in turn cancels
        // the caller's negative score. Past this check widest is positive, so the division below
        // is defined as long as there is at least one column.
        if (w <= 0) {
            return OxObj::rational(0);
        }
        narrowest = std::min(narrowest, w);
        widest = std::max(widest, w);
    }
    return OxObj::rational(narrowest, widest);
}

} // namespace

namespace ColumnComparators {

// Gives 16 only to a table that lies partly in the column's region and partly outside it, and that
// cuts through the edge of an incut. The first incut that overlaps the table decides: if it
// contains the table wholly the answer is 0, and later incuts are not tried.
int GetSingleColumnTableScore(const CFoundTableBlock& table, const CSingleColumnDocumentModelInstance& single) {
    const CRectangularArea r = RectOf(table.GetRect());
    const Rgn::CRegion& region = single.Column().Region();
    if (region.ContainsRect(r.ToRect()) || !region.IntersectsRect(r.ToRect())) {
        return 0;
    }
    for (const CAnalysedIncut& incut : single.AnalysedIncuts()) {
        if (OverlapsOpen(incut.Incut.rect, r)) {
            return incut.Incut.rect.ContainsWithTolerance(r, 0, 0) ? 0 : 16;
        }
    }
    return 0;
}

// Starts at -12 and adds 8 for each row boundary or outer border that crosses columns: one
// crossing gives -4, two give 4, three give 12. A table that touches fewer than two columns says
// nothing about the column split and scores 0.
int GetMultyColumnTableScore(const CFoundTableBlock& table, const CTextColumnArray& all) {
    const CRectangularArea r = RectOf(table.GetRect());
    OxObj::CArray<const CTextColumnDocumentModelObject*> columns;
    for (const CTextColumnDocumentModelObject* column : all) {
        if (column->left < r.right && r.left < column->right) {
            columns.Add(column);
        }
    }
    if (columns.Size() < 2) {
        return 0;
    }
    int score = -12;
    OxObj::CArray<const CSplitPoint*> boundaries;
    for (const auto& boundary : table.GetRowBoundaries()) {
        if (boundary.IsNull()) {
            OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparatorByTables", 1);
            continue;
        }
        boundaries.Add(boundary.Get());
    }
    for (const CSplitPoint* border : {table.GetTopBorder(), table.GetBottomBorder()}) {
        if (border) {
            boundaries.Add(border);
        }
    }
    for (const CSplitPoint* boundary : boundaries) {
        if (CrossesColumns(*boundary, columns)) {
            score += 8;
        }
    }
    // Only a negative score is weakened, by how unequal the text widths beside the table are. With
    // widths 300 and 400, -12 becomes -9.
    if (score < 0) {
        const OxObj::rational ratio = NarrowToWideRatio(columns, r);
        score = static_cast<int>(OxObj::rational(score * static_cast<std::int64_t>(ratio.numerator),
                                                 static_cast<std::int64_t>(ratio.denominator)));
    }
    return score;
}

// Measures how far the table sticks out of the first text column of the letter that it overlaps,
// and turns a poor fit into a score on a scale from 0 to 16. A table that meets no text column
// scores 0.
int GetLetterTableScore(const CFoundTableBlock& table, const CBusinessLetterDocumentModelInstance& letter) {
    const CRectangularArea r = RectOf(table.GetRect());
    const CTextColumnDocumentModelObject* column = nullptr;
    for (const CTextColumnDocumentModelObject* candidate : letter.GetTextColumns()) {
        if (OverlapsOpen(*candidate, r)) {
            column = candidate;
            break;
        }
    }
    if (!column) {
        return 0;
    }
    int h = column->TextHeight();
    // A height of -1 stands for no known text height; ten points, converted at the page's
    // resolution, take its place so that the margin range still has a size.
    if (h == -1) {
        const int tenPoints = 10;
        h = PointsToPixels(tenPoints, letter.GetStore()->GetExtractedObjects().ExtractionResolution());
    }
    // An overhang of half a text height is the letter's own margin; one of three text
    // heights is a table that does not belong to the letter's column.
    const CQualityRange<int> margin(h / 2, 3 * h);
    const std::int64_t right = margin.FallingQuality(r.right - column->right);
    const std::int64_t left = margin.FallingQuality(column->left - r.left);
    const std::int64_t bottom = margin.FallingQuality(r.bottom - column->bottom);
    const std::int64_t top = margin.FallingQuality(column->top - r.top);
    // The four sides are multiplied, so a single side of quality 0 makes the whole fit 0 however
    // well the others match. Each shift by 10 brings a product back to the scale of one factor.
    const std::int64_t fit = (((right * left) >> 10) * ((bottom * top) >> 10)) >> 10;
    return CQuality::Interpolate(0, 16, CQuality(static_cast<int>(CQuality::Maximum - fit)));
}

// At most one of the three pointers ends up set, with single column tried first and letter last. A
// single column without incuts returns at once, since its tables could only score 0. x supplies
// the tables and y only the layout.
int GetTablesScore(CDocumentModelInstance* x, CDocumentModelInstance* y) {
    CSingleColumnDocumentModelInstance* single = FindSingleColumnInstance(y);
    CMultyColumnDocumentModelInstance* multi = single ? nullptr : FindMultyColumnInstance(y);
    CBusinessLetterDocumentModelInstance* letter = single || multi ? nullptr : FindBusinessLetterInstance(y);
    if ((!single || single->AnalysedIncuts().IsEmpty()) && !multi && !letter) {
        return 0;
    }
    OxObj::CPtr<CDocumentAnalysisResult> result = x->GetResult();
    int score = 0;
    for (int i = 0; i < result->GetBlockCount(); i++) {
        const CFoundBlock* block = result->GetBlock(i);
        if (block->GetKind() != FBK_Table) {
            continue;
        }
        const auto* table = dynamic_cast<const CFoundTableBlock*>(block);
        if (!table) {
            OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparatorByTables", 2);
            continue;
        }
        if (single) {
            score += GetSingleColumnTableScore(*table, *single);
        } else if (multi) {
            score += GetMultyColumnTableScore(*table, multi->Columns());
        } else {
            score += GetLetterTableScore(*table, *letter);
        }
    }
    return score;
}

} // namespace ColumnComparators

// Both readings must be non-null, as each takes the role of x in one of the two calls.
int CompareByTables(const CDocumentModelContext& /*context*/, CDocumentModelInstance* first,
                    CDocumentModelInstance* second) {
    return ColumnComparators::GetTablesScore(first, second) - ColumnComparators::GetTablesScore(second, first);
}
