/*
 * Plugs the layout model search and the page detectors into the shared table that AnalysisStages()
 * returns, as plain functions put into its slots. A search wraps the caller's analyzer request,
 * hands the generator that request and its store of images and objects, then gives out proposals
 * one at a time. The detectors work on the objects already extracted into a store, and answer
 * through return values, an output code or the table passed in. Nothing here is reached through
 * the slots until the two connect functions at the end of each group have run.
 */
#include "Frame/Analysis/ModelSearchStage.h"

#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Stages/Orientation/OrientationExpert.h"
#include "Stages/Pictures/InversionDetector.h"
#include "Stages/Tables/TablePropertiesDetector.h"

CAnalyzerModelRequest::CAnalyzerModelRequest(CDocumentAnalyzerRequest* request) : request(request) {
    if (request == nullptr) {
        OX_INTERNAL_ERROR_AT("ModelSearchStage", 12);
    }
}

// A store set on this wrapper takes precedence over the analyzer request's own, so a search can
// run on other images and objects without changing that request.
CImagesAndObjectsStore* CAnalyzerModelRequest::GetStore() const {
    return store.IsNull() ? request->GetStore().Get() : store.Get();
}

// Prepares on first use and keeps the result in turned; once its store is filled, later calls
// return that same store without repeating the work. Returns null when there is no store to
// prepare from.
CImagesAndObjectsStore* CAnalyzerModelRequest::GetPreparedObjects() {
    if (turned.Store.IsNull()) {
        CImagesAndObjectsStore* own = GetStore();
        if (own == nullptr) {
            OX_INTERNAL_ERROR_AT("ModelSearchStage", 30);
            return nullptr;
        }
        // The region is the whole page rectangle, not the area being searched, so the result can
        // be shared by callers interested in different parts of the page.
        PrepareRequestImagesAndObjects(*own, Rgn::CRegion(own->PageRect), GetPreprocessingData(),
                                       IsProcessingFlag80000Set(), UsesLegacyBlocksOnly(), turned);
    }
    return turned.Store.Get();
}

OxObj::CPtr<IDocumentModelRequest> CAnalyzerModelRequest::CreateNestedRequest(Image::IImageDocument* document,
                                                                              Image::IRegion* area) const {
    // The nested request shares this one's parameters and preprocessing data but has its own
    // document and area. Its wrapper starts with no store set, so GetStore falls back to the
    // nested request's.
    OxObj::CPtr<CDocumentAnalyzerRequest> nested(new CDocumentAnalyzerRequest(
            document, area, request->GetParams(), nullptr, request->GetPreprocessingData(), false, false));
    return OxObj::CPtr<IDocumentModelRequest>(new CAnalyzerModelRequest(nested.Get()));
}

namespace {

// One proposal of the layout generator; its quality is the adjusted one the
// generator ordered it by.
class CLayoutModelInstance : public IPageModelInstance {
public:
    explicit CLayoutModelInstance(const CDocumentModelInstancePtr& instance) : instance(instance) {}
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override { return instance->GetResult(); }
    CQuality GetQuality() const override { return instance->GetAdjustedQuality(); }

private:
    CDocumentModelInstancePtr instance;
};

// Generate must come first and works once per object: a second call reports an error and leaves
// the running search as it was. A null instance means either that the generator has no more
// proposals or that Generate has not run.
class CLayoutModelSearch : public IPageModelSearch {
public:
    void Generate(const CModelSearchContext& context) override {
        if (generator) {
            OX_INTERNAL_ERROR_AT("ModelSearchStage", 44);
            return;
        }
        request = new CAnalyzerModelRequest(context.Request);
        // The context's store has to be set before models.Store is filled below, since GetStore
        // would otherwise answer with the analyzer request's store.
        if (context.Store != nullptr) {
            request->SetStore(context.Store);
        }
        CDocumentModelContext models;
        models.SetRegion(context.Region);
        models.AllowedModels = context.AllowedModels;
        models.ModeFlags = context.ModeFlags;
        models.Request = request.Get();
        models.Store = request->GetStore();
        generator = std::make_unique<CLayoutDocumentModelGenerator>(nullptr);
        generator->InitOnce(models, nullptr);
    }

    OxObj::CPtr<IPageModelInstance> GetNextInstance() override {
        if (!generator) {
            return OxObj::CPtr<IPageModelInstance>();
        }
        const CDocumentModelInstancePtr next = generator->GetNextInstance();
        if (next.IsNull()) {
            return OxObj::CPtr<IPageModelInstance>();
        }
        return OxObj::CPtr<IPageModelInstance>(new CLayoutModelInstance(next));
    }

    CQuality GetQualityBound() const override {
        // Before Generate the bound is the lowest quality, so an unstarted search promises
        // nothing.
        return generator ? generator->CurrentUpperBound() : CQuality(CQuality::Minimum);
    }

private:
    // The request outlives the generator, whose contexts point at it.
    OxObj::CPtr<CAnalyzerModelRequest> request;
    // Declared after request because members are destroyed in reverse order: the generator goes
    // first, while the request its contexts point at still exists.
    std::unique_ptr<CLayoutDocumentModelGenerator> generator;
};

} // namespace

std::unique_ptr<IPageModelSearch> CreateLayoutModelSearch() { return std::make_unique<CLayoutModelSearch>(); }

void ConnectModelSearchStage() { AnalysisStages().CreateModelSearch = CreateLayoutModelSearch; }

// Needs the binarised image as well as the extracted objects; without the image it reports an
// error and answers that the page is not inverted.
bool IsPreparedPageInverted(CImagesAndObjectsStore& store) {
    const CRLEImageData* image = store.GetImageView().GetBinarisedImage();
    if (image == nullptr) {
        OX_INTERNAL_ERROR_AT("ModelSearchStage", 118);
        return false;
    }
    return CInversionDetector::IsPageInverted(*BodyOfImageData(*image), store.GetExtractedObjects());
}

// Returns false with code 0 when turning is excluded, recognition can't be used, or the axis check
// finds no sideways text. The weak flag of either check stays here and is not passed to the
// caller.
bool DetectPreparedPageOrientation(CDocumentAnalyzerRequest& request, int level, int& code) {
    code = 0;
    IPageProcessingParams* params = request.GetParams();
    // Stays null when there are no parameters or the page flags are of another type, and then
    // nothing is excluded. The test below needs all three bits of 0x380: attributes of 0x180 leave
    // one code allowed, so detection goes on.
    auto* restrictions = dynamic_cast<IBlockPreprocessingParams*>(params != nullptr ? params->GetPageFlags() : nullptr);
    // Codes 1, 2 and 3 all excluded: the page stays as it is.
    if (restrictions != nullptr && (restrictions->GetAttributes() & 0x380) == 0x380) {
        return false;
    }
    // Photo preprocessing asks only whether the text lies on its side, without reading.
    const bool axisOnly = level == 1;
    // Withholding the text block parameters at level 1 is what keeps the expert from reading text
    // there.
    COrientationExpert expert(request.GetStore().Get(), axisOnly ? nullptr : request.GetTextBlockParams(), restrictions,
                              request.GetPreprocessingData(), level);
    if (!expert.CanUseRecognition(request.HasCJKLanguage())) {
        return false;
    }
    bool weak = false;
    if (axisOnly) {
        bool horizontal = true;
        if (!expert.IsTextHorizontal(horizontal, weak) || horizontal) {
            return false;
        }
        // The axis check yields only horizontal or not, so code 1 is given whichever way the
        // sideways text faces.
        code = 1;
        return true;
    }
    return expert.DetectOrientation(code, weak);
}

void DetectFoundTableCellProperties(CDocumentAnalyzerRequest& request, CFoundTableBlock& table) {
    // Held for the whole function because the orientation request below takes raw pointers to the
    // store and to its objects.
    const OxObj::CPtr<CImagesAndObjectsStore> store = request.GetStore();
    CTablePropertiesDetector detector(&table);
    detector.DetectCellsInversion(store->GetExtractedObjects());
    IPageProcessingParams* params = request.GetParams();
    ITableParams* tableParams = params != nullptr ? params->GetTableParams() : nullptr;
    CTableOrientationRequest orientation;
    orientation.store = store.Get();
    orientation.objects = &store->GetExtractedObjects();
    orientation.recognizerParameters = request.GetTextBlockParams();
    orientation.preprocessingData = request.GetPreprocessingData();
    orientation.pageFlags = request.GetProcessingFlags();
    // Without table parameters the flags are 0, so the orientation step still runs, with no table
    // option set.
    orientation.tableFlags = tableParams != nullptr ? tableParams->GetAttributes() : 0;
    orientation.cjkLanguage = request.HasCJKLanguage();
    detector.DetectCellsOrientation(orientation);
}

// Fills three slots and leaves CreateModelSearch alone; ConnectModelSearchStage sets that one, so
// a program that needs both the search and the detectors must call both.
void ConnectPageStages() {
    CAnalysisStages& stages = AnalysisStages();
    stages.IsPageInverted = IsPreparedPageInverted;
    stages.DetectOrientation = DetectPreparedPageOrientation;
    stages.DetectTableCellProperties = DetectFoundTableCellProperties;
}
