#include "Src/Separators/SeparatorStages.h"

#include "Src/Regions/RegionN.h"
#include "Src/Separators/BlackSeparatorManager.h"
#include "Src/Separators/WordBuilder.h"

void ExtractPageBlackSeparators(CExtractedImageObjects& objects, const OxObj::CPtr<CRLEImageBody>& image,
                                const CImageObjectList& invertedZones, const CSeparatorStageOptions& options) {
    objects.ResetObjectsMap();
    CBlackSeparatorManager manager(objects.ExtractionResolution());
    manager.legacyOnly = options.legacyOnly;
    manager.cjk = options.cjk;
    manager.skipFilters = options.skipFilters;
    manager.ExtractSeparators(image, Rgn::CRegion(), invertedZones, objects.BlackSeparators());
    objects.BlackSeparators().MarkFilled();
}

void RemovePageBlackSeparators(CExtractedImageObjects& objects, OxObj::CPtr<CRLEImageBody>& image) {
    CBlackSeparatorManager::ApplySeparatorRegions(objects.BlackSeparators(), image);
}

void BuildPageWords(CExtractedImageObjects& objects, const CConnectedComponentList& chain,
                    const CSeparatorStageOptions& options) {
    objects.ResetObjectsMap();
    CWordBuilder builder(objects.ExtractionResolution(), objects.Objects(), chain, false, true);
    builder.SetRequestOptions(options.legacyOnly, options.cjk);
    builder.Build();
    objects.Objects().MarkFilled();
}
