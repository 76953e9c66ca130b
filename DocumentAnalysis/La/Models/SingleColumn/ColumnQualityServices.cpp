/*
 * Adapts the column quality calculator to the signatures of the service table, so that the
 * single-column model can rate a column without knowing the calculator. The entries that need an
 * instance build a new one from the context; separators, layout and content region also work on
 * lines collected afresh from the column. Nothing is kept from one rating to the next.
 */
#include "Models/SingleColumn/ColumnQualityServices.h"

#include "Models/SingleColumn/TextColumnServices.h"
#include "Stages/TextColumns/TextColumnQualityCalculator.h"

namespace {

// The mode flag that reaches the garbage rating of the column's blocks.
constexpr std::uint32_t garbageDirectionMode = 0x100;

// Needs a non-null store; the generator checks this in its preparation, before it asks for a
// rating.
CTextColumnQualityCalculator CalculatorOf(const CDocumentModelContext& context) {
    CTextColumnQualityCalculator calculator;
    calculator.Init(context.Store->GetExtractedObjects(), context.IsCJK(), context.HasMode(garbageDirectionMode));
    return calculator;
}

// The model hands over the column's paragraphs; the calculator rates the column by
// all of its text lines, which it collects itself.
CColumnLineArray LinesOf(const CTextColumnDocumentModelObject& column) {
    CColumnLineArray lines;
    CTextColumnQualityCalculator::CollectLines(column, lines);
    return lines;
}

CQuality BlocksQuality(const CDocumentModelContext& context, CRXYCCoverage& coverage,
                       const CTextColumnDocumentModelObject& column) {
    return CalculatorOf(context).CalculateBlocksQuality(coverage, column);
}

// The paragraph array of the signature stays unnamed because the rating uses the collected lines.
CQuality SeparatorsQuality(const CDocumentModelContext& context, const OxObj::CArray<CDocumentModelObject*>&,
                           const CTextColumnDocumentModelObject& column) {
    return CalculatorOf(context).CalculateSeparatorsQuality(LinesOf(column), column);
}

CQuality LayoutQuality(const CDocumentModelContext& context, const OxObj::CArray<CDocumentModelObject*>&,
                       const CTextColumnDocumentModelObject& column) {
    return CalculatorOf(context).CalculateLayoutQuality(LinesOf(column), column);
}

// The calculator builds the region for a set of columns, so the single column is wrapped in an
// array of one.
Rgn::CRegion ContentRegion(const CDocumentModelContext& context, const OxObj::CArray<CDocumentModelObject*>&,
                           const CTextColumnDocumentModelObject& column) {
    OxObj::CArray<const CTextColumnDocumentModelObject*> columns;
    columns.Add(&column);
    return CalculatorOf(context).BuildContentsRegion(LinesOf(column), columns);
}

// The length is the column's text height, or -1 when the model rates a column of pictures only.
CQuality UncoveredObjectsQuality(const CDocumentModelContext& context, const Rgn::CRegion& freeRegion,
                                 const Rgn::CRegion& contentRegion, int length) {
    return CalculatorOf(context).CalculateUncoveredObjectsQuality(freeRegion, contentRegion, length);
}

// The rating is static and needs neither the context nor a calculator.
CQuality ObjectSequence(const CDocumentModelContext&, const CTextColumnDocumentModelObject& column) {
    return CTextColumnQualityCalculator::RateObjectSequence(column);
}

} // namespace

// Two entry names differ from what they run: SetQuality gets the separator rating and PairQuality
// the rating of uncovered objects.
void ConnectColumnQualityServices() {
    CTextColumnServices& services = TextColumnServices();
    services.BlocksQuality = &BlocksQuality;
    services.SetQuality = &SeparatorsQuality;
    services.LayoutQuality = &LayoutQuality;
    services.ContentRegion = &ContentRegion;
    services.PairQuality = &UncoveredObjectsQuality;
    services.ObjectSequence = &ObjectSequence;
}
