/*
 * Analyses a page from its image: it extracts objects into the request's store, tests for an
 * inverted or turned page, searches for layout models and turns an instance of the search into a
 * result record. The steps share the store, the barcode list and the model search, so preparation
 * has to come before generation, and generation before the result. Barcodes go round the models:
 * their objects leave the lists before the search, and their blocks join the result at the end,
 * even an empty one. The photo variant replaces preparation, orientation test and model choice and
 * inherits the rest.
 */
#include "Frame/Analysis/GeneralDocumentAnalyzer.h"
#include "Stages/ResultCreation/ColumnFlowOrder.h"

#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Core/Session/AnalyzeTerminateException.h"
#include "Stages/BarCode/BarcodeObjectExtractor.h"
#include "Stages/ResultCreation/DocumentAnalysisResultCreator.h"

namespace {

// The orientation level of the analysis: 3 when the page flags ask for the
// strict check (0x40000000), else 2.
int AnalysisOrientationLevel(const CDocumentAnalyzerRequest& request) {
    return (request.GetProcessingFlags() & 0x40000000) != 0 ? 3 : 2;
}

// The page flag that asks the analysis for the page's barcodes.
constexpr DWORD FindBarcodesFlag = 0x4;

// Deletes the objects of the list whose area inside the region exceeds a
// tenth of their own.
void DeleteObjectsInside(CImageObjectList& list, const Rgn::CRegion& region) {
    CImageObject* object = list.First();
    while (object != nullptr) {
        // The successor is fetched first, because a deleted object can no longer be asked for it.
        CImageObject* next = CImageObjectList::Next(object);
        // Multiplying avoids the rounding of a division, and 64 bits leave room for the tenfold
        // product. For an object of area 250, an overlap of 25 gives 250 > 250 and it stays; an
        // overlap of 26 removes it.
        if (10 * std::int64_t(object->GetIntersectionArea(region)) > std::int64_t(object->GetArea())) {
            delete object;
        }
        object = next;
    }
}

int PageResolution(Image::IImageDocument* document) {
    return document->GetImage()->GetInfo()->GetHorizontalResolution();
}

// Whether the store the preparer filled over the region holds what a
// recognition's own page store would extract: the whole page of its own
// image, read at the extraction's usual resolution and options, with no
// closing of dots or matrix print that the two extractions could apply apart.
bool GivesRecognitionLists(const CImagesAndObjectsPreparer& preparer, const CImagesAndObjectsStore& store,
                           const Rgn::CRegion& region, const CImagePreprocessingData* data) {
    Image::IImageDocument* document = store.Document;
    const OxObj::CRect page(0, 0, document->GetWidth(), document->GetHeight());
    // Null means either no data or no matrix region. The data test that opens the condition below
    // tells the two apart and guards the call to GetClosingRadius.
    Image::IRegion* matrix = data != nullptr ? data->GetMatrixRegion() : nullptr;
    // A failed condition costs only the copy: PrepareStore then leaves the request's page objects
    // copy null and the analysis goes on with the store as prepared.
    return data != nullptr && !preparer.LowExtractionResolution && !preparer.ExtractorOption6 && !preparer.CJKText &&
           !preparer.NeedVertical && !preparer.AddDocumentModeBit16 && store.ModifiedDocument.IsNull() &&
           !store.ExtractedObjects.IsNull() && region.IsEqual(Rgn::CRegion(page)) && data->GetClosingRadius() <= 0 &&
           (matrix == nullptr || matrix->IsEmpty());
}

} // namespace

CGeneralDocumentAnalyzer::~CGeneralDocumentAnalyzer() = default;

void CGeneralDocumentAnalyzer::PrepareStore(CImagesAndObjectsPreparer& preparer, const Rgn::CRegion& region,
                                            bool alwaysNewData) {
    CDocumentAnalyzerRequest& request = GetRequest();
    CImagePreprocessingData* data = request.GetPreprocessingData();
    const OxObj::CPtr<CImagesAndObjectsStore> store = request.GetStore();
    // Data that is reused is not set on the request again, so GetBuiltPreprocessingData does not
    // report it as built by the analysis.
    if (!alwaysNewData && data != nullptr && data->IsUsableAt(PageResolution(request.GetImageDocument()))) {
        preparer.SetPreprocessingData(data);
        preparer.Prepare(region, static_cast<IBlockPreprocessingParams*>(nullptr), store);
    } else {
        IPageProcessingParams* params = request.GetParams();
        IBinaryAttributes* pageFlags = params != nullptr ? params->GetPageFlags() : nullptr;
        OxObj::CPtr<CImagePreprocessingData> built = preparer.CreatePreprocessingData(region, pageFlags, false, store);
        // The local pointer holds its count until the request has taken its own, so the new data
        // survives the end of this block.
        request.SetPreprocessingData(built.Get());
    }
    // Copied now, before the analysis's stages delete and merge objects of the
    // store, so that the page's recognition need not extract them again. A
    // page whose blocks are read on copies keeping its greys takes only the
    // rules: its letters are extracted block by block.
    request.SetPageObjectsCopy(OxObj::CPtr<CImagesAndObjectsStore>());
    // Read again, because the branch above may have replaced the request's data.
    CImagePreprocessingData* current = request.GetPreprocessingData();
    if (request.KeepsPageObjectsCopy() && GivesRecognitionLists(preparer, *store, region, current)) {
        const bool withLetters = !request.GetImageDocument()->KeepsImageMode();
        request.SetPageObjectsCopy(CImagesAndObjectsPreparer::CopyPageLists(*store, current, withLetters));
    }
}

void CGeneralDocumentAnalyzer::PrepareImagesAndObjects(const Rgn::CRegion& region, bool notCJK, bool notFlag80000,
                                                       bool inversionCheck) {
    CDocumentAnalyzerRequest& request = GetRequest();
    CImagesAndObjectsPreparer preparer(request.GetImageDocument());
    preparer.NeedObjects = true;
    preparer.NeedWhiteObjects = true;
    preparer.NeedBlackSeparators = true;
    preparer.NeedDottedSeparators = true;
    // Each of the two negated arguments drives settings in opposite directions. When notCJK is
    // false, white separators are off while vertical objects and CJK text are on; when
    // notFlag80000 is false, gradient separators are off and the low extraction resolution is on.
    preparer.NeedWhiteSeparators = notCJK;
    preparer.NeedGradientSeparators = notFlag80000;
    preparer.NeedVertical = !notCJK;
    preparer.LowExtractionResolution = !notFlag80000;
    preparer.ExtractorOption6 = request.UsesLegacyBlocksOnly();
    preparer.CJKText = !notCJK;
    PrepareStore(preparer, region, false);
    const CAnalysisStages& stages = AnalysisStages();
    // The test reads the store, so it has to follow PrepareStore. A stage that is not installed is
    // an empty callable, and the test is then skipped.
    if (inversionCheck && stages.IsPageInverted && stages.IsPageInverted(*request.GetStore())) {
        ThrowPageInverted();
    }
    // The search comes first because the exclusion takes its areas from the barcode list that the
    // search fills.
    FindBarcodes();
    ExcludeBarcodeAreas();
}

void CGeneralDocumentAnalyzer::FindBarcodes() {
    CDocumentAnalyzerRequest& request = GetRequest();
    IPageProcessingParams* params = request.GetParams();
    if (params == nullptr || params->GetBarcodeParameters() == nullptr ||
        (request.GetProcessingFlags() & FindBarcodesFlag) == 0) {
        return;
    }
    // Only a filled list counts as an earlier search; one that found nothing leaves the list empty
    // and does not trip this check.
    if (barcodes.Size() != 0) {
        OX_INTERNAL_ERROR_AT("GeneralDocumentAnalyzer", 197);
        return;
    }
    CImagesAndObjectsStore& store = *request.GetStore();
    // Twice the page's object height; -2 while it is unknown, which keeps all.
    const int minimumSize = 2 * store.GetExtractedObjects().TypicalLetterHeight();
    CBarcodeObjectExtractor extractor(store, request.GetPreprocessingData());
    extractor.ExtractBarcodes(params->GetBarcodeParameters(), barcodes, minimumSize);
}

void CGeneralDocumentAnalyzer::ExcludeBarcodeAreas() {
    if (barcodes.Size() == 0) {
        return;
    }
    CExtractedImageObjects& objects = GetRequest().GetStore()->GetExtractedObjects();
    for (const CBarcodeDocumentModelObject* barcode : barcodes) {
        // Overlap is measured against one barcode at a time: an object with 6 percent of its area
        // in each of two barcodes stays, although 12 percent of it is covered.
        const Rgn::CRegion area(barcode->Rect().ToRect());
        CImageObjectList* const lists[] = {&objects.WhiteObjects(), &objects.Objects(), &objects.VerticalObjects(),
                                           &objects.BlackSeparators(), &objects.DottedSeparators()};
        for (CImageObjectList* list : lists) {
            // Both maps are reset before the objects go, so that neither is left describing
            // objects the pass deletes.
            objects.ResetObjectsMap();
            objects.ResetSecondObjectsMap();
            DeleteObjectsInside(*list, area);
        }
    }
}

bool CGeneralDocumentAnalyzer::DetectOrientation(bool check) {
    if (!check) {
        return false;
    }
    const CAnalysisStages& stages = AnalysisStages();
    int code = 0;
    // The stage must both succeed and write a nonzero code; the code is then passed on unchanged.
    // The return value is false on every path here, so a turned page is reported only through
    // ThrowPageTurned.
    if (stages.DetectOrientation &&
        stages.DetectOrientation(GetRequest(), AnalysisOrientationLevel(GetRequest()), code) && code != 0) {
        ThrowPageTurned(code);
    }
    return false;
}

void CGeneralDocumentAnalyzer::GenerateDocumentModels(const Rgn::CRegion& area, DWORD allowedModels,
                                                      DWORD generationFlags) {
    // The search is kept for BuildResult and not cleared here, so one analyzer serves one
    // generation.
    if (search != nullptr) {
        OX_INTERNAL_ERROR_AT("GeneralDocumentAnalyzer", 250);
        return;
    }
    const CAnalysisStages& stages = AnalysisStages();
    // Without this stage the search stays null, which BuildResult answers with an empty result.
    if (!stages.CreateModelSearch) {
        return;
    }
    CModelSearchContext context;
    context.Region = area;
    context.AllowedModels = allowedModels;
    context.ModeFlags = generationFlags;
    context.Request = &GetRequest();
    // GetStore returns a temporary counted pointer; the raw pointer stays valid because the
    // request keeps its own count.
    context.Store = GetRequest().GetStore().Get();
    search = stages.CreateModelSearch();
    if (search == nullptr) {
        OX_INTERNAL_ERROR_AT("GeneralDocumentAnalyzer", 262);
        return;
    }
    search->Generate(context);
}

void CGeneralDocumentAnalyzer::BuildResult(CAnalysisResultRecord& record) {
    OxObj::CPtr<IPageModelInstance> instance;
    if (search != nullptr) {
        // Each call asks the search for its next instance, so a second call of BuildResult would
        // not start from the same one.
        instance = search->GetNextInstance();
    }
    if (instance.IsNull()) {
        record.Result = new CDocumentAnalysisResult;
        // Both qualities take the minimum, so this empty result cannot outrank one that came from
        // an instance. The record's instance is left as it was.
        record.InstanceQuality = CQuality(CQuality::Minimum);
        record.QualityBound = CQuality(CQuality::Minimum);
        AddBarcodeBlocks(record);
        return;
    }
    record.Result = instance->CreateAnalysisResult();
    record.Instance = instance;
    record.InstanceQuality = instance->GetQuality();
    record.QualityBound = search->GetQualityBound();
    // The steps below dereference the result, so an empty one stands in; the instance and its
    // qualities stay in the record.
    if (record.Result.IsNull()) {
        OX_INTERNAL_ERROR_AT("GeneralDocumentAnalyzer", 290);
        record.Result = new CDocumentAnalysisResult;
    }
    // Columns broken by a picture or a quote are read down to their feet; a rule across a column ends it.
    CColumnFlowOrder::Apply(*record.Result, HorizontalRules(), Words());
    // Added after the column order has been applied, so that step sees only the model's blocks.
    AddBarcodeBlocks(record);
}

std::vector<OxObj::CRect> CGeneralDocumentAnalyzer::HorizontalRules() {
    std::vector<OxObj::CRect> rules;
    const CImagesAndObjectsStore* store = GetRequest().GetStore().Get();
    if (store == nullptr || store->ExtractedObjects.IsNull()) {
        return rules;
    }
    for (const CImageObject* rule = store->GetExtractedObjects().BlackSeparators().First(); rule != nullptr;
         rule = CImageObjectList::Next(rule)) {
        // Only a rule that crosses a column can end it, so vertical rules are left out.
        if (!rule->IsVertical()) {
            rules.push_back(rule->Rect().ToRect());
        }
    }
    return rules;
}

std::vector<OxObj::CRect> CGeneralDocumentAnalyzer::Words() {
    std::vector<OxObj::CRect> words;
    const CImagesAndObjectsStore* store = GetRequest().GetStore().Get();
    if (store == nullptr || store->ExtractedObjects.IsNull()) {
        return words;
    }
    // Objects under found barcodes have already left this list, so bars do not reach the column
    // ordering as words. Vertical text has a list of its own and is not gathered.
    for (const CImageObject* word = store->GetExtractedObjects().Objects().First(); word != nullptr;
         word = CImageObjectList::Next(word)) {
        words.push_back(word->Rect().ToRect());
    }
    return words;
}

void CGeneralDocumentAnalyzer::AddBarcodeBlocks(CAnalysisResultRecord& record) {
    if (barcodes.Size() == 0) {
        return;
    }
    CDocumentAnalysisResultCreator creator(GetRequest().GetStore()->GetExtractedObjects());
    const Rgn::CRegion region = GetAnalysisRegion();
    for (CBarcodeDocumentModelObject* barcode : barcodes) {
        creator.AddModelObject(barcode, region);
    }
    // The creator collects the barcode blocks in a result of its own; they are handed over one by
    // one, so the blocks already in the record's result remain.
    const CDocumentAnalysisResult& created = *creator.GetResult();
    for (int i = 0; i < created.GetBlockCount(); i++) {
        record.Result->AddBlock(created.GetBlock(i));
    }
}

// The three flags are ignored. No barcode search runs here, so the list stays empty and the
// inherited BuildResult adds no barcode blocks.
void CPhotoPreprocessingDocumentAnalyzer::PrepareImagesAndObjects(const Rgn::CRegion& region, bool, bool, bool) {
    CImagesAndObjectsPreparer preparer(GetRequest().GetImageDocument());
    preparer.NeedObjects = true;
    preparer.NeedWhiteObjects = true;
    preparer.NeedBlackSeparators = true;
    preparer.NeedWhiteSeparators = true;
    // This setting also makes GivesRecognitionLists fail, so a photo pass leaves no page objects
    // copy even when the request asks for one.
    preparer.AddDocumentModeBit16 = true;
    PrepareStore(preparer, region, true);
}

bool CPhotoPreprocessingDocumentAnalyzer::DetectOrientation(bool check) {
    if (!check) {
        return false;
    }
    const CAnalysisStages& stages = AnalysisStages();
    int code = 0;
    // A page whose text stands on its side is turned by a quarter; an expert
    // that cannot tell counts the text as horizontal.
    const int photoLevel = 1;
    // Codes 1 and 2 are both reported as 1; with any other code, 3 for example, the analysis goes
    // on with the page as it lies.
    if (stages.DetectOrientation && stages.DetectOrientation(GetRequest(), photoLevel, code) &&
        (code == 1 || code == 2)) {
        ThrowPageTurned(1);
    }
    return false;
}

void CPhotoPreprocessingDocumentAnalyzer::GenerateDocumentModels(const Rgn::CRegion& area, DWORD allowedModels,
                                                                 DWORD generationFlags) {
    // The mask can only narrow the caller's choice: if neither model was allowed, none is. The
    // photo flags are added to the caller's, so 0x1 becomes 0x15.
    CGeneralDocumentAnalyzer::GenerateDocumentModels(area, allowedModels & (MultiplePages | LA7Blocks),
                                                     generationFlags | 0x14);
}
