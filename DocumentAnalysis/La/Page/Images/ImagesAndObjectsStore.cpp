/*
 * Keeps the analysed image of one page area together with its binarised view, its region and its
 * extracted objects, and maps coordinates between that image and the page. SetImage has to come
 * first: it fixes which document is analysed, builds the view over it, clips the region and reads
 * the pixels, after which SetImageBody can replace those pixels. The mapping methods depend on the
 * modified copy, since without one the two coordinate systems are the same. Recognised text comes
 * from a cache made on demand by an installed factory.
 */
#include "Page/Images/ImagesAndObjectsStore.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Page/Images/PaperSpeckle.h"
#include "Core/RunLength/ImageReader.h"

namespace {

// The mapping operations of the image document take these two leading values.
constexpr int mappingSteps = 1;
constexpr int mappingReserved = 1;

// Returned by reference so that the setter can assign through the call. The static is shared by
// all stores and starts as null.
TStoreRecognizedObjectsFactory& RecognizedObjectsFactory() {
    static TStoreRecognizedObjectsFactory factory = nullptr;
    return factory;
}

} // namespace

void SetStoreRecognizedObjectsFactory(TStoreRecognizedObjectsFactory factory) { RecognizedObjectsFactory() = factory; }

// A missing factory is not remembered, so a call made after the factory is installed still creates
// the cache. Once made, the cache stays even if another factory is installed.
IStoreRecognizedObjects* CImagesAndObjectsStore::GetRecognizedObjects() {
    if (!recognizedObjects && RecognizedObjectsFactory() != nullptr) {
        recognizedObjects = RecognizedObjectsFactory()(*this);
    }
    return recognizedObjects.get();
}

OxObj::CPtr<IRecognizerText> CImagesAndObjectsStore::GetRecognizedText(const CRectangularArea& rect,
                                                                       IRecognizerParams* params,
                                                                       CImagePreprocessingData* data, bool inverted,
                                                                       int* resultFlags) {
    IStoreRecognizedObjects* cache = GetRecognizedObjects();
    if (cache == nullptr) {
        OX_INTERNAL_ERROR_AT("ImagesAndObjectsStore", 120);
        return OxObj::CPtr<IRecognizerText>();
    }
    return cache->GetRecognizedText(rect, params, data, inverted, resultFlags);
}

CImagesAndObjectsStore::CImagesAndObjectsStore(Image::IImageDocument* document, const OxObj::CRect& pageRect)
    : Document(document), PageRect(pageRect) {}

Image::IImageDocument* CImagesAndObjectsStore::GetImageDocument() const {
    return ModifiedDocument.IsNull() ? Document : ModifiedDocument.Get();
}

CImageForAnalysis& CImagesAndObjectsStore::GetImageView() const {
    if (ImageView.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 245);
    }
    return *ImageView;
}

CExtractedImageObjects& CImagesAndObjectsStore::GetExtractedObjects() const {
    if (ExtractedObjects.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 245);
    }
    return *ExtractedObjects;
}

int CImagesAndObjectsStore::GetReductionFactor() const {
    if (ImageView.IsNull() || ExtractedObjects.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    const int r = ImageView->GetResolution();
    const int e = ExtractedObjects->ExtractionResolution();
    // Rules out a division by zero and keeps the factor at 1 or more.
    if (!(0 < e && e <= r)) {
        OX_INTERNAL_ERROR_AT("ImagesAndObjectsStore", 39);
    }
    // The division drops the remainder: 600 over 400 gives 1, and 600 over 239 gives 2.
    return r / e;
}

int CImagesAndObjectsStore::GetReductionPower() const {
    int power = 0;
    // A factor of 4 is halved to 2 and then 1, giving power 2; a factor of 3 goes straight to 1,
    // giving power 1; a factor of 1 skips the loop and gives 0.
    for (int factor = GetReductionFactor(); factor > 1; factor /= 2) {
        power++;
    }
    return power;
}

// False can also be the modified copy's own answer, so it does not by itself tell the caller that
// there is no copy.
bool CImagesAndObjectsStore::RectToPage(OxObj::CRect& rect) const {
    return !ModifiedDocument.IsNull() && ModifiedDocument->RectToSource(mappingSteps, mappingReserved, rect);
}

bool CImagesAndObjectsStore::RectFromPage(OxObj::CRect& rect) const {
    return !ModifiedDocument.IsNull() && ModifiedDocument->RectFromSource(mappingSteps, mappingReserved, rect);
}

bool CImagesAndObjectsStore::PointToPage(OxObj::CPoint& point) const {
    return !ModifiedDocument.IsNull() && ModifiedDocument->PointToSource(mappingSteps, mappingReserved, point);
}

bool CImagesAndObjectsStore::PointFromPage(OxObj::CPoint& point) const {
    return !ModifiedDocument.IsNull() && ModifiedDocument->PointFromSource(mappingSteps, mappingReserved, point);
}

bool CImagesAndObjectsStore::RegionToPage(Image::IRegion* region) const {
    return !ModifiedDocument.IsNull() && ModifiedDocument->RegionToSource(mappingSteps, mappingReserved, region);
}

bool CImagesAndObjectsStore::RegionFromPage(Image::IRegion* region) const {
    return !ModifiedDocument.IsNull() && ModifiedDocument->RegionFromSource(mappingSteps, mappingReserved, region);
}

void CImagesAndObjectsStore::ConvertRegion(Rgn::CRegion& region, bool toPage) const {
    if (ModifiedDocument.IsNull()) {
        return;
    }
    OxObj::CArray<OxObj::CRect> rects;
    region.GetRects(rects);
    // The document maps host regions, so the rectangles travel through one and the region is
    // rebuilt from what comes back.
    OxObj::CPtr<Image::IRegion> hostRegion = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    if (hostRegion.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    hostRegion->SetRects(rects);
    if (toPage) {
        ModifiedDocument->RegionToSource(mappingSteps, mappingReserved, hostRegion.Get());
    } else {
        ModifiedDocument->RegionFromSource(mappingSteps, mappingReserved, hostRegion.Get());
    }
    hostRegion->GetRects(rects);
    region = Rgn::CRegion(rects);
}

void CImagesAndObjectsStore::ConvertRegionFromPage(Rgn::CRegion& region) const { ConvertRegion(region, false); }

void CImagesAndObjectsStore::ConvertRegionToPage(Rgn::CRegion& region) const { ConvertRegion(region, true); }

void CImagesAndObjectsStore::SetImage(Image::IImageDocument* modifiedDocument, Image::IRegion* hostRegion,
                                      bool isInverted, const OxObj::rational& rotationAngle) {
    // Must be set before GetImageDocument is called below, which would otherwise pick the previous
    // copy. Null means that Document itself is analysed.
    ModifiedDocument = modifiedDocument;
    RotationAngle = rotationAngle;
    IsInverted = isInverted;
    Image::IImageDocument* analysed = GetImageDocument();
    ImageView = new CImageForAnalysis(analysed);
    Image::IImage* image = analysed->GetImage();
    const OxObj::CRect bounds(0, 0, image->GetInfo()->GetWidth(), image->GetInfo()->GetHeight());
    OxObj::CArray<OxObj::CRect> rects;
    // A null host region leaves the list empty, and so Region is empty too.
    if (hostRegion != nullptr) {
        hostRegion->GetRects(rects);
    }
    OxObj::CArray<OxObj::CRect> clipped;
    for (const OxObj::CRect& rect : rects) {
        // In an image 1000 wide and 800 high, (-10, 20, 1200, 90) becomes (0, 20, 1000, 90). A
        // rectangle wholly outside, such as (1100, 0, 1200, 50), gets its left edge beyond its
        // right one and is dropped by the test below.
        const OxObj::CRect part(std::max(rect.left, bounds.left), std::max(rect.top, bounds.top),
                                std::min(rect.right, bounds.right), std::min(rect.bottom, bounds.bottom));
        if (part.left < part.right && part.top < part.bottom) {
            clipped.Add(part);
        }
    }
    Region = Rgn::CRegion(clipped);
    // Taken back from Region, so the pixels are read for the same area that the store reports.
    OxObj::CArray<OxObj::CRect> regionRects;
    Region.GetRects(regionRects);
    const OxObj::CPtr<CRLEImageBody> body = CImageReader::Read(image, regionRects, 0, 0);
    // Checked here because the speckle filter hands a null image straight back and its result is
    // dereferenced.
    if (body.IsNull()) {
        OX_INTERNAL_ERROR_AT("ImageForAnalysis.h", 65);
    }
    // Every stage reads the page's ink: a dithered page's paper is none.
    SetImageBody(*WithoutPaperSpeckle(body, ImageView->GetResolution()));
}

// Needs a view already in place. Region and the document stay as they are.
void CImagesAndObjectsStore::SetImageBody(const CRLEImageBody& body) {
    GetImageView().SetBinarisedImage(ImageDataOfBody(body));
}

// Document and PageRect are constant members and cannot be taken over, so they must already match.
// The view and the objects are shared, not cloned: a later SetImageBody on either store changes
// the pixels both see, while SetImage gives its store a new view.
void CImagesAndObjectsStore::CopyFrom(const CImagesAndObjectsStore& other) {
    if (Document != other.Document) {
        OX_INTERNAL_ERROR_AT("ImagesAndObjectsStore", 94);
    }
    if (PageRect != other.PageRect) {
        OX_INTERNAL_ERROR_AT("ImagesAndObjectsStore", 95);
    }
    ModifiedDocument = other.ModifiedDocument;
    ImageView = other.ImageView;
    Region = other.Region;
    IsInverted = other.IsInverted;
    RotationAngle = other.RotationAngle;
    ExtractedObjects = other.ExtractedObjects;
}
