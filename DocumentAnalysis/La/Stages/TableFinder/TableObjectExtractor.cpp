#include "Stages/TableFinder/TableObjectExtractor.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Core/Objects/LineImageObject.h"
#include "Stages/TableFinder/FoundTableStructure.h"
#include "Stages/TableFinder/TableObjectHypothesesFinder.h"
#include "Stages/Pictures/TextLikeness.h"
#include "Stages/Tables/TableAnalyzer.h"
#include "Stages/Tables/Quality/TableQualityCalculator.h"

namespace {

// The rectangle a cell occupies: its objects, else its inner rectangle, else its grid.
CRectangularArea OccupiedRect(const CTableCell& cell) {
    CRectangularArea rect;
    for (const CImageObject* object : cell.Objects) {
        rect.Union(rect, object->Rect());
    }
    if (!rect.IsEmpty()) {
        return rect;
    }
    rect = cell.GetInnerRect();
    if (!rect.IsEmpty()) {
        return rect;
    }
    return cell;
}

// The mean text quality of the lines in the cells (weighted by their areas)
// at and below which the grid holds a picture rather than a table, and the
// one from which it is a table as far as its contents go. A table's cells
// hold text; a drawing of fine lines (an engraving, hatching, a chart's grid)
// makes frames and rules as well, but the lines found in them are pieces of
// the drawing, whose text quality is poor.
const int pictureTextQuality = 256;
const int tableTextQuality = 384;

// How much the contents of the structure's cells are text: 1024 when their
// lines are text (or the cells hold no lines, an empty form), falling to 0
// as the text gives way to pieces of a drawing. A photograph whose tones the
// texture search has partly erased leaves a lattice of blobs, one to a cell;
// the fit of a lone blob to its own line proves nothing, so such a line
// counts only by its shape and its letter class.
CQuality CellTextQuality(const CTableStructure& structure) {
    const int height = std::max(0, structure.GetTextHeight());
    OxObj::CArray<CWeightedQuality> lines;
    const CTableCellsStructure& cells = structure.GetCells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        for (const CImageObject* object : cell->Objects) {
            const auto* line = dynamic_cast<const CLineImageObject*>(object);
            if (line != nullptr && object->Width() > 0 && object->Height() > 0) {
                AddWeightedQuality(lines, LineTextQuality(*line, height, LoneLetterFit::Ignored),
                                   object->Width() * object->Height());
            }
        }
    }
    if (lines.IsEmpty()) {
        return CQuality::Maximum;
    }
    const int mean = static_cast<int>(CQuality::WeightedMean(lines));
    return CQualityRange<int>(pictureTextQuality, tableTextQuality).RisingQuality(mean);
}

// A chart draws its grid as rules and its curves, bars and marks over the
// cells; the only text inside the frame is the key, in one or two cells, while
// the axis labels stand outside. A table's cells hold its text, its empty cells
// are blank, and a drawing in a table (a logo, a signature) stays within its
// cell. So a grid in which fewer than a quarter of the cells hold lines and
// ink lies in the others (a curve, whole or cut by the rules into pieces) is
// a picture: the quality falls to 0 as the empty cells holding ink grow from
// two to six (a line chart's curve crosses a cell or two in each column of the
// grid). An empty form (nothing drawn in its boxes) is left alone. Specks and
// the slivers of a rule are no drawing. The ink is looked for among the page's
// objects and among those the word building rejected as too large for letters,
// where the pieces of a curve cut by the rules lie.
const int fewDrawnCells = 2;
const int manyDrawnCells = 6;

CQuality DrawnOverQuality(const CTableStructure& structure, std::initializer_list<const CImageObjectList*> lists) {
    const int height = std::max(1, structure.GetTextHeight());
    const int sliver = std::max(2, height / 8);
    const CTableCellsStructure& cells = structure.GetCells();
    std::vector<const CTableCell*> empty;
    int count = 0;
    int withLines = 0;
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        count++;
        if (cell->Objects.IsEmpty()) {
            empty.push_back(cell);
        } else {
            withLines++;
        }
    }
    if (count < 4 || 4 * withLines >= count) {
        return CQuality::Maximum;
    }
    const CRectangularArea& table = structure;
    std::vector<bool> met(empty.size(), false);
    for (const CImageObjectList* objects : lists) {
        for (const CImageObject* object = objects->First(); object != nullptr;
             object = CImageObjectList::Next(object)) {
            const bool simple = object->Kind() == IOK_Simple || object->Kind() == IOK_NonRectangularSimple;
            if (!simple || object->MinSide() < sliver || std::max(object->Width(), object->Height()) < height / 2 ||
                !table.ContainsWithTolerance(*object, height, height)) {
                continue;
            }
            for (std::size_t i = 0; i < empty.size(); i++) {
                met[i] = met[i] || object->Intersects(static_cast<const CRectangularArea&>(*empty[i]));
            }
        }
    }
    const int drawn = static_cast<int>(std::count(met.begin(), met.end(), true));
    return CQualityRange<int>(fewDrawnCells, manyDrawnCells).FallingQuality(drawn);
}

// A table's cells stand beside each other; a line alone in its row that is
// several times as wide as the table's cells and reaches across much of the
// table is prose between tables (a note under a table, the source, the
// caption of the next table), not a cell. A candidate holding such a row is
// rated down by a factor, so that the table above and the table below it win
// over the candidate that joins them. A group label alone in its row (a
// region over its countries) is as wide as the other labels and stays.
const int minProseToMedianCell = 3;
// of the table's width, in fifths
const int minProseFifthsOfTable = 2;
const CQuality proseRowQuality = CQuality(256);

bool HasText(const CRectangularArea& text) { return text.left < text.right && text.top < text.bottom; }

// The row bands [top, bottom) of the structure's cells that hold prose, top
// to bottom.
std::vector<std::pair<int, int>> ProseRows(const CTableStructure& structure) {
    std::vector<std::pair<int, int>> rows;
    const CTableCellsStructure& cells = structure.GetCells();
    OxObj::CArray<int> widths;
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        if (HasText(cell->ContentRect)) {
            widths.Add(cell->ContentRect.Width());
        }
    }
    if (widths.Size() < 2) {
        return rows;
    }
    std::sort(widths.Ptr(), widths.Ptr() + widths.Size());
    const int medianWidth = widths[widths.Size() / 2];
    const int minWidth = std::max(minProseToMedianCell * medianWidth, minProseFifthsOfTable * structure.Width() / 5);
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        const CRectangularArea& text = cell->ContentRect;
        if (!HasText(text) || text.Width() < minWidth) {
            continue;
        }
        bool alone = true;
        for (const CTableCell* other = cells.GetFirstCell(); other != nullptr && alone;
             other = cells.GetNextCell(other)) {
            const CRectangularArea& beside = other->ContentRect;
            alone = other == cell || !HasText(beside) || beside.bottom <= text.top || text.bottom <= beside.top;
        }
        if (alone) {
            rows.emplace_back(cell->top, cell->bottom);
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

const CRectangularArea& CTableObjectCandidate::ContentRect() {
    CTableStructure& s = *structure;
    if (!s.FrameRectValid) {
        s.FrameRect = s.GetFrameRect();
        s.FrameRectValid = true;
    }
    return s.FrameRect;
}

void MoveCandidates(CTableObjectCandidateArray& from, CTableObjectCandidateArray& to) { from.MoveTo(to); }

CTableObjectExtractor::CTableObjectExtractor(const Rgn::CRegion& region, CImagesAndObjectsStore& store,
                                             const OxObj::CArray<Rgn::CRegion>& referenceRegions,
                                             bool textHypothesesAllowed, bool columnMode, bool analyzerMode,
                                             OxObj::IObject* tableFlags)
    : region(region), store(store), referenceRegions(referenceRegions), textHypothesesAllowed(textHypothesesAllowed),
      columnMode(columnMode), analyzerMode(analyzerMode), tableFlags(tableFlags),
      regionRect(CRectangularArea::FromRect(region.GetBoundingRect())) {}

CTableObjectExtractor::~CTableObjectExtractor() = default;

CExtractedImageObjects& CTableObjectExtractor::Objects() const { return store.GetExtractedObjects(); }

int CTableObjectExtractor::GetAnalysisMask(bool callerFlag) const {
    return GetTableGeneratorMask(tableFlags, callerFlag);
}

void CTableObjectExtractor::Extract(CTableObjectArray& tables) {
    FindTables();
    if (!candidates.IsEmpty()) {
        CreateTableObjects(tables);
        ReanalyzeSingleLineTables(tables);
    }
}

void CTableObjectExtractor::ExtractInRegion(const CParagraphPointers& paragraphs, const CTableCaptionFlags& flags,
                                            CTableObjectArray& tables, CLineArray& sideLines,
                                            CParagraphList& sideParagraphs, CImageObjectList& sideObjects) {
    for (CTableDocumentModelObject* table : tables) {
        delete table;
    }
    tables.Empty();
    sideLines.Empty();
    sideParagraphs.Empty();
    sideObjects.DeleteAll();
    if (!searchDone) {
        FindTables();
        for (const CTableObjectCandidate* c : candidates) {
            searched.Add(new CTableObjectCandidate(*c));
        }
        searchDone = true;
    } else {
        candidates.DeleteAll();
        for (const CTableObjectCandidate* c : searched) {
            candidates.Add(new CTableObjectCandidate(*c));
        }
    }
    if (!candidates.IsEmpty()) {
        FindCaptionsAndSideText(paragraphs, flags, sideLines, sideParagraphs, sideObjects);
        RemoveSharedCaptions();
        CreateTableObjects(tables);
        ReanalyzeSingleLineTables(tables);
    }
}

void CTableObjectExtractor::FindTables() {
    CTableHypothesisArray hypotheses;
    CollectHypotheses(hypotheses);
    AnalyzeHypotheses(hypotheses);
    ExpandAndFilter();
}

void CTableObjectExtractor::CollectHypotheses(CTableHypothesisArray& hypotheses) {
    const bool separatorsOnly = GetAnalysisMask(true) == 2 || !textHypothesesAllowed;
    CTableObjectHypothesesFinder finder(region, Objects(), separatorsOnly, columnMode);
    finder.FindHypotheses(hypotheses);
    // Stage "TableHypotheses".
    for (int i = hypotheses.Size() - 1; i >= 0; i--) {
        TableHypothesis& hypothesis = hypotheses[i];
        if (hypothesis.source != THS_Frame) {
            hypothesis.rect = CRectangularArea::IntersectionOf(hypothesis.rect, regionRect);
        }
        if (hypothesis.rect.IsEmpty() || !region.ContainsRect(hypothesis.rect.ToRect())) {
            hypotheses.DeleteAt(i);
        }
    }
    // Stage "TableHypothesesInRegion".
}

void CTableObjectExtractor::PrepareLines() {
    if (linesPrepared) {
        return;
    }
    PrepareTableLines(regionRect, Objects(), lines, possibleLines, linesMap);
    linesPrepared = true;
    // Stages "Lines" and "PossibleLines".
}

void CTableObjectExtractor::FindLineWords(const CRectangularArea& band, OxObj::CArray<CImageObject*>& out) const {
    if (!linesPrepared) {
        OX_INTERNAL_ERROR_AT("TableObjectExtractor", 1207);
        return;
    }
    OxObj::CArray<CImageObject*> found;
    linesMap.FindObjects(band.ToRect(), found);
    for (CImageObject* line : found) {
        const auto* textLine = dynamic_cast<const CLineImageObject*>(line);
        if (textLine == nullptr) {
            out.Add(line);
            continue;
        }
        for (CImageObject* word : textLine->Words) {
            if (word->Intersects(band)) {
                out.Add(word);
            }
        }
    }
}

CTableStructurePtr CTableObjectExtractor::AnalyzeTableRect(const CRectangularArea& rect, int mask, bool fallback) {
    CTableAnalyzer analyzer(rect, Objects(), analyzerMode, lines, possibleLines, linesMap);
    return analyzer.Analyze(mask, fallback, true);
}

CTableObjectCandidate* CTableObjectExtractor::AnalyzeRect(const CRectangularArea& rect, int source,
                                                          bool firstAnalysis) {
    CTableStructurePtr structure = AnalyzeTableRect(rect, GetAnalysisMask(true), firstAnalysis);
    if (structure.IsNull()) {
        // The analyzer may find no structure for a rectangle; the rectangle is then
        // no table, and the other hypotheses of the page go on.
        return nullptr;
    }
    return MakeCandidate(structure.Get(), source);
}

void CTableObjectExtractor::AnalyzeHypotheses(const CTableHypothesisArray& hypotheses) {
    if (hypotheses.IsEmpty()) {
        return;
    }
    PrepareLines();
    for (const TableHypothesis& hypothesis : hypotheses) {
        CTableObjectCandidate* candidate = AnalyzeRect(hypothesis.rect, hypothesis.source, true);
        if (candidate != nullptr) {
            candidates.Add(candidate);
        }
    }
}

CTableObjectCandidate* CTableObjectExtractor::MakeCandidate(CTableStructure* structure, int source) {
    const CTableCellsStructure& cells = structure->GetCells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        if (!region.IntersectsRect(OccupiedRect(*cell).ToRect())) {
            return nullptr;
        }
    }
    madeCount++;
    auto* candidate = new CTableObjectCandidate(structure, source);
    RateCandidate(*candidate);
    return candidate;
}

void CTableObjectExtractor::RateCandidate(CTableObjectCandidate& candidate) {
    CTableStructure& structure = *candidate.structure;
    const CTableQualityCalculator calculator(structure, columnMode, analyzerMode);
    CQuality q = columnMode ? CQuality::Product(calculator.CalculateGridQuality(), calculator.CalculateTotalQuality())
                            : structure.TotalQuality;
    candidate.profileQuality = calculator.CalculateOccupancyQuality();
    q = CQuality::Product(q, calculator.CalculateLineContinuityQuality());
    q = CQuality::Product(q, calculator.CalculateCellsShapeQuality());
    q = CQuality::Product(q, CellTextQuality(structure));
    q = CQuality::Product(q, DrawnOverQuality(structure, {&Objects().Objects(), &Objects().Noise()}));
    if (!ProseRows(structure).empty()) {
        q = CQuality::Product(q, proseRowQuality);
    }
    CQuality c = CQuality::Maximum;
    CQuality crossing;
    CQuality nonText;
    calculator.CalculateForeignObjectsQuality(referenceRegions, Objects(), crossing, nonText);
    q = CQuality::Product(q, nonText);
    c = CQuality::Product(c, crossing);
    CQuality inside;
    CQuality border;
    calculator.CalculateSeparatorsQuality(Objects(), &lines, inside, border);
    q = CQuality::Product(q, inside);
    c = CQuality::Product(c, border);
    candidate.quality = q;
    candidate.contextQuality = c;
}

void CTableObjectExtractor::ExpandAndFilter() {
    CRectangularAreaArray tried;
    for (const CTableObjectCandidate* candidate : candidates) {
        tried.Add(candidate->Rect());
    }
    AddPartsBetweenProseRows(tried);
    RemoveLowQuality(candidates);
    if (candidates.Size() > 1) {
        OxObj::QuickSort(candidates.Ptr(), candidates.Size(),
                         [](const CTableObjectCandidate* a, const CTableObjectCandidate* b) {
                             return a->CombinedQuality() > b->CombinedQuality();
                         });
    }
    // Stage "HighQualityTableHypotheses".
    if (columnMode) {
        CTableObjectCandidateArray expanded;
        ExpandHorizontally(tried, expanded);
        // Stage "ExpandedHorizontally".
        MoveCandidates(expanded, candidates);
        FilterOverlapping(candidates);
        FilterByWidth(candidates);
        FilterOverlapping(candidates);
        ExpandVertically(tried, expanded);
        FilterByWidth(expanded);
        // Stage "ExpandedVerticallyFilteredByWidth".
        MoveCandidates(expanded, candidates);
        FilterOverlapping(candidates);
        ExpandByWhiteSeparators(tried, expanded);
        // Stage "ExpandedByWhiteSeparators".
        MoveCandidates(expanded, candidates);
    } else {
        CTableObjectCandidateArray expanded;
        CTableObjectCandidateArray doubled;
        ExpandBySeparators(candidates, tried, expanded);
        // Stage "ExpandedBySeparators".
        MoveCandidates(expanded, candidates);
        FilterOverlapping(candidates);
        ExpandByStructure(tried, expanded);
        RemoveLowQuality(expanded);
        // Stage "TableHypothesesExpandedByStructure".
        ExpandBySeparators(expanded, tried, doubled);
        // Stage "TableHypothesesDoubleExpanded".
        MoveCandidates(doubled, candidates);
        MoveCandidates(expanded, candidates);
        // Stage "TableHypothesesAfterExpansion".
    }
    RemoveLowCombinedQuality(candidates);
    // Stage "FilteredByQualityTableHypotheses".
    FilterOverlapping(candidates);
    if (columnMode) {
        RemoveVerticallyOverlapping();
    }
    // Stage "FilteredTableHypotheses".
}

void CTableObjectExtractor::AddPartsBetweenProseRows(CRectangularAreaArray& tried) {
    CTableObjectCandidateArray parts;
    for (CTableObjectCandidate* candidate : candidates) {
        AddPartsBetweenProseRows(*candidate, tried, parts);
    }
    MoveCandidates(parts, candidates);
}

void CTableObjectExtractor::AddPartsBetweenProseRows(CTableObjectCandidate& c, CRectangularAreaArray& tried,
                                                     CTableObjectCandidateArray& out) {
    std::vector<std::pair<int, int>> rows = ProseRows(*c.structure);
    if (rows.empty()) {
        return;
    }
    const CRectangularArea rect = c.Rect();
    rows.emplace_back(rect.bottom, rect.bottom);
    int top = rect.top;
    for (const auto& [proseTop, proseBottom] : rows) {
        if (proseTop > top) {
            CRectangularArea part = rect;
            part.top = top;
            part.bottom = proseTop;
            TryGrownRect(c, part, tried, out);
        }
        top = std::max(top, proseBottom);
    }
}

void CTableObjectExtractor::CreateTableObjects(CTableObjectArray& tables) {
    for (CTableObjectCandidate* candidate : candidates) {
        tables.Add(CreateTableObject(*candidate));
    }
}

CTableDocumentModelObject* CTableObjectExtractor::CreateTableObject(CTableObjectCandidate& c) const {
    if (c.structure.IsNull()) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    CTableDocumentModelObject* table =
            CTableDocumentModelObject::Create(new CFoundTableStructure(c.structure.Get()), c.CombinedQuality());
    if (table == nullptr) {
        OX_INTERNAL_ERROR_AT("PtrOwner", 35);
        return nullptr;
    }
    table->SetHeaderParagraphs(c.headerCaptions);
    table->SetFooterParagraphs(c.footerCaptions);
    table->SetLeftCaptions(c.leftCaptions);
    table->SetRightCaptions(c.rightCaptions);
    table->Finish();
    return table;
}

void CTableObjectExtractor::ReanalyzeSingleLineTables(CTableObjectArray& tables) {
    if (GetAnalysisMask(false) != static_cast<int>(TableStructureKind::SingleLine)) {
        return;
    }
    for (CTableDocumentModelObject*& table : tables) {
        CTableDocumentModelObject* again = ReanalyzeTableObject(*table);
        if (again != nullptr) {
            delete table;
            table = again;
        }
    }
}

CTableDocumentModelObject* CTableObjectExtractor::ReanalyzeTableObject(CTableDocumentModelObject& object) {
    const auto* found = dynamic_cast<const CFoundTableStructure*>(object.Structure());
    if (found == nullptr || (found->Structure().Flags & TSF_SingleRowCells) != 0) {
        return nullptr;
    }
    CTableStructurePtr structure =
            AnalyzeTableRect(found->GetRect(), static_cast<int>(TableStructureKind::SingleLine), false);
    if (structure.IsNull()) {
        return nullptr;
    }
    if (!object.IsFinished()) {
        OX_INTERNAL_ERROR_AT("TableDocumentModelObject", 135);
        return nullptr;
    }
    CTableDocumentModelObject* table =
            CTableDocumentModelObject::Create(new CFoundTableStructure(structure.Get()), object.TableQuality());
    const CCaptionParagraphs& captions = object.Captions();
    table->SetHeaderParagraphs(captions.HeaderParagraphs);
    table->SetFooterParagraphs(captions.FooterParagraphs);
    table->SetLeftCaptions(captions.LeftCaptions);
    table->SetRightCaptions(captions.RightCaptions);
    table->Finish();
    return table;
}

int CTableObjectExtractor::ReferenceHeight(const CTableObjectCandidate& c) const {
    const int h = c.structure->GetTextHeight();
    return h != -1 ? h : PointsToPixels(8, Objects().ExtractionResolution());
}

void CTableObjectExtractor::CollectPageObjects(const CRectangularArea& rect, OxObj::CArray<CImageObject*>& out) const {
    CExtractedImageObjects& objects = Objects();
    if (!objects.IsObjectsMapBuilt()) {
        objects.BuildObjectsMap();
    }
    objects.FindObjectsInRect(rect, out);
}
