/*
 * Turns the extracted rules into the page layout's separators and into border types of its tables.
 * Black separators are cloned, sorted and merged along their line by the list builder, while
 * dotted ones are used as extracted. Cell edges are then probed against both kinds, and the types
 * found are written to the host table's boundary lines. Finally the merged and dotted separators
 * replace the layout's collection. The scale from extraction to layout resolution has to be set
 * before the probing and the writing, as both multiply coordinates by it.
 */
#include "Stages/Separators/SeparatorsFinder.h"

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "OxObj/Exception.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Session/LAHeapManager.h"

namespace {

// Boundary-line types of the host's tables.
constexpr int ruledBorder = 3;
constexpr int openBorder = 2;
// Border probes reach this many points to each side of a cell edge.
constexpr int borderProbePoints = 4;

void SortByKey(CImageObjectList& list, bool horizontal) {
    // The early stop in CrossesOtherSeparator and the key handling in TryMerge rely on this order.
    OxObj::SortList(list, [horizontal](const CImageObject* a, const CImageObject* b) {
        return horizontal ? a->top < b->top : a->left < b->left;
    });
}

CRectangularArea Scaled(const CRectangularArea& r, int scale) {
    return CRectangularArea(r.left * scale, r.top * scale, r.right * scale, r.bottom * scale);
}

ITableBoundaryLine* BoundaryLine(ITableBoundaryList* lines, int index) {
    // The result may be null, either for a missing list or from the list itself, and both callers
    // test it.
    return lines != nullptr ? lines->GetItem(index) : nullptr;
}

// The host's boundary line grows its list of types under the caller's memory manager,
// which frees it with the layout.
void SetTypes(ITableBoundaryList* lines, int index, int type, int first, int count) {
    if (ITableBoundaryLine* line = BoundaryLine(lines, index)) {
        const CCallerMemoryScope callerMemory;
        line->SetCellTypes(type, first, count);
    }
}

int TypeAt(ITableBoundaryList* lines, int index, int cell) {
    ITableBoundaryLine* line = BoundaryLine(lines, index);
    // A missing line reads as 0, which is neither the ruled nor the open type, so it does not
    // count as ruled.
    return line != nullptr ? line->GetCellType(cell) : 0;
}

// Every table node below the node, in tree order, nested tables included.
void CollectTables(CTextTree& node, OxObj::CArray<CLATextTable*>& tables) {
    for (CLeafTree* child = node.First(); child != nullptr; child = child->Next()) {
        CTextTree* text = static_cast<CTextTree*>(child);
        if (text->GetKind() == 2) {
            // A table is added before the tables nested inside it.
            tables.Add(static_cast<CLATextTable*>(text));
        }
        CollectTables(*text, tables);
    }
}

} // namespace

CLALayoutSeparatorsBuilder::CLALayoutSeparatorsBuilder(CImageObjectList& list, bool horizontal, int resolution,
                                                       const CImageObjectList& crossing)
    : CAbstractObjectBuilder<CImageObject>(list), horizontal(horizontal), maximalGapAlong(resolution / 6),
      maximalOverlapAlong(resolution / 30), backwardScanReach(resolution / 4), crossing(crossing) {}

bool CLALayoutSeparatorsBuilder::IsInForwardRange(const CImageObject* current, const CImageObject* next) const {
    return Key(next) - FarEdge(current) <= maximalGapAcross;
}

bool CLALayoutSeparatorsBuilder::IsInBackwardRange(const CImageObject* current, const CImageObject* previous) const {
    // This compares keys, not the far edge of the previous rule. A thick earlier rule can have a
    // distant key and still lie close, which the extra reach allows for.
    return Key(current) - Key(previous) <= maximalGapAcross + backwardScanReach;
}

bool CLALayoutSeparatorsBuilder::TryMerge(CImageObject*& current, CImageObject* candidate) {
    // On success the candidate is deleted, so the caller must not use it afterwards; on failure
    // both rules and the list are untouched.
    if (!CanMerge(*current, *candidate)) {
        return false;
    }
    if (Key(candidate) < Key(current)) {
        // The merged rule takes the candidate's key: the list stays sorted.
        current->Detach();
        // The move has to come before the absorption, because the candidate marks the place in the
        // list and is gone after it.
        List().InsertBefore(candidate, current);
    }
    current->AbsorbAndDelete(candidate);
    return true;
}

bool CLALayoutSeparatorsBuilder::CanMerge(const CImageObject& first, const CImageObject& second) const {
    const CRectangularArea a = InBuilderTerms(first), b = InBuilderTerms(second);
    // In these terms left and right run along the rule, and a negative gap is an overlap. At
    // resolution 300, rules at 0 to 100 and 140 to 300 have a gap of 40 and pass; starting the
    // second at 80 gives -20, beyond the overlap of 10, and fails.
    const int gapAlong = std::max(b.left - a.right, a.left - b.right);
    const int gapAcross = std::max(a.top - b.bottom, b.top - a.bottom);
    if (gapAlong > maximalGapAlong || gapAlong < -maximalOverlapAlong || gapAcross > maximalGapAcross) {
        return false;
    }
    // Touching or overlapping rules leave no gap that another rule could run through.
    if (gapAlong <= 0) {
        return true;
    }
    // The tested rectangle spans the space between the facing ends, slightly widened, and the
    // thickness of both rules. It is converted back to page terms before the test, since the
    // crossing list holds page coordinates. A rule of the other direction found there keeps the
    // two apart.
    const CRectangularArea gap(std::min(a.right, b.right) - gapWidening, std::min(a.top, b.top),
                               std::max(a.left, b.left) + gapWidening, std::max(a.bottom, b.bottom));
    return !CrossesOtherSeparator(InBuilderTerms(gap));
}

bool CLALayoutSeparatorsBuilder::CrossesOtherSeparator(const CRectangularArea& rect) const {
    for (const CImageObject* other = crossing.First(); other != nullptr; other = CImageObjectList::Next(other)) {
        // The crossing list runs along the other direction: verticals by left edge,
        // horizontals by top edge.
        if (horizontal ? other->left >= rect.right : other->top >= rect.bottom) {
            return false;
        }
        if (other->Rect().Intersects(rect)) {
            return true;
        }
    }
    return false;
}

int CSeparatorsFinder::ThicknessOf(const CImageObject& separator, int scale) {
    const bool isVertical = separator.IsVertical();
    // Thickness is the mean run across the rule, black pixels divided by coverage: 1200 pixels
    // over 400 at scale 2 give 6.
    int pixels = 0, coverage = 0;
    if (separator.Kind() == IOK_BlackSeparator) {
        const CBlackSeparatorImageObject& black = static_cast<const CBlackSeparatorImageObject&>(separator);
        pixels = black.BodyPixelCount();
        coverage = isVertical ? black.VerticalCoverage() : black.HorizontalCoverage();
    } else if (separator.Kind() == IOK_DottedSeparator) {
        const CDottedSeparatorImageObject& dotted = static_cast<const CDottedSeparatorImageObject&>(separator);
        for (const CConnectedComponentList::CNode* node = dotted.Dots().First(); node != nullptr; node = node->next) {
            const CComponentStatistics& statistics = node->payload->Statistics();
            pixels += statistics.blackPixels;
            // For dots the number of runs across the rule stands in for coverage: ten dots of 9
            // pixels and 3 runs give 90 / 30 = 3 before scaling.
            coverage += isVertical ? statistics.horizontalRuns : statistics.verticalRuns;
        }
    } else {
        OX_INTERNAL_ERROR_AT("SeparatorsFinder", 0);
    }
    // Zero coverage is divided as 1, and the result is at least 1, so even a faint rule gets a
    // thickness.
    return std::max(1, DivideRoundedAwayFromZero(scale * pixels, std::max(coverage, 1)));
}

void CSeparatorsFinder::FindLayoutSeparators(CTextTree& tree, IPageLayout& layout, const CImageForAnalysis*,
                                             CExtractedImageObjects& objects) {
    const LA7::CGlobalContextScope context(resolution);
    for (const CImageObject* s = objects.BlackSeparators().First(); s != nullptr; s = CImageObjectList::Next(s)) {
        (s->IsVertical() ? vertical : horizontal).AddLast(s->Clone(false));
    }
    MergeSeparators();
    dotted = &objects.DottedSeparators();
    // The scale is a whole factor: 600 over 300 gives 2. A missing extraction resolution, or one
    // above the layout's, gives 0 and is reported as an error.
    scale = objects.ExtractionResolution() > 0 ? resolution / objects.ExtractionResolution() : 0;
    if (scale <= 0) {
        OX_INTERNAL_ERROR_AT("SeparatorsFinder", 0);
    }
    OxObj::CArray<CLATextTable*> tables;
    CollectTables(tree, tables);
    for (CLATextTable* table : tables) {
        MarkTableBorders(*table);
    }
    WriteSeparators(layout);
}

void CSeparatorsFinder::MergeSeparators() {
    // Both lists are sorted before either is merged, because each serves as the crossing list of
    // the other. The verticals are then checked against horizontals that are already merged.
    SortByKey(horizontal, true);
    SortByKey(vertical, false);
    CLALayoutSeparatorsBuilder(horizontal, true, resolution, vertical).Build();
    CLALayoutSeparatorsBuilder(vertical, false, resolution, horizontal).Build();
}

int CSeparatorsFinder::BorderWidth() const { return PointsToPixels(borderProbePoints, resolution); }

void CSeparatorsFinder::MarkTableBorders(CLATextTable& table) {
    ILATableBlock* host = table.GetHostTable();
    ITableBoundaryList* columns = host != nullptr ? host->GetVerticalLines() : nullptr;
    ITableBoundaryList* rows = host != nullptr ? host->GetHorizontalLines() : nullptr;
    int partial = 0, ruled = 0, cells = 0;
    for (CLeafTree* child = table.First(); child != nullptr; child = child->Next()) {
        if (static_cast<CTextTree*>(child)->GetKind() != 3) {
            continue;
        }
        const CLATextTableCell& cell = *static_cast<CLATextTableCell*>(child);
        const OxObj::CRect& grid = cell.GetGridRect();
        cells++;
        partial += MarkCellBorders(table, cell);
        if (host != nullptr) {
            // The types are read back from the host after the cell was marked, one sample per
            // edge, taken at the cell's first row or column.
            const int types[] = {TypeAt(columns, grid.left, grid.top), TypeAt(columns, grid.right, grid.top),
                                 TypeAt(rows, grid.top, grid.left), TypeAt(rows, grid.bottom, grid.left)};
            ruled += static_cast<int>(std::count(std::begin(types), std::end(types), ruledBorder));
        }
    }
    // A table ruled almost everywhere is ruled everywhere.
    if (ruled > 3 * cells && partial > ruled / 10) {
        for (CLeafTree* child = table.First(); child != nullptr; child = child->Next()) {
            if (static_cast<CTextTree*>(child)->GetKind() != 3) {
                continue;
            }
            const OxObj::CRect& grid = static_cast<CLATextTableCell*>(child)->GetGridRect();
            SetTypes(columns, grid.left, ruledBorder, grid.top, grid.bottom - grid.top);
            SetTypes(columns, grid.right, ruledBorder, grid.top, grid.bottom - grid.top);
            SetTypes(rows, grid.top, ruledBorder, grid.left, grid.right - grid.left);
            SetTypes(rows, grid.bottom, ruledBorder, grid.left, grid.right - grid.left);
        }
    }
}

int CSeparatorsFinder::MarkCellBorders(CLATextTable& table, const CLATextTableCell& cell) {
    const OxObj::CRect& grid = cell.GetGridRect();
    const OxObj::CRect r = table.GetCellRect(grid);
    const int t = BorderWidth();
    struct CProbe {
        CRectangularArea rect;
        bool vertical;
    };
    // Each probe is a band centred on one cell edge. The order left, right, top, bottom has to
    // match the switch below, which picks the boundary line by position.
    const CProbe probes[] = {
            {CRectangularArea(r.left - t, r.top, r.left + t, r.bottom), true},
            {CRectangularArea(r.right - t, r.top, r.right + t, r.bottom), true},
            {CRectangularArea(r.left, r.top - t, r.right, r.top + t), false},
            {CRectangularArea(r.left, r.bottom - t, r.right, r.bottom + t), false},
    };
    ILATableBlock* host = table.GetHostTable();
    int partial = 0;
    for (int i = 0; i < 4; i++) {
        const int coverage = GetBorderCoverage(probes[i].rect, probes[i].vertical);
        // A partly covered edge is still written as ruled; the separate count lets the caller
        // judge the table as a whole.
        partial += coverage == 1 ? 1 : 0;
        if (host == nullptr) {
            continue;
        }
        const int type = coverage != 0 ? ruledBorder : openBorder;
        switch (i) {
        case 0:
            // The type is set for the cell's whole span: a cell from grid row 2 to 5 sets the
            // three entries from 2.
            SetTypes(host->GetVerticalLines(), grid.left, type, grid.top, grid.bottom - grid.top);
            break;
        case 1:
            SetTypes(host->GetVerticalLines(), grid.right, type, grid.top, grid.bottom - grid.top);
            break;
        case 2:
            SetTypes(host->GetHorizontalLines(), grid.top, type, grid.left, grid.right - grid.left);
            break;
        default:
            SetTypes(host->GetHorizontalLines(), grid.bottom, type, grid.left, grid.right - grid.left);
            break;
        }
    }
    return partial;
}

int CSeparatorsFinder::GetBorderCoverage(const CRectangularArea& probe, bool verticalDirection) const {
    const int covered = SumCoveredLength(verticalDirection ? vertical : horizontal, probe, verticalDirection) +
                        (dotted != nullptr ? SumCoveredLength(*dotted, probe, verticalDirection) : 0);
    const int length = verticalDirection ? probe.Height() : probe.Width();
    // An edge counts as fully covered when less than one border width is missing: for length 200
    // and width 16, more than 184 gives 2, 100 gives 1 and 0 gives 0. The lower bound of 1 keeps
    // very short edges without any rule from passing as full.
    if (covered > std::max(length - BorderWidth(), 1)) {
        return 2;
    }
    return covered > 0 ? 1 : 0;
}

int CSeparatorsFinder::SumCoveredLength(const CImageObjectList& list, const CRectangularArea& probe,
                                        bool verticalDirection) const {
    const int length = verticalDirection ? probe.Height() : probe.Width();
    // Short pieces, such as the tip of a neighbouring edge's rule reaching into the band, are
    // ignored. With a width of 16, an edge of 200 needs pieces above 16 and an edge of 30 pieces
    // above 10.
    const int minimalPiece = std::min(length / 3, BorderWidth());
    int covered = 0;
    for (const CImageObject* s = list.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        if (s->Kind() != IOK_BlackSeparator && s->Kind() != IOK_DottedSeparator) {
            OX_INTERNAL_ERROR_AT("SeparatorsFinder", 0);
        }
        // The dotted list is not split by direction, so the direction is tested here.
        if (s->IsVertical() != verticalDirection) {
            continue;
        }
        const CRectangularArea part = CRectangularArea::IntersectionOf(Scaled(*s, scale), probe);
        const int piece = verticalDirection ? part.Height() : part.Width();
        if (piece > minimalPiece) {
            covered += piece;
        }
    }
    return covered;
}

void CSeparatorsFinder::WriteSeparators(IPageLayout& layout) const {
    const CCallerMemoryScope callerMemory;
    ISeparatorCollection* collection = layout.GetSeparators();
    // The collection is replaced as a whole: verticals, then horizontals, then dotted separators
    // of both directions.
    collection->RemoveAll();
    const auto write = [&](const CImageObjectList& list, int dottedFlag) {
        for (const CImageObject* s = list.First(); s != nullptr; s = CImageObjectList::Next(s)) {
            ILayoutSeparator* separator = collection->GetItem(collection->Add());
            separator->SetOrientation(s->IsVertical() ? 0 : 1);
            // Thickness and rectangle use the same scale, so the two agree in layout pixels.
            separator->SetThickness(ThicknessOf(*s, scale));
            separator->SetDotted(dottedFlag);
            separator->SetRect(Scaled(*s, scale).ToRect());
        }
    };
    write(vertical, 0);
    write(horizontal, 0);
    if (dotted != nullptr) {
        write(*dotted, 1);
    }
}
