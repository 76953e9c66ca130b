// The per-page (or per-area) container the analysis stages work on: the
// page's image document, the modified copy that was analysed when the area
// had to be turned, inverted or repainted, the binarised analysis view and
// the analysed region. A preparer fills it; the stages read its fields.
#pragma once

#include "Host/ImageDocument.h"
#include "Src/Images/ImageForAnalysis.h"
#include "Src/ObjectsMap/ExtractedImageObjects.h"
#include "OxObj/Geometry.h"
#include "OxObj/Object.h"
#include "Src/Regions/RegionN.h"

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
    // The part of the page the store covers.
    const OxObj::CRect PageRect;
    // The analysed region, in the analysed image's coordinates.
    Rgn::CRegion Region;
    // The image objects extracted from Region; may be empty.
    OxObj::CPtr<CExtractedImageObjects> ExtractedObjects;

    // The analysed image: the modified copy when there is one, else Document.
    Image::IImageDocument* GetImageDocument() const;
    // ImageView; internal error "Object.h" 245 while it is empty.
    CImageForAnalysis& GetImageView() const;

    // ExtractedObjects; internal error "Object.h" 245 while it is empty.
    CExtractedImageObjects& GetExtractedObjects() const;
    // The analysis resolution divided by the extraction resolution. Internal errors
    // "Object.h" 252 without view or objects, "ImagesAndObjectsStore" 39 unless
    // 0 < extraction resolution <= analysis resolution.
    int GetReductionFactor() const;
    // A host region from the analysed image to the page and back, in place; false
    // (and unchanged) without a modified copy.
    bool RegionToPage(Image::IRegion* region) const;
    bool RegionFromPage(Image::IRegion* region) const;

    // A rectangle from the analysed image to the page and back, in place.
    // Without a modified copy the coordinates already are the page's: the
    // rectangle stays and the answer is false.
    bool RectToPage(OxObj::CRect& rect) const;
    bool RectFromPage(OxObj::CRect& rect) const;
};
