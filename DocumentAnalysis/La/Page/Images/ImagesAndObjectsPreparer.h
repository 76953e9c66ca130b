#pragma once

// The one way an analysis stage fills an images-and-objects store for a page or a
// part of a page: the analysed image (a modified copy when the block must be turned,
// inverted, repainted or converted), the binarised view of the region, the texture
// zones of the page's preprocessing data erased, the closings of the data applied to
// the extraction image, and the objects the caller asked for, extracted or copied
// from a parent store that already covers the region. Blocks of undetermined
// inversion are prepared both ways and the better one is kept. The same class makes
// the page's preprocessing data on its first analysis.
//
// The texture extractor and eraser, the inversion detector and the matrix-print
// expert belong to the picture and separator stages: they connect through Services().

#include <cstdint>

#include "Host/ImageDocument.h"
#include "Host/Params.h"
#include "Page/Images/ImagePreprocessingData.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Page/Images/StorePreparer.h"
#include "OxObj/Array.h"
#include "OxObj/Object.h"
#include "Core/Regions/RegionN.h"

class CImageObjectsExtractor;

// A texture zone: its rectangle and the three measures the texture extractor reports.
struct CTextureRect {
    std::int16_t left;
    std::int16_t top;
    std::int16_t right;
    std::int16_t bottom;
    std::int32_t firstMeasure;
    std::int32_t secondMeasure;
    std::int32_t thirdMeasure;
    // The zone is the tone of a picture (a photograph or a halftone's dot screen):
    // erased like any texture, it stays evidence for the picture stage.
    bool picture = false;
};

// What other stages of the library lend the preparer; a null entry is a service
// that is not there: no texture is found or erased, both inversions score alike, no
// matrix print is found.
struct CPreparerServices {
    // The texture zones of the store's view on the sides asked for: plain of its
    // image, negative of its inverted image; the two are found in one call so
    // that the one search of the negative serves both.
    void (*ExtractTextures)(CImagesAndObjectsStore& store, bool plain, bool negative,
                            OxObj::CArray<CTextureRect>& plainZones,
                            OxObj::CArray<CTextureRect>& negativeZones) = nullptr;
    // Erases the zones from the store's view (through SetImageBody).
    void (*EraseTextures)(CImagesAndObjectsStore& store, const OxObj::CArray<CTextureRect>& zones) = nullptr;
    // Inversion score of a prepared variant; lower is less inverted.
    int (*ScoreInversion)(const Rgn::CRegion& region, CImageForAnalysis& view,
                          CExtractedImageObjects& objects) = nullptr;
    // The region of the matrix-print zones among the objects inside the region.
    void (*FindMatrixZones)(CExtractedImageObjects& objects, const Rgn::CRegion& region, Rgn::CRegion& zones) = nullptr;
    // True when the objects extracted from the closed image are to be preferred.
    bool (*PreferClosedLines)(const Rgn::CRegion& region, CExtractedImageObjects& open,
                              CExtractedImageObjects& closed) = nullptr;
};

class CImagesAndObjectsPreparer : public IStorePreparer {
public:
    // Extract the letter and word objects.
    bool NeedObjects = false;
    // White components, WhiteObjects and InvertedZones.
    bool NeedWhiteObjects = false;
    bool NeedBlackSeparators = false;
    bool NeedDottedSeparators = false;
    // Run the white-separator and the gradient-separator passes.
    bool NeedWhiteSeparators = false;
    bool NeedGradientSeparators = false;
    bool NeedVertical = false;
    // Extraction resolution limit 239 dpi instead of 400.
    bool LowExtractionResolution = false;
    bool ExtractorOption6 = false;
    bool CJKText = false;
    // Attribute 0x10000 on the document mode of a modified image.
    bool AddDocumentModeBit16 = false;

    explicit CImagesAndObjectsPreparer(Image::IImageDocument* document);
    // Over a store that covers a larger part of the same page: its objects are reused
    // where they can be; such a preparer makes no preprocessing data.
    explicit CImagesAndObjectsPreparer(CImagesAndObjectsStore& parent);
    ~CImagesAndObjectsPreparer() override = default;

    static CPreparerServices& Services();

    // Internal errors "ImagesAndObjectsPreparer" 226 for no data, 227 when set twice.
    void SetPreprocessingData(CImagePreprocessingData* data);
    CImagePreprocessingData* GetPreprocessingData() const { return preprocessingData; }

    // Fills the store for the region (page coordinates); block parameters may be null.
    // Internal error "ImagesAndObjectsPreparer" 326 without preprocessing data.
    void Prepare(const Rgn::CRegion& region, IBlockPreprocessingParams* blockParams,
                 const OxObj::CPtr<CImagesAndObjectsStore>& store);
    // A new preprocessing data for the page (kept as the preparer's), the store left
    // prepared; restrictToFlags extracts only the lists of the flags.
    OxObj::CPtr<CImagePreprocessingData> CreatePreprocessingData(const Rgn::CRegion& region,
                                                                 IBinaryAttributes* pageParams, bool restrictToFlags,
                                                                 const OxObj::CPtr<CImagesAndObjectsStore>& store);

    // IStorePreparer: the page's document, and Prepare without block parameters (a
    // host image for the area is not used: the page's image is read).
    Image::IImageDocument* GetDocument() const override { return document; }
    void Prepare(const Rgn::CRegion& region, Image::IImage* image,
                 const OxObj::CPtr<CImagesAndObjectsStore>& store) override;

    // A new store over the whole page of the source (a store of that page's own
    // image) prepared with the data as a recognition prepares its page store:
    // its own view, its solid and dotted rules and, withLetters, its letters,
    // words and white objects, each copied from the source's lists as they are
    // now. The stages that change the source later leave the copy as it is.
    // Without letters the copy serves the rules alone: its view keeps no
    // pixels and its objects no image of labelled components.
    static OxObj::CPtr<CImagesAndObjectsStore> CopyPageLists(CImagesAndObjectsStore& source,
                                                             CImagePreprocessingData* data, bool withLetters);

    // The dot-closing radius of the set's letters inside the region, the region
    // (empty when the test failed: radius 0) in zones.
    static int ComputeClosingRadius(CExtractedImageObjects& set, const Rgn::CRegion& region, Rgn::CRegion& zones);
    // The image closed inside the region with the radius (united with the image).
    static OxObj::CPtr<CRLEImageBody> CloseImage(int radius, const OxObj::CPtr<CRLEImageBody>& image,
                                                 const Rgn::CRegion& region);

private:
    Image::IImageDocument* document;
    CImagesAndObjectsStore* parentStore = nullptr;
    CImagePreprocessingData* preprocessingData = nullptr;
    OxObj::CPtr<CImagePreprocessingData> ownedData;

    void SinglePreparation(const Rgn::CRegion& region, IBlockPreprocessingParams* blockParams,
                           CImagesAndObjectsStore& store);
    void InversionTest(const Rgn::CRegion& region, IBlockPreprocessingParams* blockParams,
                       CImagesAndObjectsStore& store);
    void PrepareVariant(const Rgn::CRegion& region, IBlockPreprocessingParams* blockParams, bool inverted,
                        CImagesAndObjectsStore& store, CExtractedImageObjects& objects);
    void PrepareImage(const Rgn::CRegion& region, IBlockPreprocessingParams* blockParams, bool inverted,
                      CImagesAndObjectsStore& store);
    bool KeepImageMode(const Rgn::CRegion& region, IBlockPreprocessingParams* blockParams) const;
    void CollectTextureRects(const Rgn::CRegion& region, bool inverted, OxObj::CArray<CTextureRect>& records) const;
    // Erases the zones of the records from the store's view and marks them as
    // its texture regions; erased: the view's pixels come already cleaned of
    // them, and only the regions are marked.
    static void EraseTextures(CImagesAndObjectsStore& store, const OxObj::CArray<CTextureRect>& records,
                              bool erased = false);
    // CopyPageLists over the parent's view: the store of the parent's page region
    // takes the parent's pixels and copies its lists.
    void PrepareOnSourceView(const Rgn::CRegion& region, CImagesAndObjectsStore& store);
    OxObj::CPtr<CRLEImageBody> BuildExtractionImage(CImagesAndObjectsStore& store, int& resolution) const;
    void PrepareObjects(CImagesAndObjectsStore& store);
    // The store's picture textures, in the extraction coordinates of set.
    static void SetPictureTextures(const CImagesAndObjectsStore& store, CExtractedImageObjects& set);
    bool CanReuseParent(CImagesAndObjectsStore& store) const;
    void CopyFromParent(const Rgn::CRegion& region, CExtractedImageObjects& set) const;
    void SetOptions(CImageObjectsExtractor& extractor, bool allLists) const;
    void RunPasses(CImagesAndObjectsStore& store, CExtractedImageObjects& set, bool onFlagsAlone) const;
};
