// The barcode extraction of the operation runner: the page is prepared with
// its preprocessing data, the barcode locators find and read the page's
// barcodes, and the layout's blocks are replaced by one barcode block per
// barcode found.
#include "Frame/Analysis/DocumentAnalyzerManager.h"

#include "Stages/BarCode/BarcodeObjectExtractor.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Stages/ResultCreation/DocumentAnalysisResultCreator.h"
#include "Core/Session/LAHeapManager.h"

namespace {

// Page-analysis attributes of new data: 0x100000 looks for texture (the
// caller's option), 0x200000 is never asked for here.
constexpr DWORD TextureAttribute = 0x100000;
constexpr DWORD ExcludedAttribute = 0x200000;

// The stage the operation stands on and that may be missing.
const WCHAR* const barcodeLocationStage = u"barcode location";

// Without a minimum size the locators keep every barcode.
constexpr int NoMinimumSize = -1;

} // namespace

OxObj::CPtr<CImagesAndObjectsStore>
CDocumentAnalyzerManager::PrepareStoreWithPreprocessingData(Image::IImageDocument* document, bool texture,
                                                            IPageLayout* layout) {
    CImagePreprocessingData* stored = ReadPreprocessingData(layout);
    const OxObj::CRect page(0, 0, document->GetWidth(), document->GetHeight());
    const Rgn::CRegion region(page);
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document, page));
    CImagesAndObjectsPreparer preparer(document);
    preparer.NeedObjects = true;
    preparer.NeedBlackSeparators = true;
    if (stored != nullptr && IsPreprocessingDataValid(document, *stored)) {
        preparer.SetPreprocessingData(stored);
        preparer.Prepare(region, static_cast<IBlockPreprocessingParams*>(nullptr), store);
        return store;
    }
    // Stale data goes first, so that a failure below leaves none.
    StorePreprocessingData(nullptr, layout);
    OxObj::CPtr<IPageAnalysisParams> params;
    {
        CCallerMemoryScope callerMemory;
        params = OxObj::CreateObject<IPageAnalysisParams>(u"PageAnalysisParams");
        params->ModifyAttributes(ExcludedAttribute, 0);
        params->ModifyAttributes(texture ? 0 : TextureAttribute, texture ? TextureAttribute : 0);
    }
    OxObj::CPtr<CImagePreprocessingData> built = preparer.CreatePreprocessingData(region, params.Get(), true, store);
    StorePreprocessingData(built.Get(), layout);
    return store;
}

void CDocumentAnalyzerManager::ExtractBarcodes(Image::IImageDocument* document, IBarcodeParameters* params, int option,
                                               IPageLayout* layout) {
    CSessionParametersScope scope(*this, CSessionParameters());
    CLAProgressMonitor monitor(MakeRange(0, 100));
    OxObj::CPtr<CImagesAndObjectsStore> store = PrepareStoreWithPreprocessingData(document, option != 0, layout);
    ExtractBarcodesFromStore(document, params, *store, layout);
    ReportCancellation(monitor);
}

void CDocumentAnalyzerManager::ExtractBarcodesFromStore(Image::IImageDocument* document, IBarcodeParameters* params,
                                                        CImagesAndObjectsStore& store, IPageLayout* layout) {
    // Without a locator nothing can be found, and the layout must not be
    // told that the page holds no barcode: its blocks stay as they are.
    if (!HasBarcodeLocators()) {
        WarnStageNotAvailable(barcodeLocationStage);
        return;
    }
    const Rgn::CRegion page(OxObj::CRect(0, 0, document->GetWidth(), document->GetHeight()));
    CImagePreprocessingData* data = ReadPreprocessingData(layout);
    OxObj::CPointerArray<CBarcodeDocumentModelObject> barcodes;
    CBarcodeObjectExtractor extractor(store, data);
    extractor.ExtractBarcodes(params, barcodes, NoMinimumSize);
    CDocumentAnalysisResultCreator creator(store.GetExtractedObjects());
    for (CBarcodeDocumentModelObject* barcode : barcodes) {
        creator.AddModelObject(barcode, page);
    }
    CLayoutWriter writer(layout, store);
    writer.WriteBarcodeBlocksOnly(*creator.GetResult(), params);
}
