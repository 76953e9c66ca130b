/*
 * Fills the page's extracted objects with black separators, dotted separators and words, and
 * offers each step both as a page function and as a stage of the extractor. A stage function takes
 * the set, and where needed the image, from the context, has OptionsOf copy the extractor's flags,
 * and calls its page function. The black separators have to be found before
 * RemovePageBlackSeparators can apply them to the image. The dotted separators come from the
 * component list instead and take their dots out of it, so a later user of that list no longer
 * meets them.
 */
#include "Src/Separators/SeparatorStages.h"

#include "Src/Images/ImageObjectsExtractor.h"
#include "Src/Regions/RegionN.h"
#include <unordered_set>

#include "Src/Separators/BlackSeparatorManager.h"
#include "Src/Separators/DottedSeparatorExtractor.h"
#include "Src/Separators/WordBuilder.h"

void ExtractPageBlackSeparators(CExtractedImageObjects& objects, const OxObj::CPtr<CRLEImageBody>& image,
                                const CSeparatorStageOptions& options) {
    objects.ResetObjectsMap();
    CBlackSeparatorManager manager(objects.ExtractionResolution());
    manager.legacyOnly = options.legacyOnly;
    manager.cjk = options.cjk;
    manager.skipFilters = options.skipFilters;
    manager.ExtractSeparators(image, Rgn::CRegion(), objects.InvertedZones(), objects.BlackSeparators());
    // Marked filled even when no separator was found, so an empty list still counts as done.
    objects.BlackSeparators().MarkFilled();
}

// The image pointer is taken by reference, so what is done to it here is what later users of the
// context's image get.
void RemovePageBlackSeparators(CExtractedImageObjects& objects, OxObj::CPtr<CRLEImageBody>& image) {
    CBlackSeparatorManager::ApplySeparatorRegions(objects.BlackSeparators(), image);
}

void BuildPageWords(CExtractedImageObjects& objects, const CConnectedComponentList& chain, bool horizontal,
                    const CSeparatorStageOptions& options) {
    // Each direction has its own word list and its own map, and the map that is reset has to
    // belong to the list being built.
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

void ExtractPageDottedSeparators(CExtractedImageObjects& objects, const CSeparatorStageOptions& options) {
    const Rgn::CRegion area(objects.PageRect().ToRect());
    CDottedSeparatorExtractor extractor(area, objects.ExtractionResolution());
    extractor.legacyMode = options.legacyOnly;
    extractor.cjkMode = options.cjk;
    extractor.Extract(objects.BlackComponents(), objects.DottedSeparators());
    objects.DottedSeparators().MarkFilled();
    // The dots leave the component list for the page's list of dots, in list order.
    std::unordered_set<const CConnectedComponent*> dots;
    for (CImageObject* s = objects.DottedSeparators().First(); s != nullptr; s = CImageObjectList::Next(s)) {
        for (const CConnectedComponentList::CNode* node = static_cast<CDottedSeparatorImageObject*>(s)->Dots().First();
             node != nullptr; node = node->next) {
            dots.insert(node->payload);
        }
    }
    // Without dots the component list is already right and is not rebuilt.
    if (dots.empty()) {
        return;
    }
    // The list A, d1, B, d2 with dots d1 and d2 becomes A, B here, while d1, d2 go to the page's
    // dots.
    CConnectedComponentList kept;
    for (const CConnectedComponentList::CNode* node = objects.BlackComponents().First(); node != nullptr;
         node = node->next) {
        if (dots.count(node->payload) != 0) {
            objects.Dots().AddLast(node->payload);
        } else {
            kept.AddLast(node->payload);
        }
    }
    // The old nodes go first, or the kept components would be appended behind them and appear
    // twice. The components themselves must outlive this call, since the kept list and the dots
    // still point to them.
    objects.BlackComponents().DeleteAll();
    MoveComponents(kept, objects.BlackComponents());
}

namespace {

// Only two options follow the extractor; skipFilters keeps its default in every stage.
CSeparatorStageOptions OptionsOf(const CImageObjectsExtractor& extractor) {
    CSeparatorStageOptions options;
    options.legacyOnly = extractor.Option6;
    options.cjk = extractor.CJKText;
    return options;
}

void BlackSeparatorsStage(CExtractionStageContext& context) {
    ExtractPageBlackSeparators(context.Set, context.Image, OptionsOf(context.Extractor));
}

void DottedSeparatorsStage(CExtractionStageContext& context) {
    ExtractPageDottedSeparators(context.Set, OptionsOf(context.Extractor));
}

void SeparatorFilterStage(CExtractionStageContext& context) { RemovePageBlackSeparators(context.Set, context.Image); }

// The extractor has made a letter object of every component: the words grow from them.
void WordsStage(CExtractionStageContext& context) {
    const CConnectedComponentList none;
    BuildPageWords(context.Set, none, true, OptionsOf(context.Extractor));
}

void VerticalWordsStage(CExtractionStageContext& context) {
    BuildPageWords(context.Set, context.Set.BlackComponents(), false, OptionsOf(context.Extractor));
}

} // namespace

// Has to run before an extraction that is to use these stages.
void ConnectSeparatorStages() {
    CImageObjectsExtractor::ConnectStage(ES_BlackSeparators, &BlackSeparatorsStage);
    CImageObjectsExtractor::ConnectStage(ES_SeparatorFilter, &SeparatorFilterStage);
    CImageObjectsExtractor::ConnectStage(ES_DottedSeparators, &DottedSeparatorsStage);
    CImageObjectsExtractor::ConnectStage(ES_Words, &WordsStage);
    CImageObjectsExtractor::ConnectStage(ES_VerticalWords, &VerticalWordsStage);
}
