// The per-page (or per-area) container the analysis stages work on: the
// page's image document, the modified copy that was analysed when the area
// had to be turned, inverted or repainted, the binarised analysis view, the
// extracted objects and the analysed region. A preparer fills it; the stages
// read its fields and map coordinates through it.
#pragma once

#include <memory>

#include "Host/ImageDocument.h"
#include "Host/Params.h"
#include "Host/Text.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Page/Images/ImageForAnalysis.h"
#include "OxObj/Geometry.h"
#include "OxObj/Object.h"
#include "OxObj/Rational.h"
#include "Core/RunLength/RLEImageBody.h"
#include "Core/Regions/RegionN.h"

class CImagesAndObjectsStore;
class CImagePreprocessingData;

// The page's recognised-objects cache as the store owns it: the text an image
// object of the store says. The cache itself recognises through the host's
// recogniser and lives with the recogniser bridge.
class IStoreRecognizedObjects {
public:
    virtual ~IStoreRecognizedObjects() = default;
    // rect: extraction coordinates of the store's objects. resultFlags (when
    // given) receives 0x2 when the caller's callback stopped the recognition.
    virtual OxObj::CPtr<IRecognizerText> GetRecognizedText(const CRectangularArea& rect, IRecognizerParams* params,
                                                           CImagePreprocessingData* data, bool inverted,
                                                           int* resultFlags) = 0;
};
// Makes the cache of a store; installed once by the recogniser bridge.
using TStoreRecognizedObjectsFactory = std::unique_ptr<IStoreRecognizedObjects> (*)(CImagesAndObjectsStore& store);
void SetStoreRecognizedObjectsFactory(TStoreRecognizedObjectsFactory factory);

// Work a stage did over the store's objects that a later reading of the same
// inputs takes again instead of doing it anew; the store owns it.
class IStoreStageCache {
public:
    virtual ~IStoreStageCache() = default;
};

class CImagesAndObjectsStore : public OxObj::CFastObject {
public:
    // An empty store for the part pageRect of the document's page.
    CImagesAndObjectsStore(Image::IImageDocument* document, const OxObj::CRect& pageRect);

    // The page's image document; not counted, never changes.
    Image::IImageDocument* const Document;
    // The modified copy of Document that was analysed; may be empty.
    OxObj::CPtr<Image::IImageDocument> ModifiedDocument;
    // The analysis view over the analysed image.
    OxObj::CPtr<CImageForAnalysis> ImageView;
    // The extracted objects of Region; may be empty.
    OxObj::CPtr<CExtractedImageObjects> ExtractedObjects;
    // The part of the page the store covers.
    const OxObj::CRect PageRect;
    // The analysed region, in the analysed image's coordinates.
    Rgn::CRegion Region;
    // The analysed image is the inverted copy.
    bool IsInverted = false;
    // Degrees the modified copy was turned by: 0, 90, -90 or 180.
    OxObj::rational RotationAngle = OxObj::rational(0);
    // The texture rectangles erased from the analysis image.
    Rgn::CRegion TextureRegion;
    // Those of them that are the tone of a picture.
    Rgn::CRegion PictureTextureRegion;

    // The analysed image: the modified copy when there is one, else Document.
    Image::IImageDocument* GetImageDocument() const;
    // ImageView and ExtractedObjects; internal error "Object.h" 245 while empty.
    CImageForAnalysis& GetImageView() const;
    CExtractedImageObjects& GetExtractedObjects() const;

    // The view's resolution over the extraction resolution (integer); internal error
    // "ImagesAndObjectsStore" 39 unless 0 < extraction resolution <= view resolution.
    int GetReductionFactor() const;
    // The floor of the factor's base-2 logarithm.
    int GetReductionPower() const;

    // A rectangle, point or host region from the analysed image to the page and
    // back, in place. Without a modified copy the coordinates already are the
    // page's: the argument stays and the answer is false.
    bool RectToPage(OxObj::CRect& rect) const;
    bool RectFromPage(OxObj::CRect& rect) const;
    bool PointToPage(OxObj::CPoint& point) const;
    bool PointFromPage(OxObj::CPoint& point) const;
    bool RegionToPage(Image::IRegion* region) const;
    bool RegionFromPage(Image::IRegion* region) const;
    void ConvertRegionFromPage(Rgn::CRegion& region) const;
    void ConvertRegionToPage(Rgn::CRegion& region) const;

    // Installs the analysed image: the view over it and Region (the host region's
    // rectangles clipped to the image), read through the image reader.
    void SetImage(Image::IImageDocument* modifiedDocument, Image::IRegion* hostRegion, bool isInverted,
                  const OxObj::rational& rotationAngle);
    // Replaces the view's run-length image.
    void SetImageBody(const CRLEImageBody& body);
    void SetObjects(CExtractedImageObjects* objects) { ExtractedObjects = objects; }
    // Takes over the analysed image and objects of another store of the same page
    // part (internal errors "ImagesAndObjectsStore" 94 for another document, 95 for
    // another page rectangle); the texture region stays.
    void CopyFrom(const CImagesAndObjectsStore& other);

    // The text the object of rect (extraction coordinates) says, from the
    // store's recognised-objects cache: made on first use, it lives and dies
    // with the store. Without an installed cache this is an internal error
    // ("ImagesAndObjectsStore" 120) and the answer is null.
    OxObj::CPtr<IRecognizerText> GetRecognizedText(const CRectangularArea& rect, IRecognizerParams* params,
                                                   CImagePreprocessingData* data, bool inverted,
                                                   int* resultFlags = nullptr);
    // The store's cache, made on first use; null without an installed cache.
    IStoreRecognizedObjects* GetRecognizedObjects();

    // The tables the column readings found over the store's objects (the
    // table stage of the text columns makes and reads it).
    std::unique_ptr<IStoreStageCache> ColumnTableSearches;

private:
    std::unique_ptr<IStoreRecognizedObjects> recognizedObjects;


    void ConvertRegion(Rgn::CRegion& region, bool toPage) const;
};
