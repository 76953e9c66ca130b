/*
 * Turns a request into a short-lived extractor and hands it to a callback that picks the plain or
 * the column extraction. Nothing is kept between calls, so each one searches its region afresh. A
 * separate path skips hypotheses and candidate rating and analyzes one given rectangle directly.
 */
#include "Stages/TableFinder/TableFinder.h"

#include "OxObj/Exception.h"
#include "Stages/TableFinder/FoundTableStructure.h"
#include "Stages/Tables/TableAnalyzer.h"

namespace {

// Runs one extractor over the request's region, in column mode or with the request's;
// whether text proposes tables is the request's in both.
template <class TRun>
void RunExtractor(const CTableFinderRequest& request, bool forColumn, TRun run) {
    // Checked before run, so a request without a region or store leaves the caller's output lists
    // as they were.
    if (request.Region == nullptr || request.Store == nullptr) {
        OX_INTERNAL_ERROR();
        return;
    }
    // Stands in for a null ReferenceRegions, and is declared before the extractor so that it
    // outlives it.
    const OxObj::CArray<Rgn::CRegion> none;
    CTableObjectExtractor extractor(
            *request.Region, *request.Store, request.ReferenceRegions != nullptr ? *request.ReferenceRegions : none,
            request.TextHypothesesAllowed, forColumn || request.ColumnMode, request.AnalyzerMode, request.TableFlags);
    run(extractor);
}

} // namespace

void FindTablesInRegion(const CTableFinderRequest& request, CTableObjectArray& tables) {
    RunExtractor(request, false, [&](CTableObjectExtractor& extractor) { extractor.Extract(tables); });
}

// Unlike FindTablesInRegion, which appends, this replaces the contents of tables and the side
// lists: ExtractInRegion empties them first.
void FindTablesInColumn(const CTableFinderRequest& request, const CParagraphPointers& paragraphs,
                        const CTableCaptionFlags& flags, CTableObjectArray& tables, CLineArray& sideLines,
                        CParagraphList& sideParagraphs, CImageObjectList& sideObjects) {
    RunExtractor(request, true, [&](CTableObjectExtractor& extractor) {
        extractor.ExtractInRegion(paragraphs, flags, tables, sideLines, sideParagraphs, sideObjects);
    });
}

OxObj::CPtr<CTableModelStructure> AnalyzeTableInArea(const CRectangularArea& rect, CExtractedImageObjects& objects,
                                                     OxObj::IObject* tableFlags) {
    if (rect.IsEmpty()) {
        OX_INTERNAL_ERROR();
        return OxObj::CPtr<CTableModelStructure>();
    }
    CImageObjectList lines;
    CImageObjectList additional;
    CObjectsMap<CImageObject> linesMap;
    // Must come before the analyzer, which takes the three line collections filled here.
    PrepareTableLines(rect, objects, lines, additional, linesMap);
    CTableAnalyzer analyzer(rect, objects, false, lines, additional, linesMap);
    CTableStructurePtr structure = analyzer.Analyze(GetTableGeneratorMask(tableFlags, false), false, false);
    // Finding no structure is an ordinary result, returned as null without an internal error,
    // unlike an empty rectangle.
    if (structure.IsNull()) {
        return OxObj::CPtr<CTableModelStructure>();
    }
    return OxObj::CPtr<CTableModelStructure>(new CFoundTableStructure(structure.Get()));
}
