#pragma once

// Prepares the enhancement of a page's pictures. It gathers the regions of
// the page's text and table blocks (for the page's black and white levels)
// and the pictures to enhance (host picture parameters, pictures an analysis
// found), and writes into each picture's enhancement parameters the levels,
// whether to stretch the dynamic range, and the colour kind of its content.
// The host makes the enhanced images later, on request.
//
// Use: construct, add blocks, pictures and the layout, then either
// ComputePageLevels (the levels go to the layout) or EnhanceBlocks.

#include <vector>

#include "Host/ImageDocument.h"
#include "Host/Layout.h"
#include "Host/Params.h"
#include "OxObj/Object.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Page/Results/DocumentAnalysisResult.h"
#include "Stages/ImageEnhancement/DynRangeCalculator.h"

class CImagePreprocessingData;
class CAnalyzingEnhancer;

class CImageEnhancementManager {
public:
    // Over the document and the data its stores are prepared with. No
    // document is internal error "ImageEnhancementManager" 28, no data 30.
    CImageEnhancementManager(Image::IImageDocument* document, CImagePreprocessingData* mode);

    // The text and table blocks of one result measure the page's levels.
    void AddFoundBlocks(const CDocumentAnalysisResult& result);
    // The pictures of one result are enhanced, judged with the result's store.
    void AddFoundPictures(const CDocumentAnalysisResult& result, CImagesAndObjectsStore* store);
    // A host picture's parameters are enhanced, judged with a store prepared
    // for its region (an empty region adds nothing). No parameters: line 314.
    void AddParamsItem(IEnhancementParams* params);
    // The layout's text and table blocks (cells) measure the levels; its
    // picture blocks may carry levels already. The manager keeps the layout.
    void AddLayoutBlocks(IPageLayout* layout);
    // The page's levels stored in the layout (internal error line 396 without one).
    void ComputePageLevels();
    // Levels, stretch flag and colour kind written into every picture.
    void EnhanceBlocks();

    Image::IRegion* GetPageRegion() const { return pageRegion.Get(); }

private:
    struct CItem {
        OxObj::CPtr<IEnhancementParams> Params;
        CFoundPictureBlock* Picture = nullptr;
        OxObj::CPtr<CImagesAndObjectsStore> Store;
    };
    void BuildPageRegion();
    void PageLevels(int& white, int& black);
    bool LevelsFromLayout(int& white, int& black) const;
    OxObj::CPtr<CImagesAndObjectsStore> StoreFor(IEnhancementParams* params);
    OxObj::CPtr<Image::IRegion> RegionOf(const CItem& item) const;
    void Detect(CAnalyzingEnhancer& enhancer, const CItem& item, Image::IRegion* region, bool strict, int& value,
                int& kind);

    CImagePreprocessingData* mode;
    std::vector<CItem> items;
    std::vector<OxObj::CPtr<ILAPictureBlock>> hostPictures;
    OxObj::CPtr<IPageLayout> layout;
    OxObj::CPtr<Image::IImageDocument> document;
    OxObj::CPtr<Image::IImage> pageImage;
    int width = 0;
    int height = 0;
    OxObj::CPtr<Image::IRegion> pageRegion;
    OxObj::CPtr<Image::IRegion> pictureUnion;
    CHostRegionArray levelRegions;
};
