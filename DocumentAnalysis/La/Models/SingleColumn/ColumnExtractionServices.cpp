/*
 * Joins the text-column extractor and the incut finder to the service table that the single-column
 * model calls. The material of a region is taken from the page's block tree, the incut finder
 * reads either that material or a given text height, and the column is then built from the page
 * with the incuts found. Region, store and objects come from the context, flags and switches from
 * the settings. The functions keep no state between calls; results go into the caller's
 * containers.
 */
#include "Models/SingleColumn/ColumnExtractionServices.h"

#include <optional>

#include "Stages/BlockSplitting/RXYCPage.h"
#include "Stages/Paragraphs/TextColumnIncutFinder.h"

namespace {

// Without a page there is no block tree to read: the internal error is raised and the material
// stays as the caller passed it.
void ExtractRegionMaterial(const CDocumentModelContext& context, const CColumnExtractorSettings& settings,
                           CTextMaterial& material) {
    if (context.Page == nullptr) {
        OX_INTERNAL_ERROR_AT("ColumnExtractionServices", 12);
        return;
    }
    // This static call takes only the region and the four mode settings; the switches of the
    // settings play no part in it.
    CTextColumnExtractor::ExtractColumns(context.Region, *context.Page, context.GetObjects(), settings.ModeFlag40,
                                         settings.ModeFlag80, settings.CJK, settings.ModeFlag100, material.Lines,
                                         material.DropCaps, material.Noise, material.FailureIntervals,
                                         material.Remaining);
}

void FindColumnIncuts(const CDocumentModelContext& context, const Rgn::CRegion& columnRegion,
                      const CTextMaterial& material, const CIncutFinderLimits& limits, CTextColumnIncutArray& incuts) {
    // A missing page is no error here, unlike in the extraction: the finder then gets a null
    // split-point list.
    const CSplitPointArray* splitPoints = context.Page != nullptr ? &context.Page->UsedSplitPoints() : nullptr;
    // The two ways to construct the finder depend on a run-time value, so it is built in place and
    // then configured by the same code below.
    std::optional<CTextColumnIncutFinder> finder;
    // A text height of -1 means that none was given, and the finder then works from the extracted
    // material instead.
    if (limits.TextHeight != -1) {
        finder.emplace(columnRegion, splitPoints, context.GetObjects(), limits.TextHeight);
    } else {
        finder.emplace(columnRegion, splitPoints, context.GetObjects(), material.Lines, material.DropCaps,
                       material.Noise, material.FailureIntervals);
    }
    // Flags of -1 leave the finder's own setting alone.
    if (limits.Flags != -1) {
        finder->SetFlags(limits.Flags);
    }
    // The width limits arrive in pixels, already scaled by the caller: for a column region 1200
    // wide the narrow search passes 100 and 900.
    finder->SetMinimumGap(limits.MinimumWidth);
    finder->SetMaximumDepth(limits.MaximumWidth);
    finder->SetHeightRatio(limits.FirstFactor);
    finder->SetWidthRatio(limits.SecondFactor);
    finder->FindIncuts(incuts);
}

// Builds the column from the page's block tree, not from material extracted earlier, and hands the
// caller's incuts to the extractor. A null answer, as given without a page, makes the generator
// return no instance.
CTextColumnDocumentModelObject* ExtractColumnWithoutIncuts(const CDocumentModelContext& context,
                                                           const CColumnExtractorSettings& settings,
                                                           CTextColumnIncutArray& incuts, CModelObjectArray& objects,
                                                           CImageObjectList& list) {
    if (context.Page == nullptr) {
        OX_INTERNAL_ERROR_AT("ColumnExtractionServices", 38);
        return nullptr;
    }
    CTextColumnExtractor extractor = MakeColumnExtractor(context, settings);
    return extractor.ExtractColumn(*context.Page, incuts, objects, list);
}

} // namespace

// The parameters hold the address of the context's region, so the context must stay alive while
// they are in use.
CTextColumnExtractor MakeColumnExtractor(const CDocumentModelContext& context,
                                         const CColumnExtractorSettings& settings) {
    CTextColumnExtractorParameters parameters;
    parameters.Region = &context.Region;
    parameters.Store = context.Store;
    // A context without a request is allowed and gives null preprocessing data.
    parameters.PreprocessingData = context.Request ? context.Request->GetPreprocessingData() : nullptr;
    parameters.F1 = settings.ModeFlag40;
    parameters.F2 = settings.ModeFlag80;
    parameters.F3 = settings.CJK;
    parameters.F4 = settings.ModeFlag100;
    CTextColumnExtractor extractor(parameters);
    // The switches are members of the extractor, not parameters, so they are set after
    // construction and before the first extraction.
    extractor.M0 = settings.Switches[0];
    extractor.M1 = settings.Switches[1];
    extractor.M2 = settings.Switches[2];
    extractor.M3 = settings.Switches[3];
    extractor.M4 = settings.Switches[4];
    extractor.M5 = settings.Switches[5];
    extractor.SetFlag(settings.Switches[6]);
    return extractor;
}

// These entries and the six quality entries must be filled before a generator is initialised,
// since its preparation fails while one of them is empty.
void ConnectColumnExtractionServices() {
    CTextColumnServices& services = TextColumnServices();
    services.ExtractColumns = ExtractRegionMaterial;
    services.FindIncuts = FindColumnIncuts;
    services.ExtractColumn = ExtractColumnWithoutIncuts;
}
