#include "Src/Separators/SeparatorStages.h"

#include "Src/Regions/RegionN.h"
#include "Src/Separators/BlackSeparatorManager.h"
#include "Src/Separators/WordBuilder.h"

void ExtractPageBlackSeparators(CExtractedImageObjects& objects, const OxObj::CPtr<CRLEImageBody>& image,
                                const CSeparatorStageOptions& options) {
    objects.ResetObjectsMap();
    CBlackSeparatorManager manager(objects.ExtractionResolution());
    manager.legacyOnly = options.legacyOnly;
    manager.cjk = options.cjk;
    manager.skipFilters = options.skipFilters;
    manager.ExtractSeparators(image, Rgn::CRegion(), objects.InvertedZones(), objects.BlackSeparators());
    objects.BlackSeparators().MarkFilled();
}

void RemovePageBlackSeparators(CExtractedImageObjects& objects, OxObj::CPtr<CRLEImageBody>& image) {
    CBlackSeparatorManager::ApplySeparatorRegions(objects.BlackSeparators(), image);
}

void BuildPageWords(CExtractedImageObjects& objects, const CConnectedComponentList& chain, bool horizontal,
                    const CSeparatorStageOptions& options) {
    CExtractedImageObjectList& words = horizontal ? objects.Objects() : objects.VerticalObjects();
    if (horizontal) {
        objects.ResetObjectsMap();
    } else {
        objects.ResetSecondObjectsMap();
    }
    CWordBuilder builder(objects.ExtractionResolution(), words, chain, false, horizontal);
    builder.SetRequestOptions(options.legacyOnly, options.cjk);
    builder.Build();
    words.MarkFilled();
}
