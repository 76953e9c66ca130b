/*
 * Runs the separator and word builders over a page's extracted objects and registers them as
 * stages of the image-objects extractor. The stages pass data through shared state: the object set
 * holds the lists, and the context holds the image. Black separators are found in that image first
 * and can then be taken out of it; dotted separators take their dots out of the component list.
 * Gradient extraction is handed the word and separator lists, so it works with whatever they hold
 * at that time. Callers may use the page functions directly or go through the connected stages.
 */
#include "Stages/Separators/SeparatorStages.h"

#include "Page/Images/ImageObjectsExtractor.h"
#include "Core/Regions/RegionN.h"
#include <unordered_set>

#include "Stages/Separators/BlackSeparatorManager.h"
#include "Stages/Separators/DottedSeparatorExtractor.h"
#include "Stages/Separators/GradientSeparatorExtractor.h"
#include "Stages/Separators/MatrixExpert.h"
#include "Core/Session/LASession.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Stages/Separators/WordBuilder.h"

void ExtractPageBlackSeparators(CExtractedImageObjects& objects, const OxObj::CPtr<CRLEImageBody>& image,
                                const CSeparatorStageOptions& options) {
    // The objects map is reset before the black-separator list changes, so that later lookups do
    // not rely on the old contents.
    objects.ResetObjectsMap();
    CBlackSeparatorManager manager(objects.ExtractionResolution());
    manager.legacyOnly = options.legacyOnly;
    manager.cjk = options.cjk;
    manager.skipFilters = options.skipFilters;
    // The inverted zones are passed along with the image, so they have to be known before this
    // call.
    manager.ExtractSeparators(image, Rgn::CRegion(), objects.InvertedZones(), objects.BlackSeparators());
    objects.BlackSeparators().MarkFilled();
}

// Needs the black-separator list to be filled already. The image is taken by reference, so the
// caller's pointer is what changes, and later steps using it see the result.
void RemovePageBlackSeparators(CExtractedImageObjects& objects, OxObj::CPtr<CRLEImageBody>& image) {
    CBlackSeparatorManager::ApplySeparatorRegions(objects.BlackSeparators(), image);
}

void BuildPageWords(CExtractedImageObjects& objects, const CConnectedComponentList& chain, bool horizontal,
                    const CSeparatorStageOptions& options) {
    // The direction picks the target list and the map that belongs to it; the other direction's
    // list and map stay untouched.
    CExtractedImageObjectList& words = horizontal ? objects.Objects() : objects.VerticalObjects();
    if (horizontal) {
        objects.ResetObjectsMap();
    } else {
        objects.ResetSecondObjectsMap();
    }
    CWordBuilder builder(objects.ExtractionResolution(), words, chain, false, horizontal);
    // The options must reach the builder before Build runs.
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
    // The cast relies on this list holding nothing but dotted separators. Dots are gathered by
    // pointer, so a component is recognised by identity and not by its position or size.
    for (CImageObject* s = objects.DottedSeparators().First(); s != nullptr; s = CImageObjectList::Next(s)) {
        for (const CConnectedComponentList::CNode* node = static_cast<CDottedSeparatorImageObject*>(s)->Dots().First();
             node != nullptr; node = node->next) {
            dots.insert(node->payload);
        }
    }
    // Without dots the component list is already right and need not be rebuilt.
    if (dots.empty()) {
        return;
    }
    // Components are split into two lists in one pass, which keeps their relative order in both
    // and avoids unlinking nodes while walking.
    CConnectedComponentList kept;
    for (const CConnectedComponentList::CNode* node = objects.BlackComponents().First(); node != nullptr;
         node = node->next) {
        if (dots.count(node->payload) != 0) {
            objects.Dots().AddLast(node->payload);
        } else {
            kept.AddLast(node->payload);
        }
    }
    // Each component is by now held by kept or by the page's dots, so the list can be emptied and
    // refilled with the kept ones.
    objects.BlackComponents().DeleteAll();
    MoveComponents(kept, objects.BlackComponents());
}

Rgn::CRegion RegionAtExtraction(const Rgn::CRegion& region, int viewResolution, int extractionResolution) {
    Rgn::CRegion reduced = region;
    // Integer division: 400 over 100 gives 4 and two halvings, 300 over 100 gives 3 and also two.
    // Equal resolutions, a view below the extraction resolution, or an extraction resolution of
    // zero or less leave the region as it is.
    const int factor = extractionResolution > 0 ? viewResolution / extractionResolution : 1;
    for (int d = 1; d < factor; d *= 2) {
        reduced.HalveResolution();
    }
    return reduced;
}

// Matches are appended without clearing the array, so several lists can be gathered into one by
// repeated calls.
void CollectLettersMeeting(const CImageObjectList& list, const Rgn::CRegion& region,
                           OxObj::CArray<CImageObject*>& letters) {
    const CQuality quarter = CQuality::Level(256);
    for (CImageObject* o = list.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        const bool isWord = o->Kind() == IOK_Simple || o->Kind() == IOK_NonRectangularSimple || o->Kind() == IOK_XText;
        // The kind test must come first, because the cast holds only for word objects. Checking
        // the quality before the region spares the shape test for poor letters.
        if (!isWord || static_cast<const CWordImageObject*>(o)->GetLetterQuality() < quarter) {
            continue;
        }
        if (o->Intersects(region)) {
            letters.Add(o);
        }
    }
}

void ExtractPageGradientSeparators(CExtractedImageObjects& objects, Image::IImageDocument* document,
                                   const Rgn::CRegion& region) {
    // Marked before the early returns below, so the list counts as extracted even when gradients
    // are switched off or there is no colour image.
    objects.GradientSeparators().MarkFilled();
    CLASession* session = GetCurrentSession();
    // Without a session, or with a first parameter of another type, there are no flags and the
    // extraction goes ahead.
    IBinaryAttributes* flags =
            session != nullptr ? dynamic_cast<IBinaryAttributes*>(session->GetParameter(0)) : nullptr;
    if (flags != nullptr && (flags->GetAttributes() & GradientSeparatorsOffBit) != 0) {
        return;
    }
    if (document == nullptr || document->GetColorImage() == nullptr) {
        return;
    }
    // The height is stored in the object set, so a later call for another region reuses it. White
    // and dark letters are pooled for the estimate. If none can be made, nothing is stored, the
    // next call tries again, and the extractor receives -1.
    if (objects.TypicalLetterHeight() == -1) {
        OxObj::CArray<CImageObject*> letters;
        CollectLettersMeeting(objects.WhiteObjects(), region, letters);
        CollectLettersMeeting(objects.Objects(), region, letters);
        const int height = CImageObjectsExtractor::TypicalLetterSize(letters, true);
        if (height != -1) {
            objects.SetTypicalLetterHeight(height);
        }
    }
    CGradientSeparatorExtractor extractor(document, 0, &objects.Objects(), &objects.WhiteObjects(),
                                          &objects.BlackSeparators(), &objects.DottedSeparators(),
                                          objects.TypicalLetterHeight(), objects.ExtractionResolution());
    extractor.Extract(region, objects.GradientSeparators());
}

namespace {

// Leaves skipFilters at its default of false, so the connected stages run with the filters on; a
// caller that wants them off has to call the page function itself.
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

void GradientSeparatorsStage(CExtractionStageContext& context) {
    CImageForAnalysis* view = context.Extractor.View();
    // Without a view there is neither a document nor a resolution to work from, and the gradient
    // list is then not marked as extracted.
    if (view == nullptr) {
        return;
    }
    // The pass region is given at the view's resolution while the object lists use the extraction
    // resolution, so it is reduced before the two are compared. A missing region becomes an empty
    // one.
    const Rgn::CRegion region = RegionAtExtraction(context.Region != nullptr ? *context.Region : Rgn::CRegion(),
                                                   view->GetResolution(), context.Set.ExtractionResolution());
    ExtractPageGradientSeparators(context.Set, view->GetImageDocument(), region);
}

// Large sparse components of dot-matrix print leave the components for objects of
// their own shape.
void MatrixPrintStage(CExtractionStageContext& context) {
    CExtractedImageObjects& set = context.Set;
    const CMatrixExpert expert(set.GetComponentsImage(), set.ExtractionResolution());
    CConnectedComponentList suspicious;
    // The search fills the list that BuildRegions reads next, so the two calls must stay in this
    // order. The results join the page's horizontal objects.
    expert.FindSuspiciousComponents(set.BlackComponents(), suspicious);
    expert.BuildRegions(suspicious, set.Objects());
}

void SeparatorFilterStage(CExtractionStageContext& context) { RemovePageBlackSeparators(context.Set, context.Image); }

// The extractor has made a letter object of every component: the words grow from them.
void WordsStage(CExtractionStageContext& context) {
    // An empty chain is passed, so the builder works from the objects already in the list instead
    // of from components.
    const CConnectedComponentList none;
    BuildPageWords(context.Set, none, true, OptionsOf(context.Extractor));
}

void VerticalWordsStage(CExtractionStageContext& context) {
    // Vertical words start from the black components themselves, so dots moved out by the
    // dotted-separator stage no longer take part.
    BuildPageWords(context.Set, context.Set.BlackComponents(), false, OptionsOf(context.Extractor));
}

} // namespace

// Must run before the extractor reaches these stages. It stores plain function pointers, so the
// stages keep no state of their own and get everything through the context.
void ConnectSeparatorStages() {
    CImageObjectsExtractor::ConnectStage(ES_BlackSeparators, &BlackSeparatorsStage);
    CImageObjectsExtractor::ConnectStage(ES_SeparatorFilter, &SeparatorFilterStage);
    CImageObjectsExtractor::ConnectStage(ES_DottedSeparators, &DottedSeparatorsStage);
    CImageObjectsExtractor::ConnectStage(ES_GradientSeparators, &GradientSeparatorsStage);
    CImageObjectsExtractor::ConnectStage(ES_MatrixPrint, &MatrixPrintStage);
    CImageObjectsExtractor::ConnectStage(ES_Words, &WordsStage);
    CImageObjectsExtractor::ConnectStage(ES_VerticalWords, &VerticalWordsStage);
}
