#include "Stages/TableFinder/TableObjectExtractor.h"

#include <algorithm>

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
// as the text gives way to pieces of a drawing.
CQuality CellTextQuality(const CTableStructure& structure) {
    const int height = std::max(0, structure.GetTextHeight());
    OxObj::CArray<CWeightedQuality> lines;
    const CTableCellsStructure& cells = structure.GetCells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        for (const CImageObject* object : cell->Objects) {
            const auto* line = dynamic_cast<const CLineImageObject*>(object);
            if (line != nullptr && object->Width() > 0 && object->Height() > 0) {
                AddWeightedQuality(lines, LineTextQuality(*line, height), object->Width() * object->Height());
            }
        }
    }
    if (lines.IsEmpty()) {
        return CQuality::Maximum;
    }
    const int mean = static_cast<int>(CQuality::WeightedMean(lines));
    return CQualityRange<int>(pictureTextQuality, tableTextQuality).RisingQuality(mean);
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
    FindTables();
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
