/*
 * Builds a recognition store straight from the document's image: its rows are copied into a
 * run-length body, connected components are extracted from that, and those meeting the requested
 * region become image objects. The scope class installs this preparer as the factory for
 * recognition stores while it lives, so it must be created before the recognition under test
 * starts.
 */
#include "FrameTests/RecognitionTestPreparer.h"

#include "Core/Extraction/RLSAExtractor.h"
#include "Core/Objects/SimpleImageObject.h"

void CRecognitionTestPreparer::Prepare(const Rgn::CRegion& region, IBlockPreprocessingParams*,
                                       CImagesAndObjectsStore& store) {
    Image::IImage* image = document->GetImage();
    Image::IImageInfo* info = image->GetInfo();
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    OxObj::CPtr<CRLEImageBody> body(new CRLEImageBody(width, height));
    OxObj::CPtr<Image::IImageReader> reader = image->GetReader();
    auto* rows = dynamic_cast<Image::IRLEImageReader*>(reader.Get());
    for (int y = 0; y < height; y++) {
        // Rows are appended from top to bottom without an index, and each is copied before its
        // release.
        body->AppendRow(reinterpret_cast<const RLELine::CRun*>(rows->GetRow(y)));
        rows->ReleaseRow(y);
    }
    CRLSAExtractor extractor(body, info->GetHorizontalResolution(), false);
    CConnectedComponentList components;
    CConnectedComponentList noise;
    OxObj::CPtr<CIndexedRLEImage> indexed;
    extractor.ExtractIndexedComponents(components, noise, indexed);
    OxObj::CPtr<CExtractedImageObjects> objects(new CExtractedImageObjects);
    objects->SetExtractionResolution(info->GetHorizontalResolution());
    objects->SetPageRect(CRectangularArea(0, 0, width, height));
    for (auto* node = components.First(); node != nullptr; node = node->next) {
        // The test uses the component's bounding rectangle, so a component partly outside the
        // region is kept whole.
        if (!region.IntersectsRect(node->payload->Rect().ToRect())) {
            continue;
        }
        CSimpleImageObject* letter = CSimpleImageObject::CreateFromComponents(*node);
        letter->ClassBitsForUpdate() = CImageObjectClassBits(0x200);
        objects->Objects().AddLast(letter);
    }
    // The lists are emptied only now, because the loop walks their nodes and builds the objects
    // from them.
    components.DeleteAll();
    noise.DeleteAll();
    store.ImageView = new CImageForAnalysis(document);
    objects->BlackComponentsImage() = indexed;
    store.ExtractedObjects = objects;
    store.Region = region;
}

CRecognitionTestPreparerScope::CRecognitionTestPreparerScope() {
    SetRecognitionStorePreparerFactory([](Image::IImageDocument* document) {
        return std::unique_ptr<IRecognitionStorePreparer>(new CRecognitionTestPreparer(document));
    });
}

// Null clears the factory rather than restoring an earlier one, so scopes must not be nested.
CRecognitionTestPreparerScope::~CRecognitionTestPreparerScope() { SetRecognitionStorePreparerFactory(nullptr); }
